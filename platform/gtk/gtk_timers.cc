#include "platform/gtk/gtk_timers.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"

namespace velumo::gtk {

TimerId GtkTimers::add(std::chrono::milliseconds interval, std::function<void()> on_tick) {
  auto timer = std::make_unique<Timer>();
  timer->loop = &loop_;
  timer->on_tick = std::move(on_tick);
  timer->source = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(interval.count(), 1)),
                                on_timer, timer.get());
  timers_.push_back(std::move(timer));
  return TimerId{static_cast<int>(timers_.size() - 1)};
}

gboolean GtkTimers::on_timer(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  if (timer->loop->closing()) return G_SOURCE_CONTINUE;
  run_guarded([&] { timer->on_tick(); });
  return G_SOURCE_CONTINUE;
}

void GtkTimers::stop(TimerId id) {
  auto index = static_cast<std::size_t>(id);
  if (index >= timers_.size()) throw Error("switching off a timer", "there is no such timer");
  Timer& timer = *timers_[index];
  if (timer.source) g_source_remove(std::exchange(timer.source, 0));
}

void GtkTimers::stop_all() {
  for (auto& timer : timers_) {
    if (timer->source) g_source_remove(std::exchange(timer->source, 0));
  }
}

}  // namespace velumo::gtk
