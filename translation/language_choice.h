// Which catalog speaks to a user, from the languages their system names in
// the order they prefer them (Windows' language names: "zh-CN", "zh-Hans",
// "en-US", "fr-FR"...).
//
// Chinese is told apart by its script: Simplified (zh-Hans, and the regions
// that write it: zh-CN, zh-SG, plain zh) reads the zh_CN catalog; Traditional
// (zh-Hant, zh-TW, zh-HK, zh-MO) would read zh_TW. Any other language reads
// the catalog of its language and region (fr_FR), else of its language (fr).
// The first preferred language that has a catalog, or is English (the
// program's own texts), decides; none does, English.
//
// Handles: the names and the choice. Not handled: asking the system for the
// languages, and finding the catalog's bytes (the port's).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace velumo::translation {

/// The catalog name ("zh_CN", "fr") of the first of `preferred` that one of
/// `catalogs` serves; "" for English, the texts as the code writes them.
std::string choose_catalog(std::span<const std::string> preferred,
                           std::span<const std::string_view> catalogs);

}  // namespace velumo::translation
