// One language's translations, read from a compiled GNU message catalog
// (.mo), the file msgfmt makes of a po/LANG.po.
//
// The file: a magic number 0x950412de in either byte order, which also
// gives the byte order of every other number; a revision; N, the number of
// texts; the offsets of two tables of N (length, offset) pairs, the English
// texts and their translations. Each text is followed by a NUL.
//
// Handles: checking every number against the file's size, and looking up a
// text. Not handled: the hash table (the lookup searches the sorted texts),
// plural forms and contexts (no text uses them; their entries are kept but
// no NUL-terminated English text matches them), and where the file comes
// from (the port's business).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velumo::translation {

class Catalog;

/// What read_catalog() makes of a file: the catalog, or why there is none.
struct CatalogRead {
  std::vector<std::pair<std::string, std::string>>
      texts;            ///< English and translation, sorted by English
  std::string problem;  ///< empty when the file is a catalog; else why it is not
};

/// Reads a .mo file held in `bytes`. Entries with an empty English text
/// (the header) or an empty translation are left out. Texts that share
/// their bytes with others past the file's size are refused, so that the
/// copies stay within the file's size.
CatalogRead read_catalog(std::string_view bytes);

/// The translations of one language, looked up by their English text.
class Catalog {
 public:
  Catalog() = default;
  /// `read.texts`, sorted by English as read_catalog() leaves them.
  explicit Catalog(CatalogRead read) : texts_(std::move(read.texts)) {}

  /// The translation of `english`, a NUL-terminated text, or `english` itself
  /// when the catalog has none. The text returned lives as long as the catalog.
  const char* find(const char* english) const noexcept;

  /// How many texts the catalog translates.
  std::size_t size() const noexcept { return texts_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> texts_;
};

}  // namespace velumo::translation
