/*
 * Sets up the locale and the catalog folder once; after that each lookup is a plain dgettext()
 * call on the same domain.
 */
#include "platform/gtk/gettext_lookup.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace velumo::gtk {
namespace {

constexpr const char* kDomain = "velumo";

// The build folder's catalogs beside the running program, or else the
// installed tree's.
std::filesystem::path catalogs(const char* from_program) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // With no path to start from, the caller skips bindtextdomain() and gettext keeps its default
  // folder.
  if (error) return {};
  const std::filesystem::path built = program.parent_path() / "locale";
  if (std::filesystem::is_directory(built, error)) return built;
  // With "../share/locale", a program at /opt/velumo/bin/velumo gives /opt/velumo/share/locale;
  // the ".." is folded as text, without looking at the disk.
  return (program.parent_path() / from_program).lexically_normal();
}

}  // namespace

void use_the_users_language(const char* from_program) {
  std::setlocale(LC_ALL, "");
  const std::filesystem::path folder = catalogs(from_program);
  if (!folder.empty()) bindtextdomain(kDomain, folder.c_str());
  bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* translated(const char* english) noexcept { return dgettext(kDomain, english); }

}  // namespace velumo::gtk
