/*
 * Checks JPEG bytes at once but decodes them in full only when their pixels are needed.
 * decode_jpeg() runs a reduced decode to find errors and the true size, then gives a copy of the
 * bytes to DecodedPixels. There the picture moves from bytes to pixbuf to surface, and the earlier
 * forms are dropped once the surface exists. PictureFiles::load() compares file identities first,
 * so an unchanged file whose pixels are still in use is neither read nor decoded again.
 */
#include "platform/gtk/gtk_picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/gtk/picture_surface.h"
#include "platform/rules/jpeg_check.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {
namespace {

struct SizeCheck {
  bool too_large = false;
  int width = 0;
  int height = 0;
};

// The checking decode: libjpeg decodes at an eighth of the size from the
// same data, reading every part of it, at a fraction of the cost.
void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  // The full size is noted before the loader is told to scale, as the reduced pixbuf no longer
  // shows it.
  check->width = width;
  check->height = height;
  if (!picture_size_allowed(width, height)) {
    check->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // stops the loader before it allocates
    return;
  }
  // Rounds up, so a side never becomes 0: 1001 gives 126, and 5 gives 1.
  gdk_pixbuf_loader_set_size(loader, (width + 7) / 8, (height + 7) / 8);
}

// Decodes JPEG data that a checking decode has taken; null when that fails.
GObjectPtr<GdkPixbuf> decode_whole(std::span<const std::byte> jpeg) {
  GObjectPtr<GdkPixbufLoader> loader(adopt(gdk_pixbuf_loader_new_with_type("jpeg", nullptr)));
  if (!loader) return {};
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), nullptr);
  // Closed even after a failed write: closing finishes the decode, and a loader must be closed
  // before it is released.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!written || !closed || !pixbuf) return {};
  // The loader only lends its pixbuf, so a reference of our own is needed to outlive it.
  return retain(pixbuf);
}

}  // namespace

DecodedPixels::DecodedPixels(std::vector<std::byte> jpeg, int width, int height)
    : jpeg_(std::move(jpeg)), width_(width), height_(height) {}

GdkPixbuf* DecodedPixels::pixbuf() {
  // A failed decode leaves `pixbuf_` null and the bytes in place, so the next call tries again.
  if (!pixbuf_ && !jpeg_.empty()) pixbuf_ = decode_whole(jpeg_);
  return pixbuf_.get();
}

cairo_surface_t* DecodedPixels::surface(GdkWindow* window) {
  if (!surface_) {
    GdkPixbuf* pixels = pixbuf();
    if (!pixels) return nullptr;
    surface_ = picture_surface(window, pixels);
    // The sources go only once a surface exists; after a failure a later call can start from them
    // again. From here on pixbuf() returns null.
    if (surface_) {
      pixbuf_.reset();
      // Swapping with an empty vector gives the memory back, where clear() would keep the
      // capacity.
      std::vector<std::byte>().swap(jpeg_);
    }
  }
  return surface_.get();
}

// Remembers one colour only, so asking for two in turn scans the picture each time. The returned
// rectangles last until another colour is asked for.
const std::vector<ShapeRect>& DecodedPixels::pixels_of_colour(std::uint32_t rgb) {
  if (!coloured_ || coloured_->rgb != rgb) {
    // Once per colour: by now the pixels may have to come back from the X
    // server. A strip at a time, so that no second copy of the whole picture
    // is made here.
    constexpr int kStripRows = 64;
    GdkPixbuf* decoded = surface_ ? nullptr : pixbuf();
    CairoSurfacePtr strip;
    if (surface_ || decoded) {
      strip.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_,
                                             std::min(kStripRows, height_)));
    }
    ShapeRows shape(width_, height_);
    // When cairo cannot allocate, it returns a surface in an error state, not null, so the status
    // is asked too.
    if (strip && cairo_surface_status(strip.get()) == CAIRO_STATUS_SUCCESS) {
      const auto* pixels =
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(strip.get()));
      // Cairo gives the stride in bytes; an RGB24 pixel takes four, and the row pointer steps in
      // whole pixels.
      const int stride = cairo_image_surface_get_stride(strip.get()) / 4;
      for (int first = 0; first < height_; first += kStripRows) {
        // A picture 150 rows high is read in strips of 64, 64 and 22 rows, starting at rows 0, 64
        // and 128.
        const int rows = std::min(kStripRows, height_ - first);
        picture_rows(decoded, surface_.get(), first, rows, strip.get());
        shape.replace({0, first, width_, rows}, shape_of_colour(pixels, width_, rows, stride, rgb));
      }
    }
    coloured_ = Coloured{rgb, shape.rects()};
  }
  return coloured_->rects;
}

std::unique_ptr<PixbufPicture> decode_jpeg(std::span<const std::byte> jpeg,
                                           const std::string& name) {
  // TRANSLATORS: {0} is the picture's file or address.
  const std::string action = fill(tr("loading picture {0}"), {name});
  check_jpeg(jpeg, action);
  GError* raw_error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(adopt(gdk_pixbuf_loader_new_with_type("jpeg", &raw_error)));
  GErrorPtr error(raw_error);
  if (!loader) throw Error(action, error ? Text(error->message) : tr("no JPEG decoder"));
  SizeCheck check;
  SignalConnection size_prepared(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared),
                                 &check);
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), &raw_error);
  error.reset(raw_error);
  raw_error = nullptr;
  // Asks for an error only if the write succeeded, so the first failure is the one reported.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  if (!error) error.reset(raw_error);
  // Tested before the general failures, so the message names the size and not what the stopped
  // loader reported.
  if (check.too_large) {
    throw Error(action, picture_too_large(check.width, check.height));
  }
  if (!written || !closed)
    throw Error(action, error ? Text(error->message) : tr("not a readable JPEG picture"));
  if (!gdk_pixbuf_loader_get_pixbuf(loader.get()))
    throw Error(action, tr("not a readable JPEG picture"));
  // The span does not own its bytes, so they are copied for the later full decode.
  return std::make_unique<PixbufPicture>(std::make_shared<DecodedPixels>(
      std::vector<std::byte>(jpeg.begin(), jpeg.end()), check.width, check.height));
}

bool PictureFiles::FileIdentity::operator==(const FileIdentity& other) const {
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  // The change time also tells apart a file rewritten at the same size whose modification time was
  // set back.
  return path == other.path && device == other.device && inode == other.inode &&
         size == other.size && same(modified, other.modified) && same(changed, other.changed);
}

std::unique_ptr<PixbufPicture> PictureFiles::load(const std::string& path) {
  const std::string action = fill(tr("loading picture {0}"), {path});
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw system_error(action, errno);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat status {};
  // Asks the open file, not the path, so the identity belongs to the bytes read below even if the
  // path is replaced meanwhile.
  if (fstat(fileno(file), &status) != 0) throw system_error(action, errno);
  FileIdentity identity{path,           status.st_dev,  status.st_ino,
                        status.st_size, status.st_mtim, status.st_ctim};
  std::erase_if(recent_, [](const RecentPicture& recent) { return recent.pixels.expired(); });
  for (const RecentPicture& recent : recent_) {
    if (recent.file != identity) continue;
    if (auto pixels = recent.pixels.lock()) return std::make_unique<PixbufPicture>(pixels);
  }
  std::vector<std::byte> bytes;
  std::byte buffer[1 << 16];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, file)) {
    bytes.insert(bytes.end(), buffer, buffer + read);
    // Tested after each block of at most 65536 bytes, so an oversized file need not be read to its
    // end.
    check_picture_file_size(bytes.size(), action);
  }
  // fread() returns 0 both at the end and on an error; only ferror() tells them apart.
  if (std::ferror(file)) throw system_error(action, errno);
  auto picture = decode_jpeg(bytes, path);
  // Reached only after a successful decode, so a file that failed is tried afresh next time.
  recent_.push_back(RecentPicture{std::move(identity), picture->pixels()});
  return picture;
}

}  // namespace velumo::gtk
