// Why a certificate was refused, in words: the one wording of both the web
// views and the program's own requests.
#pragma once

#include <gio/gio.h>

#include <string>

namespace velumo::gtk {

/// "refused its certificate: " and the reasons in `errors`, joined by ", "
/// ("it is signed by an authority the system does not trust, it has
/// expired"); "it cannot be checked" when `errors` names none we know.
std::string certificate_problem(GTlsCertificateFlags errors);

}  // namespace velumo::gtk
