#include "csv.h"

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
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

class CsvReader {
public:
    CsvReader(const std::string& text, std::vector<CsvRecord>& records, std::string& error)
        : mText(text), mRecords(records), mError(error) {}

    bool read() {
        mRecords.clear();
        static const char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (mText.compare(0, 3, kByteOrderMark) == 0) mAt = 3;
        while (mAt < mText.size()) {
            if (atLineEnd()) {  // an empty line
                if (!skipLineEnd()) return false;
                continue;
            }
            CsvRecord record;
            record.line = mLine;
            for (;;) {
                std::string field;
                if (!readField(field)) return false;
                record.fields.push_back(std::move(field));
                if (mAt < mText.size() && mText[mAt] == ',') {
                    ++mAt;
                    continue;
                }
                break;
            }
            mRecords.push_back(std::move(record));
            if (mAt < mText.size() && !skipLineEnd()) return false;
        }
        return true;
    }

private:
    bool fail(std::size_t line, const std::string& problem) {
        mError = "line " + std::to_string(line) + ": " + problem;
        return false;
    }
    bool atLineEnd() const { return mText[mAt] == '\n' || mText[mAt] == '\r'; }
    // At a line end: steps over it.
    bool skipLineEnd() {
        if (mText[mAt] == '\r') {
            if (mAt + 1 == mText.size() || mText[mAt + 1] != '\n')
                return fail(mLine, "a carriage return that no line feed follows");
            ++mAt;
        }
        ++mAt;
        ++mLine;
        return true;
    }
    // A field, up to the comma or line end after it (not consumed).
    bool readField(std::string& field) {
        if (mAt < mText.size() && mText[mAt] == '"') return readQuotedField(field);
        while (mAt < mText.size() && mText[mAt] != ',' && !atLineEnd()) {
            const char c = mText[mAt];
            if (c == '"')
                return fail(mLine, "a quote inside a field that does not start with one (a field that holds "
                                   "quotes is written in quotes, each of its quotes doubled)");
            if (c == '\0') return fail(mLine, "a zero byte");
            field += c;
            ++mAt;
        }
        return true;
    }
    bool readQuotedField(std::string& field) {
        const std::size_t startLine = mLine;
        ++mAt;  // the opening quote
        for (;;) {
            if (mAt == mText.size()) return fail(startLine, "a quoted field that is not closed");
            const char c = mText[mAt++];
            if (c == '"') {
                if (mAt < mText.size() && mText[mAt] == '"') {
                    field += '"';
                    ++mAt;
                    continue;
                }
                if (mAt < mText.size() && mText[mAt] != ',' && !atLineEnd())
                    return fail(mLine, "text after the quote that closes a field");
                return true;
            }
            if (c == '\0') return fail(mLine, "a zero byte");
            if (c == '\n') ++mLine;
            field += c;
        }
    }

    const std::string& mText;
    std::vector<CsvRecord>& mRecords;
    std::string& mError;
    std::size_t mAt = 0;
    std::size_t mLine = 1;
};

}  // namespace

bool readCsv(const std::string& text, std::vector<CsvRecord>& records, std::string& error) {
    return CsvReader(text, records, error).read();
}
