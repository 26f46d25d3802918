#include "platform/gtk/gl_policy.h"

#include <EGL/egl.h>
#include <gdk/gdk.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velumo::gtk {
namespace {

// An environment value for the life of the object, then as it was before.
class ScopedEnvironmentValue {
 public:
  ScopedEnvironmentValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironmentValue() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnvironmentValue(const ScopedEnvironmentValue&) = delete;
  ScopedEnvironmentValue& operator=(const ScopedEnvironmentValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

void leave_gl_out_of_the_ui_process() {
  // GDK keeps the flags it parsed; gtk_init() parses again, and an unset
  // GDK_GL leaves them as they are.
  const ScopedEnvironmentValue no_gdk_gl("GDK_GL", "disable");
  gdk_parse_args(nullptr, nullptr);
  // An empty vendor list: this process's EGL has no driver behind it, so the
  // engine's UI side finds no EGL display and asks for no render device.
  const ScopedEnvironmentValue no_egl_vendor("__EGL_VENDOR_LIBRARY_FILENAMES", "");
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
}

}  // namespace velumo::gtk
