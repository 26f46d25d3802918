// An HTTPS server on 127.0.0.1 for tests, on the test's own main loop, and
// the certificates it can present.
#pragma once

#include <libsoup/soup.h>

#include <string>

#include "platform/glib/glib_ptr.h"

namespace velumo::testing {

/// Makes with openssl, in the folder `dir`, certificates for 127.0.0.1 (as
/// PEM files): site.pem with site.key, signed by a test authority of its own
/// (ca.pem, ca.key), and self.pem with self.key, signed by itself. Throws
/// when openssl fails.
void make_test_certificates(const std::string& dir);

class HttpsServer {
 public:
  /// Listens at a port the system picks, presenting the certificate in
  /// `cert` with its key in `key` (PEM files), and answers every request with
  /// `body` as an HTML page.
  HttpsServer(const std::string& cert, const std::string& key, std::string body);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  /// "https://127.0.0.1:PORT" + `path`.
  std::string url(const std::string& path) const;
  /// How many requests came: none when the client refused the certificate.
  int requests() const { return requests_; }

 private:
  static void on_request(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                         gpointer self);

  std::string body_;
  glib::GObjectPtr<GTlsCertificate> certificate_;
  glib::GObjectPtr<SoupServer> server_;
  int port_ = 0;
  int requests_ = 0;
};

}  // namespace velumo::testing
