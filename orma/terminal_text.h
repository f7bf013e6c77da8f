// Texts of a drawing made safe and measurable for a terminal, for orma's readable output.
// A drawing may hold any text; printed as it is, a line break would split a table's row and an
// escape sequence would reach the terminal. Here every character that a terminal would act on
// is written as an escape instead, and widths are counted in terminal columns, not bytes.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <string>

/// `text` (UTF-8) with every character a terminal acts on written out: "\n", "\r", "\t" for
/// those three, "\xHH" for the other control bytes (C0 and DEL) and for bytes that are not
/// UTF-8, "\u{HHHH}" for the C1 controls and the characters that reorder or separate lines
/// (U+2028, U+2029, the bidirectional embeddings, overrides and isolates). Everything else,
/// backslashes included, is kept as it is: the readable output is for reading; --json gives
/// texts exactly.
std::string printable(const std::string& text);

/// printable(`text`) in double quotes, for a message that names a text.
std::string quoted(const std::string& text);

/// The columns a terminal gives `text`, which must be printable(): 2 for each wide or
/// full-width character (the East Asian ones, emoji), 0 for combining marks and zero-width
/// characters, 1 for every other character.
std::size_t displayWidth(const std::string& text);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or code points beyond
/// U+10FFFF).
bool isUtf8(const std::string& text);

/// `text` followed by spaces up to `width` columns (nothing added when it is as wide already).
std::string padded(const std::string& text, std::size_t width);

/// The code point of the UTF-8 sequence at `text[at]` in `c`, and its length in bytes; 0 when
/// the bytes there are not a well-formed sequence (overlong, a surrogate, beyond U+10FFFF, cut
/// short). `at` must be within `text`.
std::size_t decodeUtf8(const std::string& text, std::size_t at, char32_t& c);
