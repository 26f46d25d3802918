/*
 * Looks texts up through one replaceable global hook and puts values into the result, so that
 * callers translate a pattern first and fill it afterwards.
 */
#include "platform/rules/translate.h"

#include <cstddef>

namespace velumo {
namespace {

Translator current_translator = nullptr;

}  // namespace

Text tr(TextView english) {
  if (!current_translator) return Text(english);
  const Text key(english);  // the lookup takes NUL-terminated text
  const char* translated = current_translator(key.c_str());
  // A null result, or the key's own pointer handed back, means no translation.
  return translated && translated != key.c_str() ? Text(translated) : key;
}

Translator set_translator(Translator translator) noexcept {
  const Translator before = current_translator;
  current_translator = translator;
  return before;
}

Text fill(TextView pattern, std::initializer_list<TextView> values) {
  Text filled;
  filled.reserve(pattern.size());
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    if (open == TextView::npos) break;
    std::size_t index = 0;
    std::size_t end = open + 1;
    // Reads three digits at most, so index stays below 1000 and cannot overflow; "{0001}" stays as
    // text.
    while (end < pattern.size() && end - open <= 3 && pattern[end] >= '0' && pattern[end] <= '9') {
      index = index * 10 + static_cast<std::size_t>(pattern[end] - '0');
      ++end;
    }
    const bool place = end > open + 1 && end < pattern.size() && pattern[end] == '}' &&
                       index < values.size();
    filled.append(pattern, at, open - at);
    if (place) {
      // Values are not scanned again: a "{1}" inside one stays literal.
      filled.append(values.begin()[index]);
      at = end + 1;
    } else {
      filled.push_back('{');
      // Resumes right after the brace, so "{{0}" with "a" gives "{a".
      at = open + 1;
    }
  }
  filled.append(pattern, at);
  return filled;
}

}  // namespace velumo
