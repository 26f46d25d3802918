#include "translation/mo_catalog.h"

#include <algorithm>
#include <cstdint>

namespace velumo::translation {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::size_t kHeaderSize = 20;  // magic, revision, N, two table offsets

// The file's 32-bit numbers, in the byte order its magic number gives.
class Numbers {
 public:
  explicit Numbers(std::string_view bytes) : bytes_(bytes) {}

  bool big_endian = false;

  // The number at `at`; the caller has checked that four bytes are there.
  std::uint32_t at(std::size_t at) const {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte =
          static_cast<std::uint8_t>(bytes_[at + static_cast<std::size_t>(big_endian ? i : 3 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

 private:
  std::string_view bytes_;
};

// The `index`th text of the table at `table`, or why it is not in the file.
bool text_at(std::string_view bytes, const Numbers& numbers, std::size_t table, std::size_t index,
             std::string_view& text, std::string& problem, const char* which) {
  const std::size_t entry = table + index * 8;
  const std::uint32_t length = numbers.at(entry);
  const std::uint32_t offset = numbers.at(entry + 4);
  // The text and the NUL after it lie inside the file.
  if (offset > bytes.size() || length >= bytes.size() - offset) {
    problem = std::string(which) + " text " + std::to_string(index) + " lies outside the file";
    return false;
  }
  if (bytes[offset + length] != '\0') {
    problem = std::string(which) + " text " + std::to_string(index) + " does not end in a NUL";
    return false;
  }
  text = bytes.substr(offset, length);
  return true;
}

}  // namespace

CatalogRead read_catalog(std::string_view bytes) {
  CatalogRead read;
  if (bytes.size() < kHeaderSize) {
    read.problem = "the file is too short for a message catalog";
    return read;
  }
  Numbers numbers(bytes);
  if (numbers.at(0) != kMagic) {
    numbers.big_endian = true;
    if (numbers.at(0) != kMagic) {
      read.problem = "the file is not a message catalog (its magic number is wrong)";
      return read;
    }
  }
  // Revision 0 and 1 share this layout; a later major revision may not.
  if ((numbers.at(4) >> 16) != 0) {
    read.problem = "the catalog's revision is not one this reader knows";
    return read;
  }
  const std::size_t count = numbers.at(8);
  const std::size_t originals = numbers.at(12);
  const std::size_t translations = numbers.at(16);
  for (const std::size_t table : {originals, translations}) {
    if (table > bytes.size() || count > (bytes.size() - table) / 8) {
      read.problem = "the catalog's tables lie outside the file";
      return read;
    }
  }
  read.texts.reserve(count);
  std::size_t total =
      0;  // of the texts kept, which never share their bytes in a file msgfmt writes
  for (std::size_t index = 0; index < count; ++index) {
    std::string_view english;
    std::string_view translated;
    if (!text_at(bytes, numbers, originals, index, english, read.problem, "English") ||
        !text_at(bytes, numbers, translations, index, translated, read.problem, "translated")) {
      read.texts.clear();
      return read;
    }
    if (english.empty() || translated.empty()) continue;
    total += english.size() + translated.size();
    if (total > bytes.size()) {
      read.problem = "the catalog's texts overlap";
      read.texts.clear();
      return read;
    }
    read.texts.emplace_back(english, translated);
  }
  // msgfmt writes the texts sorted; a file that is not stays usable.
  std::stable_sort(read.texts.begin(), read.texts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return read;
}

const char* Catalog::find(const char* english) const noexcept {
  const std::string_view key(english);
  const auto found = std::lower_bound(texts_.begin(), texts_.end(), key,
                                      [](const std::pair<std::string, std::string>& entry,
                                         std::string_view k) { return entry.first < k; });
  return found != texts_.end() && found->first == key ? found->second.c_str() : english;
}

}  // namespace velumo::translation
