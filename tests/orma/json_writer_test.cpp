// orma's JSON writer against the JSON library's compact serializer, whose documents it must
// equal byte for byte: the same text for every input, escapes, multibyte characters and bytes
// that are not UTF-8 (replaced) included, in values and keys alike; commas and colons placed as
// the serializer places them at every depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "json_writer.h"
#include "testing/failure_context.h"

namespace {

std::string serialized(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string written(const std::string& text) {
    std::string out = "x";  // what is there already stays
    JsonWriter(out).text(text);
    return out.substr(1);
}

// `text` as the key of a one-member object, as the writer and the serializer write it.
std::string keyWritten(const std::string& text) {
    std::string out;
    JsonWriter writer(out);
    writer.beginObject().key(text.data(), text.size()).integer(1).endObject();
    return out;
}
std::string keySerialized(const std::string& text) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document[text] = 1;
    return document.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

struct TextCase {
    const char* name;
    std::string text;
};

const TextCase kTexts[] = {
    {"empty", ""},
    {"plain", "https://example.com/a b.pdf"},
    {"quote_and_backslash", "a\"b\\c"},
    {"short_escapes", "\b\f\n\r\t"},
    {"other_controls", std::string("\x01\x1f\x7f", 3)},
    {"zero_character", std::string("a\0b", 3)},
    {"multibyte", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"},
    {"line_separator", "\xe2\x80\xa8"},
    {"lone_continuation", "a\x80" "b"},
    {"cut_sequence_at_end", "a\xe4\xb8"},
    {"cut_sequence_inside", "a\xe4\xb8z"},
    {"overlong", "\xc0\xaf"},
    {"surrogate", "\xed\xa0\x80"},
    {"beyond_unicode", "\xf4\x90\x80\x80"},
    {"latin1", "caf\xe9!"},
};

TEST(JsonText, IsWhatTheSerializerWrites) {
    for (const TextCase& c : kTexts) {
        const FailureContext context(c.name);
        EXPECT_EQ(written(c.text), serialized(c.text));
        EXPECT_EQ(keyWritten(c.text), keySerialized(c.text));
    }
}

// Random texts, weighted to the bytes that matter: quotes, backslashes, controls, and the lead
// and continuation bytes of multibyte sequences.
TEST(JsonText, IsWhatTheSerializerWritesForRandomBytes) {
    const unsigned char kBytes[] = {'a', '"', '\\', '\n', 0x01, 0x1f, 0x7f, 0x80, 0xbf, 0xc2, 0xc0,
                                    0xdf, 0xe0, 0xe4, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, 0x00, 0xa0};
    std::mt19937 random(16);
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 12, ' ');
        for (char& c : text) c = static_cast<char>(kBytes[random() % sizeof kBytes]);
        const FailureContext context("round " + std::to_string(round));
        ASSERT_EQ(written(text), serialized(text));
    }
}

std::string readBack(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    return text;
}

// One document of every kind of value at several depths, with empty containers, written to a
// stream past its buffer; the serializer's text of the same document, plus the line break.
TEST(JsonWriter, WritesTheSerializersDocument) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    nlohmann::ordered_json expected = nlohmann::ordered_json::object();
    {
        JsonWriter out(file);
        out.beginObject();
        out.key("status").integer(0).key("name").text("a\"b");
        expected["status"] = 0;
        expected["name"] = "a\"b";
        out.key("numbers").beginArray().integer(-12).integer(INT64_MIN).integer(INT64_MAX).endArray();
        expected["numbers"] = {-12, INT64_MIN, INT64_MAX};
        out.key("empty").beginArray().endArray().key("none").beginObject().endObject();
        expected["empty"] = nlohmann::ordered_json::array();
        expected["none"] = nlohmann::ordered_json::object();
        out.key("rows").beginArray();
        expected["rows"] = nlohmann::ordered_json::array();
        // Keys escaped once, first in their object and after another member.
        const JsonKey kI("i"), kOdd("odd"), kLink("li\"nk");
        for (int i = 0; i < 20000; ++i) {
            out.beginObject().key(kI).integer(i).key(kOdd).boolean(i % 2 == 1).key(kLink);
            nlohmann::ordered_json row = {{"i", i}, {"odd", i % 2 == 1}};
            if (i % 3 == 0) {
                out.null();
                row["li\"nk"] = nullptr;
            } else {
                out.beginObject().key("name").text("x").endObject();
                row["li\"nk"] = {{"name", "x"}};
            }
            out.endObject();
            expected["rows"].push_back(row);
        }
        out.endArray();
        out.endObject().endDocument();
    }
    const std::string text = readBack(file);
    std::fclose(file);
    EXPECT_EQ(text, expected.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

// An array of one element a line: each on a line of its own, the closing bracket too, and an
// empty one as "[]".
TEST(JsonWriter, PutsEachElementOnALineOfItsOwn) {
    struct Case {
        const char* name;
        int elements;
        const char* expected;
    };
    const Case kCases[] = {
        {"none", 0, "[]\n"},
        {"one", 1, "[\n{\"at\":0}\n]\n"},
        {"three", 3, "[\n{\"at\":0},\n{\"at\":1},\n{\"at\":2}\n]\n"},
    };
    for (const Case& c : kCases) {
        const FailureContext context(c.name);
        std::string text;
        JsonWriter out(text);
        out.beginArray(JsonWriter::Lines::kElementEach);
        for (int i = 0; i < c.elements; ++i) out.beginObject().key("at").integer(i).endObject();
        out.endArray().endDocument();
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
