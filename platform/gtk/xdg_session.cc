/*
 * Reads and writes the user's settings, autostart entry and forecast cache as plain files, and
 * takes the time zone and locales from the environment, GLib and /etc. The class has no fields:
 * paths are worked out again on each call, so the calls need no order among themselves. Failures
 * are treated by what is at stake: settings, autostart and cache writes throw, while an unreadable
 * cache or an unknown time zone just comes back as nothing or empty.
 */
#include "platform/gtk/xdg_session.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "platform/error.h"
#include "platform/glib/glib_ptr.h"
#include "platform/rules/translate.h"

namespace velumo::gtk {

using glib::GCharPtr;
using glib::GErrorPtr;
namespace {

/// The path of this executable.
Text own_program() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw Error(tr("finding the program's own path"), error.message());
  return path.string();
}

/// `argument` quoted for an Exec key: in double quotes, with a backslash
/// before each ", `, $ and backslash; then % doubled, and each backslash
/// doubled again as the key file's string values want.
Text exec_argument(TextView argument) {
  // The two passes must stay in this order, since the second also doubles the backslashes the
  // first adds. A $ becomes \$ and then \\$; a lone backslash ends up as four; 50% becomes 50%%.
  Text quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  Text value;
  for (char c : quoted) {
    if (c == '%') value += '%';
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

}  // namespace

Text config_home() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value fails this test and counts as unset.
  if (config && config[0] == '/') return config;
  return Text(g_get_home_dir()) + "/.config";
}

Text XdgSession::settings_path() { return config_home() + "/velumo/velumo.conf"; }

std::optional<Text> XdgSession::read_settings() {
  const Text path = settings_path();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file means no settings; one that exists but cannot be opened throws, so the
    // caller can tell the two apart.
    if (errno == ENOENT) return std::nullopt;
    throw system_error(path, errno);
  }
  Text text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Saved before close(), which may overwrite errno; it has a meaning only when read() failed,
      // not at the end of the file.
      const int error = errno;
      close(fd);
      if (got < 0) throw system_error(path, error);
      return text;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

Text autostart_entry(TextView program) {
  for (char c : program) {
    // Without the cast, bytes of UTF-8 letters would be negative where char is signed, and be
    // refused as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // TRANSLATORS: {0} is the program's path.
      throw Error(fill(tr("autostart entry for {0}"), {program}),
                  tr("the path holds a control character"));
    }
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velumo\n"
         "Comment=A weather backdrop with background radio\n"
         "Exec=" +
         exec_argument(program) +
         "\n"
         "Icon=velumo\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

AutostartChange XdgSession::set_autostart(bool on) {
  const Text dir = config_home() + "/autostart";
  const Text path = dir + "/velumo.desktop";
  // Asked before anything changes, as both results report the earlier state.
  const bool was_on = access(path.c_str(), F_OK) == 0;
  if (!on) {
    // An entry that is already gone counts as success, so switching off twice is harmless.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) throw system_error(path, errno);
    return {path, was_on};
  }
  // Built before the disk is touched: a path that is refused leaves no new folder and any old
  // entry as it was.
  const Text entry = autostart_entry(own_program());
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) throw system_error(dir, errno);
  GError* raw = nullptr;
  if (!g_file_set_contents(path.c_str(), entry.data(), static_cast<gssize>(entry.size()), &raw)) {
    const GErrorPtr error(raw);
    throw Error(path, error->message);
  }
  return {path, was_on};
}

namespace {

Text first_set(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // A variable set to "" is passed over like an unset one.
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

Text XdgSession::time_zone() {
  if (const char* tz = std::getenv("TZ")) return tz;
  char target[4096];
  const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
  // readlink() writes no terminating zero, hence the explicit length. The link's target is
  // returned whole, folders included, not cut down to a zone name.
  if (length > 0) return Text(target, static_cast<std::size_t>(length));
  gchar* contents = nullptr;
  if (!g_file_get_contents("/etc/timezone", &contents, nullptr, nullptr)) return {};
  const GCharPtr owned(contents);
  const Text text(owned.get());
  // With no line break, find() gives npos and substr() keeps the whole text.
  return text.substr(0, text.find('\n'));
}

Text XdgSession::messages_locale() {
  const gchar* const* names = g_get_language_names();
  return names && names[0] ? Text(names[0]) : Text();
}

Text XdgSession::measurement_locale() { return first_set({"LC_ALL", "LC_MEASUREMENT", "LANG"}); }

Text XdgSession::cache_path() { return Text(g_get_user_cache_dir()) + "/velumo/forecast.json"; }

std::optional<Text> XdgSession::read_cache() {
  gchar* contents = nullptr;
  gsize length = 0;
  // Any failure, not just a missing file, reads as no cache.
  if (!g_file_get_contents(cache_path().c_str(), &contents, &length, nullptr)) return std::nullopt;
  const GCharPtr owned(contents);
  return Text(owned.get(), length);
}

void XdgSession::write_cache(TextView text) {
  const Text path = cache_path();
  const Text dir = path.substr(0, path.rfind('/'));
  if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) throw system_error(dir, errno);
  GError* raw = nullptr;
  if (!g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &raw)) {
    const GErrorPtr error(raw);
    throw Error(path, error->message);
  }
}

}  // namespace velumo::gtk
