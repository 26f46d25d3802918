// A web view whose document is a list of (tag name, inner markup) and which
// records every call made to it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/web_view.h"

namespace velumo::testing {

class FakeWebView : public WebView {
 public:
  /// Calls are recorded into `log` (shared with a host, say) as "name.call(args)".
  FakeWebView(std::string name, std::vector<std::string>* log)
      : name_(std::move(name)), log_(log) {}

  /// The document now shown; nothing means no document is loaded. A
  /// navigate() or reload() to an address that serve() was given makes it
  /// the served page: one element, "HTML", whose markup is the served text.
  std::optional<std::vector<PageElement>> document;
  /// Read on each busy(); the view is idle when it is empty.
  std::function<bool()> is_busy;
  /// Read on each sound(); the view cannot tell when it is empty.
  std::function<std::optional<PageSound>()> page_sound;
  /// Called on each reload(), after it is recorded.
  std::function<void()> on_reload;
  /// A recorded call equal to this ("tag_name(3)", "element_count()") throws
  /// velumo::Error instead of answering.
  std::string fail_on;

  // ^WebView
  void navigate(TextView url) override;
  bool busy() override;
  std::size_t element_count() override;
  Text tag_name(std::size_t index) override;
  Text inner_html(std::size_t index) override;
  std::optional<PageSound> sound() override;
  void reload(TextView url) override;
  void serve(TextView address, Text html) override;

  /// The URLs navigated to, in order.
  const std::vector<std::string>& navigations() const { return navigations_; }
  /// What serve() was given last for each address.
  const std::map<std::string, std::string>& served() const { return served_; }

 private:
  void record(const std::string& call);
  const PageElement& element(std::size_t index, const std::string& call);
  // Shows the page served at `url`, if any.
  void show_served(TextView url);

  std::string name_;
  std::vector<std::string>* log_;
  std::vector<std::string> navigations_;
  std::map<std::string, std::string> served_;
};

}  // namespace velumo::testing
