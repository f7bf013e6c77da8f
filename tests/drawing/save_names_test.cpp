// The names a save makes beside a drawing: short beside any name, unique to the drawing, and
// recognised again, so that left temporary files of this drawing and of no other are removed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "drawing/save_names.h"

namespace {

// Joins whole copies of the text, so a two-byte character stays intact; zero times gives an empty
// string.
std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

struct NameCase {
    const char* name;
    std::string drawing;
    std::string stem;  // what the names show of the drawing's name
};

// GoogleTest prints a failing parameter through this; without it the struct would show as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

// The stem holds at most 32 bytes: 27 + 5 stay whole, and 255 are cut to 32. The accented name has
// 1 + 20 * 2 = 41 bytes and keeps 1 + 15 * 2 = 31, since a sixteenth pair would end at byte 33.
const NameCase kNames[] = {
    {"short", "drawing.json", "drawing.json"},
    {"exactly_32_bytes", std::string(27, 'x') + ".json", std::string(27, 'x') + ".json"},
    {"longest_a_file_system_allows", std::string(250, 'd') + ".json", std::string(32, 'd')},
    // Byte 32 is inside an "é" (two bytes): the stem ends before it, never in its middle.
    {"cut_between_characters", "a" + repeated("\xc3\xa9", 20), "a" + repeated("\xc3\xa9", 15)},
    {"dots_and_tildes", "..~plan~.json", "..~plan~.json"},
};

class SaveNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(SaveNames, AreShortAndNameTheirDrawing) {
    const NameCase& c = GetParam();
    const std::string lock = lockFileName(c.drawing);
    const std::string temporary = temporaryFileName(c.drawing, 0xABCDEF012345);
    for (const std::string& name : {lock, temporary}) {
        EXPECT_LE(name.size(), kMaxSaveFileNameLength) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(name.rfind("." + c.stem + "~", 0), 0u) << name;
    }
    EXPECT_EQ(lock.substr(lock.size() - 5), ".lock");
    // The 20 characters are a dot, twelve lower-case hex digits and the seven of ".saving".
    EXPECT_EQ(temporary.substr(temporary.size() - 20), ".abcdef012345.saving");
    EXPECT_TRUE(isTemporaryFileName(temporary, c.drawing));
    // A lock file must not pass for a left temporary file, or clearing those away would take it
    // too.
    EXPECT_FALSE(isTemporaryFileName(lock, c.drawing));
}

INSTANTIATE_TEST_SUITE_P(Drawing, SaveNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(SaveNames, OnlyTheDrawingsOwnTemporaryNamesAreRecognised) {
    const std::string drawing = "drawing.json";
    const std::string own = temporaryFileName(drawing, 0x0123456789ab);
    // The number given to own as the name spells it, its leading zero kept.
    const std::string digits = "0123456789ab";
    // Cuts the digits and ".saving" but keeps the dot before them, so candidates built on start
    // differ from own only in their tail.
    const std::string start = own.substr(0, own.size() - digits.size() - 7);
    EXPECT_TRUE(isTemporaryFileName(own, drawing)) << "the control";
    const struct {
        const char* name;
        std::string candidate;
    } strangers[] = {
        {"another drawing's", temporaryFileName("drawing.json.bak", 0x0123456789ab)},
        {"the same stem, another name", temporaryFileName("drawing.json2", 0x0123456789ab)},
        {"the drawing's name with .saving and no digits", "drawing.json.saving"},
        {"upper-case digits", start + "0123456789AB.saving"},
        {"one digit short", start + "0123456789a.saving"},
        {"one digit more", start + "0123456789abc.saving"},
        {"not a digit", start + "0123456789ag.saving"},
        {"no suffix", start + digits},
        {"another suffix", start + digits + ".saved"},
        {"something after it", own + "~"},
    };
    for (const auto& stranger : strangers)
        EXPECT_FALSE(isTemporaryFileName(stranger.candidate, drawing)) << stranger.name << ": " << stranger.candidate;
}

TEST(SaveNames, DrawingsThatShareTheirFirst32BytesGetNamesOfTheirOwn) {
    const std::string common(40, 'p');
    // Both stems are the same 32 letters, so the difference has to come from what follows the
    // tilde.
    EXPECT_NE(lockFileName(common + "1.json"), lockFileName(common + "2.json"));
    EXPECT_FALSE(isTemporaryFileName(temporaryFileName(common + "1.json", 7), common + "2.json"));
}

TEST(SaveNames, TemporaryNumbersDiffer) {
    const std::uint64_t first = newTemporaryNumber();
    int same = 0;
    // Compares the low 48 bits, as many as twelve hex digits can hold. Each later number is
    // checked against the first, not against the others.
    for (int i = 0; i < 1000; ++i) same += (newTemporaryNumber() & 0xFFFFFFFFFFFF) == (first & 0xFFFFFFFFFFFF);
    EXPECT_EQ(same, 0);
}

#if defined(_WIN32)
TEST(SaveNames, OnWindowsTheLetterCaseOfTheNameDoesNotMatter) {
    // The file system takes both for one file, so both must lock one lock file.
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    // Both names are folded first, so they may differ in letter case but in nothing else.
    EXPECT_EQ(lower(lockFileName("Drawing.JSON")), lower(lockFileName("drawing.json")));
}
#endif

}  // namespace
