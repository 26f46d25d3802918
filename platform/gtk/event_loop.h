// The one GLib main loop of the program.
//
// Every C callback that Velumo installs runs its C++ work through
// run_guarded() (platform/rules/event_boundary.h). A handler that waits (for a busy
// page, for the engine's answer) waits through this loop; once the window is
// closing such a wait throws Closing, the handler unwinds, and run_guarded()
// lets it go without a message.
#pragma once

#include <glib.h>

#include <functional>

#include "platform/rules/event_boundary.h"

namespace velumo::gtk {

using velumo::Closing;

class EventLoop {
 public:
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  /// Handles events until quit() is called; returns the status given there.
  int run();
  /// Ends run() with `status` once the handler now running has unwound.
  void quit(int status);
  /// True once quit() was called.
  bool closing() const { return closing_; }

  /// Handles every event pending now; when none is, first sleeps until one
  /// arrives. Throws Closing when the program is ending.
  void process_pending_events();
  /// Handles events, sleeping between them, until `done()` holds. Throws
  /// Closing when the program is ending first.
  void wait_until(const std::function<bool()>& done);

 private:
  GMainLoop* loop_;
  bool closing_ = false;
  int status_ = 0;
};

}  // namespace velumo::gtk
