// WidgetHost on plain Win32.
//
// One top-level window whose client area carries the background colour and
// the picture views, painted beneath its child windows: EDIT controls for
// text fields and containers of the system's web browser control for web
// views. Timers are SetTimer timers; pictures are decoded by WIC. The
// user32 calls are Win32User32's (win32_user32.h).
//
// It handles: one window, any number of child views, timers switched off
// from their own tick, waits that sleep in MsgWaitForMultipleObjects, and
// closing the window at any moment, also while a handler waits.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/rules/view_registry.h"
#include "platform/widget_host.h"
#include "platform/win32/win32_web_view.h"

namespace velumo::win32 {

/// A picture decoded by WIC into a 32-bit DIB section.
class DibPicture : public Picture {
 public:
  DibPicture(HBITMAP bitmap, int width, int height)
      : bitmap_(bitmap), width_(width), height_(height) {}
  ~DibPicture() override { DeleteObject(bitmap_); }
  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;
  HBITMAP bitmap() const { return bitmap_; }
  int width() const override { return width_; }
  int height() const override { return height_; }

 private:
  HBITMAP bitmap_;
  int width_;
  int height_;
};

/// Decodes JPEG bytes through WIC; `name` names them in the error thrown when
/// that fails. Refuses pictures too large to hold before it allocates them.
std::unique_ptr<DibPicture> decode_jpeg(std::span<const std::byte> jpeg, const std::string& name);

class Win32WidgetHost : public WidgetHost {
 public:
  Win32WidgetHost();
  ~Win32WidgetHost() override;
  Win32WidgetHost(const Win32WidgetHost&) = delete;
  Win32WidgetHost& operator=(const Win32WidgetHost&) = delete;

  /// The top-level window, once created.
  HWND hwnd() const { return window_; }
  /// Shows the window; run() does this after the load step.
  void show();
  /// Ends run() as the close box does.
  void close();
  /// The EDIT control of a text field.
  HWND edit(ViewId field);

  // ^WidgetHost
  void create_window(TextView caption, PixelRect client) override;
  ViewId add_picture_view(int left, int top, std::unique_ptr<Picture> picture) override;
  ViewId add_text_field(PixelRect rect, bool shown, TextView text) override;
  WebView& add_web_view(PixelRect rect, bool shown) override;
  TimerId add_timer(std::chrono::milliseconds interval, std::function<void()> on_tick) override;
  int run(std::function<void()> load) override;
  void set_background_colour(ColorRef colour) override;
  WindowHandle window_handle() override;
  void stop_timer(TimerId timer) override;
  void process_pending_events() override;
  void set_text(ViewId field, TextView text) override;
  Text text(ViewId field) override;
  std::unique_ptr<Picture> load_picture(TextView path) override;
  std::unique_ptr<Picture> decode_picture(std::span<const std::byte> jpeg, TextView name) override;
  void set_picture(ViewId view, std::unique_ptr<Picture> picture) override;
  Text program_directory() override;

 private:
  struct PictureView {
    int left;
    int top;
    std::unique_ptr<DibPicture> picture;
  };
  struct TextField {
    HWND edit;
    Text text;  // whole, as last written
  };

  void require_window() const;
  void paint(HDC dc);
  void dispatch(MSG& message);
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  COLORREF background_ = RGB(255, 255, 255);
  ViewIds view_ids_;
  ViewRegistry<PictureView> pictures_{"picture view"};
  ViewRegistry<TextField> text_fields_{"text field"};
  std::vector<std::unique_ptr<Win32WebView>> web_views_;
  std::vector<std::function<void()>> timers_;  // timer id n+1 is timers_[n]
  bool closing_ = false;
  int status_ = 0;
};

}  // namespace velumo::win32
