// One asynchronous GIO call waited for on a main context of its own, for a
// limited time: nothing else runs meanwhile, and the call's answer comes
// back to this thread.
//
// Handles: the private context, the limit (the call is cancelled once it
// passes) and running until the call's callback says it is done.
// Not handled: calls that ignore their cancellable.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>

namespace velumo::gtk {

/// Calls `begin` with a cancellable that is cancelled once `limit` has
/// passed, then runs a main context of its own until `done` is true (the
/// call's callback sets it, also when the call was cancelled). Returns
/// whether the limit passed first.
bool wait_bounded(std::chrono::seconds limit, const bool& done,
                  const std::function<void(GCancellable*)>& begin);

}  // namespace velumo::gtk
