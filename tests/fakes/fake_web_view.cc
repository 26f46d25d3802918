/*
 * Answers WebView calls from a document that a test sets or that serve() supplies by exact
 * address. Each call goes through record() first, so an injected failure leaves the page state as
 * it was. navigate() and reload() then swap the document through show_served().
 */
#include "tests/fakes/fake_web_view.h"

#include "platform/error.h"
#include "platform/rules/url_policy.h"

namespace velumo::testing {

void FakeWebView::record(const std::string& call) {
  if (log_) log_->push_back(name_ + "." + call);
  // The log entry is made before this throws, so a failed call is still listed; fail_on is matched
  // without the name prefix.
  if (!fail_on.empty() && call == fail_on) throw Error(name_ + "." + call, "injected failure");
}

void FakeWebView::navigate(TextView url) {
  record("navigate(" + std::string(url) + ")");
  navigations_.emplace_back(url);
  show_served(url);
}

void FakeWebView::serve(TextView address, Text html) {
  record("serve(" + std::string(address) + ")");
  if (!own_page_name(address))
    throw Error(name_ + ": serving " + std::string(address), "not an address of Velumo's own");
  served_[std::string(address)] = std::move(html);
}

void FakeWebView::show_served(TextView url) {
  auto page = served_.find(std::string(url));
  // An address that was never served leaves the earlier document in place, even after navigate().
  if (page != served_.end()) document = std::vector<PageElement>{{"HTML", page->second}};
}

bool FakeWebView::busy() {
  record("busy()");
  return is_busy && is_busy();
}

std::optional<PageSound> FakeWebView::sound() {
  record("sound()");
  if (!page_sound) return std::nullopt;
  return page_sound();
}

void FakeWebView::reload(TextView url) {
  record("reload(" + std::string(url) + ")");
  show_served(url);
  // Runs after the swap, so a document that the callback sets is the one that stays.
  if (on_reload) on_reload();
}

std::size_t FakeWebView::element_count() {
  record("element_count()");
  if (!document) throw Error(name_ + ": reading the element list", "no document is loaded");
  return document->size();
}

const PageElement& FakeWebView::element(std::size_t index, const std::string& call) {
  record(call);
  if (!document)
    throw Error(name_ + ": reading element " + std::to_string(index), "no document is loaded");
  // With two elements, index 2 is the first one refused.
  if (index >= document->size())
    throw Error(name_ + ": reading element " + std::to_string(index), "no such element");
  return (*document)[index];
}

Text FakeWebView::tag_name(std::size_t index) {
  return element(index, "tag_name(" + std::to_string(index) + ")").tag_name;
}

Text FakeWebView::inner_html(std::size_t index) {
  return element(index, "inner_html(" + std::to_string(index) + ")").inner_html;
}

}  // namespace velumo::testing
