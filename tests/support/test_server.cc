#include "tests/support/test_server.h"

#include <stdexcept>

namespace velumo::testing {
TestServer::TestServer(int port)
    : server_(soup_server_new("server-header", "velumo-test", nullptr)) {
  soup_server_add_handler(server_, nullptr, on_request, this, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error->message;
    g_error_free(error);
    g_object_unref(server_);
    throw std::runtime_error("test server: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestServer::~TestServer() {
  for (auto& [source, message] : held_) {
    g_source_remove(source);
    g_object_unref(message);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void TestServer::serve(const std::string& path, TestPage page) { pages_[path] = std::move(page); }

std::string TestServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::string TestServer::url(const std::string& path) const { return "http://" + host() + path; }

int TestServer::requests(const std::string& path) const {
  auto found = requests_.find(path);
  return found == requests_.end() ? 0 : found->second;
}

void TestServer::on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                            gpointer data) {
  auto* self = static_cast<TestServer*>(data);
  ++self->requests_[path];
  auto found = self->pages_.find(path);
  if (found == self->pages_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  const TestPage& page = found->second;
  soup_server_message_set_status(message, page.status, nullptr);
  soup_server_message_set_response(message, page.content_type.c_str(), SOUP_MEMORY_COPY,
                                   page.body.data(), page.body.size());
  if (page.delay.count() == 0) return;
  soup_server_message_pause(message);
  if (page.delay.count() < 0) return;  // held for ever; freed with the connection
  auto* held = new Held{self, 0, message};
  g_object_ref(message);
  held->source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(page.delay.count()), on_delay_over,
                         held, [](gpointer data) { delete static_cast<Held*>(data); });
  self->held_[held->source] = message;
}

gboolean TestServer::on_delay_over(gpointer data) {
  auto* held = static_cast<Held*>(data);
  held->server->held_.erase(held->source);
  soup_server_message_unpause(held->message);
  g_object_unref(held->message);
  return G_SOURCE_REMOVE;
}

}  // namespace velumo::testing
