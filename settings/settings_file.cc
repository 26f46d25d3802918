/*
 * Reads the settings text line by line, carrying the current group from one line to the next and
 * gathering values into one SettingsFile. An unknown group or key adds a warning and reading goes
 * on; malformed lines, bad values and conflicting keys end it with a Problem.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <string>

#include "platform/rules/translate.h"

namespace velumo {
namespace {

TextView trim(TextView text) {
  // Includes the carriage return, which a CRLF file leaves at each line's end once it is split at
  // the newline.
  constexpr TextView kSpace = " \t\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == TextView::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

/// Reads one "key=value" line of the settings file into `file`.
std::optional<Problem> settings_entry(const Text& where, TextView line, TextView group,
                                      SettingsFile& file) {
  const std::size_t equals = line.find('=');
  const TextView key = trim(line.substr(0, equals));
  const TextView value = trim(line.substr(equals + 1));
  if (key.empty()) return Problem{where, tr("no key before =")};
  if (group.empty()) return Problem{where, tr("a key before the first group; begin with [Velumo]")};
  // Tested before the key lookup, so keys of other groups are skipped without a warning each.
  if (group != kSettingsGroup) return std::nullopt;
  const OptionSpec* option = find_key(key);
  if (!option) {
    // TRANSLATORS: {0} is a key of the settings file that Velumo does not know.
    file.warnings.push_back("velumo: " + where + ": " +
                            fill(tr("unknown key \"{0}\", ignored"), {key}));
    return std::nullopt;
  }
  if (auto reason = check_value(*option, value)) return Problem{where, Text(key) + ": " + *reason};
  set_choice(*option, value, file.choice);
  const auto key_name = [](const OptionSpec& named) { return Text(named.name.substr(2)); };
  if (auto problem = both_ways(file.choice, key_name)) {
    return Problem{where, problem->what + ": " + problem->reason};
  }
  return std::nullopt;
}

}  // namespace

std::variant<SettingsFile, Problem> parse_settings(TextView path, TextView text) {
  // Left in place, the mark would hide the bracket of a first-line "[Velumo]", and the line would
  // be refused.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // as Notepad saves UTF-8
  if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
    return Problem{Text(path), tr("UTF-16 text; save it as UTF-8")};
  }
  SettingsFile file;
  Text group;
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    const TextView line = trim(text.substr(0, end));
    // Clamped for a last line without a newline: for "a=1" end is 3, and removing 4 characters
    // would overrun the text.
    text.remove_prefix(std::min(end + 1, text.size()));
    // Counts before blank and comment lines are skipped, so numbers match the file.
    const Text where = Text(path) + ":" + std::to_string(++number);
    if (line.empty() || line.starts_with("#") || line.starts_with(";")) continue;
    if (line.starts_with("[")) {
      // The length test refuses "[]", which keeps an empty group meaning that no header has come
      // yet.
      if (!line.ends_with("]") || line.size() < 3) return Problem{where, tr("a group is [Name]")};
      group = line.substr(1, line.size() - 2);
      if (group != kSettingsGroup) {
        // TRANSLATORS: {0} is the name of a group of the settings file, in its brackets.
        file.warnings.push_back("velumo: " + where + ": " +
                                fill(tr("unknown group [{0}], ignored"), {group}));
      }
    } else if (line.find('=') != TextView::npos) {
      if (auto problem = settings_entry(where, line, group, file)) return *problem;
    } else {
      return Problem{where, tr("not a [group], a key=value or a # comment")};
    }
  }
  return file;
}

}  // namespace velumo
