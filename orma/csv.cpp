/*
 * Writes fields and records as CSV text, and reads records back from a byte source through a
 * sliding window. In the reader, next() drives the field and line-end steps, which look at bytes
 * with peek() and consume them with take(). Each of those steps returns false once fail() has
 * stored a fault, and the false travels up to next(), which from then on refuses to go on.
 * readCsv() runs the same reader over a string in memory.
 */
#include "csv.h"

#include <algorithm>
#include <cstring>
#include <utility>

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // The field say "hi" becomes "say ""hi""" with its enclosing quotes.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvRecord(const std::vector<std::string>& fields) {
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) record += ',';
        record += csvField(fields[i]);
    }
    return record + "\r\n";
}

namespace {

constexpr std::size_t kWindowBytes = 65536;

}  // namespace

CsvReader::CsvReader(Source source, std::size_t maxRecordBytes)
    : mSource(std::move(source)), mMaxRecordBytes(maxRecordBytes) {}

int CsvReader::peek(std::size_t ahead) {
    // Loops because the source may give fewer bytes than asked for. With mAt at 65535 in a full
    // window, peek(1) keeps the one byte left, moves it to index 0 and appends the next block
    // behind it.
    while (mAt + ahead >= mWindow.size() && !mEnded) {
        // What was stepped over goes; the window keeps only what is still ahead.
        mWindow.erase(0, mAt);
        mAt = 0;
        const std::size_t had = mWindow.size();
        mWindow.resize(had + kWindowBytes);
        const std::size_t got = mSource(&mWindow[had], kWindowBytes);
        mWindow.resize(had + got);
        if (got == 0) mEnded = true;
    }
    // The cast keeps byte 0xFF at 255, apart from the -1 that means the end.
    return mAt + ahead < mWindow.size() ? static_cast<unsigned char>(mWindow[mAt + ahead]) : -1;
}

bool CsvReader::take() {
    ++mAt;
    // Line ends count too: a,b with its CRLF is 5 bytes, which a limit of 5 lets through and a
    // limit of 4 refuses.
    if (++mRecordBytes <= mMaxRecordBytes) return true;
    return fail(mRecordLine, "a row longer than " + std::to_string(mMaxRecordBytes) + " bytes");
}

bool CsvReader::fail(std::size_t line, const std::string& problem) {
    if (mError.empty()) mError = "line " + std::to_string(line) + ": " + problem;
    return false;
}

bool CsvReader::atLineEnd() {
    const int c = peek();
    return c == '\n' || c == '\r';
}

// At a line end: steps over it.
bool CsvReader::skipLineEnd() {
    if (peek() == '\r') {
        if (peek(1) != '\n') return fail(mLine, "a carriage return that no line feed follows");
        if (!take()) return false;
    }
    if (!take()) return false;
    ++mLine;
    return true;
}

// A field, up to the comma or line end after it (not stepped over).
bool CsvReader::readField(std::string& field) {
    if (peek() == '"') return readQuotedField(field);
    for (int c = peek(); c >= 0 && c != ',' && c != '\n' && c != '\r'; c = peek()) {
        if (c == '"')
            return fail(mLine, "a quote inside a field that does not start with one (a field that holds "
                               "quotes is written in quotes, each of its quotes doubled)");
        if (c == '\0') return fail(mLine, "a zero byte");
        field += static_cast<char>(c);
        if (!take()) return false;
    }
    return true;
}

bool CsvReader::readQuotedField(std::string& field) {
    // Kept because mLine moves on with the line feeds inside the field, while an unclosed quote is
    // reported where it opened.
    const std::size_t startLine = mLine;
    if (!take()) return false;  // the opening quote
    for (;;) {
        const int c = peek();
        if (c < 0) return fail(startLine, "a quoted field that is not closed");
        if (!take()) return false;
        if (c == '"') {
            // A second quote directly after the first is one literal quote; otherwise the first
            // one closed the field.
            if (peek() == '"') {
                field += '"';
                if (!take()) return false;
                continue;
            }
            const int after = peek();
            if (after >= 0 && after != ',' && after != '\n' && after != '\r')
                return fail(mLine, "text after the quote that closes a field");
            return true;
        }
        if (c == '\0') return fail(mLine, "a zero byte");
        // Only the line feed counts, so a CRLF inside quotes is one line. Both bytes stay in the
        // field.
        if (c == '\n') ++mLine;
        field += static_cast<char>(c);
    }
}

bool CsvReader::next(CsvRecord& record) {
    record.fields.clear();
    if (!mError.empty()) return false;
    if (!mStarted) {
        mStarted = true;
        // Must come before the first field is read: a mark left in place would become part of it,
        // and a quote after the mark would be refused as one inside an unquoted field.
        if (peek() == 0xEF && peek(1) == 0xBB && peek(2) == 0xBF) mAt += 3;
    }
    // Empty lines are skipped; each counts towards no record's length.
    while (atLineEnd()) {
        // take() counts and reports against these two, so they are set anew for each empty line; a
        // long run of them never adds up to the limit.
        mRecordLine = mLine;
        mRecordBytes = 0;
        if (!skipLineEnd()) return false;
    }
    if (peek() < 0) return false;
    record.line = mRecordLine = mLine;
    mRecordBytes = 0;
    for (;;) {
        // Added before reading, so an empty field still counts: a,, gives three fields, the last
        // two empty.
        record.fields.emplace_back();
        if (!readField(record.fields.back())) return false;
        if (peek() != ',') break;
        if (!take()) return false;
    }
    // readField() stops only at a comma, a line end or the end of input, so here one of the last
    // two is left. The last record needs no line end.
    return peek() < 0 || skipLineEnd();
}

bool readCsv(const std::string& text, std::vector<CsvRecord>& records, std::string& error) {
    records.clear();
    std::size_t at = 0;
    CsvReader reader([&](char* buffer, std::size_t size) {
        // Gives 0 once `at` reaches the size, which is how the reader learns of the end.
        const std::size_t count = std::min(size, text.size() - at);
        std::memcpy(buffer, text.data() + at, count);
        at += count;
        return count;
    });
    CsvRecord record;
    while (reader.next(record)) records.push_back(std::move(record));
    error = reader.error();
    return error.empty();
}
