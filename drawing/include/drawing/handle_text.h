// Handles as texts: upper-case hexadecimal without leading zeros ("1F"), as drawing files and
// the command line write them. 0 is no handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// Parses hexadecimal digits (either case, nothing else) into a non-zero `handle`. False, with
/// `handle` unchanged, for anything else: empty, other characters, a value beyond 64 bits, or 0.
bool parseHandle(std::string_view text, std::uint64_t& handle);
/// The text of a handle.
std::string handleText(std::uint64_t handle);
/// The most digits a handle's text has.
constexpr std::size_t kHandleDigits = 16;
/// Writes the text of `handle` at `out` (room for kHandleDigits), without a terminating zero;
/// its length.
std::size_t handleDigits(std::uint64_t handle, char* out);
