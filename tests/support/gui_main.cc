// main() for tests that need the real toolkit on an X display.
#include <gtest/gtest.h>

#include "platform/gtk/gtk_widget_host.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!velumo::gtk::GtkWidgetHost::init_toolkit()) return 1;
  return RUN_ALL_TESTS();
}
