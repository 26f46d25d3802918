// Pictures on GTK: JPEG files decoded by gdk-pixbuf, held by the X server
// once shown.
//
// It handles: the JPEG checks every host makes (empty, too large, cut off),
// a file loaded again while unchanged (decoded once and shared), pictures
// whose pixels have the key colour (found once per colour).
// It does not handle: other formats, or pictures with alpha.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/rules/colour_key_bands.h"
#include "platform/glib/glib_ptr.h"
#include "platform/gtk/cairo_ptr.h"
#include "platform/widget_host.h"

namespace velumo::gtk {

using namespace velumo::glib;

/// The pixels of a checked JPEG picture, shared by every picture loaded from
/// the same unchanged file. They are decoded when first needed: a picture
/// that is replaced before it is ever drawn costs its file's bytes only. The
/// first time they are painted on a window they move into an X pixmap, and
/// the bytes and the decoded pixels are let go: from then on the X server
/// holds them and each draw is a copy within the server.
class DecodedPixels {
 public:
  DecodedPixels(std::vector<std::byte> jpeg, int width, int height);
  /// The pixels as a surface of `window`'s kind, made on the first call;
  /// null when memory runs out.
  cairo_surface_t* surface(GdkWindow* window);
  /// Where the picture holds pixels of colour `rgb` (0xRRGGBB), as rectangles
  /// in its own coordinates; found again only when asked for another colour.
  const std::vector<ShapeRect>& pixels_of_colour(std::uint32_t rgb);
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Coloured {
    std::uint32_t rgb;
    std::vector<ShapeRect> rects;
  };

  /// The decoded pixels, decoded now if they are not yet; null when that
  /// fails (memory ran out).
  GdkPixbuf* pixbuf();

  std::vector<std::byte> jpeg_;
  GObjectPtr<GdkPixbuf> pixbuf_;
  CairoSurfacePtr surface_;
  std::optional<Coloured> coloured_;
  int width_;
  int height_;
};

/// A picture decoded by gdk-pixbuf when it is first needed.
class PixbufPicture : public Picture {
 public:
  explicit PixbufPicture(std::shared_ptr<DecodedPixels> pixels) : pixels_(std::move(pixels)) {}
  const std::shared_ptr<DecodedPixels>& pixels() const { return pixels_; }
  int width() const override { return pixels_->width(); }
  int height() const override { return pixels_->height(); }

 private:
  std::shared_ptr<DecodedPixels> pixels_;
};

/// Checks JPEG bytes as a whole decode would, decoding them at an eighth of
/// their size, and keeps them for the whole decode; `name` names them in the
/// error thrown when that fails. Refuses pictures too large to hold before
/// it allocates them.
std::unique_ptr<PixbufPicture> decode_jpeg(std::span<const std::byte> jpeg,
                                           const std::string& name);

/// Loads picture files. A file loaded again while it is unchanged (same
/// path, device, inode, size and times) shares the pixels of its last load,
/// as long as a picture still holds them.
class PictureFiles {
 public:
  /// Decodes the JPEG file at `path`; throws velumo::Error when that fails.
  std::unique_ptr<PixbufPicture> load(const std::string& path);

 private:
  struct FileIdentity {
    std::string path;
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    timespec changed;
    bool operator==(const FileIdentity& other) const;
  };
  struct RecentPicture {
    FileIdentity file;
    std::weak_ptr<DecodedPixels> pixels;
  };

  std::vector<RecentPicture> recent_;  // pruned of pixels no picture holds
};

}  // namespace velumo::gtk
