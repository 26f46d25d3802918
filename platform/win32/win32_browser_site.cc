/*
 * Answers the web browser control on behalf of a Win32WebView: where it may draw, what it may
 * download or run, and what becomes of its events. The control reaches the Site through COM
 * interfaces; Invoke() answers the ambient properties itself and passes the handled events to
 * on_event(), which cancels what is refused and tells the view how a top-level load ended. The
 * Site is reference counted and may outlive the view, so it holds a plain pointer that
 * detach_site() clears, and code that uses the view checks it first.
 */
#include "platform/win32/win32_web_view.h"

#include <ole2.h>

#include <exdispid.h>
#include <idispids.h>
#include <mshtmdid.h>

#include <algorithm>
#include <array>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/report.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

// The control's events that the view handles; it answers any other id as unknown.
constexpr std::array<DISPID, 6> kHandledEvents = {DISPID_BEFORENAVIGATE2, DISPID_NEWWINDOW2,
                                                  DISPID_NEWWINDOW3,      DISPID_FILEDOWNLOAD,
                                                  DISPID_NAVIGATEERROR,   DISPID_DOCUMENTCOMPLETE};

Text utf8(const wchar_t* bstr) { return to_utf8(bstr_text(bstr)); }

}  // namespace

// Images, videos and sounds load only because their flags are named here. Java and the running or
// downloading of ActiveX controls are turned off, and dialogs are suppressed. Scripts stay
// enabled, since no flag forbids them.
DWORD download_control_flags() {
  return DLCTL_DLIMAGES | DLCTL_VIDEOS | DLCTL_BGSOUNDS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS |
         DLCTL_NO_DLACTIVEXCTLS | DLCTL_SILENT;
}

// The container's side of the control: client site, in-place site and frame,
// the ambient properties, and the sink of the control's events. Reference
// counted, as COM wants; nothing thrown inside crosses back into the control.
class Win32WebView::Site final : public IOleClientSite,
                                 public IOleInPlaceSite,
                                 public IOleInPlaceFrame,
                                 public IDispatch {
 public:
  explicit Site(Win32WebView* view) : view_(view) {}
  // Later calls from the control then find no view: GetWindow() fails, and events no longer reach
  // the view, though navigations are still judged.
  void detach() { view_ = nullptr; }

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Each base has its own vtable, so the cast must match the interface asked for. IUnknown must
    // give the same pointer every time, as COM compares objects by it. IOleWindow is inherited
    // twice and is answered through the in-place site. The events interface is a pure dispatch
    // interface, so IDispatch serves it.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
      *out = static_cast<IOleClientSite*>(this);
    } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
      *out = static_cast<IOleInPlaceSite*>(this);
    } else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame) {
      *out = static_cast<IOleInPlaceFrame*>(this);
    } else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2) {
      *out = static_cast<IDispatch*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // The count is a plain integer, so AddRef() and Release() must be called on one thread.
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is copied first, because no member may be read after `delete this`.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ^IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // ^IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    // The control takes this window as the parent of its own.
    if (!window) return E_POINTER;
    *window = view_ ? view_->container_ : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // ^IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return view_ ? S_OK : S_FALSE; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    if (!view_) return E_FAIL;
    *frame = this;
    // The caller receives `frame` as a counted reference and releases it. The null `document`
    // tells it that the document window and the frame window are the same.
    AddRef();
    *document = nullptr;
    RECT client{};
    // Position and clip are both the container's whole client area, so a 300 by 200 container
    // gives 0, 0, 300, 200 for each.
    GetClientRect(view_->container_, &client);
    *position = client;
    *clip = client;
    info->fMDIApp = FALSE;
    info->hwndFrame = view_->container_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // Accepts the control's request for another rectangle without applying it.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // ^IOleInPlaceUIWindow and ^IOleInPlaceFrame
  STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // S_FALSE tells the control that the frame did not use the keystroke.
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // ^IDispatch: the ambient properties that the control asks for, and its events
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    if (id == DISPID_AMBIENT_DLCONTROL || id == DISPID_AMBIENT_SILENT) {
      // Ambient properties are answered before the event check, because their ids are not in
      // kHandledEvents. Other ambient ids end in DISP_E_MEMBERNOTFOUND, which leaves the control
      // to its defaults.
      if (!result) return E_POINTER;
      VariantInit(result);
      if (id == DISPID_AMBIENT_DLCONTROL) {
        result->vt = VT_I4;
        result->lVal = static_cast<LONG>(download_control_flags());
      } else {
        result->vt = VT_BOOL;
        result->boolVal = VARIANT_TRUE;  // no dialogs, as put_Silent asks
      }
      return S_OK;
    }
    if (std::ranges::find(kHandledEvents, id) == kHandledEvents.end()) return DISP_E_MEMBERNOTFOUND;
    // The handler runs inside the guard because an exception must not unwind through the control's
    // COM call. The control gets S_OK; decisions travel back through the event's Cancel argument.
    run_guarded([&] { on_event(id, params); });
    return S_OK;
  }

 private:
  // Arguments come last first; a null BSTR is the empty text.
  static VARIANTARG* arg_at(DISPPARAMS* params, UINT from_end) {
    // Indexes count from the last declared argument: of BeforeNavigate2's seven, Cancel is 0, URL
    // is 5 and pDisp is 6. Too few arguments give null rather than a read past the array.
    return params && params->rgvarg && params->cArgs > from_end ? &params->rgvarg[from_end]
                                                                : nullptr;
  }
  static VARIANT_BOOL* cancel_at(DISPPARAMS* params, UINT from_end) {
    VARIANTARG* arg = arg_at(params, from_end);
    // The type must match exactly before the union member is read, since another type would make
    // the pointer meaningless.
    return arg && arg->vt == (VT_BYREF | VT_BOOL) ? arg->pboolVal : nullptr;
  }
  static const wchar_t* url_at(DISPPARAMS* params, UINT from_end) {
    VARIANTARG* arg = arg_at(params, from_end);
    if (!arg) return nullptr;
    // The address may come as a VARIANT by reference or as a direct BSTR. The text still belongs
    // to the event's arguments and must be copied before the handler returns.
    if (arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal && arg->pvarVal->vt == VT_BSTR)
      return arg->pvarVal->bstrVal;
    if (arg->vt == VT_BSTR) return arg->bstrVal;
    return nullptr;
  }
  static IDispatch* frame_at(DISPPARAMS* params, UINT from_end) {
    VARIANTARG* arg = arg_at(params, from_end);
    // Borrowed from the arguments: no reference is added, so it is good only during the event.
    return arg && arg->vt == VT_DISPATCH ? arg->pdispVal : nullptr;
  }
  static long status_at(DISPPARAMS* params, UINT from_end) {
    VARIANTARG* arg = arg_at(params, from_end);
    if (arg && arg->vt == (VT_BYREF | VT_VARIANT) && arg->pvarVal && arg->pvarVal->vt == VT_I4)
      return arg->pvarVal->lVal;
    // 0 stands for a status that is absent or of another type.
    return 0;
  }
  static void cancel(VARIANT_BOOL* flag) {
    if (flag) *flag = VARIANT_TRUE;
  }

  void on_event(DISPID id, DISPPARAMS* params) {
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {  // (pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                                      // Cancel)
        const Text url = utf8(url_at(params, 5));
        if (navigation_allowed(url)) break;
        report(fill(tr("refused to open {0} from a web page"), {url}));
        cancel(cancel_at(params, 0));
        // For the top-level page a refusal ends the load here, as a completed document would. A
        // refused inner frame leaves the surrounding page's load alone.
        if (view_ && view_->is_top_level(frame_at(params, 6))) view_->load_done();
        break;
      }
      // New windows are cancelled whatever their address, and no replacement browser is offered
      // through ppDisp.
      case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
        cancel(cancel_at(params, 0));
        break;
      case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        cancel(cancel_at(params, 3));
        break;
      case DISPID_FILEDOWNLOAD: {  // (ActiveDocument, Cancel)
        // ActiveDocument is true when the control is opening the content as a document, which goes
        // ahead. An argument that is missing or of another type counts as a download and is
        // refused.
        const VARIANTARG* document = arg_at(params, 1);
        if (!document || document->vt != VT_BOOL || document->boolVal != VARIANT_TRUE) {
          report(tr("refused a download from a page"));
          cancel(cancel_at(params, 0));
        }
        break;
      }
      case DISPID_NAVIGATEERROR:  // (pDisp, URL, Frame, StatusCode, Cancel)
        // A failed inner frame neither fails the page nor has its error page cancelled. The status
        // may be an HTTP status such as 404 or an INET_E_ code.
        if (view_ && view_->is_top_level(frame_at(params, 4))) {
          cancel(cancel_at(params, 0));  // no error page: the view tries again
          view_->load_failed(status_at(params, 1));
        }
        break;
      case DISPID_DOCUMENTCOMPLETE:  // (pDisp, URL)
        // The control fires this for inner frames too; only the top-level one means that the whole
        // page is done.
        if (view_ && view_->is_top_level(frame_at(params, 1))) view_->load_done();
        break;
      default:
        break;
    }
  }

  // Not owned; null once detached.
  Win32WebView* view_;
  // Starts at 1 for the creator, whose reference make_site() adopts without adding another;
  // counting it twice would keep the Site alive for good.
  ULONG references_ = 1;
};

ComPtr<IOleClientSite> Win32WebView::make_site() {
  return ComPtr<IOleClientSite>::adopt(new Site(this));
}

IDispatch* Win32WebView::site_events() const {
  // The cast goes down to Site and up again because IDispatch is a different base from the stored
  // IOleClientSite, at another address. The result is borrowed from site_, which must hold a Site
  // from make_site().
  return static_cast<IDispatch*>(static_cast<Site*>(site_.get()));
}

// Must run before the view goes away, as the control may still hold references to the Site. Does
// nothing when there is no site, and may be repeated.
void Win32WebView::detach_site() {
  if (site_) static_cast<Site*>(site_.get())->detach();
}

}  // namespace velumo::win32
