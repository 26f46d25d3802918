/*
 * Turns whatever a handler throws into at most one reported line; Closing is caught first because
 * it derives from std::exception.
 */
#include "platform/rules/event_boundary.h"

#include "platform/rules/report.h"
#include "platform/rules/translate.h"

namespace velumo {

void run_guarded(const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const Closing&) {
  } catch (const std::exception& error) {
    report(error.what());
  } catch (...) {
    report(tr("a handler failed for an unknown reason"));
  }
}

}  // namespace velumo
