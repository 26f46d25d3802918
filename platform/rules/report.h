// The one way a failure is told: one line "velumo: <what failed>: <reason>"
// on stderr, and to the port's log when it keeps one.
//
// A program started without a console (a Windows program from the Start menu
// or Explorer) has nowhere to show stderr; its port installs a log that keeps
// the lines where the user can find them.
#pragma once

#include "platform/text.h"

namespace velumo {

/// Receives each reported line, without the "velumo: " prefix and the line break.
using ReportLog = void (*)(TextView line) noexcept;

/// Writes "velumo: `line`" to stderr and passes `line` to the log, if any.
/// Never throws.
void report(TextView line) noexcept;

/// Sets the log that report() also writes to; nullptr for none. Returns the
/// one set before.
ReportLog set_report_log(ReportLog log) noexcept;

/// Writes a whole line, "velumo: ...\n" in UTF-8, to stderr.
using ReportWriter = void (*)(TextView line) noexcept;

/// Sets how report() writes its line to stderr, for a port whose console
/// wants other than UTF-8 bytes; nullptr for the bytes as they are. Returns
/// the one set before.
ReportWriter set_report_writer(ReportWriter writer) noexcept;

}  // namespace velumo
