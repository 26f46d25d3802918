// Whether a page in the web browser control plays sound, read from its
// document object model with no script: its audio and video elements
// (IHTMLMediaElement) and their paused, ended and error states.
//
// The control offers media elements only in document modes from IE 9 on (a
// page that asks for one with X-UA-Compatible, or the program's
// FEATURE_BROWSER_EMULATION setting); in older modes an <audio> element is an
// unknown element, and the answer is "cannot tell". Sound from plug-ins
// (<object>, <embed>) cannot be seen at all: a page that plays only through
// one answers "none plays".
#pragma once

#include <windows.h>

#include <exdisp.h>
#include <mshtml.h>

#include <optional>

namespace velumo::win32 {

/// Whether any audio or video element of `document` plays now: neither
/// paused nor ended, and without an error. False for a document with none;
/// nothing when it cannot be told (a media element without the media
/// interface, a call that fails, no document).
std::optional<bool> media_playing(IHTMLDocument2* document);

}  // namespace velumo::win32
