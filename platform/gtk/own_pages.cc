/*
 * Keeps HTML documents in a table and answers the engine's requests for them from memory. serve()
 * files a page under the name in its address, and on_request() takes the name from the requested
 * address in the same way and looks it up. The table is shared with each context that answer_in()
 * registers, so a page served later is found without registering again.
 */
#include "platform/gtk/own_pages.h"

#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/glib/glib_ptr.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"

namespace velumo::gtk {

using namespace velumo::glib;

OwnPages::OwnPages() : pages_(std::make_shared<Table>()) {}

void OwnPages::serve(TextView address, Text html) {
  const std::optional<Text> name = own_page_name(address);
  if (!name)
    throw Error("serving a page at " + Text(address), "it is not an address velumo://NAME/");
  (*pages_)[*name] = std::move(html);
}

// The context gets a shared_ptr of its own on the heap, deleted by the callback when the context
// drops the handler. The table thus stays valid for on_request() even after this object is gone.
void OwnPages::answer_in(WebKitWebContext* context) const {
  webkit_web_context_register_uri_scheme(
      context, Text(kOwnScheme).c_str(), on_request, new std::shared_ptr<Table>(pages_),
      [](gpointer table) { delete static_cast<std::shared_ptr<Table>*>(table); });
}

void OwnPages::on_request(WebKitURISchemeRequest* request, gpointer data) {
  const Table& pages = **static_cast<std::shared_ptr<Table>*>(data);
  run_guarded([&] {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::optional<Text> name = own_page_name(uri ? uri : "");
    // An address without a name and a name without a page both end as pages.end(), and so in the
    // same not-found answer.
    const auto page = name ? pages.find(*name) : pages.end();
    if (page == pages.end()) {
      GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                          tr("Velumo has no such page").c_str()));
      webkit_uri_scheme_request_finish_error(request, error.get());
      return;
    }
    const Text& html = page->second;
    // g_bytes_new copies the text, so serve() may replace the page while the engine still reads
    // the old one.
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> bytes(g_bytes_new(html.data(), html.size()),
                                                            g_bytes_unref);
    GObjectPtr<GInputStream> stream(adopt(g_memory_input_stream_new_from_bytes(bytes.get())));
    GObjectPtr<WebKitURISchemeResponse> response(
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(html.size()))));
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), "text/html; charset=utf-8");
    webkit_uri_scheme_request_finish_with_response(request, response.get());
  });
}

}  // namespace velumo::gtk
