// Whether a view's page plays sound. The engine's own account is
// is-playing-audio (a media element that plays unmuted with an audio track),
// yet it counts media that wait for data that never comes (a stalled stream,
// a network gone while the laptop slept) as playing. For a view that is never
// shown (the one whose page plays), a script of ours watches the main
// document's media from inside the page, in our script world, and tells the
// view only when what they do changes: a look at the sound costs no round
// trip to the page. Media of the main document that played and are paused
// are the listener's pause.
//
// Handles only the sound; the reads of the document are page_reading's.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "platform/glib/glib_ptr.h"
#include "platform/web_view.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// The watch of one view's media, from inside its page, while this object lives.
class MediaWatch {
 public:
  /// What the main document's media do, as the page last told.
  enum class Media {
    none,    ///< no media, or no word yet from this document
    moves,   ///< some want to play, and their time moved on since the last look
    still,   ///< some want to play, and their time stands still
    idle,    ///< media, and none wants to play: ended, failed, never started
    paused,  ///< media that played are paused, and none wants to play
  };

  /// Watches the media of `view`, which outlives this object, from its next
  /// document on.
  explicit MediaWatch(WebKitWebView* view);
  MediaWatch(const MediaWatch&) = delete;
  MediaWatch& operator=(const MediaWatch&) = delete;

  /// What the page last told; none for a new document and after its web
  /// process ended.
  Media media() const { return media_; }

 private:
  static void on_media_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                               gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);

  SignalConnection media_message_;
  SignalConnection load_changed_;
  SignalConnection web_process_terminated_;
  Media media_ = Media::none;
};

/// What the sound of `view`'s page does now: the engine's word, less media
/// whose time stands still and with the listener's pause, as far as `watch`
/// tells; `watch` is null for a view whose media are not watched.
PageSound page_sound(WebKitWebView* view, const MediaWatch* watch);

}  // namespace velumo::gtk
