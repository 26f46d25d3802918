// SoupHttp against real servers on 127.0.0.1: a SoupServer for well-formed
// answers, a server of raw bytes for answers no well-behaved server gives, and
// an HTTPS server whose certificate the system does not trust.
#include "platform/gtk/soup_http.h"

#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tests/support/gui_support.h"
#include "tests/support/https_server.h"
#include "tests/support/test_server.h"

namespace velumo::gtk {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using velumo::testing::pump_until;
using velumo::testing::TestServer;

using glib::adopt;
using glib::GObjectPtr;

// SendsItsUserAgentAndNoOther spells this value out again in the header line it looks for, so
// change both together.
constexpr const char* kUserAgent = "Velumo/1.00";

// Port 0 lets the system pick a free port when the address is bound, so servers and tests running
// side by side do not collide. Whoever binds it has to read the real port back from the socket.
GObjectPtr<GSocketAddress> loopback_address() {
  GObjectPtr<GInetAddress> loopback(adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4)));
  return GObjectPtr<GSocketAddress>(adopt(g_inet_socket_address_new(loopback.get(), 0)));
}

// A server that answers every request, whatever it asks, with the same bytes
// as they stand, and then closes the connection. It keeps the head of each
// request as it came.
class RawServer {
 public:
  // Binds and learns its port before it returns, so url() is usable at once. Connections are only
  // taken up, and answered, while the main loop runs, which in these tests means inside
  // pump_until.
  explicit RawServer(std::string response)
      : response_(std::move(response)),
        service_(adopt(g_socket_service_new())),
        stop_(adopt(g_cancellable_new())) {
    // Receives a reference to the address really bound, which carries the port the system chose in
    // place of 0.
    GSocketAddress* raw_bound = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), loopback_address().get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                       &raw_bound, nullptr))
      throw std::runtime_error("the raw server cannot listen");
    GObjectPtr<GSocketAddress> bound(raw_bound);
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
    g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(service_.get());
  }
  // Cancelling does not end a pending read or write on the spot: its callback still runs in a
  // later turn of the loop, when this object is gone. That is why a Connection holds its own
  // reference to the cancellable and asks it before it follows its pointer back here.
  ~RawServer() {
    g_cancellable_cancel(stop_.get());  // connections still open end without us
    g_socket_service_stop(service_.get());
    g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
    g_signal_handlers_disconnect_by_data(service_.get(), this);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  /// The head of each request that came, in full.
  const std::vector<std::string>& heads() const { return heads_; }

 private:
  // One client's connection, from its request's head to the answer written.
  struct Connection {
    // Not owned, and valid only as long as `stop` is not cancelled.
    RawServer* server;
    GObjectPtr<GCancellable> stop;  // the server's: cancelled once it has ended
    // This reference keeps the connection open after the "incoming" handler has returned.
    GObjectPtr<GSocketConnection> socket;
    std::string head;
    // A copy of the response, because the asynchronous write does not copy its bytes: they must
    // stay in place until on_written, even if the server is destroyed meanwhile.
    std::string answer;
    // The read fills this after read_on has returned, so it has to live on the heap with the rest
    // of the connection and not on a stack.
    std::array<char, 4096> buffer;
  };

  // The new Connection has no owner in the server. It travels as the user data of the pending
  // operation, and the callback that ends the exchange deletes it.
  static gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer data) {
    auto* self = static_cast<RawServer*>(data);
    read_on(
        new Connection{self, glib::retain(self->stop_.get()), glib::retain(socket), {}, {}, {}});
    return TRUE;
  }
  // Hands the connection over to on_read, which gets it back as a plain pointer, so the caller
  // must have given up its own hold on it.
  static void read_on(Connection* connection) {
    g_input_stream_read_async(g_io_stream_get_input_stream(G_IO_STREAM(connection->socket.get())),
                              connection->buffer.data(), connection->buffer.size(),
                              G_PRIORITY_DEFAULT, connection->stop.get(), on_read, connection);
  }
  // Takes the connection back into a unique_ptr, so that a plain return frees it and closes
  // nothing by hand. The two ways that go on, another read or the write, release it to the next
  // callback.
  static void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Connection> connection(static_cast<Connection*>(data));
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
    // The cancellable is asked as well as the count, because a read may have succeeded just before
    // the server was destroyed, and `server` must not be followed then. A count of 0 means the
    // client closed the connection, and -1 an error.
    if (g_cancellable_is_cancelled(connection->stop.get()) || count <= 0) return;
    connection->head.append(connection->buffer.data(), static_cast<std::size_t>(count));
    // Searches all that has come so far and not just the last piece, since the blank line may be
    // split between two reads, "\r\n" ending one and "\r\n" beginning the next.
    if (connection->head.find("\r\n\r\n") == std::string::npos)
      return read_on(connection.release());
    RawServer& server = *connection->server;
    // Kept before the answer is written, so a test that has its answer also finds the head here.
    server.heads_.push_back(connection->head);
    connection->answer = server.response_;
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection->socket.get()));
    g_output_stream_write_all_async(out, connection->answer.data(), connection->answer.size(),
                                    G_PRIORITY_DEFAULT, connection->stop.get(), on_written,
                                    connection.get());
    // The callback runs from the main loop and not from inside the call above, so the connection
    // is still ours to release here. From now on on_written owns it.
    connection.release();
  }
  // Never touches the server, so unlike on_read it needs no look at the cancellable. The result of
  // the write is dropped: the connection is closed either way.
  static void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Connection> connection(static_cast<Connection*>(data));
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
    // Closing is part of the answer. With "Content-Length: 100" and nine bytes sent, it is the
    // close that tells the client the rest will not come.
    g_io_stream_close(G_IO_STREAM(connection->socket.get()), nullptr, nullptr);
  }

  std::string response_;
  GObjectPtr<GSocketService> service_;
  GObjectPtr<GCancellable> stop_;
  int port_ = 0;
  std::vector<std::string> heads_;
};

// A port on 127.0.0.1 where nothing listens: bound, so that no one else
// takes it while the test runs, but never listening, so connections to it
// are refused.
class ClosedPort {
 public:
  // Connecting to the port is refused because g_socket_listen is not called on this socket.
  ClosedPort()
      : socket_(adopt(g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM,
                                   G_SOCKET_PROTOCOL_TCP, nullptr))) {
    if (!socket_ || !g_socket_bind(socket_.get(), loopback_address().get(), FALSE, nullptr))
      throw std::runtime_error("cannot bind a port");
    GObjectPtr<GSocketAddress> bound(adopt(g_socket_get_local_address(socket_.get(), nullptr)));
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  // Keeps the port taken for as long as this object lives, so it must outlive the request made to
  // it.
  GObjectPtr<GSocket> socket_;
  int port_ = 0;
};

// Text for the message of a failed expectation. The body appears only as its size, since one test
// fetches bodies of Http::kMaxBody bytes.
std::string described(const HttpAnswer& answer) {
  return "status " + (answer.status ? std::to_string(*answer.status) : std::string("none")) + ", " +
         std::to_string(answer.body.size()) + " bytes of \"" + answer.content_type +
         "\", failure \"" + answer.failure + "\"";
}

class SoupHttpTest : public ::testing::Test {
 protected:
  // Starts a GET of `url` whose answer lands in `into`.
  std::unique_ptr<HttpRequest> fetch(const std::string& url, std::optional<HttpAnswer>& into,
                                     std::chrono::milliseconds timeout = Http::kTimeout) {
    // The callback writes through a reference, so `into` must outlive the request. The caller has
    // to keep the returned request too, because letting go of it cancels it.
    return http.get(
        url, [&into](HttpAnswer answer) { into = std::move(answer); }, timeout);
  }
  // Fetches `url` and waits for its answer, which never comes from inside get().
  HttpAnswer answer_of(const std::string& url, std::chrono::milliseconds timeout = Http::kTimeout) {
    // Declared before the request, so that it is destroyed after it and the callback has no moment
    // in which it could write to a dead object.
    std::optional<HttpAnswer> answer;
    auto request = fetch(url, answer, timeout);
    EXPECT_FALSE(answer) << "answered from inside get()";
    EXPECT_TRUE(pump_until([&] { return answer.has_value(); })) << "no answer from " << url;
    // A missing answer becomes one with a failure text, so the caller's expectations fail with a
    // readable message instead of reading an empty optional.
    return answer.value_or(HttpAnswer{.failure = "(no answer at all)"});
  }

  // Declared before `http`, so the session is destroyed first and the server is still there while
  // it goes.
  TestServer server;
  SoupHttp http{kUserAgent};
};

TEST_F(SoupHttpTest, AnAnswerBringsItsBodyAndContentType) {
  server.serve("/forecast",
               {.content_type = "application/json; charset=utf-8", .body = R"({"t":21.5})"});
  const HttpAnswer answer = answer_of(server.url("/forecast?latitude=1&longitude=2"));
  EXPECT_EQ(answer.status, 200) << described(answer);
  EXPECT_EQ(answer.body, R"({"t":21.5})");
  EXPECT_EQ(answer.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(answer.failure, "");
}

TEST_F(SoupHttpTest, SendsItsUserAgentAndNoOther) {
  // A RawServer, because the test needs the request's head exactly as it was sent.
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nok");
  const HttpAnswer answer = answer_of(raw.url("/stations"));
  EXPECT_EQ(answer.body, "ok") << described(answer);
  // Fatal, since the next line reads the first head.
  ASSERT_EQ(raw.heads().size(), 1u);
  const std::string& head = raw.heads()[0];
  // The line breaks on both sides pin the whole header line: a value with anything added after
  // "Velumo/1.00" would not match.
  EXPECT_THAT(head, HasSubstr("\r\nUser-Agent: Velumo/1.00\r\n")) << head;
  // The first and the last occurrence are the same one, so the header was not sent twice.
  EXPECT_EQ(head.find("User-Agent"), head.rfind("User-Agent")) << head;
}

TEST_F(SoupHttpTest, FollowsARedirect) {
  server.serve("/v2/forecast", {.content_type = "application/json", .body = "{}"});
  // The new address is on another port than the first, so the redirect also leads to another
  // server.
  RawServer moved("HTTP/1.1 301 Moved Permanently\r\nLocation: " + server.url("/v2/forecast") +
                  "\r\nContent-Length: 0\r\n\r\n");
  const HttpAnswer answer = answer_of(moved.url("/forecast"));
  EXPECT_EQ(answer.status, 200) << described(answer);
  EXPECT_EQ(answer.body, "{}");
  EXPECT_EQ(server.requests("/v2/forecast"), 1);
}

// The caller reads the service's error object from the body.
TEST_F(SoupHttpTest, AnErrorStatusIsAnAnswerWithItsBody) {
  const struct {
    int status;
    std::string body;
  } kCases[] = {
      {404, R"({"error":true,"reason":"no such place"})"},
      {500, R"({"error":true,"reason":"the database is away"})"},
  };
  for (const auto& error : kCases) {
    SCOPED_TRACE(error.status);
    // Both rounds use one path, so the second relies on a new serve() taking the place of the
    // first.
    server.serve("/search",
                 {.content_type = "application/json", .body = error.body, .status = error.status});
    const HttpAnswer answer = answer_of(server.url("/search"));
    EXPECT_EQ(answer.status, error.status) << described(answer);
    EXPECT_EQ(answer.body, error.body);
    EXPECT_EQ(answer.content_type, "application/json");
    EXPECT_EQ(answer.failure, "");
  }
}

TEST_F(SoupHttpTest, ARefusedConnectionIsAFailureInTheSystemsWords) {
  ClosedPort closed;
  const HttpAnswer answer = answer_of(closed.url("/forecast"));
  EXPECT_EQ(answer.status, std::nullopt) << described(answer);
  EXPECT_EQ(answer.body, "");
  // The words come from GIO and the system's error text, both of which follow the locale, so this
  // comparison needs an English one.
  EXPECT_EQ(answer.failure, "Could not connect to 127.0.0.1: Connection refused");
}

TEST_F(SoupHttpTest, AServerThatNeverAnswersRunsOutOfTimeWhileTheLoopRuns) {
  // The delay of -1 ms makes the server hold the answer back for good, so only the timeout can end
  // the request.
  server.serve("/forecast", {.body = "too late", .delay = -1ms});
  int ticks = 0;
  // Counts turns of the main loop during the wait. A get() that blocked for its 300 ms would leave
  // the count at 0.
  const guint ticker = g_timeout_add(
      10,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  const auto start = std::chrono::steady_clock::now();
  const HttpAnswer answer = answer_of(server.url("/forecast"), 300ms);
  const auto took = std::chrono::steady_clock::now() - start;
  // The timer holds a pointer to the local `ticks`, so it must be gone before this test returns.
  g_source_remove(ticker);
  EXPECT_EQ(answer.status, std::nullopt) << described(answer);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(answer.failure, "no answer within 300 ms");
  // Only a lower bound: a busy machine may be late, but the timeout must not strike early.
  EXPECT_GE(took, 300ms);
  EXPECT_GT(ticks, 0) << "the main loop stood still while the request waited";
  // The request did reach the server, so the time ran out waiting for the answer and not while
  // connecting, and it was not sent a second time.
  EXPECT_EQ(server.requests("/forecast"), 1);
}

TEST_F(SoupHttpTest, ABodyCutOffMidwayComesWithItsStatusAndWhy) {
  // Both responses deliver the same nine bytes. In the first, a whole chunk of 5 ("hello") is
  // followed by one that announces 6 bytes and brings 4 (" wor"); in the second, 100 bytes are
  // announced and 9 come.
  const struct {
    const char* how;
    std::string response;
  } kCases[] = {
      {"in a chunk",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
       "5\r\nhello\r\n6\r\n wor"},
      {"before its length",
       "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nhello wor"},
  };
  for (const auto& cut : kCases) {
    SCOPED_TRACE(cut.how);
    RawServer raw(cut.response);
    const HttpAnswer answer = answer_of(raw.url("/playlist"));
    EXPECT_EQ(answer.status, 200) << described(answer);
    EXPECT_EQ(answer.body, "hello wor");
    EXPECT_EQ(answer.content_type, "text/plain");
    EXPECT_THAT(answer.failure, Not(IsEmpty()));
    // The break itself must be reported, as soon as the connection closes, and not a timeout later
    // on.
    EXPECT_THAT(answer.failure, Not(HasSubstr("no answer within")));
  }
}

TEST_F(SoupHttpTest, ABodyLargerThanTheCapIsAFailure) {
  const struct {
    std::size_t size;
    // The cap is inclusive: exactly kMaxBody bytes are taken, and one more is refused.
    bool taken;
  } kCases[] = {{Http::kMaxBody, true}, {Http::kMaxBody + 1, false}};
  for (const auto& body : kCases) {
    SCOPED_TRACE(body.size);
    server.serve("/stations",
                 {.content_type = "application/json", .body = std::string(body.size, 'x')});
    const HttpAnswer answer = answer_of(server.url("/stations"));
    if (body.taken) {
      EXPECT_EQ(answer.status, 200) << described(answer);
      EXPECT_EQ(answer.body.size(), body.size);
      EXPECT_EQ(answer.failure, "");
    } else {
      // Unlike a body cut off midway, one that is too large leaves neither its status nor the part
      // already read.
      EXPECT_EQ(answer.status, std::nullopt) << described(answer);
      EXPECT_EQ(answer.body, "");
      EXPECT_EQ(answer.failure, "the answer is larger than 4 MiB");
    }
  }
}

TEST_F(SoupHttpTest, ACertificateTheSystemDoesNotTrustIsRefusedInTheWebViewsWords) {
  // Holds the certificate files. Declared before the server that is given their paths, so it is
  // removed after it.
  velumo::testing::TempDir certs;
  ASSERT_NO_THROW(velumo::testing::make_test_certificates(certs.path().string()));
  velumo::testing::HttpsServer https(certs.file("self.pem"), certs.file("self.key"), "{}");
  const HttpAnswer answer = answer_of(https.url("/forecast"));
  EXPECT_EQ(answer.status, std::nullopt) << described(answer);
  EXPECT_EQ(answer.body, "");
  EXPECT_EQ(answer.failure,
            "refused its certificate: it is signed by an authority the system does not trust");
  // The refusal must come during the handshake, before the path or any header has been sent.
  EXPECT_EQ(https.requests(), 0) << "asked over a connection not trusted";
}

// A request let go before its timeout: by the time a later answer held back
// longer than that timeout has come, the first has called no one.
TEST_F(SoupHttpTest, DestroyingARequestCancelsIt) {
  server.serve("/held", {.body = "never", .delay = -1ms});
  server.serve("/late", {.body = "late", .delay = 400ms});
  int calls = 0;
  // Every request to be cancelled shares this callback, so one count shows whether any of them, by
  // answer or by timeout, still called back.
  const auto count = [&](HttpAnswer) { ++calls; };
  http.get(server.url("/gone"), count, 200ms).reset();  // before it even connects
  auto held = http.get(server.url("/held"), count, 200ms);
  // Waits until the server has seen the request, so that the reset below hits one that is under
  // way.
  ASSERT_TRUE(pump_until([&] { return server.requests("/held") == 1; }));
  held.reset();  // while the server holds the answer back
  // Keeps the loop turning for about 400 ms, twice the 200 ms after which the cancelled requests
  // would have reported a timeout.
  EXPECT_EQ(answer_of(server.url("/late")).body, "late");
  EXPECT_EQ(calls, 0);
}

TEST_F(SoupHttpTest, ARequestMayBeDestroyedFromItsOwnCallback) {
  server.serve("/forecast", {.body = "{}"});
  std::optional<HttpAnswer> answer;
  // The callback goes on using its captures and its argument after it has destroyed the request,
  // so the implementation must keep the callback alive until it returns.
  std::unique_ptr<HttpRequest> request = http.get(server.url("/forecast"), [&](HttpAnswer a) {
    request.reset();
    answer = std::move(a);
  });
  ASSERT_TRUE(pump_until([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->body, "{}");
  EXPECT_EQ(request, nullptr);
}

// The requests outlive the session they were made on.
TEST_F(SoupHttpTest, DestroyingTheSessionCancelsEveryRequest) {
  server.serve("/held", {.body = "never", .delay = -1ms});
  server.serve("/late", {.body = "late", .delay = 400ms});
  // A session apart from the fixture's, which has to survive to fetch "/late" afterwards.
  auto session = std::make_unique<SoupHttp>(kUserAgent);
  int calls = 0;
  const auto count = [&](HttpAnswer) { ++calls; };
  auto held = session->get(server.url("/held"), count, 200ms);
  auto also_held = session->get(server.url("/held"), count, 200ms);
  ASSERT_TRUE(pump_until([&] { return server.requests("/held") == 2; }));
  // The loop does not run between this call and the reset, so this covers a request that was made
  // but has not got anywhere yet, next to the two that wait for their answer.
  auto not_yet_sent = session->get(server.url("/late"), count, 200ms);
  // The three request objects are destroyed only at the end of the test, so their destructors must
  // cope with a session that is gone.
  session.reset();
  EXPECT_EQ(answer_of(server.url("/late")).body, "late");
  EXPECT_EQ(calls, 0);
}

TEST_F(SoupHttpTest, AnAddressNoRequestCanBeMadeForThrows) {
  const struct {
    const char* url;
    const char* reason;  // nullptr: the system's own
  } kCases[] = {
      {"ftp://example.com/forecast", "it is not an http: or https: address"},
      {"file:///etc/passwd", "it is not an http: or https: address"},
      {"forecast.json", "it is not an http: or https: address"},
      {"", "it is not an http: or https: address"},
      {"http:///forecast", "it names no host"},
      {"http://[::1/forecast", nullptr},
  };
  for (const auto& bad : kCases) {
    SCOPED_TRACE(bad.url);
    try {
      // The error has to be thrown by get() itself; reaching the callback would also be a failure.
      auto request = http.get(bad.url, [](HttpAnswer) { ADD_FAILURE() << "answered"; });
      ADD_FAILURE() << "a request was made";
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), std::string("fetching ") + bad.url);
      // The last address has a bracket that is never closed. Its reason is the parser's own text,
      // so it is only checked not to be empty.
      if (bad.reason) {
        EXPECT_EQ(error.reason(), bad.reason);
      }
      EXPECT_THAT(error.reason(), Not(IsEmpty()));
    }
  }
}

}  // namespace
}  // namespace velumo::gtk
