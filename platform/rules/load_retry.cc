#include "platform/rules/load_retry.h"

#include <utility>

namespace velumo {

void LoadRetry::start(std::string url) {
  url_ = std::move(url);
  last_reason_.clear();
}

std::optional<std::string> LoadRetry::failed(const std::string& reason) {
  if (reason == last_reason_) return std::nullopt;
  last_reason_ = reason;
  return "loading " + url_ + ": " + reason + "; trying again every " +
         std::to_string(kInterval.count()) + " s";
}

}  // namespace velumo
