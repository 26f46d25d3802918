// What every fuzz target shares: the input as text, cut into fields, and a
// check that ends the run when a reader's result breaks its own promise.
//
// Handles: splitting at a separator byte, and the check's one line. Not
// handled: anything a target reads (each target's file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace velumo::fuzz {

/// The fuzzer's bytes as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// `input` cut at each `separator`: as many fields as separators plus one.
inline std::vector<std::string_view> fields(std::string_view input, char separator) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t at = input.find(separator);
    out.push_back(input.substr(0, at));
    if (at == std::string_view::npos) return out;
    input.remove_prefix(at + 1);
  }
}

/// Ends the run (a finding) when `holds` is false.
inline void expect(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken: %s\n", promise);
  std::abort();
}

}  // namespace velumo::fuzz
