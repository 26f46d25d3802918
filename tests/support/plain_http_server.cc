/*
 * Sends one fixed HTTP response, built in the constructor, to each connection accepted on an IPv4
 * loopback socket. The GLib socket service hands a connection to on_incoming, which reads the
 * request head with blocking calls, updates the counters and starts an asynchronous write.
 * on_written then closes the connection, which ends the exchange. The callbacks depend on a
 * running main loop, so a client that blocks that loop's thread while it waits gets no answer.
 */
#include "tests/support/plain_http_server.h"

#include <memory>
#include <stdexcept>

namespace velumo::testing {
namespace {

// One answer being written: the connection and the bytes, until the write ends.
struct Answer {
  glib::GObjectPtr<GSocketConnection> connection;
  // The asynchronous write does not copy its buffer, so the bytes must stay alive until on_written
  // runs. Being a copy of response_, they do not depend on the server object.
  std::shared_ptr<const std::string> bytes;
};

void on_written(GObject* stream, GAsyncResult* result, gpointer data) {
  // Takes back the pointer that on_incoming handed over, so the answer and its connection
  // reference are released on return.
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  // A client that leaves early (a media player that has what it needs) is no failure.
  g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(answer->connection.get()), nullptr, nullptr);
}

}  // namespace

PlainHttpServer::PlainHttpServer(std::string content_type, std::string body)
    : service_(glib::adopt(g_socket_service_new())) {
  response_ = "HTTP/1.0 200 OK\r\nContent-Type: " + content_type +
              "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  glib::GObjectPtr<GInetAddress> loopback(
      glib::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4)));
  glib::GObjectPtr<GSocketAddress> address(
      glib::adopt(g_inet_socket_address_new(loopback.get(), 0)));
  glib::GObjectPtr<GSocketAddress> bound;
  GSocketAddress* effective = nullptr;
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), address.get(),
                                     G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                     &effective, nullptr))
    throw std::runtime_error("the plain HTTP server cannot listen");
  // The listener returns the effective address with a reference for the caller. It holds the real
  // port, as the requested one was 0.
  bound.reset(effective);
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
  g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_incoming), this);
  g_socket_service_start(service_.get());
}

PlainHttpServer::~PlainHttpServer() {
  g_socket_service_stop(service_.get());
  g_socket_listener_close(G_SOCKET_LISTENER(service_.get()));
  // The handler carries a bare `this`, so it must not stay connected if the service outlives this
  // object.
  g_signal_handlers_disconnect_by_data(service_.get(), this);
}

std::string PlainHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

gboolean PlainHttpServer::on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                      gpointer data) {
  auto* self = static_cast<PlainHttpServer*>(data);
  // The request's head, read as it comes: a client sends it at once.
  GDataInputStream* in =
      g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
  // Releasing the wrapper closes it, and by default that would close the connection's input stream
  // too, before the answer is written.
  g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(in), FALSE);
  for (;;) {
    gsize length = 0;
    glib::GCharPtr line(
        g_data_input_stream_read_line(in, &length, nullptr, nullptr));
    // Lines are split at LF, so the blank line "\r\n" that ends the head arrives as "\r" with
    // length 1. A null line means end of stream or a read error; the request is still counted and
    // answered.
    if (!line || length == 0 || (length == 1 && line.get()[0] == '\r')) break;
    // Header names ignore case, so "Range: bytes=0-" and "range: bytes=0-" both count.
    if (g_ascii_strncasecmp(line.get(), "range:", 6) == 0) ++self->range_requests_;
  }
  g_object_unref(in);
  ++self->requests_;
  auto* answer = new Answer{glib::retain(connection),
                            std::make_shared<const std::string>(self->response_)};
  g_output_stream_write_all_async(g_io_stream_get_output_stream(G_IO_STREAM(connection)),
                                  answer->bytes->data(), answer->bytes->size(),
                                  G_PRIORITY_DEFAULT, nullptr, on_written, answer);
  return TRUE;
}

}  // namespace velumo::testing
