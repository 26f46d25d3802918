// One Velumo per user and display (X or Wayland). The lock is an flock() on a file in
// $XDG_RUNTIME_DIR (else in a private folder /tmp/velumo-UID): the kernel
// lets it go when the process ends in any way, so a crash never blocks the
// next start. The holder writes its process id into the file; a second start
// finds the holder's window by that id (_NET_WM_PID) and its caption, and
// brings it to the front; on Wayland, where no program may, it says so.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "platform/session.h"
#include "platform/text.h"

namespace velumo::gtk {

class InstanceLock {
 public:
  /// Takes the lock for the X display that GTK opened. A lock that cannot be
  /// made is said in one line; Velumo then runs without it.
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  /// False when another Velumo holds the lock.
  bool held() const { return held_; }
  /// The process id written by the holder, or -1 while it has written none.
  pid_t holder() const;
  /// The lock file.
  const Text& path() const { return path_; }

 private:
  Text path_;
  int fd_ = -1;
  bool held_ = true;
};

/// The folder of the lock file: $XDG_RUNTIME_DIR, else /tmp/velumo-UID made
/// for this user alone; throws Error when neither can be used.
Text runtime_dir();
/// The lock file's name for the X display `display` (":0", "host:1.0"): one
/// lock for all screens of a display.
Text lock_name(TextView display);

/// Brings the window of the Velumo that holds `lock`, captioned as `texts`
/// say, to the front, waiting up to `timeout` for it to show up (it may be
/// starting); says so on stdout in the words of `texts` and returns 0, the
/// status of the start that found Velumo running. On Wayland it says that
/// Velumo runs and brings nothing to the front.
int hand_over(const InstanceLock& lock, const SecondStart& texts, std::chrono::milliseconds timeout);

}  // namespace velumo::gtk
