#include "platform/win32/win32_web_view.h"

#include "platform/error.h"
#include "platform/event_boundary.h"
#include "platform/win32/wide_text.h"
// Windows after our headers.
#include <exdispid.h>
#include <ole2.h>

#include <cstdio>

namespace velumo::win32 {
namespace {

constexpr DISPID kNavigate = 104;  // IWebBrowser2::Navigate
constexpr DISPID kBusy = 212;      // IWebBrowser2::Busy
constexpr DISPID kDocument = 203;  // IWebBrowser2::Document
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 3000;
constexpr const wchar_t* kContainerClass = L"VelumoWebView";

// Owns a BSTR.
struct Bstr {
  BSTR value = nullptr;
  ~Bstr() { SysFreeString(value); }
  Text utf8() const {
    return value ? to_utf8(std::wstring_view(value, SysStringLen(value))) : Text();
  }
};

void check(HRESULT result, const std::string& action) {
  if (FAILED(result)) throw Error(action, system_message(static_cast<unsigned long>(result)));
}

bool is_web_address(const wchar_t* url) {
  for (const wchar_t* scheme : {L"http:", L"https:", L"about:"}) {
    if (_wcsnicmp(url, scheme, wcslen(scheme)) == 0) return true;
  }
  return false;
}

}  // namespace

// The container's side of the control: client site, in-place site and frame,
// and the sink of the control's events. Reference counted, as COM wants;
// nothing thrown inside crosses back into the control.
class Win32WebView::Site final : public IOleClientSite,
                                 public IOleInPlaceSite,
                                 public IOleInPlaceFrame,
                                 public IDispatch {
 public:
  explicit Site(Win32WebView* view) : view_(view) {}
  void detach() { view_ = nullptr; }

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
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
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ^IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // ^IOleWindow (shared by the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = view_ ? view_->container_ : nullptr;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // ^IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
    *frame = this;
    AddRef();
    *document = nullptr;
    RECT client{};
    if (view_) GetClientRect(view_->container_, &client);
    *position = client;
    *clip = client;
    info->fMDIApp = FALSE;
    info->hwndFrame = view_ ? view_->container_ : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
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
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // ^IDispatch: the control's events
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    run_guarded([&] { on_event(id, params); });
    return S_OK;
  }

 private:
  // Arguments come last first.
  static VARIANT_BOOL* cancel_at(DISPPARAMS* params, UINT from_end) {
    if (!params || params->cArgs <= from_end) return nullptr;
    VARIANTARG& arg = params->rgvarg[from_end];
    return arg.vt == (VT_BYREF | VT_BOOL) ? arg.pboolVal : nullptr;
  }
  static const wchar_t* url_at(DISPPARAMS* params, UINT from_end) {
    if (!params || params->cArgs <= from_end) return L"";
    VARIANTARG& arg = params->rgvarg[from_end];
    if (arg.vt == (VT_BYREF | VT_VARIANT) && arg.pvarVal && arg.pvarVal->vt == VT_BSTR)
      return arg.pvarVal->bstrVal;
    if (arg.vt == VT_BSTR) return arg.bstrVal;
    return L"";
  }
  static void cancel(VARIANT_BOOL* flag) {
    if (flag) *flag = VARIANT_TRUE;
  }

  void on_event(DISPID id, DISPPARAMS* params) {
    switch (id) {
      case DISPID_BEFORENAVIGATE2: {  // (pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                                      // Cancel)
        const wchar_t* url = url_at(params, 5);
        if (!is_web_address(url)) {
          std::fprintf(stderr, "velumo: refused to open %s from a web page\n",
                       to_utf8(url).c_str());
          cancel(cancel_at(params, 0));
        }
        break;
      }
      case DISPID_NEWWINDOW2:  // (ppDisp, Cancel)
        cancel(cancel_at(params, 0));
        break;
      case DISPID_NEWWINDOW3:  // (ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        cancel(cancel_at(params, 3));
        break;
      case DISPID_FILEDOWNLOAD: {  // (ActiveDocument, Cancel)
        const bool document = params && params->cArgs >= 2 && params->rgvarg[1].vt == VT_BOOL &&
                              params->rgvarg[1].boolVal == VARIANT_TRUE;
        if (!document) {
          std::fprintf(stderr, "velumo: refused a download from a page\n");
          cancel(cancel_at(params, 0));
        }
        break;
      }
      case DISPID_NAVIGATEERROR: {  // (pDisp, URL, Frame, StatusCode, Cancel)
        long status = 0;
        if (params && params->cArgs >= 5) {
          VARIANTARG& code = params->rgvarg[1];
          if (code.vt == (VT_BYREF | VT_VARIANT) && code.pvarVal && code.pvarVal->vt == VT_I4)
            status = code.pvarVal->lVal;
        }
        if (view_) view_->load_failed(url_at(params, 3), status);
        break;
      }
      default:
        break;
    }
  }

  Win32WebView* view_;
  ULONG references_ = 1;
};

Win32WebView::Win32WebView(HWND parent, const RECT& rect, bool shown) {
  const std::string action = "making the web browser control";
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

  site_ = new Site(this);
  try {
    check(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                           object_.put_void()),
          action);
    check(object_->SetClientSite(site_), action);
    OleSetContainedObject(object_.get(), TRUE);
    RECT client{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    check(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, container_, &client),
          action);
    browser_ = object_.as<IWebBrowser2>(IID_IWebBrowser2);
    if (!browser_) throw Error(action, "the control has no IWebBrowser2");
    browser_->put_Silent(VARIANT_TRUE);  // no script error dialogs
    browser_->put_RegisterAsDropTarget(VARIANT_FALSE);
    if (auto points = browser_.as<IConnectionPointContainer>(IID_IConnectionPointContainer)) {
      if (SUCCEEDED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, events_.put()))) {
        events_->Advise(static_cast<IDispatch*>(site_), &events_cookie_);
      }
    }
  } catch (...) {
    release();
    throw;
  }
}

Win32WebView::~Win32WebView() { release(); }

void Win32WebView::release() {
  if (container_) KillTimer(container_, kRetryTimer);
  if (events_ && events_cookie_) events_->Unadvise(events_cookie_);
  events_.reset();
  if (browser_) browser_->Stop();
  browser_.reset();
  if (object_) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
  }
  object_.reset();
  if (site_) {
    site_->detach();
    std::exchange(site_, nullptr)->Release();
  }
  if (container_) {
    SetWindowLongPtrW(container_, GWLP_USERDATA, 0);
    DestroyWindow(std::exchange(container_, nullptr));
  }
}

LRESULT CALLBACK Win32WebView::container_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WebView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_TIMER && wparam == kRetryTimer) {
    KillTimer(window, kRetryTimer);
    run_guarded([&] { self->load(); });
    return 0;
  }
  if (self && message == WM_SIZE && self->object_) {
    if (auto in_place = self->object_.as<IOleInPlaceObject>(IID_IOleInPlaceObject)) {
      RECT client{0, 0, LOWORD(lparam), HIWORD(lparam)};
      in_place->SetObjectRects(&client, &client);
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void Win32WebView::load_failed(const std::wstring& url, long status) {
  if (url != requested_) return;
  if (status != last_status_) {
    last_status_ = status;
    const Text reason = status < 0 ? system_message(static_cast<unsigned long>(status))
                                   : "the server answered " + std::to_string(status);
    std::fprintf(stderr, "velumo: loading %s: %s; trying again every %u s\n", to_utf8(url).c_str(),
                 reason.c_str(), kRetryMs / 1000);
  }
  SetTimer(container_, kRetryTimer, kRetryMs, nullptr);
}

VARIANT Win32WebView::invoke(DISPID id, WORD flags, VARIANTARG* args, UINT count,
                             const std::string& action) {
  DISPPARAMS params{args, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception{};
  const HRESULT status = browser_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                          &result, &exception, nullptr);
  if (status == DISP_E_EXCEPTION) {
    Bstr description{exception.bstrDescription};
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    throw Error(action, description.value ? description.utf8() : "the control raised an exception");
  }
  check(status, action);
  return result;
}

void Win32WebView::navigate(TextView url) {
  requested_ = to_wide(url);
  last_status_ = 0;
  KillTimer(container_, kRetryTimer);
  load();
}

void Win32WebView::load() {
  VARIANTARG address;
  VariantInit(&address);
  address.vt = VT_BSTR;
  address.bstrVal = SysAllocStringLen(requested_.data(), static_cast<UINT>(requested_.size()));
  const std::string action = "loading " + to_utf8(requested_);
  try {
    invoke(kNavigate, DISPATCH_METHOD, &address, 1, action);
  } catch (...) {
    VariantClear(&address);
    throw;
  }
  VariantClear(&address);
}

bool Win32WebView::busy() {
  VARIANT result =
      invoke(kBusy, DISPATCH_PROPERTYGET, nullptr, 0, "asking whether the page is loading");
  const bool loading = result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE;
  VariantClear(&result);
  return loading;
}

ComPtr<IHTMLElementCollection> Win32WebView::all(const std::string& action) {
  VARIANT result = invoke(kDocument, DISPATCH_PROPERTYGET, nullptr, 0, action);
  ComPtr<IDispatch> document;
  if (result.vt == VT_DISPATCH && result.pdispVal)
    *document.put() = result.pdispVal;  // takes the reference
  else
    VariantClear(&result);
  if (!document) throw Error(action, "no page is loaded");
  auto html = document.as<IHTMLDocument2>(IID_IHTMLDocument2);
  if (!html) throw Error(action, "the page is not an HTML document");
  ComPtr<IHTMLElementCollection> elements;
  check(html->get_all(elements.put()), action);
  if (!elements) throw Error(action, "the page has no element list");
  return elements;
}

ComPtr<IHTMLElement> Win32WebView::element(std::size_t index, const std::string& action) {
  ComPtr<IHTMLElementCollection> elements = all(action);
  VARIANT name, position;
  VariantInit(&name);
  VariantInit(&position);
  name.vt = VT_I4;
  name.lVal = static_cast<LONG>(index);
  position.vt = VT_I4;
  position.lVal = 0;
  ComPtr<IDispatch> item;
  check(elements->item(name, position, item.put()), action);
  auto element = item.as<IHTMLElement>(IID_IHTMLElement);
  if (!element) throw Error(action, "there is no element " + std::to_string(index));
  return element;
}

std::size_t Win32WebView::element_count() {
  const std::string action = "reading the page's element list";
  long length = 0;
  check(all(action)->get_length(&length), action);
  return length < 0 ? 0 : static_cast<std::size_t>(length);
}

Text Win32WebView::tag_name(std::size_t index) {
  const std::string action = "reading element " + std::to_string(index) + " of the page";
  Bstr name;
  check(element(index, action)->get_tagName(&name.value), action);
  return name.utf8();
}

Text Win32WebView::inner_html(std::size_t index) {
  const std::string action = "reading element " + std::to_string(index) + " of the page";
  Bstr markup;
  check(element(index, action)->get_innerHTML(&markup.value), action);
  return markup.utf8();
}

}  // namespace velumo::win32
