// Velumo's own pages: documents Velumo makes itself, served to the views of
// one engine from memory at velumo://NAME/, with no server between.
//
// To the engine velumo: is a plain web scheme, registered with nothing
// added: not local, so its pages reach no file: or other local content; not
// secure, so the http: streams their media play are no mixed content to be
// blocked; not CORS-enabled, as nothing fetches across to it. Its pages load
// in the same sandbox, under the same navigation policy, and with the same
// scripts of ours as any page.
//
// Handles only the serving; whether a view may open the address is
// navigation_policy's.
#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "platform/text.h"

namespace velumo::gtk {

class OwnPages {
 public:
  OwnPages();

  /// Makes `html` the page at `address`, velumo://NAME/, for every later
  /// load of it; replaces what was served there before. Throws
  /// velumo::Error for any other address.
  void serve(TextView address, Text html);
  /// Has `context` answer its velumo: requests with these pages from now
  /// on, whatever is served later: the page as text/html in UTF-8, and a
  /// failed load (not found) for a name with no page. Once for each context.
  void answer_in(WebKitWebContext* context) const;

 private:
  using Table = std::map<Text, Text>;  // NAME -> html
  static void on_request(WebKitURISchemeRequest* request, gpointer table);

  // Shared with each context that answers from it, which may outlive us.
  std::shared_ptr<Table> pages_;
};

}  // namespace velumo::gtk
