// GioResolver in the test's own main loop: the loopback name's addresses,
// the name of an address, a look-up that fails, and one let go before its
// answer, which then never comes.
#include "platform/gtk/gio_resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "tests/support/gui_support.h"

namespace velumo::gtk {
namespace {

using velumo::testing::pump_until;
using namespace std::chrono_literals;

TEST(GioResolverTest, LooksUpAddressesAndNamesInTheMainLoop) {
  GioResolver resolver;
  // Empty until an answer arrives, which keeps "no answer yet" apart from an answer with no
  // entries.
  std::optional<std::pair<std::vector<Text>, Text>> found;
  const auto keep = [&](std::vector<Text> answers, Text failure) {
    found.emplace(std::move(answers), std::move(failure));
  };
  // The handle has to be kept while waiting, since letting it go cancels the answer.
  auto lookup = resolver.addresses("localhost", keep);
  EXPECT_FALSE(found) << "answered from inside addresses()";
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }, 10s));
  EXPECT_THAT(found->first, ::testing::Contains(::testing::AnyOf("127.0.0.1", "::1")));
  EXPECT_EQ(found->second, "");

  // Without this the wait below would end at once on the previous answer.
  found.reset();
  lookup = resolver.names("127.0.0.1", keep);
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }, 10s));
  ASSERT_EQ(found->first.size(), 1u) << found->second;
  EXPECT_FALSE(found->first[0].empty());

  found.reset();
  lookup = resolver.names("not an address", keep);
  // Even input that can be rejected straight away is answered later from the main loop, so callers
  // meet a single order of events.
  EXPECT_FALSE(found) << "answered from inside names()";
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }, 10s));
  EXPECT_TRUE(found->first.empty());
  EXPECT_EQ(found->second, "not an IP address");

  int late = 0;
  // The handle is dropped before the loop runs again, so neither callback may be called.
  resolver.addresses("localhost", [&](std::vector<Text>, Text) { ++late; }).reset();
  resolver.names("not an address", [&](std::vector<Text>, Text) { ++late; }).reset();
  found.reset();
  // A look-up that does finish keeps the loop running, giving a dropped one the chance to answer
  // wrongly.
  lookup = resolver.addresses("localhost", keep);
  ASSERT_TRUE(pump_until([&] { return found.has_value(); }, 10s));
  EXPECT_EQ(late, 0);
}

}  // namespace
}  // namespace velumo::gtk
