// Handles as texts: upper-case hexadecimal without leading zeros ("1F"), as drawing files and
// the command line write them. 0 is no handle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// Parses hexadecimal digits (either case, nothing else) into a non-zero `handle`. False, with
/// `handle` unchanged, for anything else: empty, other characters, a value beyond 64 bits, or 0.
bool parseHandle(std::string_view text, std::uint64_t& handle);
/// The text of a handle.
std::string handleText(std::uint64_t handle);
