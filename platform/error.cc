/*
 * Builds the platform's errors; the base class joins the message first, before both strings are
 * moved from.
 */
#include "platform/error.h"

#include <cstring>

namespace velumo {

Error::Error(std::string action, std::string reason)
    : std::runtime_error(action + ": " + reason),
      action_(std::move(action)),
      reason_(std::move(reason)) {}

Error system_error(std::string action, int errnum) {
  return Error(std::move(action), std::strerror(errnum));
}

}  // namespace velumo
