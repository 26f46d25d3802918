// The boundary where the toolkit calls into our handlers.
//
// Every callback that an adapter installs runs its C++ work through
// run_guarded(): nothing thrown there crosses back into C. A handler that
// waits throws Closing out of its wait once the window is closing; the
// boundary lets that go without a message.
#pragma once

#include <exception>
#include <functional>

namespace velumo {

/// Events that one pass of a host's "process pending events" handles at the
/// most, so that a page that keeps the loop busy cannot hold the caller for
/// ever.
inline constexpr int kMostEventsPerPass = 1000;

/// Thrown out of waits when the program is ending; not a failure.
class Closing : public std::exception {
 public:
  const char* what() const noexcept override { return "the window is closing"; }
};

/// Runs `work` and catches whatever it throws: an error becomes one line
/// "velumo: <what failed>: <reason>" on stderr; Closing passes silently.
void run_guarded(const std::function<void()>& work) noexcept;

}  // namespace velumo
