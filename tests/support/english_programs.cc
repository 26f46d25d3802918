// Linked into each test program that starts Velumo: the programs it starts
// speak English unless a test asks for another language, whatever the
// caller's locale, so that their lines compare with the English ones.
#include <cstdlib>
#include <initializer_list>

namespace {

const bool kEnglish = [] {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) unsetenv(name);
  setenv("LANG", "C.UTF-8", 1);
  return true;
}();

}  // namespace
