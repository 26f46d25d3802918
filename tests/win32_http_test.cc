// WinHttp against a real HTTP server on 127.0.0.1, in the UI thread's
// message loop: on Windows, or under Wine.
// Windows' sockets come before the rest of Windows.
#include <winsock2.h>

#include "platform/win32/win_http.h"
#include "platform/win32/win32_resolver.h"
#include "radio/station_service.h"
#include "tests/fakes/fake_widget_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"

namespace velumo::win32 {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Checks WinHttp, Win32Resolver and the station service that uses both, over real sockets. A test
// starts a request or look-up, keeps the object it gets back, and runs pump_until so that the
// answer can reach its callback through this thread's messages; dropping the object cancels the
// callback. PageServer plays the far end on a second thread and shares its record of requests
// under a mutex, while ClosedPort supplies an address that refuses. Callbacks write to locals of
// the test, so those locals have to outlive the request.
constexpr const char* kUserAgent = "Velumo/1.00";

struct Page {
  int status = 200;
  std::string content_type = "application/json";
  std::string body = {};
  bool answers = true;                 // false: holds the connection open without a word
  std::chrono::milliseconds delay{0};  // how long the answer is held back
};

// An HTTP server on 127.0.0.1 at a port the system picks, on a thread of its
// own, one connection at a time: each path answers as its page says; others
// are not found. It keeps the head of each request.
class PageServer {
 public:
  // The port is left at zero, so bind picks a free one and getsockname reads it back for url().
  // listen runs before the thread starts: a client that connects as soon as the constructor
  // returns waits in the queue even if serve() has not reached accept. serve() reads pages_
  // without the mutex, so pages_ must not change after this.
  explicit PageServer(std::map<std::string, Page> pages) : pages_(std::move(pages)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(listener_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~PageServer() {
    // Closing the listener makes the waiting accept fail, which is how serve() ends; joining first
    // would wait forever. The held sockets are closed after the join, when no other thread can
    // touch held_.
    closesocket(listener_);
    thread_.join();
    for (SOCKET held : held_) closesocket(held);
    WSACleanup();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> heads() const {
    std::lock_guard lock(mutex_);
    return heads_;
  }
  int requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(path);
    return found == requests_.end() ? 0 : found->second;
  }

 private:
  void serve() {
    for (;;) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const int count = recv(client, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        head.append(buffer, static_cast<std::size_t>(count));
      }
      // "GET /path?query HTTP/1.1"
      const std::size_t start = head.find(' ') + 1;
      // For "GET /forecast?latitude=1 HTTP/1.1" start is 4 and the question mark is at 13, so path
      // is the 9 characters "/forecast"; pages are looked up without their query. For an empty
      // head, find gives npos, adding 1 wraps start to 0, and the path is empty.
      const std::string path = head.substr(start, head.find_first_of(" ?", start) - start);
      {
        // Recorded before anything is sent, so a test that has its answer also finds the request
        // in heads() and requests().
        std::lock_guard lock(mutex_);
        heads_.push_back(head);
        ++requests_[path];
      }
      auto found = pages_.find(path);
      const Page page = found != pages_.end() ? found->second : Page{.status = 404, .body = ""};
      // The client sees an accepted connection and then silence; the loop goes on to serve others
      // while the socket stays open until the destructor.
      if (!page.answers) {
        held_.push_back(client);
        continue;
      }
      if (page.delay.count() > 0) std::this_thread::sleep_for(page.delay);  // a slow server
      const std::string answer = "HTTP/1.1 " + std::to_string(page.status) +
                                 " Status\r\nContent-Type: " + page.content_type +
                                 "\r\nContent-Length: " + std::to_string(page.body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + page.body;
      send(client, answer.data(), static_cast<int>(answer.size()), 0);
      shutdown(client, SD_SEND);
      closesocket(client);
    }
  }

  std::map<std::string, Page> pages_;
  SOCKET listener_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> heads_;
  std::map<std::string, int> requests_;
  std::vector<SOCKET> held_;  // the server thread's
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: bound, so that no one else
// takes it while the test runs, but never listening.
class ClosedPort {
 public:
  ClosedPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() {
    closesocket(socket_);
    WSACleanup();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  SOCKET socket_;
  int port_ = 0;
};

// Handles the thread's messages until `done()` holds or `timeout` passes,
// sleeping until a message comes.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  // The deadline is fixed once, so a stream of messages cannot push it back; done() is asked again
  // after each message.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // Less than a whole millisecond rounds down to 0 and counts as expired. The check also keeps a
    // negative value out of the DWORD cast below.
    if (left.count() <= 0) break;
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      continue;
    }
    // MWMO_INPUTAVAILABLE makes the wait return for input already in the queue, even if an earlier
    // peek has seen it; without the flag the thread could sleep beside a waiting message. A change
    // that posts no message is noticed at the next message or at the deadline.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  return done();
}

std::string described(const HttpAnswer& answer) {
  return "status " + (answer.status ? std::to_string(*answer.status) : std::string("none")) + ", " +
         std::to_string(answer.body.size()) + " bytes of \"" + answer.content_type +
         "\", failure \"" + answer.failure + "\"";
}

class WinHttpTest : public ::testing::Test {
 protected:
  // Fetches `url` and waits for its answer, which never comes from inside get().
  HttpAnswer answer_of(const std::string& url, std::chrono::milliseconds timeout = Http::kTimeout) {
    std::optional<HttpAnswer> answer;
    // The request is declared after answer, so it is destroyed first; if the wait times out, that
    // cancels the callback before the variable it writes to is gone.
    auto request = http.get(
        url, [&answer](HttpAnswer came) { answer = std::move(came); }, timeout);
    EXPECT_FALSE(answer) << "answered from inside get()";
    EXPECT_TRUE(pump_until([&] { return answer.has_value(); })) << "no answer from " << url;
    return answer.value_or(HttpAnswer{.failure = "(no answer at all)"});
  }

  WinHttp http{kUserAgent};
};

TEST_F(WinHttpTest, AnAnswerBringsItsBodyAndContentTypeAndTheRequestItsUserAgent) {
  PageServer server(
      {{"/forecast",
        {.content_type = "application/json; charset=utf-8", .body = R"({"t":21.5})"}}});
  const HttpAnswer answer = answer_of(server.url("/forecast?latitude=1&longitude=2"));
  EXPECT_EQ(answer.status, 200) << described(answer);
  EXPECT_EQ(answer.body, R"({"t":21.5})");
  EXPECT_EQ(answer.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(answer.failure, "");
  const std::vector<std::string> heads = server.heads();
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_THAT(heads[0], HasSubstr("GET /forecast?latitude=1&longitude=2 HTTP/1.1\r\n"));
  EXPECT_THAT(heads[0], HasSubstr("\r\nUser-Agent: Velumo/1.00\r\n")) << heads[0];
}

// The caller reads the service's error object from the body.
TEST_F(WinHttpTest, AnErrorStatusIsAnAnswerWithItsBody) {
  const std::string error = R"({"error":true,"reason":"no such place"})";
  PageServer server({{"/search", {.status = 404, .body = error}}});
  const HttpAnswer answer = answer_of(server.url("/search"));
  // The failure text is for requests that got no answer. Here the server did answer, so it stays
  // empty and the status tells of the error.
  EXPECT_EQ(answer.status, 404) << described(answer);
  EXPECT_EQ(answer.body, error);
  EXPECT_EQ(answer.content_type, "application/json");
  EXPECT_EQ(answer.failure, "");
}

TEST_F(WinHttpTest, ARefusedConnectionIsAFailure) {
  ClosedPort closed;
  const HttpAnswer answer = answer_of(closed.url("/forecast"));
  EXPECT_EQ(answer.status, std::nullopt) << described(answer);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(answer.failure, "could not connect to the server (12029)");
}

// At namespace scope because a TIMERPROC has no place for a capture; a lambda that captured a
// local would not convert to one.
std::atomic<int> ticks{0};

TEST_F(WinHttpTest, AServerThatNeverAnswersRunsOutOfTimeWhileTheLoopRuns) {
  PageServer server({{"/forecast", {.answers = false}}});
  ticks = 0;
  // With no window, the timer's WM_TIMER messages go to this thread's queue and its callback runs
  // from DispatchMessageW in pump_until, so ticks grows only while the loop turns. SetTimer picks
  // the id, which KillTimer needs.
  const UINT_PTR ticker = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++ticks; });
  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer = answer_of(server.url("/forecast"), 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  KillTimer(nullptr, ticker);
  EXPECT_EQ(answer.status, std::nullopt) << described(answer);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(answer.failure, "no answer within 300 ms");
  EXPECT_GE(took, 300ms);
  EXPECT_GT(ticks, 0) << "the message loop stood still while the request waited";
  EXPECT_EQ(server.requests("/forecast"), 1);
}

// Requests let go before their timeouts: by the time a later answer held back
// longer than those has come, none of them has called anyone.
TEST_F(WinHttpTest, DestroyingARequestOrTheSessionCancelsIt) {
  // The 400 ms of /late exceed the 200 ms timeouts of the cancelled requests, so a callback left
  // alive would have fired before "late" arrives.
  PageServer server({{"/held", {.answers = false}}, {"/late", {.body = "late", .delay = 400ms}}});
  int calls = 0;
  const auto count = [&](HttpAnswer) { ++calls; };
  http.get(server.url("/held"), count, 200ms).reset();  // before it even connects
  auto held = http.get(server.url("/held"), count, 200ms);
  auto session = std::make_unique<WinHttp>(kUserAgent);
  auto held_by_the_session = session->get(server.url("/held"), count, 200ms);
  ASSERT_TRUE(pump_until([&] { return server.requests("/held") >= 2; }));
  held.reset();     // while the server holds the answer back
  session.reset();  // the request outlives the session
  EXPECT_EQ(answer_of(server.url("/late")).body, "late");
  // A cancelled request is silent: neither an answer nor a timeout failure may reach count.
  EXPECT_EQ(calls, 0);
}

TEST_F(WinHttpTest, ARequestMayBeDestroyedFromItsOwnCallback) {
  PageServer server({{"/forecast", {.body = "{}"}}});
  std::optional<HttpAnswer> answer;
  std::unique_ptr<HttpRequest> request = http.get(server.url("/forecast"), [&](HttpAnswer came) {
    // Destroys the request whose callback is running. The next line still uses the lambda's
    // captures, so the callable must stay alive until it returns, even though its request is gone.
    request.reset();
    answer = std::move(came);
  });
  ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->body, "{}");
  EXPECT_EQ(request, nullptr);
}

TEST_F(WinHttpTest, AnAddressNoRequestCanBeMadeForThrows) {
  const struct {
    const char* url;
    // Null where the wording is left open; the test then asks just for a reason that is not empty.
    const char* reason;
  } kCases[] = {
      {"ftp://example.com/forecast", "it is not an http: or https: address"},
      {"forecast.json", "it is not an http: or https: address"},
      {"http:///forecast", nullptr},
  };
  for (const auto& bad : kCases) {
    SCOPED_TRACE(bad.url);
    try {
      // The error must come as a throw from get() itself, not later through the callback; both
      // other outcomes add a failure.
      auto request = http.get(bad.url, [](HttpAnswer) { ADD_FAILURE() << "answered"; });
      ADD_FAILURE() << "a request was made";
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), std::string("fetching ") + bad.url);
      if (bad.reason) {
        EXPECT_EQ(error.reason(), bad.reason);
      }
      EXPECT_FALSE(error.reason().empty());
    }
  }
}

// The resolver on Winsock: the loopback name's addresses, the name of an
// address, a look-up that fails, and one let go before its answer.
TEST(Win32ResolverTest, LooksUpAddressesAndNamesInTheMessageLoop) {
  Win32Resolver resolver;
  std::optional<std::pair<std::vector<Text>, Text>> found;
  const auto keep = [&](std::vector<Text> answers, Text failure) {
    found.emplace(std::move(answers), std::move(failure));
  };
  // lookup is assigned anew for each question, which destroys the one before it; by then that one
  // has answered.
  auto lookup = resolver.addresses("localhost", keep);
  EXPECT_FALSE(found) << "answered from inside addresses()";
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }));
  EXPECT_THAT(found->first, ::testing::Contains(::testing::AnyOf("127.0.0.1", "::1")));
  EXPECT_EQ(found->second, "");

  found.reset();
  lookup = resolver.names("127.0.0.1", keep);
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }));
  ASSERT_EQ(found->first.size(), 1u) << found->second;
  EXPECT_FALSE(found->first[0].empty());

  found.reset();
  lookup = resolver.names("not an address", keep);
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }));
  EXPECT_TRUE(found->first.empty());
  EXPECT_EQ(found->second, "not an IP address");

  int late = 0;
  // Let go in the same statement. The second look-up of the same name gives this one time to
  // answer if it were still alive.
  resolver.addresses("localhost", [&](std::vector<Text>, Text) { ++late; }).reset();
  found.reset();
  lookup = resolver.addresses("localhost", keep);
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }));
  EXPECT_EQ(late, 0);
}

// The station service on Windows' own ports: a playlist fetched with WinHTTP
// and read into the page that plays it.
TEST_F(WinHttpTest, AStationsPlaylistIsFetchedAndItsStreamsServed) {
  PageServer server({{"/groove.pls",
                      {.content_type = "audio/x-scpls",
                       .body = "[playlist]\r\nNumberOfEntries=1\r\nFile1=http://127.0.0.1:9/"
                               "groove-128-mp3\r\nTitle1=Groove Salad\r\nVersion=2\r\n"}}});
  testing::FakeWidgetHost host;
  testing::FakeWebView player("player", nullptr);
  Win32Resolver resolver;
  StationService station({host, http, resolver, player},
                         {StationSetting::Kind::address, server.url("/groove.pls")},
                         "velumo://radio/");
  station.start();
  // The playlist arrives through the message loop, so the navigation has to be waited for; by then
  // the page must have been served.
  ASSERT_TRUE(pump_until([&] { return !player.navigations().empty(); }));
  EXPECT_EQ(player.navigations().front(), "velumo://radio/");
  const std::string page = player.served().at("velumo://radio/");
  EXPECT_THAT(page, HasSubstr("<title>Groove Salad</title>"));
  EXPECT_THAT(page, HasSubstr("<source src=\"http://127.0.0.1:9/groove-128-mp3\">"));
  EXPECT_THAT(server.heads().at(0), HasSubstr("User-Agent: Velumo/1.00"));
}

}  // namespace
}  // namespace velumo::win32
