#include "platform/error.h"

#include <cstring>

#include "platform/rules/translate.h"

namespace velumo {

Error::Error(std::string action, std::string reason)
    // TRANSLATORS: {0} is what failed ("loading picture /a/b.jpg"), {1} why.
    : std::runtime_error(fill(tr("{0}: {1}"), {action, reason})),
      action_(std::move(action)),
      reason_(std::move(reason)) {}

Error system_error(std::string action, int errnum) {
  return Error(std::move(action), std::strerror(errnum));
}

}  // namespace velumo
