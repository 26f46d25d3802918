// Where start-up's text goes from a GUI program: the handles it was started
// with, else the console of the program that started it, else a message box.
// A console is written in UTF-16, so that every language's text shows
// whatever its code page; a pipe or a file gets UTF-8.
#pragma once

#include <cstdio>

#include "platform/text.h"

namespace velumo::win32 {

/// Connects stdout and stderr to the parent's console when Velumo was started
/// without handles of its own; false when neither leads anywhere.
bool attach_console();

/// Writes `text` (UTF-8) to `stream`, stdout or stderr, and flushes it.
void write_text(std::FILE* stream, TextView text);

/// Writes a report()'s line to stderr as write_text() does; never throws
/// (platform/rules/report.h's ReportWriter).
void write_report_line(TextView line) noexcept;

/// What start-up has to say, and whether Velumo goes on to open its window.
struct StartText {
  TextView out;     ///< for stdout
  TextView err;     ///< for stderr
  bool runs;        ///< whether the window opens next
  bool failed;      ///< whether Velumo ends with a failure status
};

/// Writes what start-up has to say to stdout and stderr; with no console,
/// shows it in a message box when Velumo ends without opening its window.
void say(const StartText& start, bool console);

}  // namespace velumo::win32
