/*
 * Fetches an address through an asynchronous URL moniker and returns the result, the bytes and the
 * MIME type. bind_as_the_control_does starts the binding and then handles the thread's messages,
 * during which urlmon calls PageCallback; the callback collects the data and, by setting
 * `stopped`, ends the wait. The caller's thread is blocked until then or until the limit, but its
 * windows still get their messages.
 */
#include "tests/win32/url_bind.h"

#include <urlmon.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/com_ptr.h"

namespace velumo::win32::testing {
namespace {

// The callback of one bind: asks for what the control asks for, reads each
// piece of the stream as it is offered and keeps what the binding told.
class PageCallback final : public IBindStatusCallback {
 public:
  // Empty until OnStopBinding; the wait in bind_as_the_control_does ends once it is set.
  std::optional<HRESULT> stopped;
  std::string bytes;
  std::wstring mime;

  // ^IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
      *out = static_cast<IBindStatusCallback*>(this);
      // The pointer handed out carries a reference of its own, which the receiver releases.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
  STDMETHODIMP_(ULONG) Release() override {
    // Kept in a local because the member is gone after `delete this`.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // ^IBindStatusCallback
  STDMETHODIMP OnStartBinding(DWORD, IBinding*) override { return S_OK; }
  STDMETHODIMP GetPriority(LONG* priority) override {
    if (!priority) return E_POINTER;
    *priority = THREAD_PRIORITY_NORMAL;
    return S_OK;
  }
  STDMETHODIMP OnLowResource(DWORD) override { return S_OK; }
  STDMETHODIMP OnProgress(ULONG, ULONG, ULONG status, LPCWSTR text) override {
    // The text may be null, which a wstring can't be assigned from.
    if (status == BINDSTATUS_MIMETYPEAVAILABLE) mime = text ? text : L"";
    return S_OK;
  }
  STDMETHODIMP OnStopBinding(HRESULT result, LPCWSTR) override {
    stopped = result;
    return S_OK;
  }
  STDMETHODIMP GetBindInfo(DWORD* flags, BINDINFO* info) override {
    if (!flags || !info) return E_INVALIDARG;
    // The flags the control binds a page with that shape the binding: it
    // goes on while the thread handles its messages, and the data is pulled.
    *flags = BINDF_ASYNCHRONOUS | BINDF_ASYNCSTORAGE | BINDF_PULLDATA;
    // The size is the caller's and is read before the clearing wipes it. No more is cleared than
    // both the caller's structure and the one known here hold.
    const ULONG size = info->cbSize;
    std::memset(info, 0, std::min<std::size_t>(size, sizeof *info));
    info->cbSize = size;
    info->dwBindVerb = BINDVERB_GET;
    return S_OK;
  }
  STDMETHODIMP OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM* medium) override {
    if (!medium || medium->tymed != TYMED_ISTREAM || !medium->pstm) return S_OK;
    char buffer[7];  // small pieces: the reads go on until the stream has no more now
    ULONG read = 0;
    HRESULT status = S_OK;
    while (status == S_OK) {
      // Reset so that a Read that fails without setting it adds no bytes. The bytes are added
      // before the status is looked at, since the last piece may come with a status other than
      // S_OK. Ten bytes ready arrive as 7 and then 3.
      read = 0;
      status = medium->pstm->Read(buffer, sizeof buffer, &read);
      bytes.append(buffer, read);
      if (read == 0) break;
    }
    return S_OK;
  }
  STDMETHODIMP OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

 private:
  // Private, so the object can only live on the heap and end through Release.
  ~PageCallback() = default;
  // Starts at the creator's own reference, which ComPtr::adopt takes over.
  ULONG references_ = 1;
};

}  // namespace

BoundPage bind_as_the_control_does(const wchar_t* url, std::chrono::milliseconds limit) {
  BoundPage page;
  ComPtr<IMoniker> moniker;
  HRESULT started = CreateURLMonikerEx(nullptr, url, moniker.put(), URL_MK_UNIFORM);
  if (FAILED(started)) {
    page.result = started;
    return page;
  }
  auto callback = ComPtr<PageCallback>::adopt(new PageCallback);
  ComPtr<IBindCtx> context;
  started = CreateAsyncBindCtx(0, callback.get(), nullptr, context.put());
  if (FAILED(started)) {
    page.result = started;
    return page;
  }
  ComPtr<IStream> stream;
  started = moniker->BindToStorage(context.get(), nullptr, IID_IStream, stream.put_void());
  // An asynchronous start is a success code too, so success here doesn't mean that the data is in.
  if (SUCCEEDED(started)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!callback->stopped && std::chrono::steady_clock::now() < end) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      // Sleeps until a message comes, at most 100 ms at a time: 250 ms left waits 100, 30 left
      // waits 30. The time left can turn negative after the loop's check, and as a DWORD that
      // would be a very long wait, hence the lower bound of 0.
      MsgWaitForMultipleObjects(0, nullptr, FALSE,
                                static_cast<DWORD>(std::clamp<long long>(left.count(), 0, 100)),
                                QS_ALLINPUT);
      MSG message;
      // Empties the queue, because the wait above wakes for new messages and not for ones already
      // seen.
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    // Stays empty when the limit passes first, which tells a timeout from a failure.
    page.result = callback->stopped;
  } else {
    // The binding's own failure is preferred to the start's code, but a success reported there
    // must not hide that the start failed.
    page.result = callback->stopped && FAILED(*callback->stopped) ? *callback->stopped : started;
  }
  RevokeBindStatusCallback(context.get(), callback.get());
  page.bytes = callback->bytes;
  page.mime = callback->mime;
  return page;
}

}  // namespace velumo::win32::testing
