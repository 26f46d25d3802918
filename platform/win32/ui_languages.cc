/*
 * Asks Windows for the user's interface languages, and finds translation catalogs among the
 * program's own resources. The two functions share no state: one copies names out as UTF-8, the
 * other returns a view into the loaded image.
 */
#include "platform/win32/ui_languages.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace velumo::win32 {

std::vector<Text> ui_languages() {
  std::vector<Text> languages;
  ULONG count = 0;
  ULONG size = 0;
  // The first call, without a buffer, only yields the size in characters, closing NULs included.
  if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
    std::wstring names(size, L'\0');
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
      // NUL-separated, ending in two NULs.
      for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
        // For "en-US\0de-DE\0\0" the names start at 0 and 6; the NUL at 12 ends the loop.
        const std::size_t end = names.find(L'\0', at);
        languages.push_back(to_utf8(std::wstring_view(names).substr(at, end - at)));
        at = end == std::wstring::npos ? names.size() : end + 1;
      }
    }
  }
  // Reached when the list is empty or either call failed: the single default interface language
  // stands in.
  if (languages.empty()) {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = L"";
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
      languages.push_back(to_utf8(name));
  }
  return languages;
}

// "zh_CN" looks up CATALOG_zh_CN. The view carries the resource's exact size, so the bytes may
// hold NULs and need no terminator.
TextView built_in_catalog(TextView language) {
  const std::wstring name = L"CATALOG_" + to_wide(language);
  HRSRC found = FindResourceW(nullptr, name.c_str(), RT_RCDATA);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);  // part of the image: nothing to free
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const char*>(bytes), SizeofResource(nullptr, found)};
}

}  // namespace velumo::win32
