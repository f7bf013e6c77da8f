// CSV as RFC 4180 has it: what is read from texts, what is refused with its line, and fields
// that come back from a written record as they went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>

#include "csv.h"
#include "testing/failure_context.h"

namespace {

using Fields = std::vector<std::string>;

// The records of `text` as a CsvReader gives them from a source that hands out `chunk` bytes at
// a time at most, with `limit` as its longest record; false at a fault, named in `error`.
bool readInChunks(const std::string& text, std::size_t chunk, std::vector<CsvRecord>& records, std::string& error,
                  std::size_t limit = static_cast<std::size_t>(-1)) {
    std::size_t at = 0;
    CsvReader reader(
        [&](char* buffer, std::size_t size) {
            const std::size_t count = std::min({size, chunk, text.size() - at});
            text.copy(buffer, count, at);
            at += count;
            return count;
        },
        limit);
    records.clear();
    CsvRecord record;
    while (reader.next(record)) records.push_back(record);
    EXPECT_FALSE(reader.next(record)) << "a reader that ended stays ended";
    error = reader.error();
    return error.empty();
}

// Sources that hand out one byte at a time, a few, or whole windows: every record and fault
// must come out the same whatever the reads cut.
const std::size_t kChunks[] = {1, 2, 3, 7, 65536};

struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::size_t, Fields>> records;  // line, fields
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.name; }

const ReadCase kReads[] = {
    {"crlf_records", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"lf_records", "a,b\nc,d\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"no_line_end_at_the_end", "a,b\r\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"empty_fields", ",,\r\n", {{1, {"", "", ""}}}},
    {"quoted_comma_quote_and_line_breaks", "\"a,b\",\"say \"\"hi\"\"\",\"x\r\ny\nz\"\r\nnext\r\n",
     {{1, {"a,b", "say \"hi\"", "x\r\ny\nz"}}, {4, {"next"}}}},
    {"quoted_empty_field", "\"\",x\r\n", {{1, {"", "x"}}}},
    {"spaces_are_kept", " a , b \r\n", {{1, {" a ", " b "}}}},
    {"empty_lines_skipped", "\r\na\r\n\r\n\nb\r\n", {{2, {"a"}}, {5, {"b"}}}},
    {"byte_order_mark_skipped", "\xEF\xBB\xBFh,i\r\n", {{1, {"h", "i"}}}},
    {"utf8_kept", "\xe5\x9b\xb3,\xc3\xbc\r\n", {{1, {"\xe5\x9b\xb3", "\xc3\xbc"}}}},
    {"nothing", "", {}},
};

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, GivesTheRecordsWithTheirLines) {
    const ReadCase& c = GetParam();
    std::vector<CsvRecord> records;
    std::string error;
    ASSERT_TRUE(readCsv(c.text, records, error)) << error;
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, c.records[i].first) << "record " << i;
        EXPECT_EQ(records[i].fields, c.records[i].second) << "record " << i;
    }
    for (const std::size_t chunk : kChunks) {
        const FailureContext context("reads of " + std::to_string(chunk) + " bytes");
        std::vector<CsvRecord> streamed;
        ASSERT_TRUE(readInChunks(c.text, chunk, streamed, error)) << error;
        ASSERT_EQ(streamed.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(streamed[i].line, records[i].line) << "record " << i;
            EXPECT_EQ(streamed[i].fields, records[i].fields) << "record " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, CsvRead, ::testing::ValuesIn(kReads),
                         [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    std::string text;
    const char* error;  // empty: the control, which must be read
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) { return out << c.name; }

const FaultCase kFaults[] = {
    {"control", "h\r\n\"a\"\"b\",c\r\n", ""},
    {"quote_inside_a_field", "h\r\nab\"c,d\r\n", "line 2: a quote inside a field that does not start with one"},
    {"text_after_the_closing_quote", "h\r\n\"ab\"c,d\r\n", "line 2: text after the quote that closes a field"},
    {"quoted_field_not_closed", "h\r\nx,\"ab\r\ncd\r\n", "line 2: a quoted field that is not closed"},
    {"carriage_return_alone", "h\rx\r\n", "line 1: a carriage return that no line feed follows"},
    {"zero_byte", std::string("h\r\na\0b\r\n", 8), "line 2: a zero byte"},
    {"zero_byte_in_quotes", std::string("h\r\n\"\n\0\"\r\n", 9), "line 3: a zero byte"},
    {"fault_after_a_quoted_line_break", "\"a\nb\",c\r\nd\"\r\n", "line 3: a quote inside a field"},
};

class CsvFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(CsvFault, IsRefusedNamingItsLine) {
    const FaultCase& c = GetParam();
    std::vector<CsvRecord> records;
    std::string error;
    const bool read = readCsv(c.text, records, error);
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(read) << error;
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    for (const std::size_t chunk : kChunks) {
        const FailureContext context("reads of " + std::to_string(chunk) + " bytes");
        std::string streamed;
        EXPECT_FALSE(readInChunks(c.text, chunk, records, streamed));
        EXPECT_EQ(streamed, error);
    }
}

// A record longer than the reader allows, as written (quotes, commas and its line end
// included), is a fault naming the line it starts on; one at the limit is read. Empty lines
// before it count towards no record.
struct LimitCase {
    const char* name;
    std::string text;
    const char* error;  // empty: read whole
};

std::ostream& operator<<(std::ostream& out, const LimitCase& c) { return out << c.name; }

const LimitCase kLimits[] = {
    {"control_at_the_limit", "h\r\nabcdefgh\r\n", ""},
    {"last_record_without_line_end_at_the_limit", "h\r\nabcdefghij", ""},
    {"empty_lines_count_for_nothing", "h\r\n\r\n\n\r\nabcdefgh\r\n", ""},
    {"one_byte_past", "h\r\nabcdefghi\r\n", "line 2: a row longer than 10 bytes"},
    {"commas_count", "h\r\n,,,,,,,,,,,,\r\n", "line 2: a row longer than 10 bytes"},
    {"quotes_count", "h\r\n\"\"\"\"\"\"\"\"\"\"\r\n", "line 2: a row longer than 10 bytes"},
    {"quoted_field_never_closed", "h\r\n\"abc\ndefghijklmnopqrstuvwxyz", "line 2: a row longer than 10 bytes"},
    {"no_line_end_at_all", std::string(100, 'x'), "line 1: a row longer than 10 bytes"},
};

class CsvLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CsvLimit, RefusesARecordPastItNamingItsLine) {
    const LimitCase& c = GetParam();
    for (const std::size_t chunk : kChunks) {
        const FailureContext context("reads of " + std::to_string(chunk) + " bytes");
        std::vector<CsvRecord> records;
        std::string error;
        readInChunks(c.text, chunk, records, error, 10);
        EXPECT_EQ(error, c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Orma, CsvLimit, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Orma, CsvFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST(CsvWrite, QuotesOnlyWhatNeedsItAndReadsBackTheSame) {
    EXPECT_EQ(csvRecord({"a", "b c", ""}), "a,b c,\r\n");
    EXPECT_EQ(csvRecord({"a,b", "say \"hi\"", "x\ny", "\r"}), "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"\r\"\r\n");
    const std::vector<Fields> records = {
        {"1F", "0", "https://example.com/a,b.pdf", "He said \"see\"", "line\r\nbreak"},
        {"20", "1", "", "\"", ","},
        {"21", "2", " lead and trail ", "\xe5\x9b\xb3\xe9\x9d\xa2", "\n"},
    };
    std::string text;
    for (const Fields& fields : records) text += csvRecord(fields);
    std::vector<CsvRecord> back;
    std::string error;
    ASSERT_TRUE(readCsv(text, back, error)) << error;
    ASSERT_EQ(back.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FailureContext context("record " + std::to_string(i));
        EXPECT_EQ(back[i].fields, records[i]);
    }
}

// Random records of the characters that matter to quoting come back as they went in; a fixed
// seed keeps the run repeatable.
TEST(CsvWrite, RandomRecordsReadBackTheSame) {
    std::mt19937 random(20261224);
    const std::string alphabet[] = {"a", ",", "\"", "\r", "\n", " ", "\xc3\xa9", "\"\"", "\r\n"};
    for (int round = 0; round < 2000; ++round) {
        std::vector<Fields> records(1 + random() % 4);
        std::string text;
        for (Fields& fields : records) {
            fields.resize(1 + random() % 5);
            for (std::string& field : fields)
                for (std::size_t n = random() % 6; n > 0; --n) field += alphabet[random() % 9];
            // A record of one empty field is an empty line, which a reader skips.
            if (fields.size() == 1 && fields[0].empty()) fields[0] = "x";
            text += csvRecord(fields);
        }
        std::vector<CsvRecord> back;
        std::string error;
        ASSERT_TRUE(readCsv(text, back, error)) << error << "\n" << text;
        ASSERT_EQ(back.size(), records.size()) << text;
        for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(back[i].fields, records[i]) << text;
    }
}

}  // namespace
