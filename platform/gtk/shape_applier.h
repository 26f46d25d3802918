// How a colour-keyed window's shape reaches the display. The key search is
// the same everywhere (key_search.h renders the client area and finds the
// pixels that stay); what is done with its rectangles depends on the
// display: on X the window's X shapes are set (x_shape.h), on
// Wayland the window's input region is set and the cut pixels are painted
// transparent (wayland_shape.h).
#pragma once

#include <vector>

#include "platform/rules/colour_key_bands.h"

namespace velumo::gtk {

class ShapeApplier {
 public:
  virtual ~ShapeApplier() = default;
  /// Makes the client area's pixels outside `rects` (device pixels of the
  /// client area, YX-banded) transparent to the eye and the pointer; with
  /// nothing, gives the window its whole shape back.
  virtual void apply(const std::vector<ShapeRect>* rects) = 0;
};

}  // namespace velumo::gtk
