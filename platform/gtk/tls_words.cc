#include "platform/gtk/tls_words.h"

#include <utility>

namespace velumo::gtk {

std::string certificate_problem(GTlsCertificateFlags errors) {
  static constexpr std::pair<GTlsCertificateFlags, const char*> kReasons[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "it is signed by an authority the system does not trust"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "it is for another host"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "it is not valid yet"},
      {G_TLS_CERTIFICATE_EXPIRED, "it has expired"},
      {G_TLS_CERTIFICATE_REVOKED, "it has been revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "its algorithm is insecure"},
  };
  std::string why;
  for (const auto& [flag, reason] : kReasons) {
    if (errors & flag) why += (why.empty() ? "" : ", ") + std::string(reason);
  }
  return "refused its certificate: " + (why.empty() ? std::string("it cannot be checked") : why);
}

}  // namespace velumo::gtk
