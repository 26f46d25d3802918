/*
 * Hosts the web browser control in a child window, loads pages into it and reads their elements.
 * The constructor builds up window, site, control and event connection in that order, and
 * release() takes them down for both the destructor and a failed construction. navigate() records
 * the address and calls load(); load_done() or load_failed() ends the load, and a failure sets a
 * timer whose message makes container_proc call load() again for the same address. navigating_ and
 * retry_due_ carry that state to busy() and reload(). The readers fetch the document from the
 * control at each call and keep none of it.
 */
#include "platform/win32/win32_web_view.h"

#include <exdispid.h>
#include <idispids.h>
#include <mshtmdid.h>
#include <ole2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_media_state.h"

namespace velumo::win32 {
namespace {

// The view calls the control's members by dispatch id, through IDispatch::Invoke:
// these ids are the control's automation contract, the same in every version of
// the control and in Wine's, and Navigate takes the address alone that way, with
// no empty optional arguments to build.
constexpr DISPID kNavigate = 104;  // IWebBrowser2::Navigate
constexpr DISPID kBusy = 212;      // IWebBrowser2::Busy
constexpr DISPID kDocument = 203;  // IWebBrowser2::Document
constexpr UINT_PTR kRetryTimer = 1;
constexpr std::chrono::milliseconds kRetryMs = LoadRetry::kInterval;
constexpr const wchar_t* kContainerClass = L"VelumoWebView";

// Success codes such as S_FALSE pass, so callers also test the pointer they were given.
void check(HRESULT result, const std::string& action) {
  if (FAILED(result)) throw Error(action, system_message(static_cast<unsigned long>(result)));
}

}  // namespace

Win32WebView::Win32WebView(HWND parent, const RECT& rect, bool shown) {
  const std::string action = tr("making the web browser control");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (!GetClassInfoExW(instance, kContainerClass, &window_class)) {
    window_class.lpfnWndProc = container_proc;
    window_class.hInstance = instance;
    window_class.lpszClassName = kContainerClass;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    if (!RegisterClassExW(&window_class)) throw Error(action, system_message(GetLastError()));
  }
  container_ = CreateWindowExW(
      0, kContainerClass, L"", WS_CHILD | WS_CLIPCHILDREN | (shown ? WS_VISIBLE : 0), rect.left,
      rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, instance, nullptr);
  if (!container_) throw Error(action, system_message(GetLastError()));
  SetWindowLongPtrW(container_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  site_ = make_site();
  // A constructor that throws gets no destructor call, so the catch below releases what was made
  // so far.
  try {
    check(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                           object_.put_void()),
          action);
    // The site goes in before the activation, during which the control asks it for its window and
    // place.
    check(object_->SetClientSite(site_.get()), action);
    OleSetContainedObject(object_.get(), TRUE);
    RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    check(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.get(), 0, container_, &client),
          action);
    browser_ = object_.as<IWebBrowser2>(IID_IWebBrowser2);
    if (!browser_) throw Error(action, tr("the control has no IWebBrowser2"));
    // COM gives one object the same IUnknown pointer at each query, which is what is_top_level
    // relies on.
    identity_ = browser_.as<IUnknown>(IID_IUnknown);
    browser_->put_Silent(VARIANT_TRUE);  // no script error dialogs
    browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
    const std::string no_events =
        tr("the control sends no events, so downloads, new windows and local files could not be "
           "refused");
    auto points = browser_.as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!points) throw Error(action, no_events);
    if (FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.put())) || !events_)
      throw Error(action, no_events);
    const HRESULT advised = events_->Advise(site_events(), &events_cookie_);
    if (FAILED(advised)) {
      events_cookie_ = 0;
      throw Error(action,
                  no_events + " (" + system_message(static_cast<unsigned long>(advised)) + ")");
    }
  } catch (...) {
    release();
    throw;
  }
}

Win32WebView::~Win32WebView() { release(); }

// Also runs on a half-built view, hence the tests before the steps. The timer goes first so that
// no retry starts during the teardown. Events are unhooked before Stop(), so that stopping does
// not come back as an event. The site is detached after the control has closed, as the control may
// still ask it things while closing. GWLP_USERDATA is cleared before DestroyWindow, whose messages
// then no longer reach the view.
void Win32WebView::release() {
  if (container_) KillTimer(container_, kRetryTimer);
  if (events_ && events_cookie_) events_->Unadvise(std::exchange(events_cookie_, 0));
  events_.reset();
  if (browser_) browser_->Stop();
  browser_.reset();
  identity_.reset();
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  object_.reset();
  detach_site();
  site_.reset();
  if (container_) {
    SetWindowLongPtrW(container_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(container_, nullptr));
  }
}

LRESULT CALLBACK Win32WebView::container_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WebView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_TIMER && wparam == kRetryTimer) {
    // A Windows timer repeats until it is killed, and one failure is to bring one retry.
    KillTimer(window, kRetryTimer);
    self->retry_due_ = false;
    run_guarded([&] { self->load(); });
    return 0;
  }
  // object_ is null until the control has been made, so earlier size messages are passed over. The
  // control does not follow its parent's size by itself and is told the new client area.
  if (self && message == WM_SIZE && self->object_) {
    if (auto in_place = self->object_.as<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
      RECT client{0, 0, LOWORD(lparam), HIWORD(lparam)};
      in_place->SetObjectRects(&client, &client);
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32WebView::is_top_level(IDispatch* frame) const {
  if (!frame || !identity_) return false;
  ComPtr<IUnknown> unknown;
  frame->QueryInterface(IID_IUnknown, unknown.put_void());
  return unknown.get() == identity_.get();
}

void Win32WebView::load_done() { navigating_ = false; }

void Win32WebView::load_failed(long status) {
  navigating_ = false;
  // A negative status is a failed HRESULT; any other is taken as the server's HTTP status, so 404
  // gives "the server answered 404".
  const Text reason = status < 0 ? system_message(static_cast<unsigned long>(status))
                                 : fill(tr("the server answered {0}"), {std::to_string(status)});
  if (auto line = retry_.failed(reason)) report(*line);
  // Setting a timer with the same id replaces the one that is waiting, so two failures in a row
  // leave one retry.
  SetTimer(container_, kRetryTimer, static_cast<UINT>(kRetryMs.count()), nullptr);
  retry_due_ = true;
}

void Win32WebView::invoke(DISPID id, WORD flags, VARIANTARG* args, UINT count, VARIANT* result,
                          const std::string& action) {
  DISPPARAMS params{args, nullptr, count, 0};
  EXCEPINFO exception{};
  const HRESULT status = browser_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                          &exception, nullptr);
  if (status == DISP_E_EXCEPTION) {
    // With this status the caller owns the three strings; adopting all of them also frees the two
    // that are not used.
    const Bstr description = Bstr::adopt(exception.bstrDescription);
    const Bstr source = Bstr::adopt(exception.bstrSource);
    const Bstr help_file = Bstr::adopt(exception.bstrHelpFile);
    throw Error(action, description.text().empty() ? tr("the control raised an exception")
                                                   : to_utf8(description.text()));
  }
  check(status, action);
}

// A new address overtakes a waiting retry: were the timer left running, it would load the new page
// a second time, as load() reads requested_.
void Win32WebView::navigate(TextView url) {
  requested_ = to_wide(url);
  retry_.start(Text(url));
  KillTimer(container_, kRetryTimer);
  retry_due_ = false;
  load();
}

void Win32WebView::load() {
  Variant address;
  address->vt = VT_BSTR;
  address->bstrVal = Bstr(requested_).release();
  Variant ignored;
  // Set before the call because events can arrive during it: set afterwards, it would undo a
  // load_done() or load_failed() that came meanwhile, and busy() would stay true.
  navigating_ = true;
  try {
    invoke(kNavigate, DISPATCH_METHOD, address.get(), 1, ignored.get(),
           fill(tr("loading {0}"), {to_utf8(requested_)}));
  } catch (...) {
    navigating_ = false;
    throw;
  }
}

bool Win32WebView::busy() {
  // Navigate can return before the loading has begun, when the control's own Busy may still say
  // no; navigating_ covers that gap.
  if (navigating_) return true;
  Variant result;
  invoke(kBusy, DISPATCH_PROPERTYGET, nullptr, 0, result.get(),
         tr("asking whether the page is loading"));
  return result->vt == VT_BOOL && result->boolVal != VARIANT_FALSE;
}

ComPtr<IHTMLElementCollection> Win32WebView::all(const std::string& action) {
  Variant result;
  invoke(kDocument, DISPATCH_PROPERTYGET, nullptr, 0, result.get(), action);
  if (result->vt != VT_DISPATCH || !result->pdispVal) throw Error(action, tr("no page is loaded"));
  ComPtr<IHTMLDocument2> html;
  result->pdispVal->QueryInterface(IID_IHTMLDocument2, html.put_void());
  if (!html) throw Error(action, tr("the page is not an HTML document"));
  ComPtr<IHTMLElementCollection> elements;
  check(html->get_all(elements.put()), action);
  if (!elements) throw Error(action, tr("the page has no element list"));
  return elements;
}

// Counts from 0: index 5 is the sixth element. The list is fetched anew each time, so an index
// below an earlier element_count() can fail once the page has changed.
ComPtr<IHTMLElement> Win32WebView::element(std::size_t index, const std::string& action) {
  ComPtr<IHTMLElementCollection> elements = all(action);
  Variant name, position;
  name->vt = VT_I4;
  name->lVal = static_cast<LONG>(index);
  position->vt = VT_I4;
  position->lVal = 0;
  ComPtr<IDispatch> item;
  check(elements->item(*name.get(), *position.get(), item.put()), action);
  auto element = item.as<IHTMLElement>(IID_IHTMLElement);
  if (!element) throw Error(action, fill(tr("there is no element {0}"), {std::to_string(index)}));
  return element;
}

std::size_t Win32WebView::element_count() {
  const std::string action = tr("reading the page's element list");
  long length = 0;
  check(all(action)->get_length(&length), action);
  // A negative length cast to size_t would become a huge count.
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

Text Win32WebView::tag_name(std::size_t index) {
  const std::string action = fill(tr("reading element {0} of the page"), {std::to_string(index)});
  Bstr name;
  check(element(index, action)->get_tagName(name.put()), action);
  return to_utf8(name.text());
}

Text Win32WebView::inner_html(std::size_t index) {
  const std::string action = fill(tr("reading element {0} of the page"), {std::to_string(index)});
  Bstr markup;
  check(element(index, action)->get_innerHTML(markup.put()), action);
  return to_utf8(markup.text());
}

// Calls the control directly and not through invoke(), since a failed call or a missing document
// is an answer here, not an error. A document that is not HTML is passed on as null, for which
// media_sound answers nothing.
std::optional<PageSound> Win32WebView::sound() {
  if (!browser_) return std::nullopt;
  // The document by dispatch id, as every other read of the view.
  Variant result;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (FAILED(browser_->Invoke(kDocument, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                              result.get(), nullptr, nullptr)) ||
      result->vt != VT_DISPATCH || !result->pdispVal)
    return std::nullopt;
  ComPtr<IHTMLDocument2> html;
  result->pdispVal->QueryInterface(IID_IHTMLDocument2, html.put_void());
  return media_sound(html.get());
}

void Win32WebView::serve(TextView address, Text html) {
  if (!own_pages_) own_pages_ = OwnPages::shared();
  own_pages_->serve(address, std::move(html));
}

void Win32WebView::reload(TextView url) {
  // Going on to navigate() would stop the waiting timer and start retry_ over.
  if (retry_due_) return;  // the failed load's retry loads it soon enough
  navigate(url);
}

}  // namespace velumo::win32
