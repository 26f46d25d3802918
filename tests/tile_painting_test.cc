// Where the engine is asked to paint tiles, from what the machine offers.
#include "platform/gtk/tile_painting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velumo::gtk {
namespace {

// One machine and the verdict expected for it. `variables` is the whole environment the case
// offers, and `gpu_opens` is the answer given when the code asks whether a GPU can be opened.
struct GlCase {
  const char* name;
  std::map<std::string, std::string> variables;
  bool gpu_opens;
  bool only_software;
};

// Either cause is enough for a true verdict: no GPU that opens, even when GALLIUM_DRIVER names
// radeonsi, or a variable that asks for software although a GPU opens.
const GlCase kGlCases[] = {
    {"GpuAtHand", {}, true, false},
    {"NoGpuToOpen", {}, false, true},
    {"MesaAskedForSoftware", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true, true},
    {"MesaSoftwareSwitchedOff", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, false},
    {"MesaSoftwareSetEmpty", {{"LIBGL_ALWAYS_SOFTWARE", ""}}, true, false},
    {"GalliumLlvmpipe", {{"GALLIUM_DRIVER", "llvmpipe"}}, true, true},
    {"GalliumSoftpipe", {{"GALLIUM_DRIVER", "softpipe"}}, true, true},
    {"GalliumHardwareDriver", {{"GALLIUM_DRIVER", "radeonsi"}}, true, false},
    {"HardwareDriverWithoutGpu", {{"GALLIUM_DRIVER", "radeonsi"}}, false, true},
};

class OnlySoftwareGl : public ::testing::TestWithParam<GlCase> {};

TEST_P(OnlySoftwareGl, FollowsMesaAndTheDevices) {
  const GlCase& c = GetParam();
  // A variable missing from the map reads as null, as with getenv(). The pointer returned for a
  // present one points into the case's own map, so it stays valid throughout the call.
  const GlMachine machine{[&](const char* name) -> const char* {
                            const auto found = c.variables.find(name);
                            return found == c.variables.end() ? nullptr : found->second.c_str();
                          },
                          [&] { return c.gpu_opens; }};
  EXPECT_EQ(only_software_gl(machine), c.only_software);
}

INSTANTIATE_TEST_SUITE_P(Machines, OnlySoftwareGl, ::testing::ValuesIn(kGlCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velumo::gtk
