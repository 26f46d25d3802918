#include "platform/gtk/gtk_picture.h"

#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/gtk/picture_surface.h"
#include "platform/jpeg_check.h"

namespace velumo::gtk {
namespace {

struct SizeCheck {
  bool too_large = false;
  int width = 0;
  int height = 0;
};

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  check->width = width;
  check->height = height;
  if (!picture_size_allowed(width, height)) {
    check->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // stops the loader before it allocates
  }
}

}  // namespace

DecodedPixels::DecodedPixels(GObjectPtr<GdkPixbuf> pixbuf)
    : pixbuf_(std::move(pixbuf)),
      width_(gdk_pixbuf_get_width(pixbuf_.get())),
      height_(gdk_pixbuf_get_height(pixbuf_.get())) {}

cairo_surface_t* DecodedPixels::surface(GdkWindow* window) {
  if (!surface_) {
    surface_ = picture_surface(window, pixbuf_.get());
    if (surface_) pixbuf_.reset();
  }
  return surface_.get();
}

const std::vector<ShapeRect>& DecodedPixels::pixels_of_colour(std::uint32_t rgb) {
  if (!coloured_ || coloured_->rgb != rgb) {
    // Once per colour: by now the pixels may have to come back from the X server.
    CairoSurfacePtr image = picture_image(pixbuf_.get(), surface_.get(), width_, height_);
    std::vector<ShapeRect> rects;
    if (image) {
      rects = shape_of_colour(
          reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image.get())), width_,
          height_, cairo_image_surface_get_stride(image.get()) / 4, rgb);
    }
    coloured_ = Coloured{rgb, std::move(rects)};
  }
  return coloured_->rects;
}

std::unique_ptr<PixbufPicture> decode_jpeg(std::span<const std::byte> jpeg,
                                           const std::string& name) {
  const std::string action = "loading picture " + name;
  check_jpeg(jpeg, action);
  GError* raw_error = nullptr;
  GObjectPtr<GdkPixbufLoader> loader(adopt(gdk_pixbuf_loader_new_with_type("jpeg", &raw_error)));
  GErrorPtr error(raw_error);
  if (!loader) throw Error(action, error ? error->message : "no JPEG decoder");
  SizeCheck check;
  SignalConnection size_prepared(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared),
                                 &check);
  const bool written = gdk_pixbuf_loader_write(
      loader.get(), reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), &raw_error);
  error.reset(raw_error);
  raw_error = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &raw_error : nullptr);
  if (!error) error.reset(raw_error);
  if (check.too_large) {
    throw Error(action, picture_too_large(check.width, check.height));
  }
  if (!written || !closed)
    throw Error(action, error ? error->message : "not a readable JPEG picture");
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!pixbuf) throw Error(action, "not a readable JPEG picture");
  return std::make_unique<PixbufPicture>(std::make_shared<DecodedPixels>(retain(pixbuf)));
}

bool PictureFiles::FileIdentity::operator==(const FileIdentity& other) const {
  auto same = [](const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  return path == other.path && device == other.device && inode == other.inode &&
         size == other.size && same(modified, other.modified) && same(changed, other.changed);
}

std::unique_ptr<PixbufPicture> PictureFiles::load(const std::string& path) {
  const std::string action = "loading picture " + path;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw system_error(action, errno);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat status {};
  if (fstat(fileno(file), &status) != 0) throw system_error(action, errno);
  FileIdentity identity{path,           status.st_dev,  status.st_ino,
                        status.st_size, status.st_mtim, status.st_ctim};
  if (recent_ && recent_->file == identity) {
    if (auto pixels = recent_->pixels.lock()) return std::make_unique<PixbufPicture>(pixels);
  }
  std::vector<std::byte> bytes;
  std::byte buffer[1 << 16];
  while (std::size_t read = std::fread(buffer, 1, sizeof buffer, file)) {
    bytes.insert(bytes.end(), buffer, buffer + read);
    check_picture_file_size(bytes.size(), action);
  }
  if (std::ferror(file)) throw system_error(action, errno);
  auto picture = decode_jpeg(bytes, path);
  recent_ = RecentPicture{std::move(identity), picture->pixels()};
  return picture;
}

}  // namespace velumo::gtk
