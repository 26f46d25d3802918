// Win32WidgetHost and Win32WebView in a real window: on Windows, or under
// Wine with an X server.
// Windows' sockets come before the rest of Windows.
#include <winsock2.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ole2.h>
#include <urlmon.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/widget_host.h"
#include "platform/win32/program_setup.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_user32.h"
#include "platform/win32/win32_widget_host.h"
#include "tests/host_contract.h"
#include "widget/form1.h"

namespace velumo::win32 {
namespace {

using ::testing::AnyOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using namespace std::chrono_literals;

// Tests the Win32 window, browser view and program setup by driving them and then asking Windows
// itself what came of it: window attributes, screen pixels, registry values, version resources and
// exit codes. Win32Platform supplies the calls that the shared host contract runs on, and the last
// lines of the file plug it in. The fixture tests work in this process on a window of their own,
// while two tests look at the velumo.exe that lies beside the test program, one by starting it and
// one by reading its resources. COM must be running before a host or view is made, and code that
// waits keeps handling window messages, since window and control work on this thread.
constexpr PixelRect kClient{98, 97, 832, 691};
// The colour key test compares this unchanged with the COLORREF that Windows returns, so its bytes
// are in the order 0x00BBGGRR: 0xFF0000 is full blue, not red.
constexpr ColorRef kKey = 0xFF0000;

// Wine's ntdll exports wine_get_version and the one of Windows does not, so finding the export
// tells the two apart at run time.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// One page over HTTP on 127.0.0.1, from a thread of its own.
class PageServer {
 public:
  // Everything that serve() uses is ready before the thread starts as the last step. The address
  // keeps port 0, so the system picks a free port and parallel runs do not collide; getsockname
  // then tells which one it was, in network byte order.
  explicit PageServer(std::string body) : body_(std::move(body)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // getsockname reads this as the room it may fill and writes back the length it used, so it
    // must hold the full size beforehand.
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  // Closing the listener comes first: it makes the blocked accept() fail, which ends serve().
  // Joining before that would wait for a client that may never come.
  ~PageServer() {
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int requests() const { return requests_; }

 private:
  void serve() {
    for (;;) {
      // One client is served at a time. The error that accept() gives once the destructor has
      // closed the listener is the loop's way out.
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      // Counted as soon as a connection is accepted, before its request is read. The test thread
      // polls this number while the loop runs, hence the atomic.
      ++requests_;
      char request[4096];
      recv(client, request, sizeof request, 0);
      // The request is read but not looked at, so each path gets the same page. Content-Length
      // counts bytes, not characters: the navigation test's page is 65 bytes long, with its one
      // Chinese character taking three of them.
      const std::string answer =
          "HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
          std::to_string(body_.size()) + "\r\n\r\n" + body_;
      send(client, answer.data(), static_cast<int>(answer.size()), 0);
      closesocket(client);
    }
  }

  std::string body_;
  SOCKET listener_;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// Pictures are decoded through COM (WIC) and views are COM objects: COM is
// started once for every test of this program.
class OleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { OleInitialize(nullptr); }
  void TearDown() override { OleUninitialize(); }
};
// Registered while globals are initialised, so it is in place before main runs the tests.
// GoogleTest owns the object and deletes it, so nothing here may.
const ::testing::Environment* const kOle = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// The host contract on Win32, seen through the system's own calls.
struct Win32Platform {
  using Host = Win32WidgetHost;
  // The contract calls these functions by name and signature, so a host stays in the parameter
  // list even where, as here, it is not needed.
  static std::unique_ptr<User32> user32(Host&) { return std::make_unique<Win32User32>(); }
  static void show(Host& host) {
    host.show();
    // UpdateWindow has the pending WM_PAINT handled at once instead of leaving it in the queue, so
    // a waiting paint is done when this returns.
    UpdateWindow(host.hwnd());
  }
  // Handles messages until done() holds. done() is asked before each message and once more at the
  // end, so a condition met just as the time runs out still counts as met. It may be called many
  // times and should not change what it tests.
  static bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end) {
      MSG message;
      if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // With the queue empty, the thread sleeps until input arrives, but 20 ms at most, because
        // done() may come true without a message. MWMO_INPUTAVAILABLE also wakes it for input that
        // was seen earlier but is still in the queue.
        MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return done();
  }
  static void close(Host& host) { host.close(); }
  static std::string caption(Host& host) {
    // The buffer takes 63 characters and the closing null; a longer title would come back cut.
    wchar_t title[64];
    GetWindowTextW(host.hwnd(), title, 64);
    return to_utf8(title);
  }
  // GetClientRect answers relative to the client area, with left and top at 0, so it gives only
  // the size. The position on the screen has to come from mapping the point (0, 0).
  static PixelRect client_on_screen(Host& host) {
    POINT origin{0, 0};
    ClientToScreen(host.hwnd(), &origin);
    RECT client;
    GetClientRect(host.hwnd(), &client);
    return {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
  }
  static std::pair<int, int> pointer() {
    POINT at{};
    GetCursorPos(&at);
    return {at.x, at.y};
  }
  static std::uint32_t screen_pixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    // A COLORREF keeps red in its lowest byte, and the contract gets red in the highest. Pure red
    // is read as 0x0000FF and returned as 0xFF0000.
    return GetRValue(pixel) << 16 | GetGValue(pixel) << 8 | GetBValue(pixel);
  }
  // Reads the picture in binary mode, since text mode would alter its bytes. The 1920 x 1080 is
  // stated here, not measured, so it must be changed together with sunny.jpg. A missing file gives
  // an empty sample.
  static testing::contract::Sample sample_jpeg(Host& host) {
    std::ifstream in(host.program_directory() + "/sunny.jpg", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const std::byte*>(bytes.data());
    return {std::vector<std::byte>(data, data + bytes.size()), 1920, 1080};
  }
  // Built from the error code at run time, so the expected text follows the language of the system
  // that runs the test.
  static std::string missing_file_reason() { return system_message(ERROR_FILE_NOT_FOUND); }
  static std::string executable_name() { return "win32_platform_tests.exe"; }
};

// Gives each test a fresh host whose window exists but has not been shown, so a test can set it up
// first and call show() when it needs it on the screen.
class Win32HostTest : public ::testing::Test {
 protected:
  // COM counts its starts per thread, so this pair nests inside the one of OleEnvironment, as long
  // as each start is matched by one stop.
  static void SetUpTestSuite() { OleInitialize(nullptr); }
  static void TearDownTestSuite() { OleUninitialize(); }

  Win32HostTest() { host.create_window("Velumo", kClient); }

  void show() {
    host.show();
    pump_for(200ms);
  }

  // Handles events for `span`.
  void pump_for(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    // The timer does nothing but bring an event about every 20 ms, so the loop gets to look at the
    // clock even when the window is otherwise idle. It is stopped afterwards, or each call would
    // leave one more running.
    const TimerId wake = host.add_timer(20ms, [] {});
    while (std::chrono::steady_clock::now() < end) host.process_pending_events();
    host.stop_timer(wake);
  }

  std::string file_beside(const std::string& name) { return host.program_directory() + "/" + name; }

  Win32WidgetHost host;
  Win32User32 user32;
};

TEST_F(Win32HostTest, ColourKeyIsTheLayeredWindowsKey) {
  set_colour_key(host, user32, kKey);
  show();
  EXPECT_TRUE(::GetWindowLongA(host.hwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(host.hwnd(), &key, &alpha, &flags));
  EXPECT_EQ(key, kKey);
  // Equality rather than a bit test: LWA_ALPHA must not be set along with the key.
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
}

TEST_F(Win32HostTest, TextFieldHoldsMoreThanTheEditDefaultLimit) {
  ViewId txt = host.add_text_field({256, 80, 81, 33}, true, "Text1");
  EXPECT_EQ(host.text(txt), "Text1");
  std::string text(100'000, 'a');
  text += "\xe9\x9b\xaa";  // 雪
  host.set_text(txt, text);
  // Windows counts UTF-16 units: 100,000 letters plus one for the Chinese character, whose three
  // UTF-8 bytes become a single unit, make 100,001.
  EXPECT_EQ(GetWindowTextLengthW(host.edit(txt)), 100'001)
      << "the EDIT control stops at 32,767 by default";
}

TEST_F(Win32HostTest, WebBrowserControlNavigatesToALocalPage) {
  PageServer server("<html><head><title>w</title></head><body><p>\xe6\x99\xb4</p></body></html>");
  auto& web = static_cast<Win32WebView&>(host.add_web_view({176, 160, 161, 129}, true));
  ASSERT_NE(web.browser(), nullptr);
  show();
  web.navigate(server.url());
  // The control's Busy says nothing at once after Navigate: wait for the request itself.
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (server.requests() == 0 && std::chrono::steady_clock::now() < end) pump_for(20ms);
  // Wine is held to this much too; the skip comes after the check, so a control that does not
  // navigate fails there as well.
  EXPECT_GE(server.requests(), 1) << "the control never asked for the page";
  if (under_wine()) {
    GTEST_SKIP() << "Wine has no HTML engine here: the document cannot be read under it "
                    "(Win32WebViewDocumentTest reads it from a stand-in control)";
  }
  // 750 rounds of 20 ms give the page about 15 seconds to load. The content is read only after
  // busy() turns false, as the document may be incomplete until then.
  for (int i = 0; i < 750 && web.busy(); ++i) pump_for(20ms);
  ASSERT_FALSE(web.busy());
  const std::size_t count = web.element_count();
  ASSERT_GT(count, 0u);
  EXPECT_EQ(web.tag_name(0), "HTML");
  // The newest document mode writes markup in lower case, older ones in upper case.
  EXPECT_THAT(web.inner_html(0),
              AnyOf(HasSubstr("<p>\xe6\x99\xb4</p>"), HasSubstr("<P>\xe6\x99\xb4</P>")));
}

TEST(Win32Text, DownloadFailuresAreNamedInWords) {
  // The INET_E codes are negative HRESULTs, so they are cast to the unsigned type that
  // system_message takes. The number stays in the text beside the words.
  EXPECT_EQ(system_message(static_cast<unsigned long>(INET_E_RESOURCE_NOT_FOUND)),
            "the server or the page was not found (0x800c0005)");
  EXPECT_THAT(system_message(static_cast<unsigned long>(INET_E_CANNOT_CONNECT)),
              HasSubstr("could not be reached"));
  EXPECT_THAT(system_message(0x800C7FFFul), HasSubstr("0x800c7fff")) << "an unknown code by number";
}

// A key of our own under HKEY_CURRENT_USER, removed at the end.
class ScratchKey {
 public:
  ScratchKey() {
    RegCreateKeyExW(HKEY_CURRENT_USER, kPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                    nullptr);
  }
  ~ScratchKey() {
    // The handle is closed before the key it refers to is deleted.
    RegCloseKey(key_);
    RegDeleteKeyW(HKEY_CURRENT_USER, kPath);
  }
  HKEY get() const { return key_; }
  // Opens a second handle without the right to set values, so a write through it is refused even
  // though the user owns the key. The caller closes it; null means that it could not be opened.
  HKEY read_only() const {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, kPath, 0, KEY_QUERY_VALUE, &key);
    return key;
  }

 private:
  static constexpr const wchar_t* kPath = L"Software\\VelumoTest\\FEATURE_BROWSER_EMULATION";
  HKEY key_ = nullptr;
};

// Gives nothing when the value is missing, has another type or does not fit four bytes, so a test
// can tell an absent value from a stored 0.
std::optional<DWORD> dword_value(HKEY key, const wchar_t* name) {
  DWORD value = 0, size = sizeof value, type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return value;
}

TEST(BrowserEmulation, WritesOnlyItsOwnValueAndOnlyWhenItDiffers) {
  ScratchKey key;
  const DWORD other = 8000;
  RegSetValueExW(key.get(), L"other.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other),
                 sizeof other);
  const DWORD old_mode = 7000;
  RegSetValueExW(key.get(), L"velumo.exe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_mode),
                 sizeof old_mode);

  // velumo.exe goes from 7000 to 11001, while other.exe beside it must keep its 8000.
  write_browser_emulation(key.get(), L"velumo.exe", kBrowserEmulation);
  EXPECT_EQ(dword_value(key.get(), L"velumo.exe"), 11001u);
  EXPECT_EQ(dword_value(key.get(), L"other.exe"), 8000u);

  // A key that can only be read: the value is right already, so nothing is written.
  HKEY read_only = key.read_only();
  ASSERT_NE(read_only, nullptr);
  EXPECT_NO_THROW(write_browser_emulation(read_only, L"velumo.exe", kBrowserEmulation));
  try {
    // This name has no value yet, so a write cannot be skipped; the refusal has to surface as an
    // Error that says what was being done.
    write_browser_emulation(read_only, L"new.exe", kBrowserEmulation);
    ADD_FAILURE() << "wrote through a key opened for reading";
  } catch (const Error& error) {
    EXPECT_EQ(error.action(), "setting the browser control's document mode");
    EXPECT_FALSE(error.reason().empty());
  }
  RegCloseKey(read_only);
}

struct WindowSearch {
  DWORD process;
  HWND found;
};

// The top-level widget window of process `process`, or null.
HWND program_window(DWORD process) {
  // A lambda that captures nothing can serve as the system's callback, so the process id goes in
  // and the window comes out through this struct. It lives on the stack, which is enough because
  // EnumWindows returns only after its last callback.
  WindowSearch search{process, nullptr};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* search = reinterpret_cast<WindowSearch*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t name[64] = L"";
        GetClassNameW(window, name, 64);
        // Both tests are needed: another process may show a window of this class, and this process
        // may own top-level windows of other classes. TRUE moves on to the next window, FALSE
        // stops at the match.
        if (owner != search->process || std::wstring(name) != L"VelumoWindow") return TRUE;
        search->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(Win32Program, AsksForTheNewestDocumentModeBeforeItsWindowOpens) {
  HKEY features = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &features, nullptr),
            ERROR_SUCCESS);
  // A value left by an earlier run would let the test pass without a write, so it goes first. It
  // is no matter if there was none.
  RegDeleteValueW(features, L"velumo.exe");

  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path);
  // Keeps the folder with its last separator and swaps the file name, so the program under test is
  // the one built beside this one.
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"velumo.exe";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
  // line, so it gets a buffer that can be changed and not a literal.
  std::wstring command = L"\"" + program + L"\"";
  ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  HWND window = nullptr;
  // Up to 600 waits of 50 ms, about 30 seconds. Waiting on the process serves as the pause and
  // also ends the search early if the program dies.
  for (int i = 0; i < 600 && !window; ++i) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;  // ended early
    window = program_window(process.dwProcessId);
  }
  EXPECT_NE(window, nullptr) << "velumo.exe opened no window";
  if (window) PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed query is not taken for a normal end with status 0.
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  EXPECT_EQ(status, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  // Read after the program has ended, with the old value deleted beforehand, so the number found
  // was written during this run.
  EXPECT_EQ(dword_value(features, L"velumo.exe"), 11001u);
  RegCloseKey(features);
}

TEST(Win32LogFile, KeepsTheLastLinesWithTheirTime) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"velumo-log-test.log";
  // Lines left by an earlier run would count towards the three that are kept.
  DeleteFileW(path.c_str());
  {
    // The inner block closes the first log before the second opens the same file, so the test also
    // covers lines carried over from one run to the next.
    LogFile log(path, 3);
    for (const char* line : {"one", "two", "three", "four: with\na break"}) log.add(line);
  }
  LogFile reopened(path, 3);
  reopened.add("five");
  // The second log is still open here, so its line has to be in the file, and readable by others,
  // as soon as add() returns.
  std::ifstream file{std::filesystem::path(path)};
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // Five lines were added with a limit of three, so "one" and "two" are gone. The line break
  // inside the fourth became a space; otherwise that entry would take up two lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_THAT(lines[0], EndsWith(" velumo: three"));
  EXPECT_THAT(lines[1], EndsWith(" velumo: four: with a break"));
  EXPECT_THAT(lines[2], EndsWith(" velumo: five"));
  EXPECT_THAT(lines[2], MatchesRegex(R"(\d\d\d\d-\d\d-\d\d \d\d:\d\d:\d\d velumo: five)"));
  DeleteFileW(path.c_str());
}

TEST(Win32Program, CarriesItsIconAndVersionRecord) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring program(path);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"velumo.exe";

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version record in velumo.exe";
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, record.data()));
  // The language and code page pair as the version record stores it. VerQueryValueW copies nothing
  // but points into `record`, which must therefore outlive this pointer and the strings read
  // below.
  struct Translation {
    WORD language, codepage;
  }* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  EXPECT_EQ(translation->language, 0x0804) << "Chinese (PRC)";
  for (const wchar_t* name : {L"ProductName", L"CompanyName", L"FileVersion", L"ProductVersion"}) {
    wchar_t* value = nullptr;
    // The text table is named by language and code page in hex: 0804 as checked above, then 04B0,
    // which is 1200, Unicode.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
    ASSERT_TRUE(
        VerQueryValueW(record.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        << to_utf8(name);
    const std::wstring expected =
        std::wstring(name).find(L"Version") != std::wstring::npos ? L"1.00" : L"Velumo";
    EXPECT_EQ(std::wstring(value), expected) << to_utf8(name);
  }

  // Loaded as data, the program's resources can be read without running any of its code.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(module, nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr) << "no 32 x 32 icon";
  // An icon loaded without LR_SHARED belongs to the caller, so it is destroyed here.
  if (icon) DestroyIcon(icon);
  FreeLibrary(module);
}

}  // namespace
}  // namespace velumo::win32

namespace velumo::testing::contract {
// The macro looks for names that the suite's definition made in this namespace, so it has to stand
// here and not among the Win32 tests.
INSTANTIATE_TYPED_TEST_SUITE_P(Win32, HostContract, win32::Win32Platform);
}  // namespace velumo::testing::contract
