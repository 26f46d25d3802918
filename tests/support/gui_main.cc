// main() for tests that need the real toolkit on an X display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gtk/display_choice.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The programs these tests start speak English unless a test asks for
  // another language, whatever the caller's locale.
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
  setenv("LANG", "C.UTF-8", 1);
  // These tests look at the window through X: on X11 also in a Wayland session.
  setenv("GDK_BACKEND", "x11", 1);
  if (!velumo::gtk::open_display()) return 1;
  return RUN_ALL_TESTS();
}
