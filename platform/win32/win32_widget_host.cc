#include "platform/win32/win32_widget_host.h"

#include <wincodec.h>

#include <utility>

#include "platform/error.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/jpeg_check.h"
#include "platform/rules/translate.h"
#include "platform/win32/wide_text.h"

namespace velumo::win32 {
namespace {

constexpr const wchar_t* kWindowClass = L"VelumoWindow";

void check(HRESULT result, const std::string& action) {
  if (FAILED(result)) throw Error(action, system_message(static_cast<unsigned long>(result)));
}

}  // namespace

std::unique_ptr<DibPicture> decode_jpeg(std::span<const std::byte> jpeg, const std::string& name) {
  const std::string action = fill(tr("loading picture {0}"), {name});
  check_jpeg(jpeg, action);
  ComPtr<IWICImagingFactory> factory;
  check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, factory.put_void()),
        action);
  ComPtr<IWICStream> stream;
  check(factory->CreateStream(stream.put()), action);
  check(stream->InitializeFromMemory(const_cast<BYTE*>(reinterpret_cast<const BYTE*>(jpeg.data())),
                                     static_cast<DWORD>(jpeg.size())),
        action);
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.put()))) {
    throw Error(action, tr("not a readable JPEG picture"));
  }
  GUID format{};
  check(decoder->GetContainerFormat(&format), action);
  if (format != GUID_ContainerFormatJpeg) throw Error(action, tr("not a JPEG picture"));
  ComPtr<IWICBitmapFrameDecode> frame;
  check(decoder->GetFrame(0, frame.put()), action);
  UINT width = 0, height = 0;
  check(frame->GetSize(&width, &height), action);
  if (!picture_size_allowed(width, height)) throw Error(action, picture_too_large(width, height));

  ComPtr<IWICBitmapSource> converted;
  check(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.get(), converted.put()), action);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) throw Error(action, system_message(GetLastError()));
  auto picture =
      std::make_unique<DibPicture>(bitmap, static_cast<int>(width), static_cast<int>(height));
  check(converted->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(bits)),
        action);
  return picture;
}

Win32WidgetHost::Win32WidgetHost() = default;

// The order matters. Web views close their controls while the parent window still exists. Clearing
// the user data then makes window_proc hand the messages sent during DestroyWindow to the system
// instead of to a half-destroyed host. The font goes last, after the EDIT controls that use it.
Win32WidgetHost::~Win32WidgetHost() {
  if (window_) {
    for (std::size_t i = 0; i < timers_.size(); ++i) KillTimer(window_, i + 1);
  }
  web_views_.clear();
  if (window_) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_) DeleteObject(font_);
}

void Win32WidgetHost::require_window() const {
  if (!window_) throw Error("using the window", "the window has not been created");
}

void Win32WidgetHost::create_window(TextView caption, PixelRect client) {
  const std::string action = "creating the window";
  if (window_) throw Error(action, "it exists already");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  window_class.hIconSm = window_class.hIcon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kWindowClass;
  // The class is registered for the whole process, so a second host finds it there already and can
  // use it.
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Error(action, system_message(GetLastError()));
  }
  // The position and size are those of the client area.
  RECT frame{client.left, client.top, client.left + client.width, client.top + client.height};
  // Grows the rectangle outwards by the borders and caption. A client area at 98, 97 of 832 by 691
  // starts as the edges 98, 97, 930, 788; the window's left and top then lie further out, so that
  // the client area lands where it was asked for.
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  window_ = CreateWindowExW(0, kWindowClass, to_wide(caption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, frame.left, frame.top,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, this);
  if (!window_) throw Error(action, system_message(GetLastError()));
  // A face that holds Chinese text; the system falls back to another when it lacks this one.
  font_ =
      CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Microsoft YaHei UI");
}

ViewId Win32WidgetHost::add_picture_view(int left, int top, std::unique_ptr<Picture> picture) {
  require_window();
  ViewId id = view_ids_.next();
  // The view is registered empty first because set_picture looks it up by id. Should that throw,
  // the view stays without a picture and paint skips it.
  pictures_.add(id, PictureView{left, top, nullptr});
  set_picture(id, std::move(picture));
  return id;
}

ViewId Win32WidgetHost::add_text_field(PixelRect rect, bool shown, TextView text) {
  require_window();
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL | (shown ? WS_VISIBLE : 0),
                              rect.left, rect.top, rect.width, rect.height, window_, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!edit) throw Error("making a text field", system_message(GetLastError()));
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);  // 0: as much as the control can hold, not 32,767
  if (font_) SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  ViewId id = view_ids_.next();
  text_fields_.add(id, TextField{edit, {}});
  set_text(id, text);
  return id;
}

HWND Win32WidgetHost::edit(ViewId field) {
  return text_fields_.at(field, "finding a text field").edit;
}

// The reference stays valid when more web views are added: the vector may move its pointers, but
// not the views they own. It ends with the host.
WebView& Win32WidgetHost::add_web_view(PixelRect rect, bool shown) {
  require_window();
  RECT area{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
  web_views_.push_back(std::make_unique<Win32WebView>(window_, area, shown));
  return *web_views_.back();
}

TimerId Win32WidgetHost::add_timer(std::chrono::milliseconds interval,
                                   std::function<void()> on_tick) {
  require_window();
  timers_.push_back(std::move(on_tick));
  // Taken after the push, so the first timer gets system id 1 and the caller gets TimerId 0. Slots
  // are never removed, which keeps later ids matched to their functions.
  const UINT_PTR id = timers_.size();
  if (!SetTimer(window_, id, static_cast<UINT>(interval.count()), nullptr)) {
    throw Error("starting a timer", system_message(GetLastError()));
  }
  return TimerId{static_cast<int>(id - 1)};
}

void Win32WidgetHost::stop_timer(TimerId timer) {
  const auto index = static_cast<std::size_t>(timer);
  if (index >= timers_.size()) throw Error("switching off a timer", "there is no such timer");
  KillTimer(window_, index + 1);
  timers_[index] = nullptr;  // a tick already queued finds nothing to run
}

void Win32WidgetHost::show() {
  require_window();
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

void Win32WidgetHost::close() {
  if (closing_) return;
  closing_ = true;
  PostQuitMessage(status_);
}

void Win32WidgetHost::dispatch(MSG& message) {
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int Win32WidgetHost::run(std::function<void()> load) {
  require_window();
  run_guarded(load);
  show();
  // closing_ is tested before GetMessageW because a nested wait may already have taken WM_QUIT off
  // the queue; another GetMessageW could then block for good. It also skips the loop when the
  // window was closed during the load step.
  MSG message;
  while (!closing_ && GetMessageW(&message, nullptr, 0, 0) > 0) dispatch(message);
  closing_ = true;
  ShowWindow(window_, SW_HIDE);
  return status_;
}

// Sleeps until there is something to do, handles a limited batch of messages and returns so that
// the caller can test its condition again. Throws Closing once the window is closing, before or
// after the batch.
void Win32WidgetHost::process_pending_events() {
  if (closing_) throw Closing();
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    // PeekMessageW marks queued input as seen, and a plain wait wakes only for newer input.
    // MWMO_INPUTAVAILABLE makes it return for messages that are already queued as well.
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  // The limit returns control to the waiting handler even when messages arrive as fast as they are
  // handled.
  for (int i = 0;
       i < kMostEventsPerPass && !closing_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
       ++i) {
    if (message.message == WM_QUIT) {
      closing_ = true;
      break;
    }
    dispatch(message);
  }
  if (closing_) throw Closing();
}

LRESULT CALLBACK Win32WidgetHost::window_proc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  // The host pointer given to CreateWindowExW arrives with this message. Messages that come
  // earlier find no host and get the system's default handling.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32WidgetHost*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wparam, lparam);
  LRESULT result = 0;
  // An exception must not unwind through the system code that called this procedure, so handle
  // runs inside run_guarded. The result is 0 unless handle finishes.
  run_guarded([&] { result = self->handle(window, message, wparam, lparam); });
  return result;
}

LRESULT Win32WidgetHost::handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_PAINT: {
      PAINTSTRUCT paint_info;
      HDC dc = BeginPaint(window, &paint_info);
      paint(dc);
      EndPaint(window, &paint_info);
      return 0;
    }
    case WM_TIMER: {
      // System id 1 is slot 0. An id of 0 would wrap round to the largest value and fail the range
      // test.
      const std::size_t index = wparam - 1;
      if (closing_ || index >= timers_.size() || !timers_[index]) return 0;
      // Runs a copy, because the tick may add a timer, which can move the vector's contents, or
      // stop itself, which empties its own slot while it is still running.
      const std::function<void()> tick = timers_[index];
      run_guarded(tick);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == EN_CHANGE) {
        for (auto& [id, field] : text_fields_) {
          // SetWindowTextW raises EN_CHANGE too. The focus test keeps such a change to an
          // unfocused field from replacing the whole stored text with what the control shows.
          if (field.edit != reinterpret_cast<HWND>(lparam) || GetFocus() != field.edit) continue;
          // The user typed: the field holds what it shows.
          std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(field.edit)) + 1, L'\0');
          // The buffer has one extra place for the terminating null; the count returned leaves it
          // out, so five characters need six places and shrink back to five.
          shown.resize(static_cast<std::size_t>(
              GetWindowTextW(field.edit, shown.data(), static_cast<int>(shown.size()))));
          field.text = to_utf8(shown);
        }
      }
      return 0;
    case WM_CLOSE:
      close();  // the window lives on until run() returns: a waiting handler unwinds first
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void Win32WidgetHost::paint(HDC dc) {
  RECT client;
  GetClientRect(window_, &client);
  HBRUSH brush = CreateSolidBrush(background_);
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  HDC memory = CreateCompatibleDC(dc);
  for (const auto& [id, view] : pictures_) {
    if (!view.picture) continue;
    HGDIOBJ old = SelectObject(memory, view.picture->bitmap());
    BitBlt(dc, view.left, view.top, view.picture->width(), view.picture->height(), memory, 0, 0,
           SRCCOPY);
    // A bitmap can be selected into only one device context at a time, so each is taken out again
    // before the next picture and before the context is deleted.
    SelectObject(memory, old);
  }
  DeleteDC(memory);
}

void Win32WidgetHost::set_background_colour(ColorRef colour) {
  require_window();
  background_ = static_cast<COLORREF>(colour);  // the same 0x00BBGGRR layout
  InvalidateRect(window_, nullptr, TRUE);
}

WindowHandle Win32WidgetHost::window_handle() {
  require_window();
  return reinterpret_cast<WindowHandle>(window_);
}

void Win32WidgetHost::set_text(ViewId id, TextView text) {
  TextField& field = text_fields_.at(id, "writing a text field");
  // The field's own copy is what text() returns. The control receives a null-terminated string and
  // so shows nothing beyond an embedded null, while the copy keeps it all.
  field.text = Text(text);
  SetWindowTextW(field.edit, to_wide(text).c_str());
}

Text Win32WidgetHost::text(ViewId id) { return text_fields_.at(id, "reading a text field").text; }

std::unique_ptr<Picture> Win32WidgetHost::load_picture(TextView path_view) {
  const std::string path(path_view);
  const std::string action = fill(tr("loading picture {0}"), {path});
  HANDLE file = CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw Error(action, system_message(GetLastError()));
  struct Closer {
    HANDLE file;
    ~Closer() { CloseHandle(file); }
  } closer{file};
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) throw Error(action, system_message(GetLastError()));
  check_picture_file_size(static_cast<std::uint64_t>(size.QuadPart), action);
  std::vector<std::byte> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    throw Error(action, system_message(GetLastError()));
  }
  bytes.resize(read);
  return decode_jpeg(bytes, path);
}

std::unique_ptr<Picture> Win32WidgetHost::decode_picture(std::span<const std::byte> jpeg,
                                                         TextView name) {
  return decode_jpeg(jpeg, std::string(name));
}

void Win32WidgetHost::set_picture(ViewId id, std::unique_ptr<Picture> picture) {
  pictures_.at(id, "showing a picture").picture = own_picture<DibPicture>(std::move(picture));
  InvalidateRect(window_, nullptr, FALSE);
}

// The result has no trailing separator: C:\Apps\velumo.exe gives C:\Apps, so a caller appends a
// name that begins with a slash. A path without any separator comes back whole.
Text Win32WidgetHost::program_directory() {
  const std::wstring path = program_path();
  const std::size_t slash = path.find_last_of(L"\\/");
  return to_utf8(slash == std::wstring::npos ? std::wstring_view(path)
                                             : std::wstring_view(path).substr(0, slash));
}

}  // namespace velumo::win32
