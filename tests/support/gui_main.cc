// main() for tests that need the real toolkit on an X display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gtk/display_choice.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // These tests look at the window through X: on X11 also in a Wayland session.
  setenv("GDK_BACKEND", "x11", 1);
  if (!velumo::gtk::open_display()) return 1;
  return RUN_ALL_TESTS();
}
