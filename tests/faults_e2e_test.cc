// What the program does when pages, servers, the engine or the picture files
// misbehave: it says what went wrong, keeps running, stays closable and keeps
// the last good backdrop.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/jpeg_fixtures.h"
#include "tests/support/process_stats.h"
#include "tests/support/velumo_fixture.h"
// X11 after the test framework, whose names its macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gio/gio.h>

namespace velumo {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace velumo::testing;
namespace fs = std::filesystem;

struct FaultyPage {
  const char* name;
  std::function<TestPage()> page;
  std::string backdrop;  // what shows once the page has had its chance
};

void PrintTo(const FaultyPage& c, std::ostream* out) { *out << c.name; }

class FaultyPageTest : public VelumoTest, public ::testing::WithParamInterface<FaultyPage> {};

TEST_P(FaultyPageTest, KeepsRunningAndClosesCleanly) {
  weather->serve(kWeatherPath, GetParam().page());
  start();
  if (GetParam().backdrop == "default_backdrop") {
    pump_for(6s);
    EXPECT_EQ(backdrop(), "default_backdrop");
  } else {
    // The engine takes about 20 s for the 20 MB page on an idle two-core
    // machine and more than 40 s with one core busy elsewhere.
    EXPECT_TRUE(backdrop_becomes(GetParam().backdrop, 120s)) << "shows: " << backdrop();
  }
  EXPECT_TRUE(velumo->running());
  // A spinning wait would use a whole core; the program waits asleep.
  const double cpu_after = cpu_seconds(velumo->pid());
  pump_for(3s);
  EXPECT_LT(cpu_seconds(velumo->pid()) - cpu_after, 1.5) << "the program spins";
  EXPECT_EQ(close(), 0);
  EXPECT_THAT(velumo->stderr_text(), Not(HasSubstr("unknown reason")));
}

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FaultyPageTest,
    ::testing::Values(
        FaultyPage{"ServerError500",
                   [] { return TestPage{.body = weather_page(kSunny), .status = 500}; }, "sunny"},
        FaultyPage{"EmptyBody", [] { return TestPage{.body = ""}; }, "default_backdrop"},
        FaultyPage{"TwentyMegabytes",
                   [] {
                     return TestPage{.body =
                                         "<html><body>" +
                                         repeated("<p>\u9634 18\u00b0 lorem ipsum</p>", 20 << 20) +
                                         "<p>\u96ea</p></body></html>"};
                   },
                   "snowy"},
        FaultyPage{"GbkWithDeclaredCharset",
                   [] {
                     return TestPage{
                         .content_type = "text/html; charset=gbk",
                         .body =
                             "<html><head><meta charset=\"gbk\"></head>"
                             "<body>\xb1\xb1\xbe\xa9 \xc7\xe7</body></html>"};  // 北京 晴
                   },
                   "sunny"},
        FaultyPage{"Xhtml",
                   [] {
                     return TestPage{.content_type = "application/xhtml+xml",
                                     .body =
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html "
                                         "xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>"
                                         "\u96ea</p></body></html>"};
                   },
                   "default_backdrop"},  // its root is "html": no element named "HTML"
        FaultyPage{"ReloadsItselfEvery300ms",
                   [] {
                     return TestPage{
                         .body = weather_page(kSunny) +
                                 "<script>setTimeout(() => location.reload(), 300);</script>"};
                   },
                   "sunny"},
        FaultyPage{"ScriptThatNeverEnds",
                   [] {
                     return TestPage{.body =
                                         "<html><body><p>\u6674</p><script>for (;;) {}</script>"};
                   },
                   "default_backdrop"},
        FaultyPage{"ServerNeverAnswers",
                   [] { return TestPage{.body = weather_page(kSunny), .delay = -1ms}; },
                   "default_backdrop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadioTest, EngineProcessKilledIsSaidAndTheRadioComesBack) {
  serve_radio("tone.ogg", "audio/ogg");
  start();
  ASSERT_TRUE(heard_within(5s));
  int killed = 0;
  for (pid_t pid : process_tree(velumo->pid())) {
    if (command_name(pid).starts_with("WebKitWebProces")) killed += kill(pid, SIGKILL) == 0;
  }
  ASSERT_GT(killed, 0) << "no engine process found";
  EXPECT_TRUE(pump_until(
      [&] {
        return velumo->stderr_text().find("crashed; loading the page again") != std::string::npos;
      },
      5s))
      << velumo->stderr_text();
  EXPECT_TRUE(velumo->running());
  pump_for(500ms);
  EXPECT_TRUE(heard_within(10s)) << "the radio did not come back";
  // One load at a time: the engine's reload, and no second one from the radio watch.
  EXPECT_EQ(radio->requests("/"), 2);
  EXPECT_EQ(close(), 0);
}

struct BadPicture {
  const char* name;
  std::function<std::vector<std::byte>()> bytes;
  std::string reason;
};

void PrintTo(const BadPicture& c, std::ostream* out) { *out << c.name; }

std::vector<std::byte> asset(const std::string& name) {
  std::ifstream in(kAssets + "/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// The snowy picture with its frame header claiming 60000 x 60000 pixels.
std::vector<std::byte> huge_claim() { return claiming_size(asset("snowy.jpg"), 60000); }

// Counts the times a file is opened, by anyone, from its making on.
class FileOpens {
 public:
  explicit FileOpens(const std::string& path)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0)
      throw std::runtime_error("cannot watch " + path);
  }
  ~FileOpens() { ::close(fd_); }
  FileOpens(const FileOpens&) = delete;
  FileOpens& operator=(const FileOpens&) = delete;

  /// The opens so far.
  int count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        opens_ += (event->mask & IN_OPEN) != 0;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

// How many times `line` stands in `text`.
int occurrences(const std::string& text, const std::string& line) {
  int found = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
    ++found;
  return found;
}

class BadPictureTest : public VelumoTest, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(BadPictureTest, OneClearLineAndTheLastGoodBackdropStays) {
  TempDir dir;
  const std::string program = dir.file("velumo");
  fs::copy_file(kProgram, program);
  for (const char* name : {"sunny.jpg", "rain.jpg", "rainy.jpg"})
    fs::copy_file(kAssets + "/" + name, dir.file(name));
  write_file(dir.file("snowy.jpg"), GetParam().bytes());
  FileOpens snowy_opens(dir.file("snowy.jpg"));
  // Sunny first; snow, whose picture is bad, after 4 s.
  weather->serve(kWeatherPath, {.body = weather_page(kSunny, {{4, kSnowEscaped}})});
  start(program);
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin));
  const std::string line =
      "velumo: loading picture " + dir.file("snowy.jpg") + ": " + GetParam().reason;
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         kSceneWithin))
      << velumo->stderr_text();
  EXPECT_EQ(backdrop(), "sunny");
  // Two more refreshes try the picture again, and say nothing more.
  const int opened = snowy_opens.count();
  EXPECT_TRUE(pump_until([&] { return snowy_opens.count() >= opened + 2; }, kSceneWithin))
      << "the picture was not tried again";
  EXPECT_EQ(occurrences(velumo->stderr_text(), line), 1) << velumo->stderr_text();
  EXPECT_TRUE(velumo->running());
  EXPECT_LT(peak_mib(velumo->pid()), 600) << "MiB at the most";
  EXPECT_EQ(close(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureTest,
    ::testing::Values(
        BadPicture{"Empty", [] { return std::vector<std::byte>{}; }, "the file is empty\n"},
        BadPicture{"Corrupt",
                   [] {
                     std::vector<std::byte> bytes = asset("snowy.jpg");
                     for (std::size_t i = 2; i < 600 && i < bytes.size(); ++i)
                       bytes[i] = std::byte{0x5A};
                     return bytes;
                   },
                   "Error interpreting JPEG image file"},
        BadPicture{"CutOff",
                   [] {
                     std::vector<std::byte> bytes = asset("snowy.jpg");
                     bytes.resize(bytes.size() / 2);
                     return bytes;
                   },
                   "the JPEG picture is cut off before its end\n"},
        BadPicture{"ClaimsSixtyThousandPixelsSquare", huge_claim,
                   "the picture claims 60000 x 60000 pixels, more than Velumo shows\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line said while the window is up comes in the user's language: the
// same bad picture under a Chinese locale, with the catalog beside the
// program as in the build folder.
TEST_F(VelumoTest, ALineAtRunTimeIsInTheUsersLanguage) {
  TempDir dir;
  const std::string program = dir.file("velumo");
  fs::copy_file(kProgram, program);
  fs::copy(VELUMO_LOCALE_DIR, dir.file("locale"), fs::copy_options::recursive);
  for (const char* name : {"sunny.jpg", "rain.jpg", "rainy.jpg"})
    fs::copy_file(kAssets + "/" + name, dir.file(name));
  write_file(dir.file("snowy.jpg"), std::vector<std::byte>{});
  weather->serve(kWeatherPath, {.body = weather_page(kSunny, {{4, kSnowEscaped}})});
  {
    const ScopedVariable language("LANG", "zh_CN.UTF-8");
    start(program);
  }
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin));
  const std::string line = "velumo: 加载图片 " + dir.file("snowy.jpg") + "：文件为空\n";
  EXPECT_TRUE(pump_until([&] { return velumo->stderr_text().find(line) != std::string::npos; },
                         kSceneWithin))
      << velumo->stderr_text();
  EXPECT_EQ(backdrop(), "sunny");
  EXPECT_EQ(close(), 0);
}

// An accessibility bus that is gone, though the session still names it: its
// folder was removed (a session bus that outlived the runtime folder of the
// program that started it), or only its socket.
struct DeadAccessibilityBus {
  const char* name;
  bool named_on_the_x_root;  // else org.a11y.Bus on the session bus names it
  bool folder_removed;
};

void PrintTo(const DeadAccessibilityBus& c, std::ostream* out) { *out << c.name; }

// org.a11y.Bus on the test's own session bus, answering GetAddress with
// `address`, as at-spi's launcher does.
class AccessibilityBusName {
 public:
  explicit AccessibilityBusName(std::string address) : address_(std::move(address)) {
    GError* raw_error = nullptr;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw_error);
    if (raw_error) g_error_free(raw_error);
    if (!bus_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.a11y.Bus'><method name='GetAddress'>"
        "<arg type='s' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
           GDBusMethodInvocation* invocation, gpointer self) {
          const auto* name = static_cast<AccessibilityBusName*>(self);
          g_dbus_method_invocation_return_value(invocation,
                                                g_variant_new("(s)", name->address_.c_str()));
        },
        nullptr, nullptr, {}};
    object_ = g_dbus_connection_register_object(bus_, "/org/a11y/bus", node->interfaces[0],
                                                &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(
        bus_, "org.a11y.Bus", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const char*, gpointer self) {
          static_cast<AccessibilityBusName*>(self)->state_ = State::owned;
        },
        [](GDBusConnection*, const char*, gpointer self) {
          static_cast<AccessibilityBusName*>(self)->state_ = State::refused;
        },
        this, nullptr);
  }
  ~AccessibilityBusName() {
    if (owner_) g_bus_unown_name(owner_);
    if (object_) g_dbus_connection_unregister_object(bus_, object_);
    if (bus_) g_object_unref(bus_);
  }
  AccessibilityBusName(const AccessibilityBusName&) = delete;
  AccessibilityBusName& operator=(const AccessibilityBusName&) = delete;

  /// Waits until the bus has given us the name; false when it refused.
  bool owned() {
    pump_until([&] { return state_ != State::asking; });
    return state_ == State::owned;
  }

 private:
  enum class State { asking, owned, refused };
  std::string address_;
  GDBusConnection* bus_ = nullptr;
  guint object_ = 0, owner_ = 0;
  State state_ = State::asking;
};

// The X root window's AT_SPI_BUS property, set for as long as it lives.
class RootAccessibilityBusProperty {
 public:
  RootAccessibilityBusProperty(XProbe& probe, const std::string& address) : probe_(probe) {
    XChangeProperty(probe.display(), DefaultRootWindow(probe.display()), atom(), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(address.data()),
                    static_cast<int>(address.size()));
    probe.sync();
  }
  ~RootAccessibilityBusProperty() {
    XDeleteProperty(probe_.display(), DefaultRootWindow(probe_.display()), atom());
    probe_.sync();
  }
  RootAccessibilityBusProperty(const RootAccessibilityBusProperty&) = delete;
  RootAccessibilityBusProperty& operator=(const RootAccessibilityBusProperty&) = delete;

 private:
  Atom atom() { return XInternAtom(probe_.display(), "AT_SPI_BUS", False); }
  XProbe& probe_;
};

class DeadAccessibilityBusTest : public RadioTest,
                                 public ::testing::WithParamInterface<DeadAccessibilityBus> {};

TEST_P(DeadAccessibilityBusTest, PagesRunWithoutAccessibilityAndTheProgramSaysSoOnce) {
  const DeadAccessibilityBus& c = GetParam();
  // A bus that was there: its folder and socket, then what is left of them.
  TempDir gone;
  const fs::path folder = gone.path() / "at-spi";
  fs::create_directories(folder);
  const std::string socket = (folder / "bus_0").string();
  std::ofstream(socket) << "";
  const std::string address = "unix:path=" + socket + ",guid=0123456789abcdef0123456789abcdef";
  if (c.folder_removed) fs::remove_all(folder); else fs::remove(socket);

  std::optional<AccessibilityBusName> name;
  std::optional<RootAccessibilityBusProperty> property;
  if (c.named_on_the_x_root) {
    property.emplace(probe, address);
  } else {
    name.emplace(address);
    ASSERT_TRUE(name->owned()) << "the session bus has an accessibility bus already: run the test "
                                  "on a bus of its own (scripts/with-session-bus)";
  }
  serve_radio("tone.ogg", "audio/ogg");
  start();
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_TRUE(heard_within(kSceneWithin)) << "no sound; RMS " << sink->recent_rms();
  EXPECT_TRUE(velumo->running());
  EXPECT_EQ(close(), 0);
  // One line of ours, and no warning of GTK's or the engine's about the bus
  // (the engine may still say things of its own as the program ends).
  const std::string said = velumo->stderr_text();
  EXPECT_THAT(said, HasSubstr("velumo: connecting to the accessibility bus unix:path=" + socket +
                              ": Could not connect: No such file or directory; the pages run "
                              "without accessibility\n"));
  EXPECT_EQ(occurrences(said, "velumo:"), 1) << said;
  for (const char* warning : {"accessibility bus:", "a11y", "dbus-proxy"})
    EXPECT_THAT(said, Not(HasSubstr(warning)));
}

INSTANTIATE_TEST_SUITE_P(
    Buses, DeadAccessibilityBusTest,
    ::testing::Values(DeadAccessibilityBus{"SessionBusNamesItFolderRemoved", false, true},
                      DeadAccessibilityBus{"XRootNamesItFolderRemoved", true, true},
                      DeadAccessibilityBus{"SessionBusNamesItSocketRemoved", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A session bus that cannot be reached, though DBUS_SESSION_BUS_ADDRESS
// names it (the engine's sandbox would end the program over it), or none
// named and none in the runtime folder (the engine's pages would try
// dbus-launch, and warn); and a bus there, found as GLib finds it.
enum class BusFault {
  folder_gone,
  socket_gone,
  refuses,
  never_answers,
  malformed,
  none_named,
  none_named_one_in_the_runtime_folder,
};

struct DeadSessionBus {
  const char* name;
  BusFault fault;
  const char* reason;  // nothing: the bus answers, and nothing is said
  bool daemon_on_path = true;  // whether the program finds dbus-daemon to start
};

void PrintTo(const DeadSessionBus& c, std::ostream* out) { *out << c.name; }

// A Unix socket bound at a path, closed with its owner.
class BoundSocket {
 public:
  explicit BoundSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
      throw std::runtime_error("cannot bind " + path);
  }
  ~BoundSocket() { close(); }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

  /// Takes connections into its queue, and never accepts one.
  void listen_only() { ASSERT_EQ(::listen(fd_, 8), 0); }
  /// Closes the socket: its file stays, and nobody listens there.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A process as /proc knows it, with when it started: another process that
// is given its id later is not taken for it.
struct ProcessStart {
  pid_t pid;
  std::string started;
};

// When the process started; empty once it is gone or a zombie.
std::string started_at(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return "";
  std::istringstream fields(stat.substr(name_end + 1));
  std::vector<std::string> field;  // from the third: state, parent, ...
  for (std::string one; fields >> one;) field.push_back(one);
  if (field.size() < 20 || field[0] == "Z") return "";
  return field[19];
}

bool still_there(const ProcessStart& process) {
  const std::string now = started_at(process.pid);
  return !now.empty() && now == process.started;
}

// The session bus the program started below it, and what that bus started.
std::vector<ProcessStart> bus_below(pid_t program) {
  for (pid_t pid : process_tree(program)) {
    if (pid == program || command_name(pid) != "dbus-daemon") continue;
    std::vector<ProcessStart> bus;
    for (pid_t below : process_tree(pid)) bus.push_back({below, started_at(below)});
    return bus;
  }
  return {};
}

class DeadSessionBusTest : public RadioTest,
                           public ::testing::WithParamInterface<DeadSessionBus> {};

TEST_P(DeadSessionBusTest, PagesRunOnABusOfTheirOwnAndTheProgramSaysSoOnce) {
  const DeadSessionBus& c = GetParam();
  TempDir bus_folder, empty_path;
  // The runtime folder the program is given (the sound sink's).
  const fs::path runtime_folder = std::getenv("XDG_RUNTIME_DIR");
  const std::string socket = bus_folder.file("bus");
  std::string address = "unix:path=" + socket;
  std::optional<std::string> named;
  std::optional<BoundSocket> bound;
  glib::GObjectPtr<GSubprocess> runtime_bus;
  switch (c.fault) {
    case BusFault::folder_gone:
      address = "unix:path=" + bus_folder.file("gone") + "/bus";
      break;
    case BusFault::socket_gone:
      break;
    case BusFault::refuses:
      bound.emplace(socket);
      bound->close();
      break;
    case BusFault::never_answers:
      bound.emplace(socket);
      bound->listen_only();
      break;
    case BusFault::malformed:
      address = "nonsense";
      break;
    case BusFault::none_named:
    case BusFault::none_named_one_in_the_runtime_folder:
      address = "unix:path=" + (runtime_folder / "bus").string();  // where GLib looks
      break;
  }
  if (c.fault == BusFault::none_named_one_in_the_runtime_folder) {
    // A bus of the test's own where a desktop's session has its bus.
    GError* raw_error = nullptr;
    runtime_bus.reset(g_subprocess_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
        &raw_error, "dbus-daemon", "--session", "--nofork", "--nopidfile",
        ("--address=" + address).c_str(), nullptr));
    const glib::GErrorPtr error(raw_error);
    ASSERT_TRUE(runtime_bus) << error->message;
    ASSERT_TRUE(pump_until([&] { return fs::exists(runtime_folder / "bus"); }, 10s));
  } else if (c.fault != BusFault::none_named) {
    named = address + (c.fault == BusFault::malformed ? "" : ",guid=0123456789abcdef0123456789abcdef");
  }
  serve_radio("tone.ogg", "audio/ogg");
  {
    const ScopedVariable session_bus("DBUS_SESSION_BUS_ADDRESS", named);
    std::optional<ScopedVariable> path;
    if (!c.daemon_on_path) path.emplace("PATH", empty_path.path().string());
    // A bus that never answers is given up after 5 s.
    start(kProgram, {}, 15s);
  }
  EXPECT_TRUE(backdrop_becomes("sunny", kSceneWithin)) << "shows: " << backdrop();
  EXPECT_TRUE(heard_within(kSceneWithin)) << "no sound; RMS " << sink->recent_rms();
  EXPECT_TRUE(pump_until([&] { return key_pixels_in_window() == 0; }, 5s))
      << key_pixels_in_window() << " pixels of the key colour show";
  EXPECT_TRUE(velumo->running());
  const bool own_bus = c.reason && c.daemon_on_path;
  const std::vector<ProcessStart> bus = bus_below(velumo->pid());
  EXPECT_EQ(!bus.empty(), own_bus) << bus.size() << " processes of a bus below the program";
  EXPECT_EQ(close(), 0);
  // The program's own bus ends with it, and so does what that bus started.
  EXPECT_TRUE(pump_until(
      [&] { return std::none_of(bus.begin(), bus.end(), still_there); }, 10s))
      << "the program's session bus outlived it";
  if (runtime_bus) {
    g_subprocess_force_exit(runtime_bus.get());
    g_subprocess_wait(runtime_bus.get(), nullptr, nullptr);
  }
  // Our one line, and nothing of the engine's: it neither ends the program
  // nor warns of its sandbox's proxy, the accessibility bus or a session
  // bus it cannot find. Only with no bus at all may its pages say once
  // that they found none, which our line told.
  const std::string said = velumo->stderr_text();
  std::istringstream lines(said);
  int ours = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("velumo: ")) {
      ++ours;
      EXPECT_EQ(line, "velumo: connecting to the session bus " + address + ": " +
                          (c.reason ? c.reason : "") +
                          (own_bus ? "; the pages run on a session bus of their own: no media "
                                     "controls"
                                   : "; the pages run without the session bus: no media controls"));
    } else if (own_bus || !c.reason) {
      EXPECT_EQ(line, "") << said;
    } else if (!line.empty()) {
      EXPECT_THAT(line, HasSubstr("WARNING **: ")) << line;
      EXPECT_THAT(line, HasSubstr("Unable to get session D-Bus address")) << line;
    }
  }
  EXPECT_EQ(ours, c.reason ? 1 : 0) << said;
}

// Killed, the program cannot end its bus itself: the kernel tells the bus.
TEST_F(VelumoTest, ItsOwnSessionBusEndsWhenTheProgramIsKilled) {
  TempDir bus_folder;
  {
    const ScopedVariable session_bus("DBUS_SESSION_BUS_ADDRESS",
                                     "unix:path=" + bus_folder.file("gone") + "/bus");
    start();
  }
  const std::vector<ProcessStart> bus = bus_below(velumo->pid());
  ASSERT_FALSE(bus.empty()) << velumo->stderr_text();
  ASSERT_EQ(kill(velumo->pid(), SIGKILL), 0);
  EXPECT_EQ(velumo->wait_exit(10s), -SIGKILL);
  EXPECT_TRUE(pump_until(
      [&] { return std::none_of(bus.begin(), bus.end(), still_there); }, 10s))
      << "the program's session bus outlived it";
}

INSTANTIATE_TEST_SUITE_P(
    Buses, DeadSessionBusTest,
    ::testing::Values(
        DeadSessionBus{"FolderGone", BusFault::folder_gone,
                       "Could not connect: No such file or directory"},
        DeadSessionBus{"SocketGone", BusFault::socket_gone,
                       "Could not connect: No such file or directory"},
        DeadSessionBus{"RefusesConnections", BusFault::refuses,
                       "Could not connect: Connection refused"},
        DeadSessionBus{"NeverAnswers", BusFault::never_answers, "no answer within 5 s"},
        DeadSessionBus{"NotAnAddress", BusFault::malformed,
                       "Address element \u201cnonsense\u201d does not contain a colon (:)"},
        DeadSessionBus{"NoneNamedNoneInTheRuntimeFolder", BusFault::none_named,
                       "Could not connect: No such file or directory"},
        DeadSessionBus{"NoneNamedOneInTheRuntimeFolder",
                       BusFault::none_named_one_in_the_runtime_folder, nullptr},
        DeadSessionBus{"FolderGoneAndNoDaemonToStart", BusFault::folder_gone,
                       "Could not connect: No such file or directory", false},
        DeadSessionBus{"NoneNamedAndNoDaemonToStart", BusFault::none_named,
                       "Could not connect: No such file or directory", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo
