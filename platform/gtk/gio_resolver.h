// The DNS look-ups of the resolver port on Linux, through GIO's resolver
// (the system's, with its cache and its settings).
//
// Handles the look-ups alone; nothing is retried here.
#pragma once

#include <memory>

#include "platform/resolver.h"

namespace velumo::gtk {

class GioResolver : public Resolver {
 public:
  // ^Resolver
  std::unique_ptr<Lookup> addresses(TextView host, Found found) override;
  std::unique_ptr<Lookup> names(TextView address, Found found) override;
};

}  // namespace velumo::gtk
