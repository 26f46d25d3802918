// What the stand-in services read from a request and give back: the query's
// parameters and a status with a body. Plain C++, so that the services'
// answers are made without a server.
#pragma once

#include <map>
#include <string>

namespace velumo::demo {

/// A request's query parameters, decoded, by name.
using Query = std::map<std::string, std::string>;

/// An answer of one of the services: its HTTP status and its body.
struct ServiceAnswer {
  int status = 200;
  std::string body;
};

}  // namespace velumo::demo
