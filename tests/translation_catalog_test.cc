/*
 * Checks the reading of compiled message catalogs and the choice of a catalog from a user's
 * preferred languages. The catalog tests start from one good file embedded in both byte orders;
 * the damaged ones are made by copying the little-endian bytes and overwriting single header or
 * table numbers, at offsets read from the file itself. The language tests are a table of
 * preferences, available catalogs and the expected name.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translation/language_choice.h"
#include "translation/mo_catalog.h"

namespace velumo::assets {
// tests/fixtures/translation/small.po as msgfmt compiles it, in each byte order.
std::span<const std::byte> catalog_little();
std::span<const std::byte> catalog_big();
}  // namespace velumo::assets

namespace velumo::translation {
namespace {

std::string bytes_of(std::span<const std::byte> bytes) {
  // The size is passed along because a catalog holds NUL bytes, at which a plain C string would
  // end.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The 32-bit number at `at` of a little-endian catalog, set to `value`.
std::string with_number(std::string file, std::size_t at, std::uint32_t value) {
  // The lowest byte goes first: 0x12345678 at offset 0 becomes the bytes 78 56 34 12. The file is
  // taken by value, so the caller's copy stays good and calls can be nested.
  for (int i = 0; i < 4; ++i)
    file[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
  return file;
}

std::uint32_t number(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  // Goes from the highest byte down, the reverse of with_number(). Without the cast to an unsigned
  // byte, a char of 0x80 or more could be negative and its sign bits would overwrite the bytes
  // already gathered.
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(file[at + static_cast<std::size_t>(i)]);
  return value;
}

TEST(CatalogTest, ReadsWhatMsgfmtWritesInEitherByteOrder) {
  for (const std::string& file :
       {bytes_of(assets::catalog_little()), bytes_of(assets::catalog_big())}) {
    CatalogRead read = read_catalog(file);
    // Must stop the test here on failure, since the read is moved into the catalog next and cannot
    // be looked at afterwards.
    ASSERT_EQ(read.problem, "");
    const Catalog catalog(std::move(read));
    EXPECT_EQ(catalog.size(), 4u);  // the header and the untranslated text are left out
    EXPECT_STREQ(catalog.find("cannot open a display"), "无法打开显示器");
    EXPECT_STREQ(catalog.find("reading {0}: {1}"), "读取 {0} 时出错：{1}");
    EXPECT_STREQ(catalog.find("Options:\n"), "选项：\n");
    EXPECT_STREQ(catalog.find("a \"quoted\" text"), "带“引号”的文字");
    const char* untranslated = "not translated";
    EXPECT_EQ(catalog.find(untranslated), untranslated);  // the very text asked for
    // Differs from a known text only by its missing line break, so a lookup by prefix would fail
    // here. EXPECT_EQ on two char pointers compares addresses, not contents.
    const char* unknown = "Options:";
    EXPECT_EQ(catalog.find(unknown), unknown);
    EXPECT_STREQ(catalog.find(""), "");  // not the header
  }
}

TEST(CatalogTest, AnEmptyCatalogTranslatesNothing) {
  const Catalog catalog;
  const char* text = "cannot open a display";
  EXPECT_EQ(catalog.find(text), text);
}

TEST(CatalogTest, RefusesTruncatedAndDamagedFiles) {
  const std::string good = bytes_of(assets::catalog_little());
  const std::uint32_t count = number(good, 8);
  const std::uint32_t originals = number(good, 12);
  const std::uint32_t translations = number(good, 16);
  // A table entry is 8 bytes, the text's length and then its offset, hence the + 4 here and the
  // steps of 8 below.
  const std::uint32_t first_text = number(good, originals + 4);
  const std::uint32_t last_translation = number(good, translations + (count - 1) * 8 + 4);
  std::string no_nul = good;
  // The length does not count the closing NUL, so this hits the byte right after the first text
  // and leaves all lengths and offsets valid.
  no_nul[first_text + number(good, originals)] = 'x';
  // Each entry's English and translation: the strings from the first one on,
  // so that the copies would outgrow the file many times.
  std::string all_of_it = good;
  // The first half of the loop rewrites the originals, the second the translations: with a count
  // of 5, i = 7 is entry 2 of the translations, 16 bytes into their table. Offset plus length
  // comes to the file's size less 1, where the last NUL stands, so each entry on its own lies
  // within the file and is terminated.
  for (std::uint32_t i = 0; i < 2 * count; ++i) {
    const std::size_t entry = (i < count ? originals : translations) + (i % count) * 8;
    all_of_it = with_number(
        with_number(all_of_it, entry, static_cast<std::uint32_t>(good.size()) - first_text - 1),
        entry + 4, first_text);
  }
  struct Case {
    const char* what;
    std::string file;
  };
  // The header takes 20 bytes, so 19 cuts it short and 20 leaves a count whose tables are absent.
  // The numbers near 4 GiB are there for sums that wrap: 0xfffffff8 plus one 8-byte entry is 0 in
  // 32 bits, which a careless bounds check would accept.
  const Case cases[] = {
      {"empty", ""},
      {"shorter than the header", good.substr(0, 19)},
      {"only the header", good.substr(0, 20)},
      {"cut inside the tables", good.substr(0, translations + 4)},
      {"cut inside the last translation", good.substr(0, last_translation + 1)},
      {"cut before the last NUL", good.substr(0, good.size() - 1)},
      {"garbage", std::string("this is not a message catalog at all, only text")},
      {"wrong magic", with_number(good, 0, 0x12345678)},
      {"a later revision", with_number(good, 4, 0x00010000)},
      {"more texts than the tables hold", with_number(good, 8, 0x10000000)},
      {"texts past the counter's wrap", with_number(good, 8, 0xffffffff)},
      {"a table past the end", with_number(good, 16, static_cast<std::uint32_t>(good.size()))},
      {"a table offset near 4 GiB", with_number(good, 12, 0xfffffff8)},
      {"a text past the end",
       with_number(good, originals + 4, static_cast<std::uint32_t>(good.size()))},
      {"a text running past the end",
       with_number(good, originals, static_cast<std::uint32_t>(good.size()))},
      {"a length near 4 GiB", with_number(good, translations, 0xffffffff)},
      {"an offset near 4 GiB", with_number(good, translations + 4, 0xfffffffe)},
      {"a text without its NUL", no_nul},
      {"every text the whole file", all_of_it},
  };
  for (const Case& c : cases) {
    const CatalogRead read = read_catalog(c.file);
    EXPECT_NE(read.problem, "") << c.what;
    // A refused file must not hand over the texts read before the fault was found.
    EXPECT_TRUE(read.texts.empty()) << c.what;
  }
}

TEST(CatalogTest, NumbersTheFaultyText) {
  const std::string good = bytes_of(assets::catalog_little());
  const std::uint32_t translations = number(good, 16);
  // Entry 1 is the second one, as the message counts from 0; + 8 skips entry 0 and + 4 reaches the
  // offset field.
  EXPECT_EQ(read_catalog(with_number(good, translations + 8 + 4, 0xfffffff0)).problem,
            "translated text 1 lies outside the file");
}

TEST(LanguageChoiceTest, SimplifiedChineseReadsTheChineseCatalogAndAllElseEnglish) {
  const std::string_view zh_only[] = {"zh_CN"};
  const std::string_view several[] = {"de", "fr_CA", "zh_CN", "zh_TW"};
  struct Case {
    std::vector<std::string> preferred;
    std::span<const std::string_view> catalogs;
    const char* chosen;
  };
  // An empty name means that no catalog is used and the texts stay English. English therefore ends
  // the search, as in en-GB before zh-CN, while a language without a catalog passes the turn on:
  // zh-TW before zh-CN gives zh_CN. A catalog for another region is no substitute, so fr-FR does
  // not get fr_CA.
  const Case cases[] = {
      {{"zh-CN"}, zh_only, "zh_CN"},
      {{"zh-SG"}, zh_only, "zh_CN"},
      {{"zh-Hans"}, zh_only, "zh_CN"},
      {{"zh-Hans-HK"}, zh_only, "zh_CN"},  // Simplified, written in Hong Kong
      {{"zh"}, zh_only, "zh_CN"},
      {{"ZH_cn.UTF-8"}, zh_only, "zh_CN"},
      {{"zh-TW"}, zh_only, ""},
      {{"zh-HK"}, zh_only, ""},
      {{"zh-MO"}, zh_only, ""},
      {{"zh-Hant"}, zh_only, ""},
      {{"zh-Hant-CN"}, zh_only, ""},  // Traditional, whatever the region
      {{"zh-TW"}, several, "zh_TW"},
      {{"en-US"}, zh_only, ""},
      {{"fr-FR"}, zh_only, ""},
      {{"ja-JP"}, zh_only, ""},
      {{}, zh_only, ""},
      {{""}, zh_only, ""},
      {{"zh-CN"}, {}, ""},
      // The first preferred language that has a catalog, or is English, decides.
      {{"fr-FR", "zh-CN"}, zh_only, "zh_CN"},
      {{"en-GB", "zh-CN"}, zh_only, ""},
      {{"zh-TW", "zh-CN"}, zh_only, "zh_CN"},
      // A region's catalog, else the language's.
      {{"de-AT"}, several, "de"},
      {{"fr-CA"}, several, "fr_CA"},
      {{"fr-FR"}, several, ""},
      {{"sr-Latn-RS"}, several, ""},
  };
  for (const Case& c : cases) {
    // Joined only to show the failing row's preferences; the row without any shows nothing.
    std::string names;
    for (const std::string& name : c.preferred) names += name + " ";
    EXPECT_EQ(choose_catalog(c.preferred, c.catalogs), c.chosen) << names;
  }
}

}  // namespace
}  // namespace velumo::translation
