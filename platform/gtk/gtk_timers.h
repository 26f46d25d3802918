// A host's timers on the GLib main loop: each ticks at its interval until it
// is switched off, its tick run through run_guarded().
//
// It handles: any number of timers, a timer switched off from its own tick,
// ticks that fall due while the program is closing (they are skipped).
// It does not handle: switching a timer on again, or changing its interval.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gtk/event_loop.h"
#include "platform/widget_host.h"

namespace velumo::gtk {

class GtkTimers {
 public:
  /// `loop` is the loop the ticks run on; it must outlive this.
  explicit GtkTimers(const EventLoop& loop) : loop_(loop) {}
  ~GtkTimers() { stop_all(); }
  GtkTimers(const GtkTimers&) = delete;
  GtkTimers& operator=(const GtkTimers&) = delete;

  /// A new timer that runs `on_tick` every `interval` (1 ms at least).
  TimerId add(std::chrono::milliseconds interval, std::function<void()> on_tick);
  /// Switches `timer` off for good; throws Error when there is no such timer.
  void stop(TimerId timer);
  /// Switches every timer off.
  void stop_all();

 private:
  struct Timer {
    const EventLoop* loop;
    guint source = 0;
    std::function<void()> on_tick;
  };

  static gboolean on_timer(gpointer timer);

  const EventLoop& loop_;
  std::vector<std::unique_ptr<Timer>> timers_;
};

}  // namespace velumo::gtk
