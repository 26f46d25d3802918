// Text at the Windows edge: UTF-16 there, UTF-8 in the core, and the
// system's own words for an error code.
#pragma once

#include <string>

#include "platform/text.h"

namespace velumo::win32 {

/// UTF-8 to UTF-16.
std::wstring to_wide(TextView text);
/// UTF-16 to UTF-8.
Text to_utf8(std::wstring_view text);
/// The full path of the running executable.
std::wstring program_path();
/// The system's message for a Win32 error or an HRESULT, in UTF-8, without
/// its trailing line break.
Text system_message(unsigned long code);

}  // namespace velumo::win32
