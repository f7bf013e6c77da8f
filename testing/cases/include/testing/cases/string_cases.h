// The string's cases: the format scan's estimates under both code pages, formatted output into
// one block, the size letters read as the scan reads them, output the scan did not foresee, and
// the ways of storing an empty text, and what each operation that needs a block does when skHeap
// has none. The rows are
// plain constants and functions, so that the GoogleTest suites and the build in Microsoft's C++
// ABI (with the module's support library linked in) run the same ones.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "support/format_estimate.h"
#include "support/runtime_format.h"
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

// The size letters mean what the scan reads them as, on every platform, and the scan's block
// holds the output: one allocation. Texts and characters are ASCII, so that every C library
// converts the wide ones alike; no 'e' or 'p', whose forms the C libraries write differently.
struct SizeLetterCase {
    const char* name;
    void (*format)(SkString& s);
    const char* text;
};

// The rows pass on purpose what the compiler's printf check refuses: size letters of the host's
// runtime it does not know ('F', 'N', 'S' and 'C' forms) and arguments that do not fit the letter.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#endif
inline const SizeLetterCase kSizeLetterCases[] = {
    // Texts: narrow without a letter or with 'h', for 's' and 'S' alike; wide otherwise.
    {"F_on_a_narrow_text", [](SkString& s) { s.assignFormatted("[%Fs|%s]", "ab", "cd"); }, "[ab|cd]"},
    {"N_on_a_narrow_text", [](SkString& s) { s.assignFormatted("[%Ns|%s]", "ab", "cd"); }, "[ab|cd]"},
    {"L_on_a_narrow_text", [](SkString& s) { s.assignFormatted("[%Ls|%s]", "ab", "cd"); }, "[ab|cd]"},
    {"h_on_a_narrow_text", [](SkString& s) { s.assignFormatted("[%hs|%s]", "ab", "cd"); }, "[ab|cd]"},
    {"h_makes_S_narrow", [](SkString& s) { s.assignFormatted("[%hS|%s]", "narrow", "cd"); }, "[narrow|cd]"},
    {"S_is_wide", [](SkString& s) { s.assignFormatted("[%S|%s]", L"wide", "cd"); }, "[wide|cd]"},
    {"l_makes_s_wide", [](SkString& s) { s.assignFormatted("[%ls|%s]", L"wide", "cd"); }, "[wide|cd]"},
    {"l_on_a_wide_text", [](SkString& s) { s.assignFormatted("[%lS|%s]", L"wide", "cd"); }, "[wide|cd]"},
    {"F_on_a_wide_text", [](SkString& s) { s.assignFormatted("[%FS|%s]", L"wide", "cd"); }, "[wide|cd]"},
    {"L_on_a_wide_text", [](SkString& s) { s.assignFormatted("[%LS|%s]", L"wide", "cd"); }, "[wide|cd]"},
    {"width_and_precision_kept", [](SkString& s) { s.assignFormatted("[%-6.3hS|%5.2S]", "abcdef", L"wxyz"); },
     "[abc   |   wx]"},
    // Characters, in the same way.
    {"C_is_wide", [](SkString& s) { s.assignFormatted("[%C|%d]", static_cast<int>(L'W'), 7); }, "[W|7]"},
    {"h_makes_C_narrow", [](SkString& s) { s.assignFormatted("[%hC|%d]", 'n', 7); }, "[n|7]"},
    {"l_makes_c_wide", [](SkString& s) { s.assignFormatted("[%lc|%d]", static_cast<int>(L'w'), 7); }, "[w|7]"},
    {"h_on_a_narrow_character", [](SkString& s) { s.assignFormatted("[%hc|%d]", 'h', 7); }, "[h|7]"},
    {"L_on_a_narrow_character", [](SkString& s) { s.assignFormatted("[%Lc|%d]", 'L', 7); }, "[L|7]"},
    // Numbers take an int or a double whatever the letter; 'h' prints the int as a short.
    {"L_on_a_double", [](SkString& s) { s.assignFormatted("[%Lf|%d]", 1.5, 7); }, "[1.500000|7]"},
    {"l_on_a_double", [](SkString& s) { s.assignFormatted("[%lf|%d]", 2.5, 7); }, "[2.500000|7]"},
    {"F_on_a_double", [](SkString& s) { s.assignFormatted("[%Fg|%d]", 0.5, 7); }, "[0.5|7]"},
    {"N_on_a_double", [](SkString& s) { s.assignFormatted("[%.1NG|%d]", 0.375, 7); }, "[0.4|7]"},
    {"l_on_an_int", [](SkString& s) { s.assignFormatted("[%ld|%d]", 5, 7); }, "[5|7]"},
    {"L_on_an_int", [](SkString& s) { s.assignFormatted("[%Lu|%d]", 5u, 7); }, "[5|7]"},
    {"F_on_an_int", [](SkString& s) { s.assignFormatted("[%Fx|%d]", 255, 7); }, "[ff|7]"},
    {"N_on_an_int", [](SkString& s) { s.assignFormatted("[%#NX|%d]", 255, 7); }, "[0XFF|7]"},
    {"l_on_an_octal_int", [](SkString& s) { s.assignFormatted("[%lo|%i]", 8, 7); }, "[10|7]"},
    {"h_prints_a_short", [](SkString& s) { s.assignFormatted("[%hd|%d]", 70000, 7); }, "[4464|7]"},
    {"width_before_a_size_letter", [](SkString& s) { s.assignFormatted("[%05ld|%*Li]", 42, 3, 7); }, "[00042|  7]"},
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/// The C runtime's own writer, the one the string ends in (support/runtime_format.h), on
/// `format` and the arguments after it; its result.
inline int runtimeOutput(char* out, std::size_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = runtimeFormat(out, size, format, arguments);
    va_end(arguments);
    return result;
}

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
     [](char* out, std::size_t size) { return runtimeOutput(out, size, "%*s", -40, "x"); },
     "x                                       ", ""},
    {"long_floating_value", 308, [](SkString& s) { s.assignFormatted("%f", 1e300); },
     [](char* out, std::size_t size) { return runtimeOutput(out, size, "%f", 1e300); }, "10000000000000000",
     ".000000"},
    {"size_prefix_the_scan_does_not_know", 14, [](SkString& s) { s.assignFormatted("%lld", 12345678901234LL); },
     [](char* out, std::size_t size) { return runtimeOutput(out, size, "%lld", 12345678901234LL); },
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

// Operations that need a block, when skHeap cannot supply one: the subject, and the co-owner
// where the case needs one, stay as they were, the block is asked for exactly once, and nothing
// leaks.
struct ExhaustionCase {
    const char* name;
    /// Brings the subject, and the co-owner where the case needs one, to the state before the
    /// operation.
    void (*prepare)(SkString& subject, SkString& coOwner);
    /// An operation that needs a block.
    void (*operation)(SkString& subject);
};

inline void nothing(SkString&, SkString&) {}

inline const ExhaustionCase kExhaustionCases[] = {
    {"text_into_empty_string", nothing, [](SkString& s) { s = "abc"; }},
    {"longer_text_into_sole_owner", [](SkString& s, SkString&) { s = "ab"; }, [](SkString& s) { s = "abcdef"; }},
    {"text_into_co_owner",
     [](SkString& s, SkString& co) {
         s = "abc";
         co = s;
     },
     [](SkString& s) { s = "xy"; }},
    {"own_text_into_co_owner",
     [](SkString& s, SkString& co) {
         s = "abc";
         co = s;
     },
     [](SkString& s) { s = s.text(); }},
    {"format_into_empty_string", nothing, [](SkString& s) { s.assignFormatted("%s - %s", "a", "b"); }},
    {"format_into_small_sole_owner", [](SkString& s, SkString&) { s = "ab"; },
     [](SkString& s) { s.assignFormatted("%d", 5); }},
    {"format_into_co_owner",
     [](SkString& s, SkString& co) {
         s = "abc";
         co = s;
     },
     [](SkString& s) { s.assignFormatted("%s", "x"); }},
    {"format_measured_after_an_estimate_of_nothing", nothing, [](SkString& s) { s.assignFormatted("%.*s", -1, "abc"); }},
};

// assign() under exhaustion tells whether the text was stored: only a block that cannot be had
// makes it false.
struct AssignCase {
    const char* name;
    const char* before;  // the sole owner's text beforehand; null: a string on the shared empty
    const char* text;
    bool stored;
};

inline const AssignCase kAssignCases[] = {
    {"text_needing_a_block", nullptr, "abc", false},
    {"longer_text_than_the_block", "ab", "abcdef", false},
    {"text_that_fits_the_block", "abcdef", "xyz", true},
    {"empty_text", "abc", "", true},
    {"null_text", nullptr, nullptr, true},
};

}  // namespace cases
