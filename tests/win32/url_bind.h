// A bind of an address through URLMon as the system's web browser control
// binds a page, for tests: asynchronous, the data pulled in each
// OnDataAvailable until the stream ends, the thread's messages handled until
// the binding stops.
//
// Not a blocking bind (URLOpenBlockingStream): the control never makes one,
// and Wine's URLMon gives a blocking bind no stream (INET_E_DATA_NOT_AVAILABLE)
// unless the protocol named a file in the cache or the callback read the
// data to its end while the bind ran; a page served from memory names no
// file, and the blocking bind's own callback reads nothing.
//
// Handles only the binding; COM must be started in this thread, as a
// single-threaded apartment.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

namespace velumo::win32::testing {

/// What one bind of an address came to.
struct BoundPage {
  /// The result the binding stopped with (OnStopBinding), or the failure
  /// BindToStorage returned before it started; nothing when it had not
  /// stopped by the deadline.
  std::optional<HRESULT> result;
  /// Every byte read from its stream, in order.
  std::string bytes;
  /// The MIME type URLMon reported for it (BINDSTATUS_MIMETYPEAVAILABLE).
  std::wstring mime;

  /// The binding stopped and succeeded.
  bool ok() const { return result && SUCCEEDED(*result); }
};

/// Binds `url` to a stream as the control does, for at most `limit`.
BoundPage bind_as_the_control_does(const wchar_t* url,
                                   std::chrono::milliseconds limit = std::chrono::seconds(15));

}  // namespace velumo::win32::testing
