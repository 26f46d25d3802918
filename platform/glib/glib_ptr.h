// Owners for GLib-world pointers: every GObject, GError and g_malloc'd string
// gets one the moment we receive it. Shared by the GTK adapters, the demo
// site and the test support.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velumo::glib {

struct GObjectDeleter {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GFreeDeleter {
  void operator()(gpointer memory) const { g_free(memory); }
};

/// Owns one reference to a GObject of type T.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;
/// Owns a GError.
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
/// Owns a string from g_malloc.
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

/// Takes over a reference that the caller already owns.
template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

/// Adds a reference of our own, for a GObject whose reference we were lent.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

/// A signal connection that is undone when its owner dies, so that no
/// handler outlives the C++ object it calls.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data,
                   GConnectFlags flags = GConnectFlags(0))
      : instance_(instance),
        id_(g_signal_connect_data(instance, signal, handler, data, nullptr, flags)) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      if (other.instance_) {
        instance_ = other.instance_;
        id_ = other.id_;
        g_object_remove_weak_pointer(G_OBJECT(instance_), &other.instance_);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
        other.instance_ = nullptr;
      }
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (!instance_) return;
    g_signal_handler_disconnect(instance_, id_);
    g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
    instance_ = nullptr;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace velumo::glib
