/*
 * Turns each preferred language name into the catalog names that could serve it and takes the
 * first one present in the given list. parts_of() cuts the name up, candidates() orders the
 * catalog names from language with region down to the plain language, and choose_catalog()
 * finishes one preferred language before it goes on to the next. A plain-language match for an
 * earlier preference therefore beats an exact match for a later one.
 */
#include "translation/language_choice.h"

#include <algorithm>
#include <vector>

namespace velumo::translation {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A language name cut into its parts at '-' or '_', lower case; an encoding
// or a modifier (".UTF-8", "@euro") is dropped.
std::vector<std::string> parts_of(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  std::vector<std::string> parts;
  while (!name.empty()) {
    const std::size_t end = name.find_first_of("-_");
    parts.push_back(lower(name.substr(0, end)));
    name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
  }
  return parts;
}

bool is_script(const std::string& part) { return part.size() == 4; }

// The catalog names that would serve `name`, the closest first.
std::vector<std::string> candidates(std::string_view name) {
  const std::vector<std::string> parts = parts_of(name);
  if (parts.empty() || parts[0].empty()) return {};
  const std::string& language = parts[0];
  std::string script;
  std::string region;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (is_script(parts[i]) && script.empty() && region.empty())
      script = parts[i];
    else if (region.empty() && (parts[i].size() == 2 || parts[i].size() == 3))
      region = parts[i];
  }
  // Catalog names are compared exactly, so the lower-cased "fr" of "fr-fr" has to become "FR"
  // again; digits in a region such as "419" stay as they are.
  for (char& c : region) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (language == "zh") {
    // A script outranks the region: "zh-Hans-HK" has the script "hans" and gives zh_CN, although
    // "zh-HK" gives zh_TW.
    const bool traditional =
        script == "hant" ||
        (script.empty() && (region == "TW" || region == "HK" || region == "MO"));
    return {traditional ? "zh_TW" : "zh_CN"};
  }
  if (region.empty()) return {language};
  return {language + "_" + region, language};
}

}  // namespace

std::string choose_catalog(std::span<const std::string> preferred,
                           std::span<const std::string_view> catalogs) {
  for (const std::string& name : preferred) {
    const std::vector<std::string> names = candidates(name);
    if (names.empty()) continue;
    // The last candidate is the bare language except for Chinese, so "en-GB" ends the search here,
    // before `catalogs` is looked at.
    if (names.back() == "en") return "";
    for (const std::string& candidate : names) {
      if (std::find(catalogs.begin(), catalogs.end(), candidate) != catalogs.end())
        return candidate;
    }
  }
  return "";
}

}  // namespace velumo::translation
