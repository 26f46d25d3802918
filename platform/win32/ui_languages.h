// The languages the user reads Windows in, and the catalogs of translations
// built into velumo.exe (one RCDATA resource CATALOG_<LANG> for each
// language in po/LINGUAS, the .mo file msgfmt makes of po/LANG.po).
//
// Handles: asking Windows, and finding a resource's bytes. Not handled:
// which catalog the languages choose, and what a catalog holds (the core's
// translation/ reads both).
#pragma once

#include <vector>

#include "platform/text.h"

namespace velumo::win32 {

/// The user's interface languages by Windows' names ("zh-CN", "en-US"),
/// the preferred first; empty when Windows names none.
std::vector<Text> ui_languages();

/// The bytes of the catalog of `language` ("zh_CN") built into the program,
/// which live as long as it runs; empty when it has none.
TextView built_in_catalog(TextView language);

}  // namespace velumo::win32
