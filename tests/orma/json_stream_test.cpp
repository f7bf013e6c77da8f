// orma's own JSON text writer against the JSON library's serializer, which wrote every document
// before: the same text for every input, escapes, multibyte characters and bytes that are not
// UTF-8 (replaced) included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "json_stream.h"
#include "testing/failure_context.h"

namespace {

std::string serialized(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string written(const std::string& text) {
    std::string out = "x";  // what is there already stays
    appendJsonText(out, text);
    return out.substr(1);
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

TEST(JsonStream, WritesWhatItIsGivenInOrder) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        JsonStream out(file);
        out.raw("[").integer(-12).raw(",").integer(INT64_MIN).raw(",").integer(INT64_MAX).raw(",").boolean(true);
        out.raw(",").text("a\"b");
        for (int i = 0; i < 20000; ++i) out.raw(",").integer(i);  // past its buffer
        out.raw("]");
    }
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    nlohmann::json expected = nlohmann::json::array({-12, INT64_MIN, INT64_MAX, true, "a\"b"});
    for (int i = 0; i < 20000; ++i) expected.push_back(i);
    EXPECT_EQ(nlohmann::json::parse(text), expected);
}

}  // namespace
