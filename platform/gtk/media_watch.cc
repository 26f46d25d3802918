#include "platform/gtk/media_watch.h"

#include <string>
#include <utility>

#include "platform/rules/event_boundary.h"
#include "platform/gtk/engine_context.h"

namespace velumo::gtk {
namespace {

// The name under which the page's media watch speaks to the view.
constexpr const char* kMediaHandler = "velumoMedia";

// The watch of the main document's media, run in each of its documents in
// our script world. Every 2 s, as often as the radio watch looks, it sums
// the positions of the media that want to play (an autoplay still waiting
// for data wants to play, at 0) and says, only when that changes: "moves"
// when the sum grew since the last look, "still" when it did not, else
// "paused" when media that played are paused, "idle" when there are media
// but none wants to play (ended, failed, never started), "none" when there
// are none. The engine counts media that wait for data that never comes (a
// stalled stream, a network gone while the laptop slept) as playing: only
// their time tells.
constexpr const char* kMediaWatch =
    "(() => {"
    "  let last = -1, said = '';"
    "  const look = () => {"
    "    let t = -1, paused = false, any = false;"
    "    for (const m of document.querySelectorAll('audio, video')) {"
    "      any = true;"
    "      if (m.error || m.ended) continue;"
    "      if (!m.paused) t = Math.max(t, 0) + m.currentTime;"
    "      else if (m.played.length > 0) paused = true;"
    "      else if (m.autoplay) t = Math.max(t, 0);"
    "    }"
    "    const now = t >= 0 ? (t > last ? 'moves' : 'still')"
    "              : paused ? 'paused' : any ? 'idle' : 'none';"
    "    last = t;"
    "    if (now === said) return;"
    "    said = now;"
    "    window.webkit.messageHandlers.velumoMedia.postMessage(now);"
    "  };"
    "  look();"
    "  setInterval(look, 2000);"
    "})();";

}  // namespace

MediaWatch::MediaWatch(WebKitWebView* view) {
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  media_message_ =
      SignalConnection(manager, (std::string("script-message-received::") + kMediaHandler).c_str(),
                       G_CALLBACK(on_media_message), this);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kMediaHandler,
                                                                       kScriptWorld);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kMediaWatch, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
      kScriptWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  load_changed_ = SignalConnection(view, "load-changed", G_CALLBACK(on_load_changed), this);
  web_process_terminated_ =
      SignalConnection(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
}

void MediaWatch::on_media_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                  gpointer data) {
  static constexpr std::pair<const char*, Media> kWords[] = {
      {"moves", Media::moves},   {"still", Media::still}, {"idle", Media::idle},
      {"paused", Media::paused}, {"none", Media::none},
  };
  auto* self = static_cast<MediaWatch*>(data);
  run_guarded([&] {
    JSCValue* value = webkit_javascript_result_get_js_value(message);
    GCharPtr word(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
    self->media_ = Media::none;
    for (const auto& [text, media] : kWords) {
      if (word && g_strcmp0(word.get(), text) == 0) self->media_ = media;
    }
  });
}

void MediaWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A new document: no word from its media yet.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<MediaWatch*>(data)->media_ = Media::none;
}

void MediaWatch::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                           gpointer data) {
  // The page is gone with its process, and its word with it.
  static_cast<MediaWatch*>(data)->media_ = Media::none;
}

PageSound page_sound(WebKitWebView* view, const MediaWatch* watch) {
  const MediaWatch::Media media = watch ? watch->media() : MediaWatch::Media::none;
  if (media == MediaWatch::Media::paused) return PageSound::paused;
  if (!webkit_web_view_is_playing_audio(view)) return PageSound::silent;
  // Media only in frames are not watched: the engine's word stands.
  if (media == MediaWatch::Media::none) return PageSound::plays;
  return media == MediaWatch::Media::moves ? PageSound::plays : PageSound::silent;
}

}  // namespace velumo::gtk
