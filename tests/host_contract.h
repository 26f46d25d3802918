// One contract for every window host: what the widget window relies on, run
// against each platform's real host in a real window.
//
// A platform P instantiates the suite with a small probe of its own:
//   using Host;                              the WidgetHost under test
//   static std::unique_ptr<User32> user32(Host&);
//   static void show(Host&);                 shows the window, returns once it is on screen
//   static bool pump_until(const std::function<bool()>&, std::chrono::milliseconds);
//   static void close(Host&);                as the user's close box does
//   static std::string caption(Host&);
//   static PixelRect client_on_screen(Host&);
//   static std::pair<int, int> pointer();    where the pointer stands on the screen
//   static std::uint32_t screen_pixel(int x, int y);  0xRRGGBB
//   static Sample sample_jpeg(Host&);        a JPEG file's bytes and its size
//   static std::string missing_file_reason();  how the system says "no such file"
//   static std::string executable_name();
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/user32.h"
#include "platform/widget_host.h"
#include "tests/support/jpeg_fixtures.h"
#include "widget/form1.h"

namespace velumo::testing::contract {

using namespace std::chrono_literals;

inline constexpr PixelRect kClient{98, 97, 832, 691};

/// A readable JPEG file's bytes and the size it decodes to.
struct Sample {
  std::vector<std::byte> bytes;
  int width;
  int height;
};

/// A folder of its own under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    path_ =
        std::filesystem::temp_directory_path() / ("velumo-contract-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

 private:
  std::filesystem::path path_;
};

inline void write_bytes(const std::string& path, const std::vector<std::byte>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

template <typename P>
class HostContract : public ::testing::Test {
 protected:
  HostContract() : user32(P::user32(host)) { host.create_window("Velumo", kClient); }

  void pump_for(std::chrono::milliseconds span) {
    P::pump_until([] { return false; }, span);
  }

  typename P::Host host;
  std::unique_ptr<User32> user32;
};

TYPED_TEST_SUITE_P(HostContract);

TYPED_TEST_P(HostContract, ClientAreaStandsWhereItWasPlaced) {
  TypeParam::show(this->host);
  // The window system may place a new window in more than one step.
  EXPECT_TRUE(TypeParam::pump_until(
      [&] { return TypeParam::client_on_screen(this->host) == kClient; }, 5s));
  const PixelRect at = TypeParam::client_on_screen(this->host);
  EXPECT_EQ(at, kClient) << at.left << ", " << at.top << ", " << at.width << " x " << at.height;
  EXPECT_EQ(TypeParam::caption(this->host), "Velumo");
}

TYPED_TEST_P(HostContract, TimersTickUntilSwitchedOffFromTheirOwnTick) {
  int ticks = 0;
  TimerId timer{};
  timer = this->host.add_timer(30ms, [&] {
    if (++ticks == 3) this->host.stop_timer(timer);
  });
  EXPECT_TRUE(TypeParam::pump_until([&] { return ticks == 3; }, 5s));
  this->pump_for(200ms);
  EXPECT_EQ(ticks, 3);
}

TYPED_TEST_P(HostContract, ProcessPendingEventsSleepsWhenNothingIsPending) {
  TypeParam::show(this->host);
  int ticks = 0;
  const TimerId timer = this->host.add_timer(100ms, [&] { ++ticks; });
  int passes = 0;
  while (ticks < 5) {
    this->host.process_pending_events();
    ++passes;
  }
  this->host.stop_timer(timer);
  // A pass that did not sleep would return thousands of times in 500 ms.
  EXPECT_LT(passes, 100);
}

TYPED_TEST_P(HostContract, ErrorInATickIsReportedAndTheLoopGoesOn) {
  int later_ticks = 0;
  this->host.add_timer(
      20ms, [&] { throw Error("loading picture /x/sunny.jpg", "No such file or directory"); });
  this->host.add_timer(50ms, [&] {
    if (++later_ticks == 3) TypeParam::close(this->host);
  });
  ::testing::internal::CaptureStderr();
  const int status = this->host.run([] {});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(later_ticks, 3);
  EXPECT_THAT(err, ::testing::HasSubstr(
                       "velumo: loading picture /x/sunny.jpg: No such file or directory\n"));
}

TYPED_TEST_P(HostContract, ClosingWhileATickWaitsEndsRunCleanly) {
  bool unwound = false;
  this->host.add_timer(20ms, [&] {
    struct Flag {
      bool& set;
      ~Flag() { set = true; }
    } flag{unwound};
    for (;;) this->host.process_pending_events();  // a page that never stops loading
  });
  this->host.add_timer(300ms, [&] { TypeParam::close(this->host); });
  EXPECT_EQ(this->host.run([] {}), 0);
  EXPECT_TRUE(unwound);
}

TYPED_TEST_P(HostContract, PointerCallsMoveThePointerAndRelease) {
  TypeParam::show(this->host);
  EXPECT_TRUE(this->user32->SetCursorPos(500, 500));
  this->user32->mouse_event(user32::kMouseEventLeftUp, 0, 0, 0, 0);
  EXPECT_EQ(TypeParam::pointer(), std::make_pair(500, 500));
  this->user32->SetCursorPos(12, 34);
  EXPECT_EQ(TypeParam::pointer(), std::make_pair(12, 34));
}

TYPED_TEST_P(HostContract, TextFieldKeepsTextBeyondWhatItShows) {
  const ViewId txt = this->host.add_text_field({256, 80, 81, 33}, true, "Text1");
  EXPECT_EQ(this->host.text(txt), "Text1");
  std::string text(100'000, 'a');
  text += "\xe9\x9b\xaa";  // 雪
  this->host.set_text(txt, text);
  EXPECT_EQ(this->host.text(txt), text);
  this->host.set_text(txt, "");
  EXPECT_EQ(this->host.text(txt), "");
}

TYPED_TEST_P(HostContract, ProgramDirectoryHoldsTheExecutable) {
  const Text directory = this->host.program_directory();
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');
  EXPECT_NE(directory.back(), '\\');
  EXPECT_TRUE(
      std::filesystem::exists(std::filesystem::path(directory) / TypeParam::executable_name()));
}

TYPED_TEST_P(HostContract, LoadsJpegOrSaysWhyNot) {
  const Sample sample = TypeParam::sample_jpeg(this->host);
  auto cut = [](std::vector<std::byte> bytes) {
    bytes.resize(bytes.size() * 2 / 3);
    return bytes;
  };
  auto text = [](const std::string& s) {
    const auto* data = reinterpret_cast<const std::byte*>(s.data());
    return std::vector<std::byte>(data, data + s.size());
  };
  struct Case {
    const char* name;
    std::optional<std::vector<std::byte>> bytes;  // nothing: no file at all
    std::string reason;                           // "": loads
  };
  const Case cases[] = {
      {"Jpeg", sample.bytes, ""},
      {"Missing", std::nullopt, TypeParam::missing_file_reason()},
      {"Empty", std::vector<std::byte>{}, "the file is empty"},
      {"NotAPicture", text("<html>not a picture</html>"), "not a JPEG picture"},
      {"ClaimsHugeSize", claiming_size(sample.bytes, 60000),
       "the picture claims 60000 x 60000 pixels, more than Velumo shows"},
      {"CutOff", cut(sample.bytes), "the JPEG picture is cut off before its end"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".jpg");
    if (c.bytes) write_bytes(path, *c.bytes);
    try {
      std::unique_ptr<Picture> picture = this->host.load_picture(path);
      EXPECT_EQ(c.reason, "") << c.name << " loaded";
      EXPECT_EQ(picture->width(), sample.width) << c.name;
      EXPECT_EQ(picture->height(), sample.height) << c.name;
    } catch (const Error& error) {
      EXPECT_EQ(error.action(), "loading picture " + path) << c.name;
      EXPECT_EQ(error.reason(), c.reason) << c.name;
    }
  }
}

TYPED_TEST_P(HostContract, ColourKeyLetsWhatLiesBelowShow) {
  constexpr ColorRef kKey = 0xFF0000;  // pure blue
  auto shown = [&] { return TypeParam::screen_pixel(kClient.left + 400, kClient.top + 300); };
  this->host.set_background_colour(kKey);
  TypeParam::show(this->host);
  ASSERT_TRUE(TypeParam::pump_until([&] { return shown() == 0x0000FF; }, 5s))
      << "the background never showed: " << std::hex << shown();
  set_colour_key(this->host, *this->user32, kKey);
  EXPECT_TRUE(TypeParam::pump_until([&] { return shown() != 0x0000FF; }, 5s))
      << "the key colour still shows";
}

REGISTER_TYPED_TEST_SUITE_P(HostContract, ClientAreaStandsWhereItWasPlaced,
                            TimersTickUntilSwitchedOffFromTheirOwnTick,
                            ProcessPendingEventsSleepsWhenNothingIsPending,
                            ErrorInATickIsReportedAndTheLoopGoesOn,
                            ClosingWhileATickWaitsEndsRunCleanly,
                            PointerCallsMoveThePointerAndRelease,
                            TextFieldKeepsTextBeyondWhatItShows, ProgramDirectoryHoldsTheExecutable,
                            LoadsJpegOrSaysWhyNot, ColourKeyLetsWhatLiesBelowShow);

}  // namespace velumo::testing::contract
