/*
 * Takes the place of the WebBrowser control inside a test process, so that a view can be driven
 * without a real browser. FakeBrowserControl registers a factory with COM, the factory makes a
 * FakeBrowser, and that browser hands out documents, element lists and elements, each built on its
 * own copy of the page data. They share the FakeBrowserControl by reference: it supplies the
 * prepared answers and failures, records what the view did and counts living objects. Events run
 * the other way, from the FakeBrowserControl through the live browser to its sink, so a browser
 * must exist and a sink must be advised first.
 */
#include "tests/win32/fake_browser.h"

#include <exdispid.h>
#include <idispids.h>
#include <mshtmdid.h>
#include <ocidl.h>
#include <olectl.h>

#include <stdexcept>
#include <utility>

// A member the view does not use.
#define VELUMO_NOT_USED(name, ...) \
  STDMETHODIMP name(__VA_ARGS__) override { return E_NOTIMPL; }
// IDispatch beside Invoke, not used.
#define VELUMO_NO_TYPE_INFO                             \
  VELUMO_NOT_USED(GetTypeInfoCount, UINT*)              \
  VELUMO_NOT_USED(GetTypeInfo, UINT, LCID, ITypeInfo**) \
  VELUMO_NOT_USED(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
// IUnknown and IDispatch of an object that offers `Interface` and whatever `also` names,
// without automation.
#define VELUMO_OBJECT_OF(Interface, also)                                    \
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {             \
    const bool mine = iid == IID_IUnknown || iid == IID_IDispatch || (also); \
    return give(mine ? static_cast<Interface*>(this) : nullptr, out);        \
  }                                                                          \
  VELUMO_REFERENCES                                                          \
  VELUMO_NO_TYPE_INFO                                                        \
  VELUMO_NOT_USED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
// Overrides AddRef and Release once for all the interface bases of a class, so every interface
// pointer of an object works on the one count in FakeObject. VELUMO_OBJECT_OF can name this macro
// before its definition because the name is expanded where VELUMO_OBJECT_OF is used.
#define VELUMO_REFERENCES                                            \
  STDMETHODIMP_(ULONG) AddRef() override { return add_reference(); } \
  STDMETHODIMP_(ULONG) Release() override { return release_reference(); }

namespace velumo::win32::testing {

// One COM object of the stand-in: reference counted, and counted among the
// living objects of its control.
class FakeObject {
 public:
  // A copy would carry over the reference count of another object and would be destroyed without
  // having been counted by the constructor.
  FakeObject(const FakeObject&) = delete;
  FakeObject& operator=(const FakeObject&) = delete;

 protected:
  explicit FakeObject(FakeBrowserControl& control) : control_(control) { ++control_.live_objects_; }
  // Virtual because release_reference deletes through a FakeObject pointer; without it the derived
  // parts and the page count would not be taken down.
  virtual ~FakeObject() { --control_.live_objects_; }
  ULONG add_reference() { return ++references_; }
  ULONG release_reference() {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Hands out `self` as the interface asked for, or answers E_NOINTERFACE.
  HRESULT give(void* self, void** out) {
    // The pointer is written before the result is decided, so a refused interface leaves null in
    // the caller's variable, as COM requires. Callers cast to the exact interface before passing
    // `self`, since a void pointer can no longer be adjusted to another base.
    if (!out) return E_POINTER;
    *out = self;
    if (!self) return E_NOINTERFACE;
    // The reference added here belongs to whoever asked.
    add_reference();
    return S_OK;
  }

  // Held by reference and used up to the last line of the destructor, so the FakeBrowserControl
  // must outlive every object made for it.
  FakeBrowserControl& control_;

 private:
  // Starts at one: the creator owns the first reference. That is why a getter can store the result
  // of `new` in its out parameter without AddRef, while handing out an existing object needs one.
  ULONG references_ = 1;
};

// An object that belongs to a page: a document, its list or an element.
class FakePageObject : public FakeObject {
 protected:
  // A page object counts twice, here and in the base class, so a test can tell a leaked document
  // or element from a browser that is still alive.
  explicit FakePageObject(FakeBrowserControl& control) : FakeObject(control) {
    ++control_.live_page_objects_;
  }
  ~FakePageObject() override { --control_.live_page_objects_; }
};

namespace {

// Makes a new string that the caller has to free. The length is passed on, so characters after an
// embedded null are kept, and empty text gives an empty string rather than a null pointer.
BSTR copy(const std::wstring& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Created anew by each successful get_error call on an element whose media has its error flag set,
// and it reports one fixed code.
class FakeMediaError final : public IHTMLMediaError, public FakePageObject {
 public:
  explicit FakeMediaError(FakeBrowserControl& control) : FakePageObject(control) {}

  VELUMO_OBJECT_OF(IHTMLMediaError, iid == __uuidof(IHTMLMediaError))

  STDMETHODIMP get_code(short* out) override {
    if (!out) return E_POINTER;
    *out = 2;  // MEDIA_ERR_NETWORK
    return S_OK;
  }
};

// One page element. It has two interface bases with separate vtables, but the media one is offered
// just when the page data gives the element media.
class FakeElementObject final : public IHTMLElement,
                                public IHTMLMediaElement,
                                public FakePageObject {
 public:
  // The element is taken by value and moved in, so later changes to the page data do not reach an
  // object that was already handed out.
  FakeElementObject(FakeBrowserControl& control, FakeElement element)
      : FakePageObject(control), element_(std::move(element)) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // This test is what lets the media getters below use element_.media without checking it: a
    // caller gets the media interface from here, and an element without media falls through to
    // E_NOINTERFACE.
    if (element_.media && iid == __uuidof(IHTMLMediaElement))
      return give(static_cast<IHTMLMediaElement*>(this), out);
    const bool element = iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLElement;
    // IUnknown is answered with the IHTMLElement pointer whichever interface was asked. COM
    // compares objects by that pointer, so it has to be the same each time.
    return give(element ? static_cast<IHTMLElement*>(this) : nullptr, out);
  }
  VELUMO_REFERENCES
  VELUMO_NO_TYPE_INFO
  VELUMO_NOT_USED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)

  // ^IHTMLMediaElement
  STDMETHODIMP get_paused(VARIANT_BOOL* out) override {
    // COM booleans are -1 for true and 0 for false, hence the explicit choice instead of passing
    // on the C++ bool.
    if (!out) return E_POINTER;
    *out = element_.media->paused ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_ended(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    *out = element_.media->ended ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_error(IHTMLMediaError** out) override {
    // No error is a success with a null pointer, so the caller must test the pointer and not just
    // the result. Otherwise the new object's first reference passes to the caller.
    if (!out) return E_POINTER;
    *out = element_.media->error ? new FakeMediaError(control_) : nullptr;
    return S_OK;
  }
  // ^IHTMLMediaElement, not used
  VELUMO_NOT_USED(put_src, BSTR)
  VELUMO_NOT_USED(get_src, BSTR*)
  VELUMO_NOT_USED(get_currentSrc, BSTR*)
  VELUMO_NOT_USED(get_networkState, USHORT*)
  VELUMO_NOT_USED(put_preload, BSTR)
  VELUMO_NOT_USED(get_preload, BSTR*)
  VELUMO_NOT_USED(get_buffered, IHTMLTimeRanges**)
  VELUMO_NOT_USED(load)
  VELUMO_NOT_USED(canPlayType, BSTR, BSTR*)
  VELUMO_NOT_USED(get_seeking, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_currentTime, float)
  STDMETHODIMP get_currentTime(float* out) override {
    // The time comes straight from the page data and does not advance by itself, even while the
    // element counts as playing.
    if (!out) return E_POINTER;
    *out = element_.media->time;
    return S_OK;
  }
  VELUMO_NOT_USED(get_initialTime, float*)
  VELUMO_NOT_USED(get_duration, float*)
  VELUMO_NOT_USED(put_defaultPlaybackRate, float)
  VELUMO_NOT_USED(get_defaultPlaybackRate, float*)
  VELUMO_NOT_USED(put_playbackRate, float)
  VELUMO_NOT_USED(get_playbackRate, float*)
  VELUMO_NOT_USED(get_played, IHTMLTimeRanges**)
  VELUMO_NOT_USED(get_seekable, IHTMLTimeRanges**)
  VELUMO_NOT_USED(put_autoplay, VARIANT_BOOL)
  VELUMO_NOT_USED(get_autoplay, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_loop, VARIANT_BOOL)
  VELUMO_NOT_USED(get_loop, VARIANT_BOOL*)
  VELUMO_NOT_USED(play)
  VELUMO_NOT_USED(pause)
  VELUMO_NOT_USED(put_controls, VARIANT_BOOL)
  VELUMO_NOT_USED(get_controls, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_volume, float)
  VELUMO_NOT_USED(get_volume, float*)
  VELUMO_NOT_USED(put_muted, VARIANT_BOOL)
  VELUMO_NOT_USED(get_muted, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_autobuffer, VARIANT_BOOL)
  VELUMO_NOT_USED(get_autobuffer, VARIANT_BOOL*)

  // ^IHTMLElement

  STDMETHODIMP get_tagName(BSTR* out) override {
    // The name is returned as the page data spells it. The string is a fresh allocation that the
    // caller frees, as is the one from get_innerHTML.
    if (!out) return E_POINTER;
    *out = copy(element_.tag_name);
    return S_OK;
  }
  STDMETHODIMP get_innerHTML(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = copy(element_.inner_html);
    return S_OK;
  }

  // ^IHTMLElement, not used
  VELUMO_NOT_USED(setAttribute, BSTR, VARIANT, LONG)
  VELUMO_NOT_USED(getAttribute, BSTR, LONG, VARIANT*)
  VELUMO_NOT_USED(removeAttribute, BSTR, LONG, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_className, BSTR)
  VELUMO_NOT_USED(get_className, BSTR*)
  VELUMO_NOT_USED(put_id, BSTR)
  VELUMO_NOT_USED(get_id, BSTR*)
  VELUMO_NOT_USED(get_parentElement, IHTMLElement**)
  VELUMO_NOT_USED(get_style, IHTMLStyle**)
  VELUMO_NOT_USED(put_onhelp, VARIANT)
  VELUMO_NOT_USED(get_onhelp, VARIANT*)
  VELUMO_NOT_USED(put_onclick, VARIANT)
  VELUMO_NOT_USED(get_onclick, VARIANT*)
  VELUMO_NOT_USED(put_ondblclick, VARIANT)
  VELUMO_NOT_USED(get_ondblclick, VARIANT*)
  VELUMO_NOT_USED(put_onkeydown, VARIANT)
  VELUMO_NOT_USED(get_onkeydown, VARIANT*)
  VELUMO_NOT_USED(put_onkeyup, VARIANT)
  VELUMO_NOT_USED(get_onkeyup, VARIANT*)
  VELUMO_NOT_USED(put_onkeypress, VARIANT)
  VELUMO_NOT_USED(get_onkeypress, VARIANT*)
  VELUMO_NOT_USED(put_onmouseout, VARIANT)
  VELUMO_NOT_USED(get_onmouseout, VARIANT*)
  VELUMO_NOT_USED(put_onmouseover, VARIANT)
  VELUMO_NOT_USED(get_onmouseover, VARIANT*)
  VELUMO_NOT_USED(put_onmousemove, VARIANT)
  VELUMO_NOT_USED(get_onmousemove, VARIANT*)
  VELUMO_NOT_USED(put_onmousedown, VARIANT)
  VELUMO_NOT_USED(get_onmousedown, VARIANT*)
  VELUMO_NOT_USED(put_onmouseup, VARIANT)
  VELUMO_NOT_USED(get_onmouseup, VARIANT*)
  VELUMO_NOT_USED(get_document, IDispatch**)
  VELUMO_NOT_USED(put_title, BSTR)
  VELUMO_NOT_USED(get_title, BSTR*)
  VELUMO_NOT_USED(put_language, BSTR)
  VELUMO_NOT_USED(get_language, BSTR*)
  VELUMO_NOT_USED(put_onselectstart, VARIANT)
  VELUMO_NOT_USED(get_onselectstart, VARIANT*)
  VELUMO_NOT_USED(scrollIntoView, VARIANT)
  VELUMO_NOT_USED(contains, IHTMLElement*, VARIANT_BOOL*)
  VELUMO_NOT_USED(get_sourceIndex, LONG*)
  VELUMO_NOT_USED(get_recordNumber, VARIANT*)
  VELUMO_NOT_USED(put_lang, BSTR)
  VELUMO_NOT_USED(get_lang, BSTR*)
  VELUMO_NOT_USED(get_offsetLeft, LONG*)
  VELUMO_NOT_USED(get_offsetTop, LONG*)
  VELUMO_NOT_USED(get_offsetWidth, LONG*)
  VELUMO_NOT_USED(get_offsetHeight, LONG*)
  VELUMO_NOT_USED(get_offsetParent, IHTMLElement**)
  VELUMO_NOT_USED(put_innerHTML, BSTR)
  VELUMO_NOT_USED(put_innerText, BSTR)
  VELUMO_NOT_USED(get_innerText, BSTR*)
  VELUMO_NOT_USED(put_outerHTML, BSTR)
  VELUMO_NOT_USED(get_outerHTML, BSTR*)
  VELUMO_NOT_USED(put_outerText, BSTR)
  VELUMO_NOT_USED(get_outerText, BSTR*)
  VELUMO_NOT_USED(insertAdjacentHTML, BSTR, BSTR)
  VELUMO_NOT_USED(insertAdjacentText, BSTR, BSTR)
  VELUMO_NOT_USED(get_parentTextEdit, IHTMLElement**)
  VELUMO_NOT_USED(get_isTextEdit, VARIANT_BOOL*)
  VELUMO_NOT_USED(click)
  VELUMO_NOT_USED(get_filters, IHTMLFiltersCollection**)
  VELUMO_NOT_USED(put_ondragstart, VARIANT)
  VELUMO_NOT_USED(get_ondragstart, VARIANT*)
  VELUMO_NOT_USED(toString, BSTR*)
  VELUMO_NOT_USED(put_onbeforeupdate, VARIANT)
  VELUMO_NOT_USED(get_onbeforeupdate, VARIANT*)
  VELUMO_NOT_USED(put_onafterupdate, VARIANT)
  VELUMO_NOT_USED(get_onafterupdate, VARIANT*)
  VELUMO_NOT_USED(put_onerrorupdate, VARIANT)
  VELUMO_NOT_USED(get_onerrorupdate, VARIANT*)
  VELUMO_NOT_USED(put_onrowexit, VARIANT)
  VELUMO_NOT_USED(get_onrowexit, VARIANT*)
  VELUMO_NOT_USED(put_onrowenter, VARIANT)
  VELUMO_NOT_USED(get_onrowenter, VARIANT*)
  VELUMO_NOT_USED(put_ondatasetchanged, VARIANT)
  VELUMO_NOT_USED(get_ondatasetchanged, VARIANT*)
  VELUMO_NOT_USED(put_ondataavailable, VARIANT)
  VELUMO_NOT_USED(get_ondataavailable, VARIANT*)
  VELUMO_NOT_USED(put_ondatasetcomplete, VARIANT)
  VELUMO_NOT_USED(get_ondatasetcomplete, VARIANT*)
  VELUMO_NOT_USED(put_onfilterchange, VARIANT)
  VELUMO_NOT_USED(get_onfilterchange, VARIANT*)
  VELUMO_NOT_USED(get_children, IDispatch**)
  VELUMO_NOT_USED(get_all, IDispatch**)

 private:
  FakeElement element_;
};

// A list over its own copy of some elements, used both for a whole document and for the matches of
// a tag search. Element objects are made on request, so asking twice for one position gives two
// distinct COM objects.
class FakeCollection final : public IHTMLElementCollection, public FakePageObject {
 public:
  FakeCollection(FakeBrowserControl& control, FakePage page)
      : FakePageObject(control), page_(std::move(page)) {}

  VELUMO_OBJECT_OF(IHTMLElementCollection, iid == IID_IHTMLElementCollection)

  STDMETHODIMP get_length(LONG* out) override {
    // The size of this list's own copy; after a tag search it is the number of matches, not of the
    // page's elements.
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(page_.size());
    return S_OK;
  }
  // As the control: a number names a position; past the end there is no element.
  STDMETHODIMP item(VARIANT name, VARIANT index, IDispatch** out) override {
    // Cleared first so that every later return, failure or not, leaves the caller with either null
    // or a valid element.
    if (!out) return E_POINTER;
    *out = nullptr;
    // Both argument types are recorded before anything can fail, so a test sees how the view
    // called even when the call is made to fail. `index` is recorded but has no part in the
    // choice.
    control_.item_types.push_back(name.vt);
    control_.item_types.push_back(index.vt);
    // A failure set by the test wins over the argument checks and the lookup.
    if (FAILED(control_.item_result)) return control_.item_result;
    if (name.vt != VT_I4) return E_INVALIDARG;
    // With three elements, position 2 gives the last one, while 3 and -1 give success with a null
    // pointer. The sign is checked before the cast, which would turn -1 into a huge unsigned
    // number.
    if (name.lVal < 0 || static_cast<std::size_t>(name.lVal) >= page_.size()) return S_OK;
    *out = static_cast<IHTMLElement*>(
        new FakeElementObject(control_, page_[static_cast<std::size_t>(name.lVal)]));
    return S_OK;
  }

  // As the control: the elements whose tag name is `name`, in any case.
  STDMETHODIMP tags(VARIANT name, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The tag name has to arrive as a plain string; a number or a reference to a variant is
    // refused.
    if (name.vt != VT_BSTR) return E_INVALIDARG;
    // A null BSTR is a legal spelling of the empty string, but building a wstring from a null
    // pointer is not allowed.
    const std::wstring wanted = name.bstrVal ? name.bstrVal : L"";
    FakePage found;
    for (const FakeElement& element : page_) {
      // The sizes are compared first because _wcsnicmp looks at wanted.size() characters and no
      // further. Without that test, a search for "a" would also find "AUDIO", whose first
      // character matches.
      if (element.tag_name.size() == wanted.size() &&
          _wcsnicmp(element.tag_name.c_str(), wanted.c_str(), wanted.size()) == 0)
        found.push_back(element);
    }
    *out = static_cast<IHTMLElementCollection*>(new FakeCollection(control_, std::move(found)));
    // No match is still a success, with an empty list of length 0 instead of a null pointer.
    // Positions in the new list start again at 0 and do not follow those of the page.
    return S_OK;
  }

  // ^IHTMLElementCollection, not used
  VELUMO_NOT_USED(toString, BSTR*)
  VELUMO_NOT_USED(put_length, LONG)
  VELUMO_NOT_USED(get__newEnum, IUnknown**)

 private:
  // This list's own copy. An element handed out by item is copied from it once more, so it can
  // outlive the list.
  FakePage page_;
};

// The document of a shown page. It keeps the page as it was when the view asked for the document;
// a later change of the shown page appears in the next document, not in this one.
class FakeDocument final : public IHTMLDocument2, public FakePageObject {
 public:
  FakeDocument(FakeBrowserControl& control, FakePage page)
      : FakePageObject(control), page_(std::move(page)) {}

  VELUMO_OBJECT_OF(IHTMLDocument2, iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2)

  STDMETHODIMP get_all(IHTMLElementCollection** out) override {
    // The order matters to the caller: a null pointer argument is reported before the failure a
    // test may have set, and that failure leaves null behind.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (FAILED(control_.get_all_result)) return control_.get_all_result;
    *out = new FakeCollection(control_, page_);
    // The list has a copy of the page and holds no reference to the document, so releasing the
    // document first is fine.
    return S_OK;
  }

  // ^IHTMLDocument, not used
  VELUMO_NOT_USED(get_Script, IDispatch**)
  // ^IHTMLDocument2, not used
  VELUMO_NOT_USED(get_body, IHTMLElement**)
  VELUMO_NOT_USED(get_activeElement, IHTMLElement**)
  VELUMO_NOT_USED(get_images, IHTMLElementCollection**)
  VELUMO_NOT_USED(get_applets, IHTMLElementCollection**)
  VELUMO_NOT_USED(get_links, IHTMLElementCollection**)
  VELUMO_NOT_USED(get_forms, IHTMLElementCollection**)
  VELUMO_NOT_USED(get_anchors, IHTMLElementCollection**)
  VELUMO_NOT_USED(put_title, BSTR)
  VELUMO_NOT_USED(get_title, BSTR*)
  VELUMO_NOT_USED(get_scripts, IHTMLElementCollection**)
  VELUMO_NOT_USED(put_designMode, BSTR)
  VELUMO_NOT_USED(get_designMode, BSTR*)
  VELUMO_NOT_USED(get_selection, IHTMLSelectionObject**)
  VELUMO_NOT_USED(get_readyState, BSTR*)
  VELUMO_NOT_USED(get_frames, IHTMLFramesCollection2**)
  VELUMO_NOT_USED(get_embeds, IHTMLElementCollection**)
  VELUMO_NOT_USED(get_plugins, IHTMLElementCollection**)
  VELUMO_NOT_USED(put_alinkColor, VARIANT)
  VELUMO_NOT_USED(get_alinkColor, VARIANT*)
  VELUMO_NOT_USED(put_bgColor, VARIANT)
  VELUMO_NOT_USED(get_bgColor, VARIANT*)
  VELUMO_NOT_USED(put_fgColor, VARIANT)
  VELUMO_NOT_USED(get_fgColor, VARIANT*)
  VELUMO_NOT_USED(put_linkColor, VARIANT)
  VELUMO_NOT_USED(get_linkColor, VARIANT*)
  VELUMO_NOT_USED(put_vlinkColor, VARIANT)
  VELUMO_NOT_USED(get_vlinkColor, VARIANT*)
  VELUMO_NOT_USED(get_referrer, BSTR*)
  VELUMO_NOT_USED(get_location, IHTMLLocation**)
  VELUMO_NOT_USED(get_lastModified, BSTR*)
  VELUMO_NOT_USED(put_URL, BSTR)
  VELUMO_NOT_USED(get_URL, BSTR*)
  VELUMO_NOT_USED(put_domain, BSTR)
  VELUMO_NOT_USED(get_domain, BSTR*)
  VELUMO_NOT_USED(put_cookie, BSTR)
  VELUMO_NOT_USED(get_cookie, BSTR*)
  VELUMO_NOT_USED(put_expando, VARIANT_BOOL)
  VELUMO_NOT_USED(get_expando, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_charset, BSTR)
  VELUMO_NOT_USED(get_charset, BSTR*)
  VELUMO_NOT_USED(put_defaultCharset, BSTR)
  VELUMO_NOT_USED(get_defaultCharset, BSTR*)
  VELUMO_NOT_USED(get_mimeType, BSTR*)
  VELUMO_NOT_USED(get_fileSize, BSTR*)
  VELUMO_NOT_USED(get_fileCreatedDate, BSTR*)
  VELUMO_NOT_USED(get_fileModifiedDate, BSTR*)
  VELUMO_NOT_USED(get_fileUpdatedDate, BSTR*)
  VELUMO_NOT_USED(get_security, BSTR*)
  VELUMO_NOT_USED(get_protocol, BSTR*)
  VELUMO_NOT_USED(get_nameProp, BSTR*)
  VELUMO_NOT_USED(write, SAFEARRAY*)
  VELUMO_NOT_USED(writeln, SAFEARRAY*)
  VELUMO_NOT_USED(open, BSTR, VARIANT, VARIANT, VARIANT, IDispatch**)
  VELUMO_NOT_USED(close)
  VELUMO_NOT_USED(clear)
  VELUMO_NOT_USED(queryCommandSupported, BSTR, VARIANT_BOOL*)
  VELUMO_NOT_USED(queryCommandEnabled, BSTR, VARIANT_BOOL*)
  VELUMO_NOT_USED(queryCommandState, BSTR, VARIANT_BOOL*)
  VELUMO_NOT_USED(queryCommandIndeterm, BSTR, VARIANT_BOOL*)
  VELUMO_NOT_USED(queryCommandText, BSTR, BSTR*)
  VELUMO_NOT_USED(queryCommandValue, BSTR, VARIANT*)
  VELUMO_NOT_USED(execCommand, BSTR, VARIANT_BOOL, VARIANT, VARIANT_BOOL*)
  VELUMO_NOT_USED(execCommandShowHelp, BSTR, VARIANT_BOOL*)
  VELUMO_NOT_USED(createElement, BSTR, IHTMLElement**)
  VELUMO_NOT_USED(put_onhelp, VARIANT)
  VELUMO_NOT_USED(get_onhelp, VARIANT*)
  VELUMO_NOT_USED(put_onclick, VARIANT)
  VELUMO_NOT_USED(get_onclick, VARIANT*)
  VELUMO_NOT_USED(put_ondblclick, VARIANT)
  VELUMO_NOT_USED(get_ondblclick, VARIANT*)
  VELUMO_NOT_USED(put_onkeyup, VARIANT)
  VELUMO_NOT_USED(get_onkeyup, VARIANT*)
  VELUMO_NOT_USED(put_onkeydown, VARIANT)
  VELUMO_NOT_USED(get_onkeydown, VARIANT*)
  VELUMO_NOT_USED(put_onkeypress, VARIANT)
  VELUMO_NOT_USED(get_onkeypress, VARIANT*)
  VELUMO_NOT_USED(put_onmouseup, VARIANT)
  VELUMO_NOT_USED(get_onmouseup, VARIANT*)
  VELUMO_NOT_USED(put_onmousedown, VARIANT)
  VELUMO_NOT_USED(get_onmousedown, VARIANT*)
  VELUMO_NOT_USED(put_onmousemove, VARIANT)
  VELUMO_NOT_USED(get_onmousemove, VARIANT*)
  VELUMO_NOT_USED(put_onmouseout, VARIANT)
  VELUMO_NOT_USED(get_onmouseout, VARIANT*)
  VELUMO_NOT_USED(put_onmouseover, VARIANT)
  VELUMO_NOT_USED(get_onmouseover, VARIANT*)
  VELUMO_NOT_USED(put_onreadystatechange, VARIANT)
  VELUMO_NOT_USED(get_onreadystatechange, VARIANT*)
  VELUMO_NOT_USED(put_onafterupdate, VARIANT)
  VELUMO_NOT_USED(get_onafterupdate, VARIANT*)
  VELUMO_NOT_USED(put_onrowexit, VARIANT)
  VELUMO_NOT_USED(get_onrowexit, VARIANT*)
  VELUMO_NOT_USED(put_onrowenter, VARIANT)
  VELUMO_NOT_USED(get_onrowenter, VARIANT*)
  VELUMO_NOT_USED(put_ondragstart, VARIANT)
  VELUMO_NOT_USED(get_ondragstart, VARIANT*)
  VELUMO_NOT_USED(put_onselectstart, VARIANT)
  VELUMO_NOT_USED(get_onselectstart, VARIANT*)
  VELUMO_NOT_USED(elementFromPoint, LONG, LONG, IHTMLElement**)
  VELUMO_NOT_USED(get_parentWindow, IHTMLWindow2**)
  VELUMO_NOT_USED(get_styleSheets, IHTMLStyleSheetsCollection**)
  VELUMO_NOT_USED(put_onbeforeupdate, VARIANT)
  VELUMO_NOT_USED(get_onbeforeupdate, VARIANT*)
  VELUMO_NOT_USED(put_onerrorupdate, VARIANT)
  VELUMO_NOT_USED(get_onerrorupdate, VARIANT*)
  VELUMO_NOT_USED(toString, BSTR*)
  VELUMO_NOT_USED(createStyleSheet, BSTR, LONG, IHTMLStyleSheet**)

 private:
  FakePage page_;
};

// A frame of a page, as the pDisp of an event that does not come from the control itself.
class FakeFrame final : public IDispatch, public FakeObject {
 public:
  // Built on FakeObject and not on FakePageObject, so a frame adds to the living objects but not
  // to the living page objects.
  explicit FakeFrame(FakeBrowserControl& control) : FakeObject(control) {}
  // With `also` set to false it answers to IUnknown and IDispatch alone. A sink that asks it for a
  // browser interface gets E_NOINTERFACE, unlike with the control itself.
  VELUMO_OBJECT_OF(IDispatch, false)
};

// The ambient properties that the control asks its site for, and one that no site knows.
constexpr DISPID kAmbientAsked[] = {DISPID_AMBIENT_DLCONTROL, DISPID_AMBIENT_SILENT,
                                    DISPID_AMBIENT_OFFLINEIFNOTCONNECTED, 4242};

}  // namespace

// The control as the view sees it: browser, embedded OLE object and its own connection point in
// one COM object with one reference count. It loads nothing itself; navigation is recorded, and
// pages and events come from the FakeBrowserControl.
class FakeBrowser final : public IWebBrowser2,
                          public IOleObject,
                          public IConnectionPointContainer,
                          public IConnectionPoint,
                          public FakeObject {
 public:
  explicit FakeBrowser(FakeBrowserControl& control) : FakeObject(control) {
    // The newest browser becomes the one that events are sent through, even if an older one is
    // still alive.
    control_.browser_ = this;
  }
  ~FakeBrowser() override {
    // The check keeps an older browser that dies late from clearing the pointer to the newer one
    // that replaced it.
    if (control_.browser_ == this) control_.browser_ = nullptr;
  }

  bool has_sink() const { return static_cast<bool>(sink_); }

  // Sends event `id` with `args` (last argument first) to the sink.
  HRESULT fire(DISPID id, VARIANTARG* args, UINT count) {
    // A test that fires too early, or after Unadvise, stops here instead of passing because
    // nothing happened.
    if (!sink_) throw std::logic_error("no sink listens to the stand-in's events");
    // All arguments are positional: `count` of them and no named ones. They remain the property of
    // the caller and must live until Invoke returns.
    DISPPARAMS params{args, nullptr, count, 0};
    return sink_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                         nullptr, nullptr);
  }

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    void* self = nullptr;
    // The older browser interfaces are bases of IWebBrowser2, so one pointer serves them all.
    // IUnknown is answered with the same pointer each time, which keeps the object's COM identity.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser ||
        iid == IID_IWebBrowserApp || iid == IID_IWebBrowser2) {
      self = static_cast<IWebBrowser2*>(this);
    } else if (iid == IID_IOleObject) {
      self = static_cast<IOleObject*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      self = static_cast<IConnectionPointContainer*>(this);
    } else if (iid == IID_IConnectionPoint) {
      self = static_cast<IConnectionPoint*>(this);
    }
    // An unknown interface leaves `self` null, which give turns into E_NOINTERFACE.
    return give(self, out);
  }
  VELUMO_REFERENCES

  // ^IDispatch: Navigate, Busy and Document by dispatch id
  VELUMO_NO_TYPE_INFO
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override {
    // Late-bound calls arrive here by number. The flags are examined for Navigate alone; the two
    // properties are answered whatever the flags say.
    switch (id) {
      case 104:  // Navigate(URL, [Flags, TargetFrameName, PostData, Headers])
        return navigate(flags, params);
      case 212:  // Busy
        if (!result) return E_POINTER;
        // The result is initialised, not cleared, so it must come in empty; a string or object
        // already in it would be lost without being freed.
        VariantInit(result);
        result->vt = VT_BOOL;
        // Busy is whatever the test set; navigating does not change it.
        result->boolVal = control_.control_busy ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
      case 203:  // Document
        if (!result) return E_POINTER;
        VariantInit(result);
        result->vt = VT_DISPATCH;
        // With no page shown the call succeeds with an object-typed result holding null, so the
        // view has to check the pointer. If `shown` is set it must name an entry in `pages`,
        // because at() throws otherwise. A new document is made per call, and its first reference
        // travels to the caller in the variant.
        result->pdispVal = control_.shown
                               ? new FakeDocument(control_, control_.pages.at(*control_.shown))
                               : nullptr;
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

  // ^IWebBrowser2, the members the view calls by vtable
  STDMETHODIMP Stop() override { return S_OK; }
  STDMETHODIMP put_Silent(VARIANT_BOOL silent) override {
    // Compares with the exact COM value: -1 is recorded as true, while 1 would be recorded as
    // false.
    control_.silent = silent == VARIANT_TRUE;
    return S_OK;
  }
  STDMETHODIMP put_RegisterAsDropTarget(VARIANT_BOOL) override { return S_OK; }
  // ^IWebBrowser, not used
  VELUMO_NOT_USED(GoBack)
  VELUMO_NOT_USED(GoForward)
  VELUMO_NOT_USED(GoHome)
  VELUMO_NOT_USED(GoSearch)
  VELUMO_NOT_USED(Navigate, BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
  VELUMO_NOT_USED(Refresh)
  VELUMO_NOT_USED(Refresh2, VARIANT*)
  VELUMO_NOT_USED(get_Application, IDispatch**)
  VELUMO_NOT_USED(get_Parent, IDispatch**)
  VELUMO_NOT_USED(get_Container, IDispatch**)
  VELUMO_NOT_USED(get_Document, IDispatch**)
  VELUMO_NOT_USED(get_TopLevelContainer, VARIANT_BOOL*)
  VELUMO_NOT_USED(get_Type, BSTR*)
  VELUMO_NOT_USED(get_Left, LONG*)
  VELUMO_NOT_USED(put_Left, LONG)
  VELUMO_NOT_USED(get_Top, LONG*)
  VELUMO_NOT_USED(put_Top, LONG)
  VELUMO_NOT_USED(get_Width, LONG*)
  VELUMO_NOT_USED(put_Width, LONG)
  VELUMO_NOT_USED(get_Height, LONG*)
  VELUMO_NOT_USED(put_Height, LONG)
  VELUMO_NOT_USED(get_LocationName, BSTR*)
  VELUMO_NOT_USED(get_LocationURL, BSTR*)
  VELUMO_NOT_USED(get_Busy, VARIANT_BOOL*)
  // ^IWebBrowserApp, not used
  VELUMO_NOT_USED(Quit)
  VELUMO_NOT_USED(ClientToWindow, int*, int*)
  VELUMO_NOT_USED(PutProperty, BSTR, VARIANT)
  VELUMO_NOT_USED(GetProperty, BSTR, VARIANT*)
  VELUMO_NOT_USED(get_Name, BSTR*)
  VELUMO_NOT_USED(get_HWND, SHANDLE_PTR*)
  VELUMO_NOT_USED(get_FullName, BSTR*)
  VELUMO_NOT_USED(get_Path, BSTR*)
  VELUMO_NOT_USED(get_Visible, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_Visible, VARIANT_BOOL)
  VELUMO_NOT_USED(get_StatusBar, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_StatusBar, VARIANT_BOOL)
  VELUMO_NOT_USED(get_StatusText, BSTR*)
  VELUMO_NOT_USED(put_StatusText, BSTR)
  VELUMO_NOT_USED(get_ToolBar, int*)
  VELUMO_NOT_USED(put_ToolBar, int)
  VELUMO_NOT_USED(get_MenuBar, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_MenuBar, VARIANT_BOOL)
  VELUMO_NOT_USED(get_FullScreen, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_FullScreen, VARIANT_BOOL)
  // ^IWebBrowser2, not used
  VELUMO_NOT_USED(Navigate2, VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*)
  VELUMO_NOT_USED(QueryStatusWB, OLECMDID, OLECMDF*)
  VELUMO_NOT_USED(ExecWB, OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*)
  VELUMO_NOT_USED(ShowBrowserBar, VARIANT*, VARIANT*, VARIANT*)
  VELUMO_NOT_USED(get_ReadyState, READYSTATE*)
  VELUMO_NOT_USED(get_Offline, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_Offline, VARIANT_BOOL)
  VELUMO_NOT_USED(get_Silent, VARIANT_BOOL*)
  VELUMO_NOT_USED(get_RegisterAsBrowser, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_RegisterAsBrowser, VARIANT_BOOL)
  VELUMO_NOT_USED(get_RegisterAsDropTarget, VARIANT_BOOL*)
  VELUMO_NOT_USED(get_TheaterMode, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_TheaterMode, VARIANT_BOOL)
  VELUMO_NOT_USED(get_AddressBar, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_AddressBar, VARIANT_BOOL)
  VELUMO_NOT_USED(get_Resizable, VARIANT_BOOL*)
  VELUMO_NOT_USED(put_Resizable, VARIANT_BOOL)

  // ^IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    if (!site) {
      // Passing null normally gives the site up. With keep_site set the reference is held on,
      // which lets a test act out a control that clings to its site.
      if (!control_.keep_site) control_.site.reset();
      return S_OK;
    }
    // Pays for the reference that adopt takes over without adding one; without it the site would
    // be released once too often.
    site->AddRef();
    control_.site = ComPtr<IOleClientSite>::adopt(site);
    // Empty when the site has no IDispatch; every property asked below is then noted as
    // E_NOINTERFACE.
    ComPtr<IDispatch> ambient = control_.site.as<IDispatch>(IID_IDispatch);
    // The questions are asked before SetClientSite returns, so the site has to be able to answer
    // as soon as it is handed over.
    for (DISPID id : kAmbientAsked) {
      // Declared inside the loop so that an answer the site leaves unwritten shows up as empty and
      // not as the previous property's value.
      Variant value;
      DISPPARAMS none{nullptr, nullptr, 0, 0};
      AmbientAnswer answer;
      answer.result = ambient
                          ? ambient->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                            &none, value.get(), nullptr, nullptr)
                          : E_NOINTERFACE;
      answer.type = value->vt;
      // True is stored as -1 and a VT_I4 as its number. Other types give 0, so a reader has to
      // look at `type` to tell such an answer from a real 0 or false.
      answer.value = value->vt == VT_BOOL ? value->boolVal : value->vt == VT_I4 ? value->lVal : 0;
      // Stored by id, so setting another site replaces the earlier answers.
      control_.ambient[id] = answer;
    }
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** out) override {
    if (!out) return E_POINTER;
    *out = control_.site.get();
    // The caller receives its own reference; without a site it gets success and null.
    if (*out) (*out)->AddRef();
    return S_OK;
  }
  STDMETHODIMP Close(DWORD) override {
    // Closing is noted and nothing else: the site and the sink stay until they are taken back
    // through SetClientSite and Unadvise.
    control_.closed = true;
    return S_OK;
  }
  STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite* site, LONG, HWND, LPCRECT) override {
    // Works on the site passed in with the verb, not on the one stored by SetClientSite. Which
    // verb was asked makes no difference.
    if (!site) return E_INVALIDARG;
    ComPtr<IOleInPlaceSite> in_place;
    site->QueryInterface(IID_IOleInPlaceSite, in_place.put_void());
    // The pointer is tested in place of the result of QueryInterface: a site without in-place
    // support leaves it null.
    if (!in_place) return E_NOINTERFACE;
    // The window is stored for the test to look at; the fake creates no window of its own.
    return in_place->GetWindow(&control_.site_window);
  }
  // ^IOleObject, not used
  VELUMO_NOT_USED(SetHostNames, LPCOLESTR, LPCOLESTR)
  VELUMO_NOT_USED(SetMoniker, DWORD, IMoniker*)
  VELUMO_NOT_USED(GetMoniker, DWORD, DWORD, IMoniker**)
  VELUMO_NOT_USED(InitFromData, IDataObject*, WINBOOL, DWORD)
  VELUMO_NOT_USED(GetClipboardData, DWORD, IDataObject**)
  VELUMO_NOT_USED(EnumVerbs, IEnumOLEVERB**)
  VELUMO_NOT_USED(Update)
  VELUMO_NOT_USED(IsUpToDate)
  VELUMO_NOT_USED(GetUserClassID, CLSID*)
  VELUMO_NOT_USED(GetUserType, DWORD, LPOLESTR*)
  VELUMO_NOT_USED(SetExtent, DWORD, SIZEL*)
  VELUMO_NOT_USED(GetExtent, DWORD, SIZEL*)
  VELUMO_NOT_USED(Advise, IAdviseSink*, DWORD*)
  // Unadvise: IConnectionPoint's below serves both
  VELUMO_NOT_USED(EnumAdvise, IEnumSTATDATA**)
  VELUMO_NOT_USED(GetMiscStatus, DWORD, DWORD*)
  VELUMO_NOT_USED(SetColorScheme, LOGPALETTE*)

  // ^IConnectionPointContainer
  VELUMO_NOT_USED(EnumConnectionPoints, IEnumConnectionPoints**)
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Lets a test act out a control that has no usable connection point.
    if (FAILED(control_.find_connection_point_result)) return control_.find_connection_point_result;
    // This one outgoing interface is supported; for others the container says that it has no
    // connection.
    if (iid != DIID_DWebBrowserEvents2) return CONNECT_E_NOCONNECTION;
    *out = static_cast<IConnectionPoint*>(this);
    // The connection point is the browser itself, so this reference keeps the whole browser alive
    // until the view releases the connection point.
    AddRef();
    return S_OK;
  }

  // ^IConnectionPoint: one sink
  STDMETHODIMP GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID_DWebBrowserEvents2;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override {
    // The cast is sound because the interface asked for is the one the out parameter points to; a
    // null `out` is caught in give.
    return QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    // A failure set by the test comes before anything is stored, so no sink is left behind.
    if (FAILED(control_.advise_result)) return control_.advise_result;
    // A second Advise is refused until Unadvise has freed the place; the first sink stays
    // connected.
    if (sink_) return CONNECT_E_ADVISELIMIT;
    sink->QueryInterface(IID_IDispatch, sink_.put_void());
    // Events are delivered through Invoke, so a sink without IDispatch is of no use and is turned
    // away.
    if (!sink_) return CONNECT_E_CANNOTCONNECT;
    *cookie = 1;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    // Advise gives out the one cookie 1. A cookie of 0, or a second Unadvise with 1, gets
    // CONNECT_E_NOCONNECTION.
    if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
    sink_.reset();
    return S_OK;
  }
  VELUMO_NOT_USED(EnumConnections, IEnumConnections**)

 private:
  HRESULT navigate(WORD flags, DISPPARAMS* params) {
    // Accepts a method call with at least one argument; the URL is the sole argument that is
    // looked at, the optional ones are ignored.
    if (!(flags & DISPATCH_METHOD) || !params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
    // Automation passes arguments in reverse, so the first one sits at the end: with five
    // arguments the URL is rgvarg[4], with one it is rgvarg[0].
    const VARIANTARG& url = params->rgvarg[params->cArgs - 1];  // the first argument
    if (url.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    // The URL is noted and success returned, with no event sent and no page changed. A test plays
    // the rest of the navigation itself by calling before_navigate, document_complete or
    // navigate_error.
    control_.navigations.emplace_back(bstr_text(url.bstrVal));
    return S_OK;
  }

  // Holds a reference to the view's sink from Advise until Unadvise or the end of the browser.
  ComPtr<IDispatch> sink_;
};

namespace {

// Makes the browsers when the control's class is created through COM. It keeps its own count and
// is not a FakeObject, so the factory does not show up among the living objects a test checks.
class FakeFactory final : public IClassFactory {
 public:
  explicit FakeFactory(FakeBrowserControl& control) : control_(control) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An outer object would have to take over the browser's IUnknown, which the fake does not
    // support.
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* browser = new FakeBrowser(control_);
    // The browser starts with one reference and a successful query makes it two; the Release below
    // leaves the caller's one. If the query fails, that Release takes the count from one to zero
    // and destroys the browser, so a refused interface leaves nothing alive.
    const HRESULT result = browser->QueryInterface(iid, out);
    browser->Release();
    return result;
  }
  // Nothing has to be locked, since the FakeBrowserControl holds its own reference to the factory.
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  FakeBrowserControl& control_;
  ULONG references_ = 1;
};

// Arguments of an event, last first, and what they point to.
VARIANTARG dispatch_arg(IDispatch* value) {
  // The pointer is borrowed without AddRef, so the argument must not be cleared and the object has
  // to outlive the event.
  VARIANTARG arg;
  VariantInit(&arg);
  arg.vt = VT_DISPATCH;
  arg.pdispVal = value;
  return arg;
}
VARIANTARG by_reference(Variant& value) {
  VARIANTARG arg;
  VariantInit(&arg);
  // The argument points into the caller's variant instead of copying it, as these events pass
  // their values; the variant must stay in scope until the event has been delivered.
  arg.vt = VT_BYREF | VT_VARIANT;
  arg.pvarVal = value.get();
  return arg;
}
VARIANTARG cancel_arg(VARIANT_BOOL* cancel) {
  VARIANTARG arg;
  VariantInit(&arg);
  arg.vt = VT_BYREF | VT_BOOL;
  // The sink answers by writing through this pointer, so the sender reads its own variable after
  // the event.
  arg.pboolVal = cancel;
  return arg;
}
void set_url(Variant& variant, const wchar_t* url) {
  // Meant for a fresh variant, because earlier contents are overwritten and not freed. A null
  // `url` still gives a string-typed value, with a null string in it.
  variant->vt = VT_BSTR;
  variant->bstrVal = url ? SysAllocString(url) : nullptr;
}

}  // namespace

// After this, an in-process creation of the WebBrowser class in the test reaches the fake factory.
// COM must already be initialised on the thread. The registration serves repeated creations, and
// `cookie_` is what ends it.
FakeBrowserControl::FakeBrowserControl() : factory_(new FakeFactory(*this)) {
  const HRESULT result = CoRegisterClassObject(CLSID_WebBrowser, factory_, CLSCTX_INPROC_SERVER,
                                               REGCLS_MULTIPLEUSE, &cookie_);
  if (FAILED(result)) {
    // A constructor that throws gets no destructor call, so the factory's first reference has to
    // be given back by hand.
    factory_->Release();
    throw std::runtime_error("cannot register the stand-in browser control");
  }
}

FakeBrowserControl::~FakeBrowserControl() {
  // The registration is ended first so that COM hands out the factory no more and drops its hold
  // on it; then the reference owned since construction is released.
  CoRevokeClassObject(cookie_);
  factory_->Release();
}

FakeBrowser& FakeBrowserControl::live_browser() {
  // Firing an event before the view has created its control, or after it has let go of it, is a
  // mistake in the test and is reported as such.
  if (!browser_) throw std::logic_error("no stand-in control is alive");
  return *browser_;
}

// Unlike live_browser, this answers false when no browser is alive, so a test can use it after the
// view is gone.
bool FakeBrowserControl::has_sink() const { return browser_ && browser_->has_sink(); }

namespace {

// The pDisp of an event from `frame`: the control itself or a frame of the page.
ComPtr<IDispatch> source(FakeBrowserControl& control, IWebBrowser2* browser, Frame frame) {
  ComPtr<IDispatch> from;
  // For the top level the sender is asked of the browser itself, so a sink that compares COM
  // identities finds its own control. For a frame a new object is made whose first reference goes
  // straight into `from`.
  if (frame == Frame::kTop) {
    browser->QueryInterface(IID_IDispatch, from.put_void());
  } else {
    *from.put() = new FakeFrame(control);
  }
  return from;
}

}  // namespace

bool FakeBrowserControl::before_navigate(const wchar_t* url, Frame frame) {
  // Kept in a local so that the sender lives until the sink has returned, since the argument list
  // borrows the pointer.
  ComPtr<IDispatch> from = source(*this, &live_browser(), frame);
  Variant address, flags, target, post_data, headers;
  set_url(address, url);
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // Listed in reverse: the sender, first in the event's signature, sits at index 6 and the cancel
  // flag, the last parameter, at index 0. The variants not filled in are passed empty.
  VARIANTARG args[] = {cancel_arg(&cancel),     by_reference(headers), by_reference(post_data),
                       by_reference(target),    by_reference(flags),   by_reference(address),
                       dispatch_arg(from.get())};
  live_browser().fire(DISPID_BEFORENAVIGATE2, args, 7);
  // The sink's wish to cancel is read once the event is over. It counts when it is exactly -1; the
  // result of Invoke itself is not looked at.
  return cancel == VARIANT_TRUE;
}

void FakeBrowserControl::document_complete(const wchar_t* url, Frame frame) {
  ComPtr<IDispatch> from = source(*this, &live_browser(), frame);
  Variant address;
  set_url(address, url);
  // Two arguments in reverse, the address at index 0 and the sender at index 1. This event has no
  // cancel flag, so nothing is returned.
  VARIANTARG args[] = {by_reference(address), dispatch_arg(from.get())};
  live_browser().fire(DISPID_DOCUMENTCOMPLETE, args, 2);
}

bool FakeBrowserControl::navigate_error(const wchar_t* url, long status, Frame frame) {
  ComPtr<IDispatch> from = source(*this, &live_browser(), frame);
  Variant address, target, code;
  set_url(address, url);
  // The status goes out as a 32-bit integer inside a variant that is passed by reference, so a
  // sink has to follow the reference before it reads the number.
  code->vt = VT_I4;
  code->lVal = status;
  VARIANT_BOOL cancel = VARIANT_FALSE;
  // Here the sender is at index 4, the address at 3, the target, left empty, at 2, the status at 1
  // and the cancel flag at 0.
  VARIANTARG args[] = {cancel_arg(&cancel), by_reference(code), by_reference(target),
                       by_reference(address), dispatch_arg(from.get())};
  live_browser().fire(DISPID_NAVIGATEERROR, args, 5);
  return cancel == VARIANT_TRUE;
}

bool FakeBrowserControl::file_download(bool active_document) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  VARIANTARG document;
  VariantInit(&document);
  document.vt = VT_BOOL;
  document.boolVal = active_document ? VARIANT_TRUE : VARIANT_FALSE;
  // The document flag is passed by value and the cancel flag by reference, because the sink may
  // change the second one alone. This event carries no sender.
  VARIANTARG args[] = {cancel_arg(&cancel), document};
  live_browser().fire(DISPID_FILEDOWNLOAD, args, 2);
  return cancel == VARIANT_TRUE;
}

bool FakeBrowserControl::new_window(const wchar_t* url) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  IDispatch* opened = nullptr;
  // These holders own the two strings for the length of the call, while the arguments merely
  // borrow them. A null `url` is sent as empty text, since a string view cannot be built from a
  // null pointer.
  Bstr address(url ? std::wstring_view(url) : std::wstring_view());
  Bstr context(L"http://127.0.0.1/");
  VARIANTARG args[5];
  // Every slot gets a defined type first, as the fields are then filled in one at a time.
  for (VARIANTARG& arg : args) VariantInit(&arg);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = address.get();
  args[1].vt = VT_BSTR;
  args[1].bstrVal = context.get();
  args[2].vt = VT_I4;
  // The cancel flag sits in the middle this time: in reverse order come the address at 0, its
  // context at 1, the flags at 2, cancel at 3 and the place for a new browser object at 4.
  args[3] = cancel_arg(&cancel);
  args[4].vt = VT_BYREF | VT_DISPATCH;
  args[4].ppdispVal = &opened;
  live_browser().fire(DISPID_NEWWINDOW3, args, 5);
  return cancel == VARIANT_TRUE;
}

// Sends an event without arguments and passes on the sink's own answer, which the other senders
// drop. A test can thus see how the view responds to an id it does not handle; with no browser or
// no sink it throws like them.
HRESULT FakeBrowserControl::unknown_event(DISPID id) { return live_browser().fire(id, nullptr, 0); }

}  // namespace velumo::win32::testing
