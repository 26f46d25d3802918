/*
 * Reads the live document by running small script functions in the web process and waiting for
 * their results. Each public read picks a script, packs its arguments as a variant dictionary, and
 * passes both to call(), which starts the script and runs the event loop until on_call_finished()
 * has stored a value or an error. The result is then checked for type and range before it becomes
 * a C++ value, and a failure on the way becomes an Error naming the action.
 */
#include "platform/gtk/page_reading.h"

#include <cmath>
#include <memory>
#include <utility>

#include "platform/error.h"
#include "platform/gtk/engine_context.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

constexpr const char* kElementCount = "return document.all.length;";
// The parameter i comes from index_argument(). An index past the end yields undefined, for
// instance when the document shrank since it was counted; the throw turns that into a message
// naming the element.
constexpr const char* kTagName =
    "const e = document.all[i];"
    "if (!e) throw new Error('there is no element ' + i);"
    "return e.tagName;";
constexpr const char* kInnerHtml =
    "const e = document.all[i];"
    "if (!e) throw new Error('there is no element ' + i);"
    "return e.innerHTML;";
// The element-by-element walk, done in the web process in one go.
constexpr const char* kFindElement =
    "const all = document.all;"
    "for (let i = 0; i < end; i++) {"
    "  const e = all[i];"
    "  if (!e) throw new Error('there is no element ' + i);"
    "  if (e.tagName === tag) return i;"
    "}"
    "return -1;";

// The result of one script call, shared by the waiting caller and the
// engine's callback, which may come after the caller has given up.
struct PendingCall {
  bool done = false;
  GObjectPtr<JSCValue> value;
  GErrorPtr error;
};

// Takes back the heap-allocated shared_ptr that call() handed over, so it is freed on return. If
// the caller has stopped waiting, this is the last owner and the result goes with it.
void on_call_finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<PendingCall>> pending(
      static_cast<std::shared_ptr<PendingCall>*>(data));
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  (*pending)->value.reset(value);
  (*pending)->error.reset(error);
  (*pending)->done = true;
}

// Passed as a double because JavaScript numbers are doubles; whole numbers up to 2^53 stay exact.
GVariant* index_argument(const char* name, std::size_t value) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, name, g_variant_new_double(static_cast<double>(value)));
  return g_variant_dict_end(&dict);
}

Text string_result(JSCValue* value, const std::string& action) {
  // The type is checked first because the conversion accepts other values too: undefined would
  // come back as the text "undefined".
  if (!jsc_value_is_string(value)) throw Error(action, tr("the page answered with no text"));
  GCharPtr text(jsc_value_to_string(value));
  return Text(text.get());
}

double number_result(JSCValue* value, const std::string& action) {
  if (!jsc_value_is_number(value)) throw Error(action, tr("the page answered with no number"));
  double number = jsc_value_to_double(value);
  // -1 must pass, as it is kFindElement's answer for no match. NaN, infinities and lower values
  // are stopped here because the callers cast the number to std::size_t.
  if (!std::isfinite(number) || number < -1)
    throw Error(action, tr("the page answered out of range"));
  return number;
}

std::string element_action(std::size_t index) {
  // TRANSLATORS: {0} is the element's number on the page.
  return fill(tr("reading element {0} of the page"), {std::to_string(index)});
}

}  // namespace

PageReading::PageReading(EventLoop& loop) : loop_(loop), cancellable_(adopt(g_cancellable_new())) {}

// A cancelled read still reaches on_call_finished(), perhaps after this object is gone; that
// callback touches only the PendingCall, never the PageReading.
PageReading::~PageReading() { g_cancellable_cancel(cancellable_.get()); }

GObjectPtr<JSCValue> PageReading::call(WebKitWebView* view, const std::string& action,
                                       const char* body, GVariant* arguments) {
  if (!view || !webkit_web_view_get_uri(view)) {
    // No script call will take over the floating variant on this path, so it is sunk and released
    // here.
    if (arguments) g_variant_unref(g_variant_ref_sink(arguments));
    throw Error(action, tr("no page is loaded"));
  }
  auto pending = std::make_shared<PendingCall>();
  webkit_web_view_call_async_javascript_function(view, body, -1, arguments, kScriptWorld, nullptr,
                                                 cancellable_.get(), on_call_finished,
                                                 new std::shared_ptr<PendingCall>(pending));
  // Other events are handled during this wait, so the view may have moved to another document by
  // the time it returns.
  loop_.wait_until([&] { return pending->done; });
  if (pending->error) throw Error(action, pending->error->message);
  if (!pending->value) throw Error(action, tr("the page gave no answer"));
  return std::move(pending->value);
}

std::size_t PageReading::element_count(WebKitWebView* view) {
  const std::string action = "reading the page's element list";
  return static_cast<std::size_t>(
      number_result(call(view, action, kElementCount, nullptr).get(), action));
}

Text PageReading::tag_name(WebKitWebView* view, std::size_t index) {
  const std::string action = element_action(index);
  return string_result(call(view, action, kTagName, index_argument("i", index)).get(), action);
}

Text PageReading::inner_html(WebKitWebView* view, std::size_t index) {
  const std::string action = element_action(index);
  return string_result(call(view, action, kInnerHtml, index_argument("i", index)).get(), action);
}

// The tag is compared exactly, and HTML documents give tagName in upper case. With the elements
// HTML, HEAD, BODY, looking for "BODY" with end 5 returns 2. Looking for "P" with end 3 gives -1
// and so nullopt, but with end 5 it throws, as element 3 does not exist.
std::optional<std::size_t> PageReading::find_element(WebKitWebView* view, TextView tag,
                                                     std::size_t end) {
  const std::string action = "walking the page's element list";
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert_value(&dict, "tag", g_variant_new_string(std::string(tag).c_str()));
  g_variant_dict_insert_value(&dict, "end", g_variant_new_double(static_cast<double>(end)));
  const double found =
      number_result(call(view, action, kFindElement, g_variant_dict_end(&dict)).get(), action);
  if (found < 0) return std::nullopt;
  return static_cast<std::size_t>(found);
}

}  // namespace velumo::gtk
