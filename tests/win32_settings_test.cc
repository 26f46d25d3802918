// velumo.exe's settings at run time on Windows (or under Wine): the command
// line, %APPDATA%\Velumo\velumo.ini, the Run value of the registry and the
// named mutex that keeps one Velumo per session.
// Windows' sockets come before the rest of Windows.
#include <winsock2.h>

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "generated/build_config.h"
#include "generated/catalogs.h"
#include "platform/rules/translate.h"
#include "platform/win32/single_instance.h"
#include "platform/win32/ui_languages.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_session.h"
#include "settings/help_text.h"
#include "settings/start_plan.h"
#include "translation/language_choice.h"
#include "translation/mo_catalog.h"

namespace velumo::win32 {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the real velumo.exe from this program's own folder and judges it from outside, by its exit
// status, output files, windows, Run value and mutex. The fixture points APPDATA at a fresh
// folder, and each child started afterwards inherits that, so a test writes its settings file
// before it makes a Velumo. Velumo sends the child's output to numbered files in the same folder,
// which can be read while it runs. Tests of a window poll for it with wait_until and close it by
// message; the others use run_to_end and look at `ended`. Weather and radio addresses with a
// closed port make the program name the address it tried.
std::wstring beside_us(const std::wstring& name) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring here(path);
  return here.substr(0, here.find_last_of(L"\\/") + 1) + name;
}

// A file that cannot be opened reads as an empty string, so polling for a text simply goes on
// until the text is there.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::erase(text, '\r');  // the C runtime writes text with CRLF
  return text;
}

// Waits until `done()` holds or `timeout` passes; returns done().
template <typename Done>
bool wait_until(Done done, std::chrono::milliseconds timeout = 10s) {
  // The condition is asked once more after the deadline, so a late success counts. It runs many
  // times and should only look, not change anything.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done() && std::chrono::steady_clock::now() < end) Sleep(20);
  return done();
}

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
  // Binding to port 0 has the system choose a free port. The socket never listens and is closed
  // again, so a connection to that port fails without any outside server.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  closesocket(probe);
  WSACleanup();
  return ntohs(address.sin_port);
}

// velumo.exe run with `arguments`, its stdout and stderr in files of `dir`.
class Velumo {
 public:
  // The counter goes up while out_ is initialised and err_ uses the same number, giving out1 and
  // err1, then out2 and err2. This rests on out_ being declared before err_, as members are
  // initialised in that order.
  Velumo(const fs::path& dir, const std::wstring& arguments)
      : out_(dir / ("out" + std::to_string(++count_))),
        err_(dir / ("err" + std::to_string(count_))) {
    // A child gets a handle only if the handle is marked inheritable, as here, and CreateProcessW
    // is told to pass handles on. With either one missing, its output would not reach the files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Sharing for reading lets a test open the file while the child still holds it for writing.
    HANDLE out = CreateFileW(out_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(err_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // No separate program name is passed below, so Windows takes it from the front of this line;
    // the quotes keep a folder with spaces from splitting it.
    std::wstring command = L"\"" + beside_us(L"velumo.exe") + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                              &startup, &process);
    // The child has its own copies by now. These are closed whether or not it started, so they
    // cannot keep the files open later.
    CloseHandle(out);
    CloseHandle(err);
    if (started_) {
      // The process handle is kept, since waiting and the exit status need it. If the start
      // failed, process_ stays null and the destructor has nothing to do.
      CloseHandle(process.hThread);
      process_ = process.hProcess;
      pid_ = process.dwProcessId;
    }
  }
  ~Velumo() {
    if (!process_) return;
    // A test that fails halfway leaves its program running; it is ended here so that it cannot
    // hold the mutex or show a window in the next test.
    if (running()) TerminateProcess(process_, 1);
    // TerminateProcess only begins the end. Waiting for it lets go of the output files before the
    // fixture deletes their folder.
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
  }
  Velumo(const Velumo&) = delete;
  Velumo& operator=(const Velumo&) = delete;

  bool started() const { return started_; }
  // A wait of zero returns at once, and a timeout means that the process has not ended yet.
  bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // Its exit status once it ends within `timeout`.
  std::optional<DWORD> wait_exit(std::chrono::milliseconds timeout = 10s) const {
    // Nothing is returned when the time runs out, and nothing never equals a number, so a
    // comparison with 0u also fails for a program that hangs.
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
  }
  // The process may still exist for a moment after this returns; a caller that needs it gone calls
  // wait_exit() next.
  void kill() const { TerminateProcess(process_, 9); }
  // Its window, once it shows one.
  HWND window() const {
    // Searched afresh on each call and matched by process id, so another Velumo's window is not
    // mistaken for this one. Null before the window opens and after it closes.
    for (HWND window : windows()) {
      DWORD owner = 0;
      GetWindowThreadProcessId(window, &owner);
      if (owner == pid_) return window;
    }
    return nullptr;
  }
  std::string out() const { return read_text(out_); }
  std::string err() const { return read_text(err_); }

  // Velumo's windows on the desktop.
  static std::vector<HWND> windows() {
    std::vector<HWND> found;
    // Each search starts behind the window found last, which walks through the desktop's windows
    // of this class; null ends the walk.
    for (HWND window = FindWindowExW(nullptr, nullptr, kVelumoWindowClass, nullptr); window;
         window = FindWindowExW(nullptr, window, kVelumoWindowClass, nullptr)) {
      found.push_back(window);
    }
    return found;
  }

 private:
  // Shared by all objects, because several may write to one folder: the mutex test has `first`
  // running while run_to_end starts another.
  static inline int count_ = 0;
  fs::path out_, err_;
  bool started_ = false;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Each test has an %APPDATA% of its own.
class Win32SettingsTest : public ::testing::Test {
 protected:
  Win32SettingsTest() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int tests = 0;
    // The process id keeps two runs of this program apart, the counter the tests within one run.
    dir_ = fs::path(temp) /
           ("velumo-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++tests));
    fs::create_directories(dir_);
    // Changes this process's own environment. CreateProcessW is given no environment block, so the
    // child receives a copy of it.
    SetEnvironmentVariableW(L"APPDATA", dir_.c_str());
  }
  ~Win32SettingsTest() override {
    // The last program has to be gone before its folder is deleted, as Windows does not delete
    // files that are held open without leave to delete. Members are destroyed only after this
    // body, which would be too late.
    ended.reset();
    std::error_code ignored;
    // With an error code the call reports failure instead of throwing, and an exception leaving a
    // destructor would end the whole test program.
    fs::remove_all(dir_, ignored);
  }

  fs::path ini() const { return dir_ / "Velumo" / "velumo.ini"; }
  void write_ini(const std::string& text) const {
    fs::create_directories(ini().parent_path());
    // Binary mode writes the text byte for byte, so a test decides on line ends and a byte order
    // mark itself. The temporary stream closes at the end of the statement, so the file is
    // complete on return.
    std::ofstream(ini(), std::ios::binary) << text;
  }
  // Runs velumo.exe with `arguments` to its end.
  std::optional<DWORD> run_to_end(const std::wstring& arguments) {
    // emplace destroys the program of the previous run first. `ended` then holds the latest one,
    // and output that is still needed must be read before the next call.
    ended.emplace(dir_, arguments);
    EXPECT_TRUE(ended->started());
    return ended->wait_exit();
  }

  fs::path dir_;
  std::optional<Velumo> ended;
};

TEST_F(Win32SettingsTest, CommandLineWritesToTheHandlesItWasStartedWith) {
  ASSERT_EQ(run_to_end(L"--version"), 0u);
  EXPECT_EQ(ended->out(), "Velumo 1.00\n");

  ASSERT_EQ(run_to_end(L"--help"), 0u);
  // Goes through the option table itself, so a new option without a line in the help fails here.
  for (const OptionSpec& option : kOptions) EXPECT_THAT(ended->out(), HasSubstr(option.name));
  EXPECT_THAT(ended->out(), HasSubstr("Settings file: " + to_utf8(ini().wstring()) + "\n"));

  ASSERT_EQ(run_to_end(L"--radio-host http://r"), 2u);
  EXPECT_EQ(
      ended->err(),
      "velumo: --radio-host: \"http://r\" has a scheme; give only host[:port]\n" + usage_line());
  // Looks at the whole desktop and not at one process, so no other Velumo may be open while this
  // runs.
  EXPECT_TRUE(Velumo::windows().empty());
}

// A console of this test's own, as wide as no line of velumo.exe's needs
// wrapping, whose screen the test reads back.
class Console {
 public:
  Console() {
    FreeConsole();
    allocated_ = AllocConsole();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    if (screen_ != INVALID_HANDLE_VALUE) SetConsoleScreenBufferSize(screen_, COORD{400, 300});
  }
  ~Console() {
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
    FreeConsole();
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool open() const { return allocated_ && screen_ != INVALID_HANDLE_VALUE; }
  // velumo.exe with `arguments`, its stdout and stderr this console.
  HANDLE start(const std::wstring& arguments) const {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = screen_;
    startup.hStdError = screen_;
    std::wstring command = L"\"" + beside_us(L"velumo.exe") + L"\" " + arguments;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
      return nullptr;
    }
    CloseHandle(process.hThread);
    return process.hProcess;
  }
  // The screen's rows so far, without their trailing blanks.
  std::vector<std::wstring> rows() const {
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    std::vector<std::wstring> rows;
    if (!GetConsoleScreenBufferInfo(screen_, &screen)) return rows;
    for (SHORT row = 0; row <= screen.dwCursorPosition.Y; ++row) {
      std::wstring text(static_cast<std::size_t>(screen.dwSize.X), L' ');
      DWORD read = 0;
      ReadConsoleOutputCharacterW(screen_, text.data(), screen.dwSize.X, COORD{0, row}, &read);
      text.resize(read);
      text.erase(text.find_last_not_of(L' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }
  std::wstring screen() const {
    std::wstring text;
    for (const std::wstring& row : rows()) text += row + L"\n";
    return text;
  }
  bool shows_a_row_starting(const std::wstring& start) const {
    for (const std::wstring& row : rows())
      if (row.starts_with(start)) return true;
    return false;
  }

 private:
  bool allocated_ = false;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
};

// A console shows what velumo.exe writes in UTF-16, whatever its code page:
// the console's screen holds Chinese as it is, in the help (a settings file
// in a folder with a Chinese name) and in a "velumo:" line at run time (a
// page whose address has a Chinese path fails to load).
TEST_F(Win32SettingsTest, HelpAndReportsReachAConsoleIntact) {
  const fs::path folder = dir_ / L"\u5929\u6c14";  // 天气
  fs::create_directories(folder);
  SetEnvironmentVariableW(L"APPDATA", folder.c_str());
  const Console console;
  ASSERT_TRUE(console.open());
  HANDLE help = console.start(L"--help");
  ASSERT_TRUE(help);
  EXPECT_EQ(WaitForSingleObject(help, 10000), WAIT_OBJECT_0);
  CloseHandle(help);
  const std::wstring settings = L"Settings file: " + (folder / L"Velumo" / L"velumo.ini").wstring();
  EXPECT_THAT(console.rows(), ::testing::Contains(settings)) << to_utf8(settings);

  const std::wstring page =
      L"http://127.0.0.1:" + std::to_wstring(closed_port()) + L"/\u5929\u6c14";
  HANDLE run = console.start(L"--radio off --weather-page " + page);
  ASSERT_TRUE(run);
  EXPECT_TRUE(wait_until(
      [&] { return console.shows_a_row_starting(L"velumo: loading " + page + L": "); }, 20s))
      << to_utf8(console.screen());
  DWORD process = GetProcessId(run);
  HWND window = nullptr;
  wait_until([&] {
    for (HWND found : Velumo::windows()) {
      DWORD owner = 0;
      GetWindowThreadProcessId(found, &owner);
      if (owner == process) window = found;
    }
    return window != nullptr;
  });
  ASSERT_TRUE(window);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(run, 10000), WAIT_OBJECT_0);
  CloseHandle(run);
}

TEST_F(Win32SettingsTest, SettingsFilePicksTheWeatherHost) {
  const std::string host = "127.0.0.1:" + std::to_string(closed_port());
  write_ini("\xEF\xBB\xBF[Velumo]\r\nweather-host=" + host + "\r\ncolour=blue\r\n");
  Velumo velumo(dir_, L"");
  ASSERT_TRUE(velumo.started());
  // The engine says which address it could not load: the one of the file.
  const std::string said = "velumo: loading http://" + host + "/index.php?c=code&id=31";
  EXPECT_TRUE(wait_until([&] { return velumo.err().find(said) != std::string::npos; }, 20s))
      << velumo.err();
  EXPECT_THAT(velumo.err(), HasSubstr("velumo: " + to_utf8(ini().wstring()) +
                                      ":3: unknown key \"colour\", ignored\n"));
  ASSERT_TRUE(wait_until([&] { return velumo.window() != nullptr; }));
  // Asks the program to close as a user would, so that it ends by itself and its status 0 means an
  // orderly end.
  PostMessageW(velumo.window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(velumo.wait_exit(), 0u);
}

// Pages by address and the radio switched off: the settings file turns the
// radio off and names its page; the command line's weather address is the one
// loaded, and its --radio on wins over the file. The control says which
// address it could not load.
TEST_F(Win32SettingsTest, PagesByAddressAndTheRadioSwitchedOff) {
  const std::string port = std::to_string(closed_port());
  const std::string weather = "http://127.0.0.1:" + port + "/widgets/city.html?day=1";
  const std::string radio = "http://127.0.0.1:" + port + "/stations/seven";
  // Both addresses share the closed port and differ in their paths, so the messages show which
  // page was asked for.
  write_ini("[Velumo]\nradio=off\nradio-page=" + radio + "\n");
  for (const bool radio_on : {false, true}) {
    SCOPED_TRACE(radio_on ? "--radio on" : "radio=off");
    // Copying char by char into a wide string works because the address is plain ASCII. The file
    // stays the same in both rounds; the second only adds the option that overrides radio=off.
    Velumo velumo(dir_, L"--weather-page " + std::wstring(weather.begin(), weather.end()) +
                           (radio_on ? L" --radio on" : L""));
    ASSERT_TRUE(velumo.started());
    // The ": " at the end pins down where the address stops, so a longer address that begins the
    // same way does not match.
    const std::string weather_said = "velumo: loading " + weather + ": ";
    EXPECT_TRUE(wait_until([&] { return velumo.err().find(weather_said) != std::string::npos; },
                           20s))
        << velumo.err();
    const std::string radio_said = "velumo: loading " + radio + ": ";
    if (radio_on) {
      EXPECT_TRUE(wait_until([&] { return velumo.err().find(radio_said) != std::string::npos; },
                             20s))
          << velumo.err();
    } else {
      // Both pages are asked for in the same load step: by now the radio's
      // failure would have been said.
      EXPECT_EQ(velumo.err().find(radio_said), std::string::npos) << velumo.err();
    }
    ASSERT_TRUE(wait_until([&] { return velumo.window() != nullptr; }));
    PostMessageW(velumo.window(), WM_CLOSE, 0, 0);
    // The first round has to be over before the second starts, as only one Velumo runs per
    // session.
    EXPECT_EQ(velumo.wait_exit(), 0u);
  }
  ASSERT_EQ(run_to_end(L"--radio-page radio.example/live"), 2u);
  EXPECT_EQ(ended->err(),
            "velumo: --radio-page: \"radio.example/live\" is not an http: or https: address\n" +
                usage_line());
}

TEST_F(Win32SettingsTest, ABadSettingsFileEndsWithStatusTwoNamingFileAndLine) {
  write_ini("[Velumo]\nradio-host=r.example/live\n");
  ASSERT_EQ(run_to_end(L""), 2u);
  EXPECT_EQ(ended->err(), "velumo: " + to_utf8(ini().wstring()) +
                              ":2: radio-host: \"r.example/live\" has a path; give only "
                              "host[:port]\n" +
                              usage_line());
  EXPECT_TRUE(Velumo::windows().empty());
}

// The Run value of the current user, or nothing.
std::optional<std::wstring> run_value() {
  wchar_t value[1024];
  // The size is in bytes, 2048 for 1024 characters. RegGetValueW ends the text with a null itself.
  // A missing value, another type or a longer text all come back as nothing.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

TEST_F(Win32SettingsTest, AutostartSetsAndRemovesTheRunValue) {
  const std::string where = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Velumo";
  ASSERT_EQ(run_to_end(L"--autostart on"), 0u);
  EXPECT_EQ(ended->out(), "Velumo now starts with your session: " + where + "\n");
  // The path is stored in quotes, so a folder with spaces in its name still starts the right
  // program at logon.
  EXPECT_EQ(run_value(), L"\"" + beside_us(L"velumo.exe") + L"\"");

  ASSERT_EQ(run_to_end(L"--autostart off"), 0u);
  EXPECT_EQ(ended->out(), "Velumo no longer starts with your session: " + where + "\n");
  EXPECT_EQ(run_value(), std::nullopt);
  // The other spelling of the option, now with no value left: removing what is not there is still
  // a success with status 0.
  ASSERT_EQ(run_to_end(L"--autostart=off"), 0u);
  EXPECT_THAT(ended->out(), HasSubstr("nothing to remove"));
}

bool mutex_exists() {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex);
  // The handle must be closed: a mutex lives as long as any handle to it, so one kept here would
  // hold it alive after Velumo has gone.
  if (mutex) CloseHandle(mutex);
  return mutex != nullptr;
}

TEST_F(Win32SettingsTest, MutexKeepsOneVelumoAndGoesWithAKilledOne) {
  ASSERT_FALSE(mutex_exists()) << "another Velumo runs in this session";
  Velumo first(dir_, L"");
  ASSERT_TRUE(wait_until([&] { return first.window() != nullptr; })) << first.err();
  EXPECT_TRUE(mutex_exists());

  // A window of ours in front of it.
  HWND ours = CreateWindowExW(0, L"STATIC", L"in front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              1000, 900, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(ours);
  ASSERT_EQ(GetForegroundWindow(), ours);

  ASSERT_EQ(run_to_end(L""), 0u);
  EXPECT_EQ(ended->out(), second_start().raised + "\n");
  EXPECT_EQ(Velumo::windows(), std::vector<HWND>{first.window()});
  // The window system takes the new foreground window in its own time.
  EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == first.window(); }, 5s))
      << "foreground: " << GetForegroundWindow();
  EXPECT_TRUE(first.running());
  DestroyWindow(ours);

  first.kill();
  ASSERT_TRUE(first.wait_exit().has_value());
  EXPECT_TRUE(wait_until([] { return !mutex_exists(); })) << "the mutex outlived its process";
  Velumo next(dir_, L"");
  ASSERT_TRUE(wait_until([&] { return next.window() != nullptr; })) << next.err();
  PostMessageW(next.window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(next.wait_exit(), 0u);
}

}  // namespace
}  // namespace velumo::win32

namespace velumo::win32 {
namespace {

// The catalog that this process's interface languages choose (Wine takes
// them from LC_ALL or LANG), read from the build's locale folder, the file
// velumo.exe has built in; its name in `language`, "" for English.
translation::Catalog users_catalog(std::string& language) {
  language = translation::choose_catalog(ui_languages(), kCatalogLanguages);
  if (language.empty()) return {};
  std::ifstream in(
      fs::path(beside_us(L"locale\\" + to_wide(language) + L"\\LC_MESSAGES\\velumo.mo")),
      std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  translation::CatalogRead read = translation::read_catalog(file);
  EXPECT_EQ(read.problem, "") << language;
  return translation::Catalog(std::move(read));
}

const translation::Catalog* expected_catalog = nullptr;
const char* expected_translation(const char* english) noexcept {
  return expected_catalog->find(english);
}

// The test runs in whatever language it is given; VELUMO_TEST_CATALOG, when
// set, names the catalog that language must choose ("none" for English).
// tests/CMakeLists.txt runs it in Chinese and in English.
class Win32LanguageTest : public Win32SettingsTest {
 protected:
  Win32LanguageTest() : catalog_(users_catalog(language_)) {
    if (const char* expected = std::getenv("VELUMO_TEST_CATALOG")) {
      EXPECT_EQ(language_, std::string(expected) == "none" ? "" : expected);
    }
    if (language_ == "zh_CN") {
      // A text of velumo.exe's own that this catalog translates.
      EXPECT_STREQ(catalog_.find("the download failed"), "下载失败");
    }
  }
  // What tr() gives `english` in the test's language.
  std::string translated(const char* english) const { return catalog_.find(english); }

  std::string language_;
  translation::Catalog catalog_;
};

TEST_F(Win32LanguageTest, HelpComesInTheInterfaceLanguage) {
  const Hosts built_in{Text(kWeatherHost), Text(kRadioHost), Text(kStation)};
  const std::string english = help_text(to_utf8(ini().wstring()), built_in);
  expected_catalog = &catalog_;
  const Translator before = set_translator(expected_translation);
  const std::string expected = help_text(to_utf8(ini().wstring()), built_in);
  set_translator(before);
  if (language_ == "zh_CN") {
    EXPECT_NE(expected, english);  // the catalog translates the help
  }
  ASSERT_EQ(run_to_end(L"--help"), 0u);
  EXPECT_EQ(ended->out(), expected);  // to a file: UTF-8, byte for byte
  EXPECT_EQ(ended->err(), "");
}

// A line the browser control's adapter says at run time: a page on a port
// where nothing listens fails to load, in the system's words or, for the
// failures urlmon has no words for, Velumo's own.
TEST_F(Win32LanguageTest, APageThatFailsToLoadIsToldInTheInterfaceLanguage) {
  const std::string page = "http://127.0.0.1:" + std::to_string(closed_port()) + "/weather";
  Velumo velumo(dir_, L"--radio off --weather-page " + std::wstring(page.begin(), page.end()));
  ASSERT_TRUE(velumo.started());
  const std::string failed = translated("the download failed") + " (0x800c0008)";
  const std::string unreachable = translated("the server could not be reached") + " (0x800c0007)";
  EXPECT_TRUE(wait_until(
      [&] {
        const std::string err = velumo.err();
        return err.find(failed) != std::string::npos || err.find(unreachable) != std::string::npos;
      },
      20s))
      << velumo.err();
  ASSERT_TRUE(wait_until([&] { return velumo.window() != nullptr; }));
  PostMessageW(velumo.window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(velumo.wait_exit(), 0u);
}

}  // namespace
}  // namespace velumo::win32
