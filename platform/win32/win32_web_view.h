// WebView on the system's web browser control (IWebBrowser2), hosted in a
// small OLE container of our own inside a child window.
//
// Navigate, Busy and Document are called through the control's dispatch ids
// (104, 212, 203); the document is read through IHTMLDocument2::get_all and
// each element's tagName and innerHTML, afresh for every access.
// The pages are untrusted content from plain HTTP: the view opens only the
// addresses that platform/rules/url_policy.h allows, cancels new windows and
// downloads, keeps ActiveX controls and Java off and script error dialogs
// away. A load that fails is tried again every few seconds until it succeeds.
// Velumo's own pages come from memory through the velumo: protocol
// (own_pages.h), which every view of the process shares.
#pragma once

#include <exdisp.h>
#include <mshtml.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/rules/load_retry.h"
#include "platform/web_view.h"
#include "platform/win32/com_ptr.h"
#include "platform/win32/own_pages.h"

namespace velumo::win32 {

/// What the view tells the control when it asks for the download control
/// flags: pictures, videos, sound and scripts load; ActiveX controls and Java
/// neither download nor run; no dialogs.
DWORD download_control_flags();

class Win32WebView : public WebView {
 public:
  /// Makes a child window of `parent` at `rect` holding the control; a view
  /// not `shown` stays hidden. Throws velumo::Error when the control cannot
  /// be made, or when it offers no events: without them it could not refuse
  /// downloads, new windows and local files.
  Win32WebView(HWND parent, const RECT& rect, bool shown);
  ~Win32WebView() override;
  Win32WebView(const Win32WebView&) = delete;
  Win32WebView& operator=(const Win32WebView&) = delete;

  /// The child window that holds the control.
  HWND window() const { return container_; }
  /// The control.
  IWebBrowser2* browser() const { return browser_.get(); }

  // ^WebView
  void navigate(TextView url) override;
  bool busy() override;
  std::optional<PageSound> sound() override;
  void reload(TextView url) override;
  void serve(TextView address, Text html) override;
  std::size_t element_count() override;
  Text tag_name(std::size_t index) override;
  Text inner_html(std::size_t index) override;

 private:
  class Site;
  /// A new site of this view's own, in win32_browser_site.cc with the Site itself.
  ComPtr<IOleClientSite> make_site();
  /// The site's sink of the control's events.
  IDispatch* site_events() const;
  /// Tells the site that the view is gone: it answers the control without it.
  void detach_site();

  // Invokes the control's member `id` with `args` (last argument first) into
  // `result`; throws Error naming `action`.
  void invoke(DISPID id, WORD flags, VARIANTARG* args, UINT count, VARIANT* result,
              const std::string& action);
  ComPtr<IHTMLElementCollection> all(const std::string& action);
  ComPtr<IHTMLElement> element(std::size_t index, const std::string& action);
  // Starts loading the page we were asked for.
  void load();
  // True when `frame` is the control itself, not one of the page's frames.
  bool is_top_level(IDispatch* frame) const;
  // The top-level page has finished loading.
  void load_done();
  // The top-level page failed to load with `status`; it is tried again.
  void load_failed(long status);
  // Closes the control and its window; safe to call twice.
  void release();
  static LRESULT CALLBACK container_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND container_ = nullptr;
  ComPtr<IOleClientSite> site_;  // a Site (win32_browser_site.cc)
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IUnknown> identity_;  // the control's IUnknown, to tell its events from its frames'
  ComPtr<IConnectionPoint> events_;
  DWORD events_cookie_ = 0;
  std::wstring requested_;   // the page navigate() asked for
  bool navigating_ = false;  // from navigate() until the top-level page has loaded or failed
  bool retry_due_ = false;   // a failed load's retry is waiting for its timer
  LoadRetry retry_;          // tried again until it loads, each reason said once
  std::shared_ptr<OwnPages> own_pages_;  // once this view has served one
};

}  // namespace velumo::win32
