#include "platform/gtk/engine_context.h"

#include "platform/gtk/navigation_policy.h"

namespace velumo::gtk {
namespace {

// Turns the engine's feature `identifier` on or off in `settings`; false when
// this engine has no such feature.
bool set_feature(WebKitSettings* settings, const char* identifier, bool enabled) {
  std::unique_ptr<WebKitFeatureList, decltype(&webkit_feature_list_unref)> features(
      webkit_settings_get_all_features(), webkit_feature_list_unref);
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0) {
      webkit_settings_set_feature_enabled(settings, feature, enabled);
      return true;
    }
  }
  return false;
}

// The settings both kinds of view share.
void configure(WebKitSettings* settings) {
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  // The desktop's media controls show the radio page's title: with an
  // ephemeral context the engine leaves the title of what plays out unless
  // the embedder allows it. This also lets the engine's processes keep their
  // always-on logs, which stay off unless WEBKIT_DEBUG asks for them.
  set_feature(settings, "AllowPrivacySensitiveOperationsInNonPersistentDataStores", true);
}

}  // namespace

WebEngine::Parts::Parts(const OwnPages& own_pages)
    : context(adopt(webkit_web_context_new_ephemeral())),
      settings(adopt(webkit_settings_new())),
      hidden_settings(adopt(webkit_settings_new())) {
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  // Views on screen draw as the engine draws best, with its default
  // acceleration policy. A view that is never shown draws nothing: without
  // acceleration its page keeps no compositor, GL context or buffers.
  configure(settings.get());
  configure(hidden_settings.get());
  webkit_settings_set_hardware_acceleration_policy(hidden_settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  download_started = refuse_downloads(context.get());
  own_pages.answer_in(context.get());
}

WebEngine::Parts& WebEngine::parts() {
  if (!parts_) parts_ = std::make_unique<Parts>(own_pages_);
  return *parts_;
}

}  // namespace velumo::gtk
