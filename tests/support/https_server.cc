/*
 * Writes throwaway certificates with the openssl tool and serves one fixed page over TLS on a
 * loopback port. The certificate files must exist before a server is constructed from them.
 * Requests are handled only while the main loop runs, so a client that blocks the same thread gets
 * no answer.
 */
#include "tests/support/https_server.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace velumo::testing {
namespace {

// Runs `command` through the shell; throws when it fails.
void run(const std::string& command) {
  if (std::system((command + " 2>/dev/null").c_str()) != 0)
    throw std::runtime_error("failed: " + command);
}

}  // namespace

void make_test_certificates(const std::string& d) {
  run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Velumo-test-CA -keyout " + d +
      "/ca.key -out " + d + "/ca.pem");
  run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/site.key -out " +
      d + "/site.csr");
  // Signing a request does not by itself carry a subject alternative name over, and clients match
  // an IP address against that name, so it is passed as an extension file. The temporary stream
  // closes at the end of this statement, so openssl reads a complete file.
  std::ofstream(d + "/san.ext") << "subjectAltName=IP:127.0.0.1\n";
  run("openssl x509 -req -days 2 -in " + d + "/site.csr -CA " + d + "/ca.pem -CAkey " + d +
      "/ca.key -CAcreateserial -extfile " + d + "/san.ext -out " + d + "/site.pem");
  run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      d + "/self.key -out " + d + "/self.pem");
}

HttpsServer::HttpsServer(const std::string& cert, const std::string& key, std::string body)
    : body_(std::move(body)) {
  GError* raw_error = nullptr;
  certificate_.reset(g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &raw_error));
  // Takes ownership before the check, so the error is freed even when the constructor throws.
  // After a success raw_error is still null, as the listen call below needs.
  glib::GErrorPtr error(raw_error);
  if (!certificate_) throw std::runtime_error(error ? error->message : "no certificate");
  server_.reset(
      SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "tls-certificate", certificate_.get(), nullptr)));
  // The null path catches every path. The handler keeps a bare pointer to this object, which must
  // therefore stay at its address.
  soup_server_add_handler(server_.get(), nullptr, on_request, this, nullptr);
  glib::GObjectPtr<GInetAddress> loopback(
      glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4)));
  glib::GObjectPtr<GSocketAddress> address(
      glib::adopt(g_inet_socket_address_new(loopback.get(), 0)));
  const bool listening =
      soup_server_listen(server_.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &raw_error);
  error.reset(raw_error);
  if (!listening) throw std::runtime_error(error ? error->message : "cannot listen");
  // Port 0 let the system choose, so the real port is read back from the listening URI.
  GSList* uris = soup_server_get_uris(server_.get());
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

HttpsServer::~HttpsServer() { soup_server_disconnect(server_.get()); }

std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpsServer::on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                             gpointer data) {
  auto* self = static_cast<HttpsServer*>(data);
  ++self->requests_;
  soup_server_message_set_status(message, 200, nullptr);
  // libsoup takes its own copy, leaving body_ intact for the next request.
  soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                   self->body_.data(), self->body_.size());
}

}  // namespace velumo::testing
