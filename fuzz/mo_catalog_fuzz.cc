// A compiled message catalog as a damaged or hostile file would hold it.
// The reader either refuses it with a reason or gives texts that are all
// inside it, sorted, each found again by its English.
#include <algorithm>

#include "fuzz/fuzz_input.h"
#include "translation/mo_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velumo::translation;
  CatalogRead read = read_catalog(velumo::fuzz::text(data, size));
  velumo::fuzz::expect(read.problem.empty() || read.texts.empty(),
                       "a refused catalog gives no texts");
  std::size_t length = 0;
  for (const auto& [english, translated] : read.texts) length += english.size() + translated.size();
  velumo::fuzz::expect(length <= size, "the texts are no larger than the file");
  velumo::fuzz::expect(
      std::is_sorted(read.texts.begin(), read.texts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; }),
      "the texts are sorted");
  const auto texts = read.texts;
  const Catalog catalog(std::move(read));
  for (const auto& [english, translated] : texts) {
    // A text with a NUL inside (a plural form's) is found by its first part only.
    if (english.find('\0') != std::string::npos) continue;
    const char* found = catalog.find(english.c_str());
    velumo::fuzz::expect(found != english.c_str(), "every English text is found");
  }
  return 0;
}
