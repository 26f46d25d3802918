/*
 * Serves pages held in memory to the system's browser control under Velumo's own URL scheme.
 * OwnPages registers a ProtocolFactory with URLMon, which asks it for a PageProtocol for each
 * bind; that object looks the page up by name and hands out its bytes. All three share one table,
 * so a page stored by serve() is what the next bind finds, with no new registration.
 */
#include "platform/win32/own_pages.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/error.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

// The class id the protocol is registered under, Velumo's own.
constexpr CLSID kProtocolClass = {
    0x1af52c75, 0xc878, 0x456f, {0xa0, 0x46, 0xf3, 0x63, 0xb0, 0x6e, 0xf0, 0xa5}};
constexpr const char* kByteOrderMark = "\xef\xbb\xbf";

// Only failure codes throw; S_FALSE and other success codes pass.
void check(HRESULT result, const std::string& action) {
  if (FAILED(result)) throw Error(action, system_message(static_cast<unsigned long>(result)));
}

// The reference count that every object here shares the shape of.
class Counted {
 protected:
  // Virtual so that `delete this` in release() destroys the whole derived object.
  virtual ~Counted() = default;
  ULONG add_ref() { return ++references_; }
  ULONG release() {
    // Kept in a local because the member is gone once the object is deleted.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at 1, the reference of whoever called new. That one has to be adopted or released, not
  // added to.
  ULONG references_ = 1;
};

// One bind of one address: the page's bytes as they were when the bind
// started, read out in the pieces the binder asks for.
class PageProtocol final : public IInternetProtocol, private Counted {
 public:
  explicit PageProtocol(std::shared_ptr<const OwnPages::Table> pages) : pages_(std::move(pages)) {}

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IInternetProtocolRoot || iid == IID_IInternetProtocol) {
      *out = static_cast<IInternetProtocol*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
  STDMETHODIMP_(ULONG) Release() override { return release(); }

  // ^IInternetProtocolRoot
  STDMETHODIMP Start(LPCWSTR url, IInternetProtocolSink* sink, IInternetBindInfo*, DWORD,
                     HANDLE_PTR) override {
    if (!url || !sink) return E_POINTER;
    try {
      const std::optional<Text> name = own_page_name(to_utf8(url));
      const auto page = name ? pages_->find(*name) : pages_->end();
      if (page == pages_->end()) {
        sink->ReportResult(INET_E_RESOURCE_NOT_FOUND, 0, nullptr);
        return INET_E_RESOURCE_NOT_FOUND;
      }
      // A copy, so a serve() during the bind changes neither the bytes nor the size already
      // announced.
      bytes_ = own_page_bytes(page->second);
    } catch (...) {  // nothing thrown crosses back into the binder
      sink->ReportResult(E_OUTOFMEMORY, 0, nullptr);
      return E_OUTOFMEMORY;
    }
    // Counts the byte order mark too: a page of 1000 bytes without one is announced as 1003. The
    // whole page is in memory, so one notification is both first and last, and the result follows
    // it at once. Nothing is left for Continue() or Abort() to do.
    const auto size = static_cast<ULONG>(bytes_.size());
    sink->ReportProgress(BINDSTATUS_MIMETYPEAVAILABLE, L"text/html");
    sink->ReportData(BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION |
                         BSCF_DATAFULLYAVAILABLE,
                     size, size);
    sink->ReportResult(S_OK, 0, nullptr);
    return S_OK;
  }
  STDMETHODIMP Continue(PROTOCOLDATA*) override { return S_OK; }
  STDMETHODIMP Abort(HRESULT, DWORD) override { return S_OK; }
  STDMETHODIMP Terminate(DWORD) override { return S_OK; }
  STDMETHODIMP Suspend() override { return E_NOTIMPL; }
  STDMETHODIMP Resume() override { return E_NOTIMPL; }

  // ^IInternetProtocol
  STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
    if (!buffer || !read) return E_POINTER;
    // position_ never passes the size, so the unsigned subtraction cannot wrap. With 10 bytes and
    // a buffer of 8, the first call gives 8 and S_OK, the second 2 and S_FALSE, which tells the
    // binder that the end is reached.
    const std::size_t count = std::min<std::size_t>(size, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    *read = static_cast<ULONG>(count);
    return position_ < bytes_.size() ? S_OK : S_FALSE;
  }
  // Refusing to seek keeps the reading position moving forward only.
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_FAIL; }
  STDMETHODIMP LockRequest(DWORD) override { return S_OK; }
  STDMETHODIMP UnlockRequest() override { return S_OK; }

 private:
  std::shared_ptr<const OwnPages::Table> pages_;
  Text bytes_;
  std::size_t position_ = 0;
};

// Makes a PageProtocol for each bind. It does not take part in another
// object (no aggregation): the binder then asks for the protocol alone.
class ProtocolFactory final : public IClassFactory, private Counted {
 public:
  explicit ProtocolFactory(std::shared_ptr<const OwnPages::Table> pages)
      : pages_(std::move(pages)) {}

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return add_ref(); }
  STDMETHODIMP_(ULONG) Release() override { return release(); }

  // ^IClassFactory
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The nothrow form keeps an exception from crossing into COM's caller.
    auto* protocol = new (std::nothrow) PageProtocol(pages_);
    if (!protocol) return E_OUTOFMEMORY;
    const HRESULT result = protocol->QueryInterface(iid, out);
    // Drops the creator's reference. After a successful query the caller's alone remains (1, 2,
    // then 1); after a refused one the count falls to 0 and the object deletes itself.
    protocol->Release();
    return result;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  // Shared ownership keeps the table alive for a factory or protocol that COM still holds after
  // OwnPages has gone.
  std::shared_ptr<const OwnPages::Table> pages_;
};

}  // namespace

// The mark tells the browser that the bytes are UTF-8, since Start() reports the type text/html
// without a charset. A page that already has the mark does not get a second one.
Text own_page_bytes(const Text& html) {
  return html.starts_with(kByteOrderMark) ? html : kByteOrderMark + html;
}

// The factory's first reference is adopted, so factory_ releases it. If a step throws, the
// destructor does not run, and nothing needs unregistering because registration comes last.
OwnPages::OwnPages()
    : pages_(std::make_shared<Table>()),
      factory_(ComPtr<IClassFactory>::adopt(new ProtocolFactory(pages_))) {
  const std::string action = tr("serving Velumo's own pages");
  check(CoInternetGetSession(0, session_.put(), 0), action);
  if (!session_) throw Error(action, tr("there is no URLMon session"));
  const std::wstring scheme = to_wide(kOwnScheme);
  check(session_->RegisterNameSpace(factory_.get(), kProtocolClass, scheme.c_str(), 0, nullptr, 0),
        action);
}

OwnPages::~OwnPages() {
  session_->UnregisterNameSpace(factory_.get(), to_wide(kOwnScheme).c_str());
}

// The static pointer is weak, so it does not keep the registration alive: that ends with the last
// holder, and the next call registers anew with an empty table.
std::shared_ptr<OwnPages> OwnPages::shared() {
  static std::weak_ptr<OwnPages> living;
  std::shared_ptr<OwnPages> pages = living.lock();
  if (!pages) {
    pages = std::make_shared<OwnPages>();
    living = pages;
  }
  return pages;
}

void OwnPages::serve(TextView address, Text html) {
  const std::optional<Text> name = own_page_name(address);
  if (!name)
    throw Error(fill(tr("serving a page at {0}"), {address}), tr("it is not an address velumo://NAME/"));
  (*pages_)[*name] = std::move(html);
}

}  // namespace velumo::win32
