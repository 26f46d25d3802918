/*
 * Sends each line to stderr, through the installed writer or as raw bytes, and then to the log;
 * both hooks are unlocked globals that start null.
 */
#include "platform/rules/report.h"

#include <cstdio>

namespace velumo {
namespace {

ReportLog current_log = nullptr;
ReportWriter current_writer = nullptr;

}  // namespace

void report(TextView line) noexcept {
  if (current_writer) {
    try {
      current_writer("velumo: " + Text(line) + "\n");
    } catch (...) {  // no memory for the line: it goes as it is
      // The precision bounds the read, since a view need not end in NUL.
      std::fprintf(stderr, "velumo: %.*s\n", static_cast<int>(line.size()), line.data());
    }
  } else {
    std::fprintf(stderr, "velumo: %.*s\n", static_cast<int>(line.size()), line.data());
  }
  std::fflush(stderr);
  // The log gets the bare line, without prefix or line break.
  if (current_log) current_log(line);
}

ReportWriter set_report_writer(ReportWriter writer) noexcept {
  const ReportWriter before = current_writer;
  current_writer = writer;
  return before;
}

ReportLog set_report_log(ReportLog log) noexcept {
  const ReportLog before = current_log;
  current_log = log;
  return before;
}

}  // namespace velumo
