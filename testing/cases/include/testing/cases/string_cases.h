// The string's cases: the format scan's estimates under both code pages, formatted output into
// one block, output the scan did not foresee, and the ways of storing an empty text. The rows are
// plain constants and functions, so that the GoogleTest suites and the build in Microsoft's C++
// ABI (with the module's support library linked in) run the same ones.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/format_estimate.h"
#include "support/string.h"

namespace cases {

/// The scan's estimate for `format` and the arguments after it.
inline std::int64_t estimateOf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::int64_t estimate = formatEstimate(format, arguments);
    va_end(arguments);
    return estimate;
}

inline std::int64_t noArguments(const char* format) { return estimateOf(format); }

// What the scan would add if it read on past the terminating zero into a "%s".
constexpr const char* kPastTheZero = "0123456789";

struct EstimateCase {
    const char* name;
    const char* format;  // some hold a "%s" after their terminating zero, which must stay unread
    std::int64_t singleByte;
    std::int64_t doubleByte;
    std::int64_t (*estimate)(const char* format);
};

// What the rows' %n and %p conversions point at.
inline int countTarget = 0;
inline wchar_t wideAbc[] = L"abc";

inline const EstimateCase kEstimateCases[] = {
    // Plain characters and '%'.
    {"empty", "", 0, 0, noArguments},
    {"plain_text", "abc", 3, 3, noArguments},
    {"percent_pair", "%%", 1, 1, noArguments},
    {"percent_pair_in_text", "100%%", 4, 4, noArguments},
    {"lone_percent_at_end", "ab%\0%s", 2, 2, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_flags_at_end", "ab%-#\0%s", 4, 4,
     [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_width_at_end", "%12\0%s", 0, 0, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"unfinished_precision_at_end", "%.*\0%s", 0, 0,
     [](const char* f) { return estimateOf(f, 5, kPastTheZero); }},
    {"unfinished_size_at_end", "%l\0%s", 0, 0, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    // Flags.
    {"hash_adds_two", "%#x", 34, 34, [](const char* f) { return estimateOf(f, 255); }},
    {"each_hash_adds_two", "%##o", 36, 36, [](const char* f) { return estimateOf(f, 8); }},
    {"other_flags_add_nothing", "%-+0 d", 32, 32, [](const char* f) { return estimateOf(f, 5); }},
    {"star_takes_the_width", "%*d%s", 51, 51, [](const char* f) { return estimateOf(f, 48, 1, "abc"); }},
    {"star_width_below_the_minimum", "%*d%s", 35, 35,
     [](const char* f) { return estimateOf(f, 8, 1, "abc"); }},
    {"digits_after_a_star_width_end_the_conversion", "%*5d%s", 4, 4,
     [](const char* f) { return estimateOf(f, 40, "abc"); }},
    {"digits_after_a_zero_star_width", "%*40d", 40, 40, [](const char* f) { return estimateOf(f, 0, 1); }},
    {"negative_star_width_for_text", "%*s", 1, 1, [](const char* f) { return estimateOf(f, -40, "x"); }},
    // Width and precision.
    {"digit_width", "%50d", 50, 50, [](const char* f) { return estimateOf(f, 1); }},
    {"width_and_precision_add", "%10.30d", 40, 40, [](const char* f) { return estimateOf(f, 1); }},
    {"precision_alone", "%.40u", 40, 40, [](const char* f) { return estimateOf(f, 1u); }},
    {"star_precision", "%.*x%s", 53, 53, [](const char* f) { return estimateOf(f, 50, 1, "abc"); }},
    {"star_width_and_precision", "%*.*X", 50, 50, [](const char* f) { return estimateOf(f, 30, 20, 1); }},
    {"dot_without_digits", "%.i", 32, 32, [](const char* f) { return estimateOf(f, 1); }},
    {"negative_star_precision_for_an_int", "%.*d", 32, 32, [](const char* f) { return estimateOf(f, -5, 1); }},
    // Texts.
    {"text_length", "%s", 6, 6, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"empty_text_counts_one", "%s", 1, 1, [](const char* f) { return estimateOf(f, ""); }},
    {"worked_example", "%s - %s", 5, 5, [](const char* f) { return estimateOf(f, "a", "b"); }},
    {"worked_example_with_an_empty_text", "%s - %s", 5, 5, [](const char* f) { return estimateOf(f, "", "b"); }},
    {"text_precision_limits", "%.2s", 2, 2, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"text_width_raises", "%10s", 10, 10, [](const char* f) { return estimateOf(f, "abc"); }},
    {"text_precision_then_width", "%8.2s", 8, 8, [](const char* f) { return estimateOf(f, "abcdef"); }},
    {"negative_star_precision_for_a_text", "%.*s", 0, 0, [](const char* f) { return estimateOf(f, -5, "abc"); }},
    {"narrow_hs", "%hs", 4, 4, [](const char* f) { return estimateOf(f, "abcd"); }},
    {"narrow_hS", "%hS", 4, 4, [](const char* f) { return estimateOf(f, "abcd"); }},
    {"wide_S", "%S", 3, 3, [](const char* f) { return estimateOf(f, L"abc"); }},
    {"wide_ls", "%ls", 5, 5, [](const char* f) { return estimateOf(f, L"abcde"); }},
    {"wide_lS", "%lS", 2, 2, [](const char* f) { return estimateOf(f, L"ab"); }},
    {"empty_wide_text_counts_one", "%ls", 1, 1, [](const char* f) { return estimateOf(f, L""); }},
    {"size_letters_F_N_L_change_nothing", "%Fs%Ns%Ls", 6, 6,
     [](const char* f) { return estimateOf(f, "ab", "cde", "f"); }},
    {"one_size_letter_at_most", "%hls%s", 4, 4, [](const char* f) { return estimateOf(f, "abc"); }},
    // Characters.
    {"character_c", "%c%s", 5, 5, [](const char* f) { return estimateOf(f, 'x', "abc"); }},
    {"character_C", "%C", 2, 2, [](const char* f) { return estimateOf(f, 'x'); }},
    {"character_with_size_letters", "%hc%lc", 4, 4, [](const char* f) { return estimateOf(f, 'a', 'b'); }},
    {"character_width", "%5c", 5, 5, [](const char* f) { return estimateOf(f, 'x'); }},
    {"character_precision", "%.1c", 1, 1, [](const char* f) { return estimateOf(f, 'x'); }},
    // Numbers, pointers and counts.
    {"integer_conversions", "%d%i%o%u%x%X", 192, 192,
     [](const char* f) { return estimateOf(f, 1, 2, 3, 4, 5, 6); }},
    {"integers_with_size_letters", "%hd%ld%Fd%Ld%Nd", 160, 160,
     [](const char* f) { return estimateOf(f, 1, 2, 3, 4, 5); }},
    {"pointer", "%p%s", 35, 35, [](const char* f) { return estimateOf(f, static_cast<void*>(wideAbc), "abc"); }},
    {"pointer_width", "%40p", 40, 40, [](const char* f) { return estimateOf(f, static_cast<void*>(wideAbc)); }},
    {"floating_conversions", "%e%E%f%g%G", 640, 640,
     [](const char* f) { return estimateOf(f, 1.0, 2.0, 3.0, 4.0, 5.0); }},
    {"floating_width_and_precision", "%200.10f", 210, 210, [](const char* f) { return estimateOf(f, 1.0); }},
    {"floating_with_size_letter", "%Lf%s", 131, 131, [](const char* f) { return estimateOf(f, 1.0, "abc"); }},
    {"count_n", "%n%s", 3, 3, [](const char* f) { return estimateOf(f, &countTarget, "abc"); }},
    {"unknown_conversion_takes_nothing", "%y%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    // Bytes above 0x7F: lead bytes of the double-byte code page start two-byte characters.
    {"double_byte_text", "\x82\xa0\x82\xa2", 4, 4, noArguments},
    {"double_byte_between_conversions", "%s\x82\xa0%s", 5, 5, [](const char* f) { return estimateOf(f, "a", "bc"); }},
    {"double_byte_right_after_percent", "%\x82\xa0%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"double_byte_with_a_trail_like_a_conversion", "%\x81s%s", 4, 3,
     [](const char* f) { return estimateOf(f, "abc"); }},
    {"double_byte_after_a_flag", "%#\x82\xa0", 3, 2, noArguments},
    {"lowest_lead_byte", "%\x81\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lead_byte_0x9F", "%\x9f\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lead_byte_0xE0", "%\xe0\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"highest_lead_byte", "%\xfc\x40%s", 4, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0x80_is_single", "%\x80%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0xA0_is_single", "%\xa0%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"half_width_katakana_is_single", "%\xb1%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"superscript_two_is_no_digit", "%\xb2%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"byte_0xFD_is_single", "%\xfd%s", 3, 3, [](const char* f) { return estimateOf(f, "abc"); }},
    {"lone_lead_byte_at_end", "ab\x81\0%s", 3, 3, [](const char* f) { return estimateOf(f, kPastTheZero); }},
    {"lone_lead_byte_as_conversion_at_end", "%\x81\0%s", 0, 0,
     [](const char* f) { return estimateOf(f, kPastTheZero); }},
};

// Formatting into a string that holds no block: one block, sized by the scan, and the text the
// writer gave up to its first zero byte.
struct OutputCase {
    const char* name;
    void (*format)(SkString& s);
    const char* text;
    std::int32_t textLength;
    std::int32_t capacity;
};

inline const OutputCase kOutputCases[] = {
    {"worked_example", [](SkString& s) { s.assignFormatted("%s - %s", "a", "b"); }, "a - b", 5, 5},
    {"empty_text_argument_still_counts_one",
     [](SkString& s) { s.assignFormatted("%s - %s", "", "b"); }, " - b", 4, 5},
    {"percent_pair", [](SkString& s) { s.assignFormatted("%%"); }, "%", 1, 1},
    {"percent_pair_in_text", [](SkString& s) { s.assignFormatted("100%%"); }, "100%", 4, 4},
    {"zero_character_ends_the_text", [](SkString& s) { s.assignFormatted("a%cb", 0); }, "a", 1, 4},
    // A negative precision is none: the scan foresees nothing, so the output is measured.
    {"output_the_scan_did_not_foresee", [](SkString& s) { s.assignFormatted("%.*s", -1, "abc"); },
     "abc", 3, 3},
};

// Outputs longer than the scan's estimate: the block grows to the output's length and the
// write is repeated; the text is exactly what the C runtime's own writer gives for the same
// format and arguments, which starts and ends as the row says.
struct LongOutputCase {
    const char* name;
    std::int32_t length;
    void (*format)(SkString& s);
    /// The C runtime's writer on the same format and arguments, into `out` of `size` bytes; its
    /// result.
    int (*runtime)(char* out, std::size_t size);
    const char* starts;
    const char* ends;
};

inline const LongOutputCase kLongOutputCases[] = {
    {"negative_star_width", 40, [](SkString& s) { s.assignFormatted("%*s", -40, "x"); },
     [](char* out, std::size_t size) { return std::snprintf(out, size, "%*s", -40, "x"); },
     "x                                       ", ""},
    {"long_floating_value", 308, [](SkString& s) { s.assignFormatted("%f", 1e300); },
     [](char* out, std::size_t size) { return std::snprintf(out, size, "%f", 1e300); }, "10000000000000000",
     ".000000"},
    {"size_prefix_the_scan_does_not_know", 14, [](SkString& s) { s.assignFormatted("%lld", 12345678901234LL); },
     [](char* out, std::size_t size) { return std::snprintf(out, size, "%lld", 12345678901234LL); },
     "12345678901234", ""},
};

// The ways of storing an empty text: all behave as assigning "".
struct EmptyAssignment {
    const char* name;
    void (*assign)(SkString& target);
};

inline const EmptyAssignment kEmptyAssignments[] = {
    {"empty_text", [](SkString& s) { s = ""; }},
    {"null_text", [](SkString& s) { s = nullptr; }},
    {"empty_string",
     [](SkString& s) {
         const SkString empty;
         s = empty;
     }},
};

}  // namespace cases
