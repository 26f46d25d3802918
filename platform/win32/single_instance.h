// One Velumo per user session on Windows: a named mutex in the session's
// namespace. The system closes it with the last handle, when the process
// ends in any way, so a crash never blocks the next start. A second start
// finds the running window by its class and caption and brings it to the
// front.
#pragma once

#include <chrono>

#include "platform/session.h"

namespace velumo::win32 {

/// The mutex that marks the session's running Velumo.
inline constexpr const wchar_t* kInstanceMutex = L"Local\\Velumo";
/// The class of Velumo's window, as Win32WidgetHost registers it.
inline constexpr const wchar_t* kVelumoWindowClass = L"VelumoWindow";

class InstanceMutex {
 public:
  /// Creates or opens the mutex. One that cannot be made is said in one
  /// line; Velumo then runs without it.
  InstanceMutex();
  ~InstanceMutex();
  InstanceMutex(const InstanceMutex&) = delete;
  InstanceMutex& operator=(const InstanceMutex&) = delete;

  /// False when another Velumo made it first.
  bool held() const { return held_; }

 private:
  void* handle_ = nullptr;
  bool held_ = true;
};

/// Brings the running Velumo's window, captioned as `texts` say, to the
/// front, waiting up to `timeout` for it to show up (it may be starting);
/// says so on stdout in the words of `texts` and returns 0, the status of
/// the start that found Velumo running.
int hand_over(const SecondStart& texts, std::chrono::milliseconds timeout);

}  // namespace velumo::win32
