#include "platform/event_boundary.h"

#include <cstdio>

namespace velumo {

void run_guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const Closing&) {
  } catch (const std::exception& error) {
    std::fprintf(stderr, "velumo: %s\n", error.what());
    std::fflush(stderr);
  } catch (...) {
    std::fprintf(stderr, "velumo: a handler failed for an unknown reason\n");
    std::fflush(stderr);
  }
}

}  // namespace velumo
