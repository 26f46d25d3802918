// Which display Velumo runs on: GDK opens Wayland, else X11, or what
// GDK_BACKEND lets it; when none opens, one line says what was tried.
//
// It handles: GDK_BACKEND's lists ("x11", "wayland,x11", "*", names GDK has
// but Velumo does not), unset and empty display variables, saying once what
// the opened display cannot do for the pointer (no moving it on Wayland, no
// XTEST on X11).
// It does not handle: other GDK backends (broadway, none), or choosing
// again once GTK runs on a display.
#pragma once

#include <functional>
#include <string>

namespace velumo::gtk {

/// Whether a display that open_display() may open answers, asked without
/// GDK so that nothing is started before there is one: Wayland's socket,
/// else X11, or as GDK_BACKEND says. Prints open_display()'s line and
/// returns false when none answers.
bool display_answers();

/// Opens a display through GDK and starts GTK on it: Wayland, else X11, or
/// as GDK_BACKEND says. Prints one line naming what it tried and returns
/// false when none opens. On Wayland says once that the pointer is not
/// moved, on an X server without XTEST that it stays where it is.
bool open_display();

/// Whether GDK opened a Wayland display.
bool on_wayland();

/// Why no display opened: the displays GDK tried, as "tried Wayland
/// \"wayland-1\" and X11 (DISPLAY is not set)": those GDK_BACKEND's list
/// `backends` lets it try (all with none), each with the value `variable`
/// gives for its variable.
std::string displays_tried(const char* backends,
                           const std::function<const char*(const char*)>& variable);

}  // namespace velumo::gtk
