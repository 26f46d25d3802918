// Which addresses a web view may open.
//
// The pages are untrusted content from plain HTTP. A view opens what the web
// itself is made of: web addresses, blank pages, and the data: and blob:
// addresses that pages build for their own frames, pictures and sound; and
// Velumo's own pages, which it makes itself and serves from memory at
// velumo://NAME/ (WebView::serve()). It refuses everything else, above all
// local files (file:) and addresses that hand the request to another program
// (mailto:, ms-settings:, custom protocol handlers). Both ports ask this
// table, so they refuse alike.
#pragma once

#include <array>
#include <optional>

#include "platform/text.h"

namespace velumo {

/// The scheme of Velumo's own pages.
inline constexpr TextView kOwnScheme = "velumo";

/// The schemes a view may navigate to, in lower case.
inline constexpr std::array<TextView, 6> kAllowedSchemes = {"http", "https", "about",
                                                            "data", "blob",  kOwnScheme};

/// The scheme of `url` in lower case (what stands before the first ':' when it
/// is a well-formed scheme: a letter, then letters, digits, '+', '-' or '.'),
/// or nothing.
std::optional<Text> url_scheme(TextView url);

/// True when a view may open `url`: its scheme is in kAllowedSchemes, in any
/// case. An address without a well-formed scheme is refused.
bool navigation_allowed(TextView url);

/// The NAME of `url` when it is the address of one of Velumo's own pages,
/// velumo://NAME/ exactly: the scheme in any case, NAME of 1 to 63 lower-case
/// letters, digits and '-', then '/' and nothing more. Else nothing.
std::optional<Text> own_page_name(TextView url);

}  // namespace velumo
