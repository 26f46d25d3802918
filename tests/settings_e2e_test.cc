// The program's settings at run time: the command line, the settings file,
// autostart and one Velumo per session.
#include "tests/support/velumo_fixture.h"
#include "settings/help_text.h"
#include "settings/start_plan.h"
// X11 after the test framework, whose names its macros would take.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace velumo::testing;
namespace fs = std::filesystem;

// A file that is missing or can't be opened gives an empty string, the same as an empty file,
// because the iterators meet their end at once.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary, closed at the end of its statement, so a
// program started next reads the whole text.
void write_text(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Counts the windows shown on the X server from its construction on.
class WindowsShown {
 public:
  // Root substructure events tell of windows mapped from now on; those already on screen send
  // none. The sync comes before the constructor returns, so that the request is in force before a
  // test starts its program.
  WindowsShown() {
    XSelectInput(probe_.display(), DefaultRootWindow(probe_.display()), SubstructureNotifyMask);
    probe_.sync();
  }
  // The total since construction: each call adds the events that came since the last one.
  // XCheckTypedEvent takes an event off the queue and returns at once when there is none, so the
  // loop ends without waiting. A window mapped twice counts twice.
  int count() {
    probe_.sync();
    XEvent event;
    while (XCheckTypedEvent(probe_.display(), MapNotify, &event)) ++shown_;
    return shown_;
  }

 private:
  XProbe probe_;
  int shown_ = 0;
};

// The top-level windows, beneath to above.
std::vector<XWindow> stacking(XProbe& probe) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  std::vector<XWindow> windows;
  // Xlib lists the root's children from the bottom up, so a higher index in the result means
  // nearer to the viewer.
  XQueryTree(probe.display(), DefaultRootWindow(probe.display()), &root, &parent, &children,
             &count);
  for (unsigned i = 0; i < count; ++i) windows.push_back(children[i]);
  // Xlib allocates the list and the caller frees it; with no children the pointer stays null.
  if (children) XFree(children);
  return windows;
}

// Two weather servers give different weather, sun and snow, so the backdrop alone shows which host
// the program asked.
class SettingsTest : public VelumoTest {
 protected:
  void SetUp() override {
    VelumoTest::SetUp();
    // A skip in the base's SetUp returns only from that function, so this one must stop by itself
    // before it uses the servers.
    if (IsSkipped()) return;
    weather->serve(kWeatherPath, {.body = weather_page(kSunny)});
    other_weather.serve(kWeatherPath, {.body = weather_page("\u96ea")});  // 雪
  }

  std::string settings_file() const { return config.file("velumo/velumo.conf"); }

  // Runs the program to its end with `arguments`, stdout kept.
  std::optional<int> run_to_end(const std::vector<std::string>& arguments,
                                const std::vector<std::string>& unset = {}) {
    // The last run stays in `ended`, so its stderr can be read after it exits. Every run names the
    // same stdout file, which stdout_text() reads back whole.
    ended.emplace(kProgram, unset, arguments, out.file("stdout"));
    return ended->wait_exit(10s);
  }
  std::string stdout_text() const { return read_text(out.file("stdout")); }

  TestServer other_weather;  // snow, where the built-in host has sun
  TempDir out;
  std::optional<Program> ended;
};

TEST_F(SettingsTest, CommandLinePicksTheWeatherHost) {
  start(kProgram, {"--weather-host", other_weather.host()});
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_EQ(weather->requests(kWeatherPath), 0);
  EXPECT_EQ(close(), 0);
}

TEST_F(SettingsTest, SettingsFilePicksTheWeatherHostAndTheCommandLineWinsOverIt) {
  // One key has spaces around its equals sign and the other has none; both forms must be read
  // without a complaint on stderr.
  write_text(settings_file(), "# mine\n[Velumo]\nweather-host = " + other_weather.host() +
                                  "\nradio-host=" + radio->host() + "\n");
  // Host options from the fixture would win over the file and hide what it says.
  hosts_on_command_line = false;
  start();
  EXPECT_TRUE(backdrop_becomes("snowy", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_THAT(velumo->stderr_text(), Not(HasSubstr("velumo:")));
  EXPECT_EQ(close(), 0);

  // The file still names the snow server, so sun here can only come from the command line.
  start(kProgram, {"--weather-host=" + weather->host()});
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_EQ(close(), 0);
}

struct BadStart {
  const char* name;
  std::vector<std::string> arguments;
  std::string file;  // the settings file's text; "" for none
  std::string line;  // the first line on stderr; "@" stands for the settings file
};

TEST_F(SettingsTest, BadInputEndsWithStatusTwoBeforeAnyWindowAndWritesNothing) {
  const BadStart cases[] = {
      {"host with a space",
       {"--weather-host", "a b"},
       "",
       "velumo: --weather-host: \"a b\" has spaces"},
      {"port 0",
       {"--radio-host=r:0"},
       "",
       "velumo: --radio-host: \"r:0\" has a port outside 1-65535"},
      {"unknown option", {"--colour", "blue"}, "", "velumo: --colour: unknown option"},
      {"missing value", {"--radio-host"}, "", "velumo: --radio-host: needs a value, HOST[:PORT]"},
      {"scheme in the file",
       {},
       "[Velumo]\nweather-host=http://w\n",
       "velumo: @:2: weather-host: \"http://w\" has a scheme; give only host[:port]"},
      {"a station on another scheme",
       {"--station", "rtsp://s.example/live"},
       "",
       "velumo: --station: \"rtsp://s.example/live\": rtsp: is not an http: or https: address"},
      {"a station and a radio page in the file",
       {},
       "[Velumo]\nradio-page=http://r.example/\nstation=Groove Salad\n",
       "velumo: @:3: station: cannot go with radio-page; name the radio by its host, its page's "
       "address or a station, one of them"},
      {"autostart with a bad host",
       {"--autostart", "on", "--radio-host", "r/live"},
       "",
       "velumo: --radio-host: \"r/live\" has a path; give only host[:port]"},
  };
  for (const BadStart& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without the settings file of the case before it; a case whose `file` is
    // empty runs with none.
    fs::remove_all(config.path() / "velumo");
    if (!c.file.empty()) write_text(settings_file(), c.file);
    WindowsShown windows;
    ASSERT_EQ(run_to_end(c.arguments), 2);
    std::string line = c.line;
    if (const auto at = line.find('@'); at != std::string::npos) {
      line.replace(at, 1, settings_file());
    }
    // Compares the whole of stderr: one complaint, then the usage line, and nothing more.
    EXPECT_EQ(ended->stderr_text(), line + "\n" + usage_line());
    EXPECT_EQ(stdout_text(), "");
    EXPECT_EQ(windows.count(), 0) << "a window was shown";
    // Matters most for the last case, where "--autostart on" is valid by itself but the bad host
    // must stop it before the entry is written.
    EXPECT_FALSE(fs::exists(config.path() / "autostart"));
  }
  // Counts can't be negative, so a sum of 0 means that neither server was asked in any case.
  EXPECT_EQ(weather->requests(kWeatherPath) + radio->requests("/"), 0);
}

TEST_F(SettingsTest, AnUnreadableSettingsFileIsNamedWithTheReason) {
  // The path exists, yet reading it as a file fails with EISDIR, whose text the message must
  // carry.
  fs::create_directories(settings_file());  // a folder where the file should be
  WindowsShown windows;
  ASSERT_EQ(run_to_end({}), 2);
  EXPECT_EQ(ended->stderr_text(),
            "velumo: " + settings_file() + ": Is a directory\n" + usage_line());
  EXPECT_EQ(windows.count(), 0);
}

TEST_F(SettingsTest, HelpVersionAndAutostartNeedNoDisplay) {
  ASSERT_EQ(run_to_end({"--version"}, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
  EXPECT_EQ(stdout_text(), "Velumo 1.00\n");

  ASSERT_EQ(run_to_end({"--help"}, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
  // Goes through the program's own option table, so an option added there without help text fails
  // here.
  for (const OptionSpec& option : kOptions) EXPECT_THAT(stdout_text(), HasSubstr(option.name));
  EXPECT_THAT(stdout_text(), HasSubstr("Settings file: " + settings_file() + "\n"));
  EXPECT_EQ(ended->stderr_text(), "");

  const std::string entry = config.file("autostart/velumo.desktop");
  ASSERT_EQ(run_to_end({"--autostart", "on"}, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
  EXPECT_EQ(stdout_text(), "Velumo now starts with your session: " + entry + "\n");
  // The newlines on both sides make this match a whole line, with the program's absolute path in
  // quotes.
  EXPECT_THAT(read_text(entry), HasSubstr("\nExec=\"" + fs::canonical(kProgram).string() + "\"\n"));
  EXPECT_EQ(std::system(("desktop-file-validate '" + entry + "'").c_str()), 0);

  ASSERT_EQ(run_to_end({"--autostart=off"}, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
  EXPECT_EQ(stdout_text(), "Velumo no longer starts with your session: " + entry + "\n");
  EXPECT_FALSE(fs::exists(entry));
  // Turning autostart off twice is no error: the status is still 0 and only the message differs.
  ASSERT_EQ(run_to_end({"--autostart", "off"}, {"DISPLAY", "WAYLAND_DISPLAY"}), 0);
  EXPECT_THAT(stdout_text(), HasSubstr("nothing to remove"));
}

TEST_F(SettingsTest, ASecondStartBringsTheFirstWindowToTheFrontAndEnds) {
  start();
  // The radio page must have been loaded once before the second start, or the count of 1 below
  // would prove nothing.
  ASSERT_TRUE(pump_until([&] { return radio->requests("/") == 1; }));
  WindowBelow cover(0, 0, 1200, 900);  // made later, so it lies above Velumo's window
  auto above_cover = [&] {
    // Asks the server afresh on every call. Both iterators point into one bottom-to-top list, so
    // the greater one is the window above.
    const std::vector<XWindow> order = stacking(probe);
    const auto mine = std::find(order.begin(), order.end(), window);
    return mine > std::find(order.begin(), order.end(), cover.window());
  };
  // Velumo must be covered first, so that being above later shows that it was raised.
  ASSERT_FALSE(above_cover());

  WindowsShown windows;
  ASSERT_EQ(run_to_end({}), 0);
  EXPECT_EQ(stdout_text(), second_start().raised + "\n");
  EXPECT_TRUE(above_cover()) << "the first window was not raised";
  EXPECT_EQ(windows.count(), 0) << "the second start showed a window";
  EXPECT_EQ(radio->requests("/"), 1) << "the second start loaded the radio";
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(close(), 0);
}

TEST_F(SettingsTest, TheLockIsAnFlockOnAFileOfTheDisplayInTheRuntimeFolder) {
  // A display ":99" gives the file name "velumo-_99.lock".
  std::string display = std::getenv("DISPLAY");
  std::replace(display.begin(), display.end(), ':', '_');
  const std::string path = runtime.file("velumo-" + display + ".lock");
  // An flock belongs to the open file, not to the process. Without O_CLOEXEC a child could inherit
  // the descriptor and keep the lock held after it is closed here.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  ASSERT_EQ(write(fd, "1\n", 2), 2);  // a process that shows no Velumo window

  WindowsShown windows;
  ASSERT_EQ(run_to_end({}), 0);
  EXPECT_EQ(stdout_text(), second_start().no_window + "\n");
  EXPECT_EQ(windows.count(), 0);

  ::close(fd);
  // Closing the descriptor released the lock but left the file with "1" in it. The new start must
  // take the lock and replace that text with its own process id.
  start();
  EXPECT_EQ(read_text(path), std::to_string(velumo->pid()) + "\n");
  EXPECT_EQ(close(), 0);
}

TEST_F(SettingsTest, AStartAfterAKilledFirstOneRuns) {
  start();
  kill(velumo->pid(), SIGKILL);
  // SIGKILL leaves the program no chance to clean up; the kernel drops its lock as it dies.
  // Waiting for the end keeps the next start from meeting a lock still held.
  ASSERT_EQ(velumo->wait_exit(10s), -SIGKILL);
  start();
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_EQ(close(), 0);
}

TEST_F(SettingsTest, WithoutARuntimeFolderTheLockLivesInAPrivateFolderOfTheUser) {
  // Changes the test's own environment, which the program started next inherits; the second run is
  // told to unset the variable too, so both look in the same place.
  unsetenv("XDG_RUNTIME_DIR");
  start();
  ASSERT_EQ(run_to_end({}, {"XDG_RUNTIME_DIR"}), 0);
  EXPECT_EQ(stdout_text(), second_start().raised + "\n");
  const fs::path folder = "/tmp/velumo-" + std::to_string(getuid());
  // The mask keeps the set-id and sticky bits as well, so the mode must be exactly 0700.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(close(), 0);
}

}  // namespace
}  // namespace velumo
