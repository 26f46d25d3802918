#include "platform/rules/report.h"

#include <cstdio>

namespace velumo {
namespace {

ReportLog current_log = nullptr;

}  // namespace

void report(TextView line) noexcept {
  std::fprintf(stderr, "velumo: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  if (current_log) current_log(line);
}

ReportLog set_report_log(ReportLog log) noexcept {
  const ReportLog before = current_log;
  current_log = log;
  return before;
}

}  // namespace velumo
