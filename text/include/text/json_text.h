// Texts as JSON documents carry them: UTF-8, the one way this project escapes a text into JSON
// (quote, backslash and control characters escaped; \b \f \n \r \t by their short forms, the
// other control characters as \u00XX with lower-case digits; every other character as it is),
// which is how the JSON library's serializer writes a compact document, and the one way a JSON
// text of raw bytes is read back (every escape JSON has resolved). Drawing files and orma's
// documents are both written with it, so that they escape alike; a reader that finds texts
// raw in a document resolves them with it.
// Threads: no state; any thread.
#pragma once

#include <cstddef>
#include <string>

/// The code point of the well-formed UTF-8 sequence that starts at `at` (before `end`) in `c`,
/// and its length in bytes; 0 when the bytes there are none (overlong forms, surrogates, code
/// points beyond U+10FFFF and sequences cut short are not). `at` is before `end`.
std::size_t decodeUtf8(const unsigned char* at, const unsigned char* end, char32_t& c);

/// What appendJsonText does with bytes that are not UTF-8, which no JSON text can carry.
enum class NotUtf8 {
    kRefuse,   // append nothing and return false
    kReplace,  // replace them by U+FFFD, as the JSON library's serializer replaces them
};

/// Appends the `size` bytes of `text` as a JSON string, quotes included. False, with `out` as
/// it was, only for kRefuse and a text that is not UTF-8. Throws std::bad_alloc only.
bool appendJsonText(std::string& out, const char* text, std::size_t size, NotUtf8 notUtf8);

/// Appends the UTF-8 sequence of the code point `c` (at most U+10FFFF, not a surrogate) to `out`.
void appendUtf8(std::string& out, char32_t c);

/// Resolves the JSON text whose raw bytes start at `at`, just after its opening quote, up to
/// its closing quote, appending what it stands for to `out`: the bytes as they are, escapes
/// resolved (a surrogate pair as one code point). Nothing at or after `end` is read. False, with
/// `out` holding what was appended so far, at a control character that is not escaped, an
/// escape JSON does not have, a \u code that is half of a surrogate pair alone, or `end` before
/// the closing quote. Bytes that are not UTF-8 are copied as they are: checking them is the
/// caller's. Throws std::bad_alloc only.
bool appendUnescapedJsonText(std::string& out, const char* at, const char* end);
