/*
 * Declares options that several commands share and builds the checks the parser runs on their
 * values. A check sees the raw text before CLI11 converts it, returns an empty string to accept it
 * or the refusal otherwise, and leaves the text unchanged. The numeric checks test the characters
 * before converting, so no sign or exponent reaches strtod and its kin. The add functions bind the
 * caller's variable by reference, so it must outlive the parse.
 */
#include "command_options.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "terminal_text.h"

namespace {

// A value as a message shows it: escaped, and cut short past 32 bytes, so that a value of any
// length gives a message a person can read.
std::string shownValue(const std::string& value) {
    if (value.empty()) return "\"\"";
    const std::string shown = printable(value);
    if (shown.size() <= 32) return shown;
    // 29 bytes and the three dots make 32. If byte 29 is the second byte of a two-byte character,
    // the cut steps back to 28 and drops the whole character.
    std::size_t cut = 29;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    return shown.substr(0, cut) + "...";
}

bool allDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    // The loop lets an empty text through, so it is refused here.
    return !text.empty();
}

}  // namespace

void addDrawingFile(CLI::App& command, std::string& file) {
    command.add_option("file", file, "The drawing file")->required()->type_name("FILE");
}

void addJsonFlag(CLI::App& command, bool& json) { command.add_flag("--json", json, "Print one JSON document"); }

void addWaitOption(CLI::App& command, double& seconds) {
    command.add_option("--wait", seconds,
                       "How long to wait, in seconds, while another process saves the same file (0: not at all)")
        ->check(secondsValue())
        ->type_name("SECONDS")
        ->default_val(kDefaultWaitSeconds);
}

void addBaseFolder(CLI::App& command, std::string& base) {
    command.add_option("--base", base, "The folder relative paths are found from (default: the drawing's folder)")
        ->type_name("DIR");
}

CLI::Validator indexValue() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (!allDigits(value)) return shownValue(value) + ": not an index (a whole number from 0)";
            std::size_t first = value.find_first_not_of('0');
            // Without leading zeros the length measures the number: "0000000000007" is 7, and
            // "000" becomes "0". At most ten digits reach strtoll, too few to overflow it;
            // 2147483648 fails the comparison.
            const std::string digits = first == std::string::npos ? "0" : value.substr(first);
            if (digits.size() > 10 || std::strtoll(digits.c_str(), nullptr, 10) > INT32_MAX)
                return shownValue(value) + ": too large for an index (at most 2147483647)";
            return std::string();
        },
        "");
}

CLI::Validator secondsValue() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            const std::string refused = shownValue(value) + ": not a number of seconds (a number from 0, such as 10 or 0.5)";
            const std::string::size_type point = value.find('.');
            const std::string whole = value.substr(0, point);
            const std::string fraction = point == std::string::npos ? std::string() : value.substr(point + 1);
            // One side of the point may be empty, but not both: ".5" and "5." pass, "." does not.
            // A second point lands in the fraction and fails there, as in "1.2.3".
            if (!(whole.empty() || allDigits(whole)) || !(fraction.empty() || allDigits(fraction)) ||
                whole.size() + fraction.size() == 0)
                return refused;
            // Only digits and a point get this far, so a result that is not finite means overflow,
            // as from 400 nines.
            if (!std::isfinite(std::strtod(value.c_str(), nullptr)))
                return shownValue(value) + ": too large a number of seconds";
            return std::string();
        },
        "");
}

CLI::Validator countValue(std::size_t lowest, std::size_t highest, const char* what) {
    const std::string range = "a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest);
    const std::string name = what;
    return CLI::Validator(
        [range, name, lowest, highest](std::string& value) -> std::string {
            if (!allDigits(value)) return shownValue(value) + ": not a number of " + name + " (" + range + ")";
            const std::size_t first = value.find_first_not_of('0');
            const std::string digits = first == std::string::npos ? "0" : value.substr(first);
            // Nineteen digits fit in 64 bits, so strtoull cannot overflow. With bounds 1 and 64,
            // "064" counts as 64 and "0" is refused.
            if (digits.size() > 19 || std::strtoull(digits.c_str(), nullptr, 10) < lowest ||
                std::strtoull(digits.c_str(), nullptr, 10) > highest)
                return shownValue(value) + ": out of range for a number of " + name + " (" + range + ")";
            return std::string();
        },
        "");
}

namespace {

// A number as a message shows it: "0.001", "3600", without trailing zeros.
std::string shownNumber(double number) {
    std::string text = std::to_string(number);
    if (text.find('.') != std::string::npos) {
        // std::to_string writes six decimals: 0.001000 becomes "0.001", and 3600.000000 becomes
        // "3600." and then "3600". Without a point, the zeros of 3600 itself would go.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

}  // namespace

CLI::Validator secondsValue(double lowest, double highest) {
    const CLI::Validator form = secondsValue();
    const std::string range = "from " + shownNumber(lowest) + " to " + shownNumber(highest) + " seconds";
    return CLI::Validator(
        [form, range, lowest, highest](std::string& value) -> std::string {
            // The form comes first, so the range test compares a finite number. Both bounds are
            // themselves accepted.
            std::string refused = form(value);
            if (!refused.empty()) return refused;
            const double seconds = std::strtod(value.c_str(), nullptr);
            if (seconds < lowest || seconds > highest) return shownValue(value) + ": out of range (" + range + ")";
            return std::string();
        },
        "");
}

CLI::Validator utf8Text() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (isUtf8(value)) return std::string();
            return "\"" + shownValue(value) + "\": not UTF-8 text, and a drawing holds its texts as UTF-8";
        },
        "");
}
