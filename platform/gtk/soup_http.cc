#include "platform/gtk/soup_http.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/error.h"
#include "platform/gtk/tls_words.h"
#include "platform/rules/event_boundary.h"
#include "platform/rules/translate.h"
#include "platform/rules/url_policy.h"

namespace velumo::gtk {

using glib::GErrorPtr;
using glib::GObjectPtr;

namespace {

// How much of a body is read at a time.
constexpr gsize kPiece = 64 * 1024;

using UriPtr = std::unique_ptr<GUri, decltype(&g_uri_unref)>;

// The address of `url` to send a message to; throws for one that cannot be.
UriPtr http_address(const std::string& url) {
  // TRANSLATORS: {0} is an address.
  const std::string action = fill(tr("fetching {0}"), {url});
  const std::optional<Text> scheme = url_scheme(url);
  if (scheme != "http" && scheme != "https")
    throw Error(action, tr("it is not an http: or https: address"));
  GError* raw_error = nullptr;
  UriPtr uri(g_uri_parse(url.c_str(), GUriFlags(SOUP_HTTP_URI_FLAGS), &raw_error), g_uri_unref);
  GErrorPtr error(raw_error);
  if (!uri)
    throw Error(action, error ? Text(error->message) : tr("it is not a well-formed address"));
  const char* host = g_uri_get_host(uri.get());
  if (!host || !*host) throw Error(action, tr("it names no host"));
  return uri;
}

}  // namespace

// One request from its start to its answer. The caller's Request holds it,
// and so does each operation under way, whose callback may come after the
// caller has let go: it lives until the last of them ends. It waits for
// exactly one operation at a time (the send, then each read of the body).
struct SoupHttp::Exchange : std::enable_shared_from_this<Exchange> {
  Exchange(SoupHttp& owner, GObjectPtr<SoupMessage> sent, Done on_done)
      : http(&owner), done(std::move(on_done)), message(std::move(sent)) {}

  /// True until the answer is given or the request is let go.
  bool waiting() const { return http != nullptr; }
  void start(std::chrono::milliseconds timeout);
  /// Ends the request with no answer.
  void let_go();

  // The steps of the answer.
  void sent(GObjectPtr<GInputStream> stream, GErrorPtr error);
  void read_more();
  void read(gssize count, GErrorPtr error);
  void finish(HttpAnswer answer);
  void detach();

  // Each operation's callback holds the exchange.
  std::shared_ptr<Exchange>* hold() { return new std::shared_ptr<Exchange>(shared_from_this()); }
  static std::shared_ptr<Exchange> held(gpointer data) {
    std::unique_ptr<std::shared_ptr<Exchange>> hold(static_cast<std::shared_ptr<Exchange>*>(data));
    return std::move(*hold);
  }

  static void on_sent(GObject* session, GAsyncResult* result, gpointer data);
  static void on_read(GObject* stream, GAsyncResult* result, gpointer data);
  static gboolean on_timeout(gpointer data);
  static gboolean on_accept_certificate(SoupMessage*, GTlsCertificate*, GTlsCertificateFlags errors,
                                        gpointer data);

  SoupHttp* http;  // nullptr once the request has ended
  Done done;
  Text out_of_time;  // the failure when the time runs out
  GObjectPtr<SoupMessage> message;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  glib::SignalConnection certificate_check;
  GObjectPtr<GInputStream> body;
  std::optional<GTlsCertificateFlags> refused;  // why the certificate was refused
  guint timer = 0;
  HttpAnswer answer;
  std::array<char, kPiece> piece;
};

// The caller's hold on an exchange: letting go of it ends the request.
class SoupHttp::Request : public HttpRequest {
 public:
  explicit Request(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
  ~Request() override { exchange_->let_go(); }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

 private:
  std::shared_ptr<Exchange> exchange_;
};

void SoupHttp::Exchange::start(std::chrono::milliseconds timeout) {
  out_of_time = timeout_failure(timeout);
  certificate_check = glib::SignalConnection(message.get(), "accept-certificate",
                                             G_CALLBACK(on_accept_certificate), this);
  soup_session_send_async(http->session_.get(), message.get(), G_PRIORITY_DEFAULT,
                          cancellable.get(), on_sent, hold());
  const auto interval = std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 0, G_MAXUINT);
  timer = g_timeout_add(static_cast<guint>(interval), on_timeout, this);
  http->under_way_.push_back(this);
}

void SoupHttp::Exchange::detach() {
  done = nullptr;
  if (timer) g_source_remove(std::exchange(timer, 0));
  if (http) std::erase(http->under_way_, this);
  http = nullptr;
}

void SoupHttp::Exchange::let_go() {
  if (!waiting()) return;
  detach();
  g_cancellable_cancel(cancellable.get());  // its callback comes and finds no one waiting
}

void SoupHttp::Exchange::finish(HttpAnswer whole) {
  Done receiver = std::exchange(done, nullptr);
  detach();
  g_cancellable_cancel(cancellable.get());  // a read still under way when the time ran out
  if (receiver) receiver(std::move(whole));
}

void SoupHttp::Exchange::sent(GObjectPtr<GInputStream> stream, GErrorPtr error) {
  if (!waiting()) return;
  if (!stream) {
    finish({.failure = refused ? certificate_problem(*refused) : Text(error->message)});
    return;
  }
  answer.status = static_cast<int>(soup_message_get_status(message.get()));
  const char* type = soup_message_headers_get_one(soup_message_get_response_headers(message.get()),
                                                  "Content-Type");
  answer.content_type = type ? type : "";
  body = std::move(stream);
  read_more();
}

void SoupHttp::Exchange::read_more() {
  g_input_stream_read_async(body.get(), piece.data(), piece.size(), G_PRIORITY_DEFAULT,
                            cancellable.get(), on_read, hold());
}

void SoupHttp::Exchange::read(gssize count, GErrorPtr error) {
  if (!waiting()) return;
  if (count < 0) {  // cut off: what came, and why the rest did not
    answer.failure = error->message;
    return finish(std::move(answer));
  }
  if (count == 0) return finish(std::move(answer));
  if (answer.body.size() + static_cast<std::size_t>(count) > kMaxBody)
    return finish({.failure = too_large_failure()});
  answer.body.append(piece.data(), static_cast<std::size_t>(count));
  read_more();
}

void SoupHttp::Exchange::on_sent(GObject* session, GAsyncResult* result, gpointer data) {
  std::shared_ptr<Exchange> self = held(data);
  GError* raw_error = nullptr;
  GObjectPtr<GInputStream> stream(
      soup_session_send_finish(SOUP_SESSION(session), result, &raw_error));
  GErrorPtr error(raw_error);
  run_guarded([&] { self->sent(std::move(stream), std::move(error)); });
}

void SoupHttp::Exchange::on_read(GObject* stream, GAsyncResult* result, gpointer data) {
  std::shared_ptr<Exchange> self = held(data);
  GError* raw_error = nullptr;
  const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &raw_error);
  GErrorPtr error(raw_error);
  run_guarded([&] { self->read(count, std::move(error)); });
}

gboolean SoupHttp::Exchange::on_timeout(gpointer data) {
  std::shared_ptr<Exchange> self = static_cast<Exchange*>(data)->shared_from_this();
  self->timer = 0;  // this source ends here
  run_guarded([&] { self->finish({.failure = self->out_of_time}); });
  return G_SOURCE_REMOVE;
}

gboolean SoupHttp::Exchange::on_accept_certificate(SoupMessage*, GTlsCertificate*,
                                                   GTlsCertificateFlags errors, gpointer data) {
  static_cast<Exchange*>(data)->refused = errors;
  return FALSE;  // no exception: the system's trust decides
}

SoupHttp::SoupHttp(TextView user_agent)
    : session_(glib::adopt(soup_session_new_with_options(
          "user-agent", std::string(user_agent).c_str(),
          // No timeout of the session's own between reads: each request has its own in all.
          "timeout", 0u, nullptr))) {}

SoupHttp::~SoupHttp() {
  while (!under_way_.empty()) under_way_.back()->let_go();
  soup_session_abort(session_.get());
}

std::unique_ptr<HttpRequest> SoupHttp::get(TextView url, Done done,
                                           std::chrono::milliseconds timeout) {
  UriPtr address = http_address(std::string(url));
  auto exchange = std::make_shared<Exchange>(
      *this, glib::adopt(soup_message_new_from_uri("GET", address.get())), std::move(done));
  exchange->start(timeout);
  return std::make_unique<Request>(std::move(exchange));
}

}  // namespace velumo::gtk
