// Where the engine paints a page's tiles.
//
// The engine paints them with GL whenever it can make a GL context, also
// when the only GL at hand is Mesa's software renderer (llvmpipe, softpipe):
// a GPU emulated on the CPU, which paints slower and holds more memory than
// the engine's own painting on the CPU. Without a GPU, Velumo therefore has
// the engine paint on the CPU (WEBKIT_SKIA_ENABLE_CPU_RENDERING=1); the pages
// are still composited as the engine's default acceleration policy has it.
// A choice already made in that variable is left alone.
//
// Handles: Mesa asked for its software renderer (LIBGL_ALWAYS_SOFTWARE,
// GALLIUM_DRIVER), and machines with no GPU that this user may open (no DRM
// render node, no NVIDIA device).
// Not handled: a GPU whose driver fails; the engine's own variables stay
// the way to turn its acceleration off (see the README).
#pragma once

#include <functional>

namespace velumo::gtk {

/// What the machine offers for GL, as only_software_gl() reads it.
struct GlMachine {
  /// The environment variable `name`'s value, or null.
  std::function<const char*(const char*)> variable;
  /// Whether this user can open a GPU: a DRM render node, or NVIDIA's device.
  std::function<bool()> gpu_opens;
};

/// True when GL can only be Mesa's software renderer here.
bool only_software_gl(const GlMachine& machine);

/// The machine as it is: the process's environment and /dev.
GlMachine this_machine();

/// Has the engine paint tiles on the CPU when only_software_gl(), unless
/// WEBKIT_SKIA_ENABLE_CPU_RENDERING is set. Call it in main while the
/// process has one thread: it sets an environment variable, which the
/// engine's processes inherit.
void paint_on_the_cpu_without_a_gpu(const GlMachine& machine = this_machine());

}  // namespace velumo::gtk
