/*
 * Answers HTTP requests from tables that a test fills, through one libsoup handler that gets the
 * server object as its user data. A request is counted and its query kept first; then a live
 * stream at the path wins over a page, and a path with neither gets a 404. A delayed page has its
 * answer set at once but is paused until a GLib timeout resumes it. Handler and timeouts run from
 * the main loop, so a test that blocks the loop gets no answer.
 */
#include "tests/support/test_server.h"

#include <stdexcept>
#include <vector>

namespace velumo::testing {
TestServer::TestServer(int port)
    : server_(SOUP_SERVER(soup_server_new("server-header", "velumo-test", nullptr))) {
  soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
  GError* raw_error = nullptr;
  const bool listening =
      soup_server_listen_local(server_.get(), port, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw_error);
  glib::GErrorPtr error(raw_error);
  if (!listening) throw std::runtime_error(std::string("test server: ") + error->message);
  // With port 0 the system picks the port, so the real one is read back from the listening
  // address. The caller owns both the list and its URIs.
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
  streams_.clear();  // their listeners' connections close, as when a station's server stops
  // A timeout left behind would fire with a pointer to a destroyed server.
  for (guint source : held_) g_source_remove(source);  // frees what it held
  soup_server_disconnect(server_.get());
}

void TestServer::serve(const std::string& path, TestPage page) { pages_[path] = std::move(page); }

void TestServer::stream(const std::string& path, std::vector<std::uint8_t> wav) {
  streams_[path] = std::make_unique<demo::LiveStream>(std::move(wav));
}

std::string TestServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestServer::url(const std::string& path) const { return "http://" + host() + path; }

std::string TestServer::last_query(const std::string& path) const {
  const auto found = queries_.find(path);
  return found == queries_.end() ? std::string() : found->second;
}

int TestServer::requests(const std::string& path) const {
  auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

void TestServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                            gpointer data) {
  auto* self = static_cast<TestServer*>(data);
  ++self->requests_[path];
  const char* query = g_uri_get_query(soup_server_message_get_uri(message));
  self->queries_[path] = query ? query : "";
  if (auto stream = self->streams_.find(path); stream != self->streams_.end())
    return stream->second->answer(message);
  auto found = self->pages_.find(path);
  if (found == self->pages_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  const TestPage& page = found->second;
  soup_server_message_set_status(message, page.status, nullptr);
  // The body is copied, so a later serve() at this path cannot change an answer still held back.
  soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY,
                                   page.body.data(), page.body.size());
  if (page.delay.count() == 0) return;
  soup_server_message_pause(message);
  if (page.delay.count() < 0) return;  // held for ever; freed with the connection
  // The id stays 0 until g_timeout_add_full() returns it. The extra reference keeps the message
  // alive until the destroy notify deletes the Held.
  auto* held = new Held{self, 0, glib::retain(message)};
  held->source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(page.delay.count()), on_delay_over,
                         held, [](gpointer data) { delete static_cast<Held*>(data); });
  self->held_.push_back(held->source);
}

gboolean TestServer::on_delay_over(gpointer data) {
  auto* held = static_cast<Held*>(data);
  // A finished source must leave the list, or the destructor would remove an id that no longer
  // exists. The Held itself is deleted after this returns, by the destroy notify.
  std::erase(held->server->held_, held->source);
  soup_server_message_unpause(held->message.get());
  return G_SOURCE_REMOVE;
}

}  // namespace velumo::testing
