// Comma-separated values as RFC 4180 has them, for exporting hyperlinks to a spreadsheet and
// importing them back. Written: a field is quoted when it holds a comma, a quote, a carriage
// return or a line feed, with its quotes doubled; records end with CRLF. Read: the same, with
// LF alone also ending a record, a UTF-8 byte-order mark at the start skipped and empty lines
// skipped; anything else that RFC 4180 does not allow is refused with the line it is on.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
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

/// The records of `text`, in order. False at the first fault, with `error` naming its line
/// ("line 4: ..."): a quote inside a field that does not start with one, text after the quote
/// that closes a field, a quoted field that is not closed, a carriage return without a line
/// feed after it, a zero byte. Fields are not checked further (UTF-8, count): that is the
/// caller's.
bool readCsv(const std::string& text, std::vector<CsvRecord>& records, std::string& error);
