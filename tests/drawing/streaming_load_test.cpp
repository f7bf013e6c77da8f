// The loader reads a document through a window that holds only what it looks at, and hands the
// elements of arrays to its JSON reader in batches. A drawing larger than the window, with
// escapes, multibyte texts and every kind of token lying across the window's edges and the
// batches' edges, must load exactly as it loads in one piece, and a fault must be named alike
// wherever the edges fall. Where the build has two readers, both give the same answer, for
// the loader-rules table (loader_rules_test.cpp) and for the drawing fuzzer's corpus.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "drawing/drawing_file.h"
#include "drawing_testing/load_ways.h"
#include "testing/failure_context.h"

#if defined(ORMA_DRAWING_CORPUS)
#include <filesystem>
#include <fstream>
#include <iterator>
#endif

namespace {

constexpr const char* kSource = "big.json";

// A piece of a text as the file spells it and as it reads.
struct Fragment {
    const char* json;
    const char* text;
};
const Fragment kFragments[] = {
    {"plain ", "plain "},
    {"\\u00e9", "\xc3\xa9"},                      // é by its code
    {"\\ud83d\\ude00", "\xf0\x9f\x98\x80"},       // a surrogate pair: U+1F600
    {"\\\"", "\""},
    {"\\\\", "\\"},
    {"\\/", "/"},
    {"\\b\\f\\n\\r\\t", "\b\f\n\r\t"},
    {"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},  // é, 中, U+1F600 as UTF-8
    {"\\u0041\\u20AC", "A\xe2\x82\xac"},          // A, € (upper-case hex)
};
constexpr std::size_t kNumFragments = sizeof kFragments / sizeof kFragments[0];

// The text of object `i`: fragments in turn, more of them for later objects, so that texts of
// every length and every escape meet every edge.
Fragment textOf(std::size_t i, std::string& json, std::string& text) {
    json.clear();
    text.clear();
    for (std::size_t k = 0; k < 1 + i % 17; ++k) {
        const Fragment& f = kFragments[(i + k) % kNumFragments];
        json += f.json;
        text += f.text;
    }
    return Fragment{json.c_str(), text.c_str()};
}

std::string handleOf(std::size_t i) {
    char text[17];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(0x100 + i));
    return text;
}

// Object i's extended data: its text, and items of every other kind of value.
std::string extendedDataOf(std::size_t i, const std::string& textJson, const char* space) {
    const std::string s = space;
    return "[" + s + "[1001," + s + "\"PE_URL\"]," + s + "[1000,\"" + textJson + "\"]," + s + "[1002,\"{\"]," + s +
           "[1010," + s + "[1.5," + s + "-2e3," + s + "0]]," + s + "[1040,-0.125E-2]," + s + "[1041," +
           std::to_string(i) + ".25]," + s + "[1070,-32768]," + s + "[1071,2147483647]," + s + "[1002,\"}\"]" + s + "]";
}

// A drawing of `objects` objects: one in ten a block definition, one in ten a reference to one,
// some erased, white space of every kind between tokens, and "registeredApplications" after
// "objects" when `applicationsLast` (the loader then reads the file twice).
std::string bigDrawing(std::size_t objects, bool applicationsLast) {
    const char* const kSpaces[] = {"", " ", "\n\t", "\r\n  "};
    std::string objectsText = "\"objects\": [";
    std::string json, text;
    std::size_t lastDefinition = 0;
    for (std::size_t i = 0; i < objects; ++i) {
        const char* space = kSpaces[i % 4];
        textOf(i, json, text);
        std::string object = "{" + std::string(space) + "\"handle\":" + space + "\"" + handleOf(i) + "\",";
        if (i % 10 == 0) {
            lastDefinition = i;
            object += "\"class\":\"OxDbBlockTableRecord\",\"name\":\"BLOCK \\u00e9 " + std::to_string(i) + "\",";
        } else if (i % 10 == 5) {
            object += "\"class\":\"OxDbBlockReference\",\"block\":\"" + handleOf(lastDefinition) + "\",";
        } else {
            object += std::string("\"class\":\"") + (i % 2 ? "OxDbCircle" : "OxDbLine") + "\",";
        }
        if (i % 7 == 3) object += std::string("\"erased\":") + (i % 14 == 3 ? "true" : "false") + ",";
        object += std::string(space) + "\"extendedData\":" + extendedDataOf(i, json, space) + space + "}";
        objectsText += (i == 0 ? "\n" : ",\n") + object;
    }
    objectsText += "\n]";
    const std::string applications = "\"registeredApplications\": [\"PE_URL\", \"OTHER_APP\"]";
    return applicationsLast ? "{\"drawing\": 1, " + objectsText + ",\n" + applications + "}\n"
                            : "{\"drawing\": 1, " + applications + ",\n" + objectsText + "}\n";
}

// How a load may read: its window, its batches and its reader.
struct ReadWay {
    std::size_t windowBytes;
    std::size_t batchBytes;
    bool nlohmann;
};
std::ostream& operator<<(std::ostream& out, const ReadWay& way) {
    return out << "window " << way.windowBytes << ", batch " << way.batchBytes << ", "
               << (way.nlohmann ? "nlohmann-json" : "the build's") << " reader";
}

std::vector<ReadWay> readWays() {
    std::vector<ReadWay> ways;
    for (const std::size_t window : {1, 2, 3, 5, 8, 13, 64, 1000})
        for (const std::size_t batch : {1, 37, 4096})
            for (const bool nlohmann : {false, true}) ways.push_back(ReadWay{window, batch, nlohmann});
    return ways;
}

DrawingFileResult loadWith(const std::string& document, const ReadWay& way, std::unique_ptr<OxDbDatabase>& database) {
    LoadWay load;
    load.windowBytes = way.windowBytes;
    load.batchBytes = way.batchBytes;
    load.nlohmannReader = way.nlohmann;
    return loadDrawingTextWay(document, kSource, database, load);
}

std::string savedText(const OxDbDatabase& database) {
    std::string text;
    const DrawingFileResult saved = drawingToText(database, kSource, text);
    EXPECT_TRUE(saved.ok()) << saved.message;
    return text;
}

class StreamingLoad : public ::testing::TestWithParam<bool> {};

// The reference load reads the document in one window; what it holds is checked against the
// texts the document was made of, through the saved document read by another JSON library.
TEST_P(StreamingLoad, ALargeDrawingLoadsAlikeWhereverTheEdgesFall) {
    constexpr std::size_t kObjects = 120;
    const std::string document = bigDrawing(kObjects, GetParam());
    ASSERT_GT(document.size(), 20000u) << "larger than every window below";

    std::unique_ptr<OxDbDatabase> reference;
    const DrawingFileResult loaded = loadDrawingText(document, kSource, reference);
    ASSERT_TRUE(loaded.ok()) << loaded.message;
    const std::string expected = savedText(*reference);
    const nlohmann::json saved = nlohmann::json::parse(expected);
    ASSERT_EQ(saved["objects"].size(), kObjects);
    EXPECT_EQ(saved["registeredApplications"], nlohmann::json::array({"PE_URL", "OTHER_APP"}));
    std::string json, text;
    for (std::size_t i = 0; i < kObjects; ++i) {
        const FailureContext context("object " + std::to_string(i));
        const nlohmann::json& object = saved["objects"][i];
        textOf(i, json, text);
        EXPECT_EQ(object["handle"], handleOf(i));
        const nlohmann::json& items = object["extendedData"];
        ASSERT_EQ(items.size(), 9u);
        EXPECT_EQ(items[1][1], text);
        EXPECT_EQ(items[3][1], nlohmann::json::array({1.5, -2000.0, 0.0}));
        EXPECT_EQ(items[4][1], -0.00125);
        EXPECT_EQ(items[5][1], static_cast<double>(i) + 0.25);
        EXPECT_EQ(items[6][1], -32768);
        EXPECT_EQ(items[7][1], 2147483647);
        if (i % 10 == 0) {
            EXPECT_EQ(object["name"], "BLOCK \xc3\xa9 " + std::to_string(i));
        } else if (i % 10 == 5) {
            EXPECT_EQ(object["block"], handleOf(i - 5));
        }
        EXPECT_EQ(object.value("erased", false), i % 14 == 3);
    }

    for (const ReadWay& way : readWays()) {
        const FailureContext context(::testing::PrintToString(way));
        std::unique_ptr<OxDbDatabase> database;
        const DrawingFileResult result = loadWith(document, way, database);
        ASSERT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(savedText(*database), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawing, StreamingLoad, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ApplicationsLast" : "ApplicationsFirst");
                         });

// A fault placed late in the large drawing, at the end of object 100's text.
struct LateFault {
    const char* name;
    std::string from;  // replaced, in the first place it occurs past object 100's handle
    std::string to;
    DrawingFileStatus status;
    std::string message;  // exact; empty where only the readers' agreement is asserted
};
std::ostream& operator<<(std::ostream& out, const LateFault& fault) { return out << fault.name; }

std::string withFault(const LateFault& fault) {
    std::string document = bigDrawing(120, false);
    const std::size_t object = document.find("\"" + handleOf(100) + "\"");
    const std::size_t at = document.find(fault.from, object);
    if (object == std::string::npos || at == std::string::npos) return std::string();
    return document.replace(at, fault.from.size(), fault.to);
}

const LateFault kLateFaults[] = {
    {"control_no_fault", "\"PE_URL\"", "\"PE_URL\"", DrawingFileStatus::kOk, ""},
    {"bad_escape", "\\u00e9", "\\x00e9", DrawingFileStatus::kNotJson, ""},
    {"lone_surrogate", "\\ud83d\\ude00", "\\ud83d", DrawingFileStatus::kNotJson, ""},
    {"control_character", "plain ", "pla\x01in ", DrawingFileStatus::kNotJson, ""},
    {"zero_byte", "plain ", std::string("pla\0in ", 7), DrawingFileStatus::kNotJson, ""},
    {"bad_literal", "[1040,", "[1040,tru,", DrawingFileStatus::kNotJson, ""},
    {"bad_number", "[1040,-0.125E-2]", "[1040,-0.125E]", DrawingFileStatus::kNotJson, ""},
    {"missing_comma", "[1002,\"{\"],", "[1002,\"{\"]", DrawingFileStatus::kNotJson, ""},
    {"duplicate_key", "\"class\":", "\"erased\":false,\"erased\":", DrawingFileStatus::kBadDrawing,
     std::string(kSource) + ": objects[100] (handle 164): duplicate key \"erased\""},
    {"unknown_code", "[1071,", "[1099,", DrawingFileStatus::kBadDrawing,
     std::string(kSource) + ": objects[100] (handle 164), \"extendedData\"[7]: unknown code 1099"},
    {"text_with_a_zero_character", "plain ", "pla\\u0000in ", DrawingFileStatus::kBadDrawing,
     std::string(kSource) +
         ": objects[100] (handle 164), \"extendedData\"[1]: the value of code 1000 must be a text without zero "
         "characters"},
};

class StreamingFault : public ::testing::TestWithParam<LateFault> {};

TEST_P(StreamingFault, IsNamedAlikeWhereverTheEdgesFall) {
    const LateFault& fault = GetParam();
    const std::string document = withFault(fault);
    ASSERT_FALSE(document.empty()) << "the fault's place is not in the drawing";
    std::unique_ptr<OxDbDatabase> reference;
    const DrawingFileResult expected = loadDrawingText(document, kSource, reference);
    EXPECT_EQ(expected.status, fault.status) << expected.message;
    if (!fault.message.empty()) {
        EXPECT_EQ(expected.message, fault.message);
    } else if (fault.status == DrawingFileStatus::kNotJson) {
        EXPECT_EQ(expected.message.rfind(std::string(kSource) + ": not JSON: ", 0), 0u) << expected.message;
    }
    for (const ReadWay& way : readWays()) {
        const FailureContext context(::testing::PrintToString(way));
        std::unique_ptr<OxDbDatabase> database;
        const DrawingFileResult result = loadWith(document, way, database);
        EXPECT_EQ(result.status, expected.status);
        EXPECT_EQ(result.message, expected.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawing, StreamingFault, ::testing::ValuesIn(kLateFaults),
                         [](const ::testing::TestParamInfo<LateFault>& info) { return std::string(info.param.name); });

// Bytes of a not-JSON fault count from the start of the file, not of the window or the batch.
TEST(StreamingFaultPlace, ABadEscapeIsNamedByItsByteInTheFile) {
    const LateFault fault{"bad_escape", "\\u00e9", "\\x00e9", DrawingFileStatus::kNotJson, ""};
    const std::string document = withFault(fault);
    const std::size_t escape = document.find("\\x00e9");
    ASSERT_NE(escape, std::string::npos);
    for (const ReadWay& way : {ReadWay{7, 1, false}, ReadWay{7, 1, true}, ReadWay{1 << 20, 1 << 18, false}}) {
        const FailureContext context(::testing::PrintToString(way));
        std::unique_ptr<OxDbDatabase> database;
        const DrawingFileResult result = loadWith(document, way, database);
        // The JSON library stops at the byte after the backslash, the one that is no escape.
        EXPECT_NE(result.message.find("parse error at byte " + std::to_string(escape + 2) + ":"), std::string::npos)
            << result.message;
    }
}

#if defined(ORMA_DRAWING_CORPUS)
// The drawing fuzzer's corpus, each input through both readers, in one window and through a
// small one: the same status and the same message every way.
TEST(ReaderAgreement, EveryCorpusInputGivesTheSameAnswerThroughBothReaders) {
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ORMA_DRAWING_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string document((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const FailureContext context(entry.path().filename().string());
        std::unique_ptr<OxDbDatabase> reference;
        const DrawingFileResult expected = loadWith(document, ReadWay{1 << 20, 1 << 18, false}, reference);
        for (const ReadWay& way : {ReadWay{1 << 20, 1 << 18, true}, ReadWay{7, 1, false}, ReadWay{7, 1, true}}) {
            const FailureContext wayContext(::testing::PrintToString(way));
            std::unique_ptr<OxDbDatabase> database;
            const DrawingFileResult result = loadWith(document, way, database);
            EXPECT_EQ(result.status, expected.status);
            EXPECT_EQ(result.message, expected.message);
            if (result.ok() && expected.ok()) {
                EXPECT_EQ(savedText(*database), savedText(*reference));
            }
        }
        ++inputs;
    }
    EXPECT_GT(inputs, 100u) << "the corpus is read from " << ORMA_DRAWING_CORPUS;
}
#endif

}  // namespace
