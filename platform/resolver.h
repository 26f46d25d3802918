// Names and addresses in the DNS, for the program's own requests: the
// station directory's servers are found by the addresses of one name, then
// the names those addresses have.
//
// All calls and every answer are on the user-interface thread; a look-up
// never blocks it. It handles only the two look-ups; which names to look up
// and what to do with them is the caller's.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/text.h"

namespace velumo {

/// One look-up under way. Destroying it cancels the look-up: its callback is
/// then never called.
class Lookup {
 public:
  virtual ~Lookup() = default;
};

class Resolver {
 public:
  /// Receives what a look-up found, once, on the user-interface thread:
  /// the answers (none when it failed) and why it failed, in the system's
  /// words ("" when it found some).
  using Found = std::function<void(std::vector<Text> answers, Text failure)>;

  virtual ~Resolver() = default;

  /// Starts looking up every address of `host` ("192.0.2.7", "2001:db8::1")
  /// and returns at once. `found` is called later, never from inside.
  [[nodiscard]] virtual std::unique_ptr<Lookup> addresses(TextView host, Found found) = 0;

  /// Starts looking up the names `address` has (its reverse name) and
  /// returns at once. `found` is called later, never from inside.
  [[nodiscard]] virtual std::unique_ptr<Lookup> names(TextView address, Found found) = 0;
};

}  // namespace velumo
