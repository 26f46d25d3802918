// Velumo's own pages on the system's web browser control: documents Velumo
// makes itself, served from memory at velumo://NAME/, with no server
// between.
//
// They are answered by a temporary asynchronous pluggable protocol for
// velumo:, registered in this process's URLMon session (not in the
// registry) while an OwnPages lives: the control binds velumo: addresses
// through it as it binds http: ones, so Navigate, Busy, Document and
// NavigateError behave as for any page. The protocol answers a page as
// text/html in UTF-8, led by a byte-order mark, which the control's decoder
// obeys before anything the page says of itself; an address with no page
// fails to bind with INET_E_RESOURCE_NOT_FOUND.
//
// Handles only the serving; whether a view may open the address is the
// site's (url_policy.h).
#pragma once

#include <urlmon.h>
#include <windows.h>

#include <map>
#include <memory>

#include "platform/text.h"
#include "platform/win32/com_ptr.h"

namespace velumo::win32 {

class OwnPages {
 public:
  /// The pages are NAME -> html.
  using Table = std::map<Text, Text>;

  /// Registers the protocol for velumo: in this thread's URLMon session;
  /// throws velumo::Error when the session does not take it. COM must be
  /// started.
  OwnPages();
  /// Withdraws the protocol: velumo: addresses are bound by no one again.
  ~OwnPages();
  OwnPages(const OwnPages&) = delete;
  OwnPages& operator=(const OwnPages&) = delete;

  /// The pages of this process, shared by every view that serves: made at
  /// the first call while no one holds them, withdrawn when the last holder
  /// lets go.
  static std::shared_ptr<OwnPages> shared();

  /// Makes `html` the page at `address`, velumo://NAME/, for every later
  /// bind of it; replaces what was served there before. Throws
  /// velumo::Error for any other address.
  void serve(TextView address, Text html);

  /// The class object the session makes each bind's protocol from
  /// (IInternetProtocol); for tests that bind without the session.
  IClassFactory* protocols() const { return factory_.get(); }

 private:
  std::shared_ptr<Table> pages_;  // shared with the class object and its protocols
  ComPtr<IClassFactory> factory_;
  ComPtr<IInternetSession> session_;  // where the protocol is registered
};

/// The bytes the protocol answers for `html`: a UTF-8 byte-order mark, then
/// `html` (with no second mark when it starts with one).
Text own_page_bytes(const Text& html);

}  // namespace velumo::win32
