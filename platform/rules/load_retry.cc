#include "platform/rules/load_retry.h"

#include <utility>

#include "platform/rules/translate.h"

namespace velumo {

void LoadRetry::start(std::string url) {
  url_ = std::move(url);
  last_reason_.clear();
}

std::optional<std::string> LoadRetry::failed(const std::string& reason) {
  if (reason == last_reason_) return std::nullopt;
  last_reason_ = reason;
  // TRANSLATORS: a span of time in seconds, as in "10 s".
  const Text every = fill(tr("{0} s"), {std::to_string(kInterval.count())});
  // TRANSLATORS: {0} is the page's address, {1} why it did not load, {2} a
  // span of time, as in "3 s".
  return fill(tr("loading {0}: {1}; trying again every {2}"), {url_, reason, every});
}

}  // namespace velumo
