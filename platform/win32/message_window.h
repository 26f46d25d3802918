// A message-only window (HWND_MESSAGE) of the UI thread, which other
// threads post their answers to: the inboxes of the program's own HTTP
// requests and of its DNS look-ups.
//
// Handles only registering the window's class, once for the process, and
// making the window; what its procedure does is the owner's.
#pragma once

#include <windows.h>

#include "platform/text.h"

namespace velumo::win32 {

/// A new message-only window of class `class_name` (registered with
/// `procedure` the first time), whose WM_NCCREATE carries `owner`. Throws
/// velumo::Error, "making the window for WHAT", when the system refuses.
HWND make_message_window(const wchar_t* class_name, WNDPROC procedure, void* owner,
                         TextView what);

}  // namespace velumo::win32
