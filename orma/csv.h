// Comma-separated values as RFC 4180 has them, for exporting hyperlinks to a spreadsheet and
// importing them back. Written: a field is quoted when it holds a comma, a quote, a carriage
// return or a line feed, with its quotes doubled; records end with CRLF. Read: the same, with
// LF alone also ending a record, a UTF-8 byte-order mark at the start skipped and empty lines
// skipped; anything else that RFC 4180 does not allow is refused with the line it is on.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

/// `text` as one field.
std::string csvField(const std::string& text);
/// The fields as one record, ended by CRLF.
std::string csvRecord(const std::vector<std::string>& fields);

struct CsvRecord {
    std::size_t line = 0;  // the line of the text the record starts on, 1 first
    std::vector<std::string> fields;
};

/// Reads records one at a time as they stream by: it holds one record and a window of the
/// input, never the whole input, so that its memory is bounded by the longest record it allows.
class CsvReader {
public:
    /// Fills `buffer` with up to `size` bytes of the input; how many, 0 at its end (or when it
    /// cannot be read: the source's owner knows which).
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;

    /// Reads from `source`, which it calls until it gives 0. A record longer than `maxRecordBytes`
    /// as written (its quotes, commas and line breaks included) is a fault.
    explicit CsvReader(Source source, std::size_t maxRecordBytes = static_cast<std::size_t>(-1));

    /// The next record: true with `record` filled; false at the end of the input or at the
    /// first fault, which error() then names with its line ("line 4: ..."): a quote inside a
    /// field that does not start with one, text after the quote that closes a field, a quoted
    /// field that is not closed, a carriage return without a line feed after it, a zero byte, a
    /// record past the length allowed. After false it gives false again. Fields are not checked
    /// further (UTF-8, count): that is the caller's.
    bool next(CsvRecord& record);
    /// The fault that ended the records; empty at the end of the input.
    const std::string& error() const { return mError; }

private:
    int peek(std::size_t ahead = 0);  // the byte `ahead` after the next, -1 past the end
    bool take();                       // steps over the next byte; false past the record's limit
    bool fail(std::size_t line, const std::string& problem);
    bool atLineEnd();
    bool skipLineEnd();
    bool readField(std::string& field);
    bool readQuotedField(std::string& field);

    Source mSource;
    std::size_t mMaxRecordBytes;
    std::string mWindow;    // input read and not yet stepped over, from mAt
    std::size_t mAt = 0;
    bool mEnded = false;    // the source gave 0
    bool mStarted = false;  // the byte-order mark was looked for
    std::size_t mLine = 1;
    std::size_t mRecordLine = 0;
    std::size_t mRecordBytes = 0;
    std::string mError;
};

/// The records of all of `text`, in order, as CsvReader reads them with no length limit. False
/// at the first fault, with `error` naming its line.
bool readCsv(const std::string& text, std::vector<CsvRecord>& records, std::string& error);
