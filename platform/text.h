// Text in the portable core.
//
// The core holds text as UTF-8 in std::string. The system's own text is
// UTF-16; the adapters convert at the edge. Every search the core makes is
// for whole, valid UTF-8 sequences (the weather words), and in valid UTF-8 a
// byte-wise search for such a sequence finds exactly the places that a
// code-unit search finds in the UTF-16 form of the same text: no match can
// start or end in the middle of a character. Comparisons are exact and
// case-sensitive, byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace velumo {

using Text = std::string;
using TextView = std::string_view;

}  // namespace velumo
