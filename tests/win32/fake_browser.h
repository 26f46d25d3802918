// A stand-in for the system's web browser control, for tests.
//
// FakeBrowserControl registers an in-process class object for
// CLSID_WebBrowser while it lives, so Win32WebView makes the stand-in
// exactly as it makes the real control. The stand-in offers what the view
// uses: IOleObject, IWebBrowser2 with Navigate, Busy and Document by
// dispatch id, the DWebBrowserEvents2 connection point, IHTMLDocument2's
// get_all, IHTMLElementCollection's length, item and tags, IHTMLElement's
// tagName and innerHTML, and IHTMLMediaElement's paused, ended and error.
// Every other member answers E_NOTIMPL.
//
// It shows pages from a table, sends the control's events when the test asks,
// records what it was asked, and counts its living objects, so a test can
// prove that the view released every reference it was given.
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/com_ptr.h"

namespace velumo::win32::testing {

/// The state of a media element (audio, video) as IHTMLMediaElement tells it.
struct FakeMedia {
  bool paused = false;
  bool ended = false;
  bool error = false;  ///< an IHTMLMediaError is given out
  float time = 0;      ///< its current time in seconds
};

/// One element of a page's element list. The texts are UTF-16 code units
/// as the control hands them out; they may hold NULs and lone surrogates.
struct FakeElement {
  std::wstring tag_name;
  std::wstring inner_html;
  std::optional<FakeMedia> media = {};  ///< offers IHTMLMediaElement when set
};
using FakePage = std::vector<FakeElement>;

/// Which frame an event comes from.
enum class Frame { kTop, kChild };

/// The site's answer to one ambient property.
struct AmbientAnswer {
  HRESULT result = E_FAIL;
  VARTYPE type = VT_EMPTY;
  LONG value = 0;  ///< lVal or boolVal
};

class FakeBrowser;

class FakeBrowserControl {
 public:
  /// Registers the stand-in for CLSID_WebBrowser in this process; COM must be started.
  FakeBrowserControl();
  /// Withdraws the class object.
  ~FakeBrowserControl();
  FakeBrowserControl(const FakeBrowserControl&) = delete;
  FakeBrowserControl& operator=(const FakeBrowserControl&) = delete;

  // What the stand-in shows and how it behaves; the test sets these.
  std::vector<FakePage> pages;       ///< the table of documents
  std::optional<std::size_t> shown;  ///< the page of `pages` shown now; none: no document
  bool control_busy = false;         ///< what the Busy property answers
  HRESULT get_all_result = S_OK;     ///< what IHTMLDocument2::get_all answers
  HRESULT item_result = S_OK;        ///< what IHTMLElementCollection::item answers
  HRESULT find_connection_point_result = S_OK;
  HRESULT advise_result = S_OK;
  bool keep_site = false;  ///< hold on to the client site after the view lets it go

  // What it was asked.
  std::vector<std::wstring> navigations;    ///< addresses given to Navigate, whole
  std::vector<VARTYPE> item_types;          ///< VARIANT types of item()'s two arguments, in pairs
  std::map<DISPID, AmbientAnswer> ambient;  ///< the site's answers when it was given
  HWND site_window = nullptr;   ///< what the site's GetWindow answered at in-place activation
  bool silent = false;          ///< put_Silent(VARIANT_TRUE) was called
  bool closed = false;          ///< IOleObject::Close was called
  ComPtr<IOleClientSite> site;  ///< the client site, while the stand-in holds it

  /// Objects of the stand-in (control, documents, lists, elements, frames) alive now.
  int live_objects() const { return live_objects_; }
  /// Objects of the page (documents, lists, elements) alive now.
  int live_page_objects() const { return live_page_objects_; }
  /// True while a control exists and a sink listens to its events.
  bool has_sink() const;

  // The control's events, sent to the view's sink as the control sends them.
  // Each answers whether the sink cancelled what the event announced.
  /// BeforeNavigate2; `url` may be null, as a BSTR may.
  bool before_navigate(const wchar_t* url, Frame frame = Frame::kTop);
  /// DocumentComplete.
  void document_complete(const wchar_t* url, Frame frame = Frame::kTop);
  /// NavigateError with an HTTP status or an INET_E_* code.
  bool navigate_error(const wchar_t* url, long status, Frame frame = Frame::kTop);
  /// FileDownload: `active_document` is true for a page the control shows itself.
  bool file_download(bool active_document);
  /// NewWindow3.
  bool new_window(const wchar_t* url);
  /// An event of the given id with no arguments; answers the sink's HRESULT.
  HRESULT unknown_event(DISPID id);

 private:
  friend class FakeBrowser;
  friend class FakeObject;
  friend class FakePageObject;
  FakeBrowser& live_browser();

  FakeBrowser* browser_ = nullptr;  // the control made last, while it lives
  int live_objects_ = 0;
  int live_page_objects_ = 0;
  IClassFactory* factory_ = nullptr;
  DWORD cookie_ = 0;
};

}  // namespace velumo::win32::testing
