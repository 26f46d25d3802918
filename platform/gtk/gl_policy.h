// The UI process draws nothing with GL: it paints the backdrop from an X
// pixmap and the pages as the engine hands them over, with acceleration off.
// Left alone, GTK's GLX visual probe and the engine's UI side (the EGL display
// it opens to find a render device) would each load the system's GL driver
// into it, and with Mesa's software renderer that is its LLVM too. The engine's
// own processes keep their GL: they inherit the environment as it was.
#pragma once

namespace velumo::gtk {

/// Keeps the GL driver out of this process. Call it first thing in main,
/// while the process has one thread, before GTK or the engine start: GDK
/// reads GDK_GL once, when it parses its arguments, and GLVND reads its list
/// of EGL vendors once, at the first EGL call. Both values are set for that
/// moment only and put back as they were, so no process started later
/// inherits them.
void leave_gl_out_of_the_ui_process();

}  // namespace velumo::gtk
