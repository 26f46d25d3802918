/*
 * Runs GLib's default main context, from run() or from waits nested in a handler, which quit()
 * makes end by throwing Closing.
 */
#include "platform/gtk/event_loop.h"

namespace velumo::gtk {

EventLoop::EventLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}

EventLoop::~EventLoop() { g_main_loop_unref(loop_); }

int EventLoop::run() {
  // GLib forgets a quit made before the loop runs; without this test run() would then block.
  if (!closing_) g_main_loop_run(loop_);
  return status_;
}

void EventLoop::quit(int status) {
  if (closing_) return;
  closing_ = true;
  status_ = status;
  g_main_loop_quit(loop_);
}

void EventLoop::process_pending_events() {
  if (closing_) throw Closing();
  GMainContext* context = g_main_context_default();
  if (!g_main_context_pending(context)) g_main_context_iteration(context, TRUE);
  // The cap ends the pass even if handlers keep queuing events.
  for (int i = 0; i < kMostEventsPerPass && g_main_context_pending(context); ++i) {
    g_main_context_iteration(context, FALSE);
  }
  if (closing_) throw Closing();
}

void EventLoop::wait_until(const std::function<bool()>& done) {
  while (!done()) {
    if (closing_) throw Closing();
    g_main_context_iteration(g_main_context_default(), TRUE);
  }
  // Closing wins even when done() holds.
  if (closing_) throw Closing();
}

}  // namespace velumo::gtk
