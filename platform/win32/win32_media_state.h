// What a page in the web browser control does with its sound, read from its
// document object model with no script: its audio and video elements
// (IHTMLMediaElement) and their paused, ended, error and current time.
//
// An element plays while it is neither paused nor ended and has no error.
// One that is paused after having played (its time past 0) and has neither
// ended nor failed is the listener's pause: its own controls paused it. One
// that is paused at 0 has not started (an autoplay that waits for data) and
// counts as silent.
//
// The control offers media elements only in document modes from IE 9 on (a
// page that asks for one with X-UA-Compatible, or the program's
// FEATURE_BROWSER_EMULATION setting); in older modes an <audio> element is an
// unknown element, and the answer is "cannot tell". Sound from plug-ins
// (<object>, <embed>) cannot be seen at all: a page that plays only through
// one answers "silent".
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>

#include <optional>

#include "platform/web_view.h"

namespace velumo::win32 {

/// What the audio and video elements of `document` do: plays when any of
/// them plays, else paused when any is the listener's pause, else silent
/// (also for a document with none); nothing when it cannot be told (a media
/// element without the media interface, a call that fails, no document).
std::optional<PageSound> media_sound(IHTMLDocument2* document);

}  // namespace velumo::win32
