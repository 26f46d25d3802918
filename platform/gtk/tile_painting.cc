/*
 * Sets WEBKIT_SKIA_ENABLE_CPU_RENDERING for this process when GL would run in software anyway.
 * Environment and device nodes are asked through a GlMachine, which this_machine() fills with the
 * real lookups. This has to happen before the engine reads the variable.
 */
#include "platform/gtk/tile_painting.h"

#include <fcntl.h>
#include <glob.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace velumo::gtk {
namespace {

// Mesa's drivers that paint on the CPU, as GALLIUM_DRIVER names them.
constexpr std::string_view kSoftwareDrivers[] = {"llvmpipe", "softpipe", "swrast"};

// Case counts: "0", "false" and an empty value are off, while "False" or "no" are on.
bool set_and_not_zero(const char* value) {
  return value && *value && std::string_view(value) != "0" && std::string_view(value) != "false";
}

// A node that exists but denies this user read-write access counts as absent.
bool opens(const char* path) {
  const int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

bool only_software_gl(const GlMachine& machine) {
  if (set_and_not_zero(machine.variable("LIBGL_ALWAYS_SOFTWARE"))) return true;
  // A name outside the list, such as radeonsi, settles nothing: the device nodes then decide.
  if (const char* driver = machine.variable("GALLIUM_DRIVER")) {
    for (std::string_view software : kSoftwareDrivers)
      if (software == driver) return true;
  }
  return !machine.gpu_opens();
}

GlMachine this_machine() {
  return {[](const char* name) -> const char* { return std::getenv(name); },
          [] {
            glob_t nodes{};
            bool found = false;
            if (glob("/dev/dri/renderD*", 0, nullptr, &nodes) == 0) {
              for (std::size_t i = 0; i < nodes.gl_pathc && !found; ++i)
                found = opens(nodes.gl_pathv[i]);
            }
            globfree(&nodes);
            return found || opens("/dev/nvidiactl");
          }};
}

void paint_on_the_cpu_without_a_gpu(const GlMachine& machine) {
  // Even "0" or an empty value counts as set here and is left alone.
  if (machine.variable("WEBKIT_SKIA_ENABLE_CPU_RENDERING")) return;  // the user's choice
  if (only_software_gl(machine)) setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", 0);
}

}  // namespace velumo::gtk
