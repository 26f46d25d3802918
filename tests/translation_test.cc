#include "platform/rules/translate.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velumo {
namespace {

struct Filling {
  const char* pattern;
  std::initializer_list<TextView> values;
  const char* filled;
};

TEST(FillTest, PutsEachValueInItsPlace) {
  const Filling cases[] = {
      {"reading {0}: {1}", {"a.conf", "gone"}, "reading a.conf: gone"},
      {"{1}，{0}", {"first", "second"}, "second，first"},      // another order
      {"{0} and {0}", {"x"}, "x and x"},                          // a place twice
      {"no places", {"x"}, "no places"},
      {"{0}{1}", {"", "b"}, "b"},                                 // empty values
      {"{0}", {"{1}"}, "{1}"},                                    // a value is not read again
      {"{2} stays", {"a"}, "{2} stays"},                          // no such value
      {"{x} {} { 0} {0", {"a"}, "{x} {} { 0} {0"},                // not places
      {"ends in {", {"a"}, "ends in {"},
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
      {"{00001}", {"a"}, "{00001}"},                              // too long to be a place
  };
  for (const Filling& c : cases) EXPECT_EQ(fill(c.pattern, c.values), c.filled) << c.pattern;
}

const char* shouting(const char* english) noexcept {
  if (std::strcmp(english, "quiet") == 0) return "QUIET";
  return english;
}

TEST(TrTest, AsksTheInstalledLookupAndKeepsEnglishWithoutOne) {
  const Translator before = set_translator(&shouting);
  EXPECT_EQ(tr("quiet"), "QUIET");
  EXPECT_EQ(tr("untranslated"), "untranslated");
  // A view that is not NUL-terminated is looked up as it is.
  EXPECT_EQ(tr(TextView("quieter").substr(0, 5)), "QUIET");
  set_translator(nullptr);
  EXPECT_EQ(tr("quiet"), "quiet");
  set_translator(before);
}

}  // namespace
}  // namespace velumo
