// The rule for a page that fails to load: it is tried again every 3 s until
// it loads, and each new reason for failing is said once.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velumo {

class LoadRetry {
 public:
  /// How long after a failed load the page is tried again.
  static constexpr std::chrono::seconds kInterval{3};

  /// Starts over for a page at `url`: nothing said yet.
  void start(std::string url);
  /// The address of the page asked for, "" before start().
  const std::string& url() const { return url_; }
  /// The page's load failed for `reason`: the line to report (report.h), or
  /// nothing when this reason was said last. The caller loads the page again
  /// after kInterval.
  std::optional<std::string> failed(const std::string& reason);

 private:
  std::string url_;
  std::string last_reason_;
};

}  // namespace velumo
