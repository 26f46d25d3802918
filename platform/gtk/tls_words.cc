#include "platform/gtk/tls_words.h"

#include <utility>

#include "platform/rules/translate.h"

namespace velumo::gtk {

std::string certificate_problem(GTlsCertificateFlags errors) {
  static constexpr std::pair<GTlsCertificateFlags, const char*> kReasons[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA,
       // TRANSLATORS: why a server's certificate was refused; "it" is the certificate.
       tr_noop("it is signed by an authority the system does not trust")},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, tr_noop("it is for another host")},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, tr_noop("it is not valid yet")},
      {G_TLS_CERTIFICATE_EXPIRED, tr_noop("it has expired")},
      {G_TLS_CERTIFICATE_REVOKED, tr_noop("it has been revoked")},
      {G_TLS_CERTIFICATE_INSECURE, tr_noop("its algorithm is insecure")},
  };
  std::string why;
  for (const auto& [flag, reason] : kReasons) {
    if (!(errors & flag)) continue;
    // TRANSLATORS: two or more reasons for refusing a certificate, one after the other.
    why = why.empty() ? tr(reason) : fill(tr("{0}, {1}"), {why, tr(reason)});
  }
  // TRANSLATORS: {0} says why, as "it has expired".
  return fill(tr("refused its certificate: {0}"), {why.empty() ? tr("it cannot be checked") : why});
}

}  // namespace velumo::gtk
