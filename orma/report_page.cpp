#include "report_page.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <filesystem>
#include <unordered_map>

#include "drawing/handle_text.h"
#include "report_page_assets.h"
#include "status_text.h"
#include "table.h"
#include "terminal_text.h"

namespace fs = std::filesystem;

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
const char kHex[] = "0123456789abcdef";

// Up to this many drawings the counts of each are open when the page opens; more are a click
// away (a table that is not open is not laid out either).
constexpr std::size_t kOpenDrawingCounts = 50;

// A character that stands for itself in every form the page writes a text in: printable ASCII
// that neither HTML nor a JSON text in a script escapes.
bool isPlain(char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&' && c != '\'';
}

// Whether each of the eight bytes of `word` is plain (isPlain()). Each test sets the top bit of a
// byte it finds (a borrow may mark the bytes above a found one too, never a lone byte).
bool eightPlain(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
    const auto equal = [&](char c) {
        const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
        return (x - kOnes) & ~x;
    };
    const std::uint64_t found = ((word - kOnes * 0x20) & ~word) | word | equal('\x7F') | equal('"') | equal('\\') |
                                equal('<') | equal('>') | equal('&') | equal('\'');
    return (found & kTops) == 0;
}

// Whether every byte of `text` is plain, sixteen at a time where the processor compares that
// many at once, else eight at a time.
bool allPlain(const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
#if defined(__SSE2__)
    // The bytes that are not plain, each made once for all the looks.
    const __m128i del = _mm_set1_epi8(0x7F), quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                  less = _mm_set1_epi8('<'), greater = _mm_set1_epi8('>'), ampersand = _mm_set1_epi8('&'),
                  apostrophe = _mm_set1_epi8('\''), controls = _mm_set1_epi8(0x1F);
    const auto sixteenPlain = [&](const char* from) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i bad = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, del), _mm_cmpeq_epi8(bytes, quote)),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, backslash), _mm_cmpeq_epi8(bytes, less))),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, greater),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, apostrophe))));
        // Signed bytes: those from 0x80 up are below zero, so above 0x1F means 0x20 to 0x7F.
        const __m128i printable = _mm_cmpgt_epi8(bytes, controls);
        return _mm_movemask_epi8(_mm_andnot_si128(bad, printable)) == 0xFFFF;
    };
    if (left >= 16) {
        for (; left >= 16; at += 16, left -= 16)
            if (!sixteenPlain(at)) return false;
        // The last bytes within the sixteen that end the text, some of them looked at before.
        return left == 0 || sixteenPlain(at + left - 16);
    }
#endif
    for (; left >= 8; at += 8, left -= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        if (!eightPlain(word)) return false;
    }
    for (; left > 0; ++at, --left)
        if (!isPlain(*at)) return false;
    return true;
}

// A row is many small pieces: each is made in place, and the growth of the text, seldom
// needed, is a call of its own.
#if defined(__GNUC__)
#define ROW_PIECE_IN_PLACE __attribute__((always_inline))
#define ROW_GROWTH_A_CALL __attribute__((noinline))
#else
#define ROW_PIECE_IN_PLACE
#define ROW_GROWTH_A_CALL
#endif

// Appends to a text that is larger than what it holds, `used` of its bytes, through a pointer:
// the many small pieces of a row cost no call each, and the text grows in large steps. Its
// owner gives the text its true length once nothing more is appended.
class Appender {
public:
    Appender(std::string& text, std::size_t& used) : mText(text), mUsed(used) {}
    ROW_PIECE_IN_PLACE void put(char c) {
        room(1);
        mText[mUsed++] = c;
    }
    ROW_PIECE_IN_PLACE void put(const char* bytes, std::size_t size) {
        room(size);
        std::memcpy(&mText[mUsed], bytes, size);
        mUsed += size;
    }
    template <std::size_t N>
    void put(const char (&literal)[N]) {
        put(literal, N - 1);
    }
    void put(const std::string& text) { put(text.data(), text.size()); }
    void put(std::size_t number) {
        char digits[20];
        std::size_t at = sizeof digits;
        do {
            digits[--at] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        put(digits + at, sizeof digits - at);
    }
    void putHandle(std::uint64_t handle) {
        if (handle == 0) return put('?');
        char digits[kHandleDigits];
        put(digits, handleDigits(handle, digits));
    }
    /// A text that is plain (allPlain()) as a JSON text.
    void putPlainQuoted(const std::string& text) {
        room(text.size() + 2);
        char* at = &mText[mUsed];
        *at = '"';
        std::memcpy(at + 1, text.data(), text.size());
        at[text.size() + 1] = '"';
        mUsed += text.size() + 2;
    }

private:
    ROW_PIECE_IN_PLACE void room(std::size_t size) {
        if (mText.size() - mUsed < size) grow(size);
    }
    ROW_GROWTH_A_CALL void grow(std::size_t size);
    std::string& mText;
    std::size_t& mUsed;
};

void Appender::grow(std::size_t size) { mText.resize(std::max(mText.size() * 2, mUsed + size + 4096)); }

// A text of the drawing as the page shows it (printable()), in the data block; without the copy
// printable() makes for the texts, most of them, that it leaves as they are. `plain`: whether
// allPlain(text).
void appendShownJson(Appender& out, const std::string& text, bool plain) {
    if (plain) {
        out.putPlainQuoted(text);
    } else {
        std::string shown;
        appendScriptJsonText(shown, printable(text));
        out.put(shown);
    }
}

void appendShownJson(Appender& out, const std::string& text) { appendShownJson(out, text, allPlain(text)); }

void appendCount(std::string& out, const char* id, const char* label, std::size_t count, bool bad) {
    out += bad && count != 0 ? "<div class=\"bad\">" : "<div>";
    out += std::string("<dt>") + label + "</dt><dd id=\"" + id + "\">" + std::to_string(count) + "</dd></div>\n";
}

void appendCell(std::string& out, const std::string& text) {
    out += "<td>";
    appendShownText(out, text);
    out += "</td>";
}

void appendNumberCell(std::string& out, std::size_t number, bool bad) {
    out += bad && number != 0 ? "<td class=\"bad\">" : "<td>";
    out += std::to_string(number);
    out += "</td>";
}

// The folder every one of `paths` (at least one) is in; empty when there is none, as for paths
// on two drives.
fs::path commonFolder(const std::vector<fs::path>& paths) {
    fs::path common = paths.front().parent_path();
    for (const fs::path& path : paths) {
        const fs::path folder = path.parent_path();
        fs::path shared;
        auto a = common.begin();
        auto b = folder.begin();
        for (; a != common.end() && b != folder.end() && *a == *b; ++a, ++b) shared /= *a;
        common = shared;
    }
    return common;
}

// The table's columns: the heading, the row's field the page's script shows in it (and the
// class of its cells), and how the field sorts (handles by their value, numbers as numbers, the
// rest as text).
struct Column {
    const char* heading;
    const char* field;
    const char* sort;
};
const Column kDrawingHeading = {"Drawing", "drawing", "text"};
const Column kColumns[] = {
    {"Handle", "handle", "handle"},         {"Class", "class", "text"},
    {"Block", "block", "text"},             {"Read from", "readFrom", "handle"},
    {"Level", "level", "number"},           {"Name", "name", "text"},
    {"Description", "description", "text"}, {"Sub-location", "subLocation", "text"},
    {"Display text", "display", "text"},    {"Check", "check", "text"},
};

void appendHeading(std::string& out, const Column& column) {
    out += std::string("<th scope=\"col\" data-field=\"") + column.field + "\" data-sort=\"" + column.sort + "\">" +
           column.heading + "</th>";
}

}  // namespace

void appendHtmlText(std::string& out, const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, at, c);
        if (length == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\r': out += "&#13;"; break;
        default: out.append(text, at, length);
        }
        at += length;
    }
}

std::string htmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    appendHtmlText(out, text);
    return out;
}

void appendShownText(std::string& out, const std::string& text) { appendHtmlText(out, printable(text)); }

void appendScriptJsonText(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<') {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    out += '"';
}

// The page's data block is one JSON document: {"drawings": [{"name", "texts", "rows"}, ...],
// "rows": [...]}: each drawing's name as the page shows it, the class and block names its rows
// name by index, and how many of the rows are its, in order. A row is one JSON array, of
//   [handle, class, block, readFrom, level, name, description, subLocation, display, verdict,
//    message, href(, response)]
// handle: its text, "?" for none; class and block: indexes into its drawing's "texts"; readFrom: 0 when it is the handle, else its text; display: 0 when
// it is the description, 1 when it is the name, else its text; verdict: 0 ok, 1 broken, 2 not
// checked here; message: the problem of a broken target or the note of another, "" for none;
// href: 0 for no link, 1 when it is the name as shown, else the URI; response: what came of an
// online check, only when there is any. Every text is shown as the page shows a drawing's texts,
// but for href, which is the check's URI unchanged.
ReportDrawing::ReportDrawing(const ReportFacts& facts, const LinkCheck& check) : mFacts(facts) {
    for (const CheckedLink& link : check.links) addLink(link);
    finish(check.unread);
    mBroken = check.broken;
    mNotChecked = check.notChecked;
    mOnline = check.online;
}

void ReportDrawing::addLink(const CheckedLink& link) {
    // The index of a class or block name in the drawing's texts; most rows name the texts the
    // row before named.
    const auto indexOf = [&](const std::string& text, std::size_t& last) {
        if (last < mTextList.size() && mTextList[last] == text) return last;
        auto found = mTextIndex.find(text);
        if (found == mTextIndex.end()) {
            found = mTextIndex.emplace(text, mTextList.size()).first;
            mTextList.push_back(text);
        }
        last = found->second;
        return last;
    };
    static const std::string kNoClass = "?";
    const HyperlinkRow& hyperlink = link.row;
    const bool attributed = hyperlink.handle != 0;
    // The objects whose read gave hyperlinks; a row that could not be attributed counts as an
    // object of its own.
    if (!attributed) ++mUnattributed;
    else if (mReadFrom.empty() || mReadFrom.back() != hyperlink.readFrom) mReadFrom.push_back(hyperlink.readFrom);
    ++mLinks;
    const TargetCheck& target = link.target;
    if (target.verdict == TargetVerdict::kBroken) ++mBroken;
    if (target.verdict == TargetVerdict::kNotChecked) ++mNotChecked;

    // Handles as handleCell() writes them: hexadecimal digits, "?" for none.
    const std::uint64_t readFrom = attributed ? hyperlink.readFrom : 0;
    Appender row(mRows, mRowsUsed);
    row.put(",[\"");  // each row after a comma; the page leaves out the first one's
    row.putHandle(hyperlink.handle);
    row.put("\",");
    row.put(indexOf(attributed ? hyperlink.objectClass : kNoClass, mLastClass));
    row.put(',');
    row.put(indexOf(hyperlink.blockName, mLastBlock));
    row.put(',');
    if (readFrom == hyperlink.handle) {
        row.put('0');
    } else {
        row.put('"');
        row.putHandle(readFrom);
        row.put('"');
    }
    row.put(',');
    const std::int64_t level = hyperlink.nestingLevel;
    if (level < 0) row.put('-');
    row.put(static_cast<std::size_t>(level < 0 ? -level : level));
    row.put(',');
    const bool plainName = allPlain(hyperlink.name);
    appendShownJson(row, hyperlink.name, plainName);
    row.put(',');
    appendShownJson(row, hyperlink.description);
    row.put(',');
    appendShownJson(row, hyperlink.subLocation);
    row.put(',');
    if (hyperlink.displayString == hyperlink.description) row.put('0');
    else if (hyperlink.displayString == hyperlink.name) row.put('1');
    else appendShownJson(row, hyperlink.displayString);
    switch (target.verdict) {
    case TargetVerdict::kOk: row.put(",0,"); break;
    case TargetVerdict::kBroken: row.put(",1,"); break;
    case TargetVerdict::kNotChecked: row.put(",2,"); break;
    }
    appendShownJson(row, target.broken() ? target.problem : target.note);
    row.put(',');
    if (target.href.empty()) {
        row.put('0');
    } else if (plainName && target.href == hyperlink.name) {
        row.put('1');
    } else if (allPlain(target.href)) {
        row.putPlainQuoted(target.href);  // as appendScriptJsonText writes a plain text
    } else {
        std::string href;
        appendScriptJsonText(href, target.href);
        row.put(href);
    }
    const std::string response = responseCell(link);
    if (!response.empty()) {
        row.put(',');
        appendShownJson(row, response);
    }
    row.put("]\n");
}

void ReportDrawing::finish(const std::vector<UnreadObject>& unread) {
    mRows.resize(mRowsUsed);
    std::sort(mReadFrom.begin(), mReadFrom.end());
    mObjectsWithLinks =
        static_cast<std::size_t>(std::unique(mReadFrom.begin(), mReadFrom.end()) - mReadFrom.begin()) + mUnattributed;
    mTexts = "[";
    for (std::size_t i = 0; i < mTextList.size(); ++i) {
        if (i != 0) mTexts += ',';
        appendScriptJsonText(mTexts, printable(mTextList[i]));
    }
    mTexts += ']';
    mUnread = unread.size();
    for (const UnreadObject& object : unread) {
        appendCell(mUnreadRows, handleCell(object.handle));
        appendCell(mUnreadRows, object.objectClass.empty() ? "?" : object.objectClass);
        appendCell(mUnreadRows, statusText(object.status));
        mUnreadRows += '\n';  // no cell holds one: its text is shown, and a line break written out
    }
    // What was kept for the adding goes.
    std::vector<std::string>().swap(mTextList);
    std::unordered_map<std::string, std::size_t>().swap(mTextIndex);
    std::vector<std::uint64_t>().swap(mReadFrom);
    mLastClass = mLastBlock = 0;
    mRowsUsed = 0;
    mUnattributed = 0;
}

namespace {

// The form of a drawing's text: a first line that names it, then each field as its length in
// decimal, a colon, its bytes and a comma.
const char kDrawingTextStart[] = "orma report drawing 1\n";

void appendField(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
    out += ',';
}

bool readField(const std::string& text, std::size_t& at, std::string& field) {
    std::size_t size = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 19; ++at, ++digits)
        size = size * 10 + static_cast<std::size_t>(text[at] - '0');
    if (digits == 0 || at >= text.size() || text[at] != ':' || text.size() - at - 1 < size) return false;
    ++at;
    field.assign(text, at, size);
    at += size;
    if (at >= text.size() || text[at] != ',') return false;
    ++at;
    return true;
}

bool readCount(const std::string& text, std::size_t& at, std::size_t& count) {
    std::string field;
    if (!readField(text, at, field) || field.empty() || field.size() > 19) return false;
    count = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

}  // namespace

std::string ReportDrawing::text() const {
    std::string out = kDrawingTextStart;
    appendField(out, mFacts.drawingName);
    appendField(out, mFacts.drawingPath);
    appendField(out, mFacts.baseFolder);
    for (const std::size_t count : {mFacts.objectsRead, mObjectsWithLinks, mLinks, mBroken, mNotChecked, mUnread,
                                    static_cast<std::size_t>(mOnline)})
        appendField(out, std::to_string(count));
    appendField(out, mTexts);
    appendField(out, mRows);
    appendField(out, mUnreadRows);
    return out;
}

bool ReportDrawing::fromText(const std::string& text, ReportDrawing& drawing) {
    if (text.compare(0, sizeof(kDrawingTextStart) - 1, kDrawingTextStart) != 0) return false;
    std::size_t at = sizeof(kDrawingTextStart) - 1;
    ReportDrawing read;
    std::size_t online = 0;
    if (!readField(text, at, read.mFacts.drawingName) || !readField(text, at, read.mFacts.drawingPath) ||
        !readField(text, at, read.mFacts.baseFolder) || !readCount(text, at, read.mFacts.objectsRead) ||
        !readCount(text, at, read.mObjectsWithLinks) || !readCount(text, at, read.mLinks) ||
        !readCount(text, at, read.mBroken) || !readCount(text, at, read.mNotChecked) ||
        !readCount(text, at, read.mUnread) || !readCount(text, at, online) || online > 1 ||
        !readField(text, at, read.mTexts) || !readField(text, at, read.mRows) ||
        !readField(text, at, read.mUnreadRows) || at != text.size())
        return false;
    // What goes into the data block never holds a "<", whatever the text.
    if (read.mTexts.find('<') != std::string::npos || read.mRows.find('<') != std::string::npos) return false;
    read.mOnline = online == 1;
    drawing = std::move(read);
    return true;
}

void ReportPage::add(ReportDrawing drawing) { mDrawings.push_back(std::move(drawing)); }

void ReportPage::addUnreadDrawing(const std::string& path, const std::string& problem) {
    mUnreadDrawings.push_back(UnreadDrawing{path, problem});
}

void ReportPage::write(std::ostream& out) const {
    // A page of a project names its drawings even when only one of them could be read.
    const bool several = mDrawings.size() + mUnreadDrawings.size() > 1;
    ReportDrawing all;
    for (const ReportDrawing& drawing : mDrawings) {
        all.mFacts.objectsRead += drawing.mFacts.objectsRead;
        all.mObjectsWithLinks += drawing.mObjectsWithLinks;
        all.mLinks += drawing.mLinks;
        all.mBroken += drawing.mBroken;
        all.mNotChecked += drawing.mNotChecked;
        all.mUnread += drawing.mUnread;
        all.mOnline = all.mOnline || drawing.mOnline;
    }
    // How the page names each drawing: with several, by its path from the folder they share.
    std::vector<std::string> labels;
    std::string folder;
    if (several && !mDrawings.empty()) {
        std::vector<fs::path> paths;
        for (const ReportDrawing& drawing : mDrawings)
            paths.push_back(fs::u8path(drawing.mFacts.drawingPath).lexically_normal());
        fs::path common = commonFolder(paths);
        folder = common.make_preferred().u8string();
        for (const fs::path& path : paths) {
            const fs::path relative = common.empty() ? fs::path() : path.lexically_relative(common);
            labels.push_back(relative.empty() ? path.u8string() : relative.u8string());
        }
    } else if (!several && !mDrawings.empty()) {
        labels.push_back(mDrawings.front().mFacts.drawingName);
    }
    bool oneBase = true;
    for (const ReportDrawing& drawing : mDrawings)
        oneBase = oneBase && drawing.mFacts.baseFolder == mDrawings.front().mFacts.baseFolder;

    std::string title;
    if (several) title = std::to_string(mDrawings.size()) + " drawings";
    else if (!mDrawings.empty()) title = mDrawings.front().mFacts.drawingName;

    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src '";
    page += kReportStyle_HASH;
    page += "'; script-src '";
    page += kReportScript_HASH;
    page += "'; base-uri 'none'; form-action 'none'\">\n<meta name=\"referrer\" content=\"no-referrer\">\n<title>Hyperlinks of ";
    appendShownText(page, title);
    page += "</title>\n<style>";
    page += kReportStyle;
    page += "</style>\n</head>\n<body>\n<header>\n<h1>Hyperlinks of <bdi>";
    appendShownText(page, title);
    page += "</bdi></h1>\n<p class=\"where\">";
    if (several) {
        page += "Drawings in <code><bdi>";
        appendShownText(page, folder.empty() ? std::string("several folders") : folder);
    } else {
        page += "Drawing <code><bdi>";
        if (!mDrawings.empty()) appendShownText(page, mDrawings.front().mFacts.drawingPath);
    }
    page += all.mOnline ? "</bdi></code>. Targets checked on this machine and web addresses over the network "
                         "(each distinct one once); paths on this machine, relative ones from "
                       : "</bdi></code>. Targets checked without network access: URLs by their form, paths on this "
                         "machine, relative ones from ";
    if (!mDrawings.empty() && oneBase) {
        page += "<code><bdi>";
        appendShownText(page, mDrawings.front().mFacts.baseFolder);
        page += "</bdi></code>";
    } else {
        page += "the folder of each drawing";
    }
    page += ". Read: every entity that is not erased, a block reference with the block definition it shows; the "
            "counts are of these objects and their hyperlinks, each of which is a row below.</p>\n"
            "<dl class=\"counts\">\n";
    if (several) {
        page += "<div><dt>Drawings</dt><dd id=\"drawing-count\">" + std::to_string(mDrawings.size()) + "</dd></div>\n";
        if (!mUnreadDrawings.empty())
            appendCount(page, "unread-drawings", "Drawings not read", mUnreadDrawings.size(), true);
    }
    appendCount(page, "objects", "Objects read", all.mFacts.objectsRead, false);
    appendCount(page, "objects-with-links", "Objects with hyperlinks", all.mObjectsWithLinks, false);
    appendCount(page, "links", "Hyperlinks", all.mLinks, false);
    appendCount(page, "broken", "Broken targets", all.mBroken, true);
    appendCount(page, "not-checked", "Not checked here", all.mNotChecked, false);
    appendCount(page, "unread", "Objects not read", all.mUnread, true);
    page += "</dl>\n";
    if (several) {
        page += mDrawings.size() <= kOpenDrawingCounts ? "<details class=\"drawings\" open>" : "<details class=\"drawings\">";
        page += "<summary>Counts per drawing</summary>\n<table id=\"drawings\">\n<thead><tr><th scope=\"col\">Drawing"
                "</th><th scope=\"col\">Objects read</th><th scope=\"col\">Objects with hyperlinks</th><th scope=\"col\">"
                "Hyperlinks</th><th scope=\"col\">Broken targets</th><th scope=\"col\">Not checked here</th>"
                "<th scope=\"col\">Objects not read</th></tr></thead>\n<tbody>\n";
        for (std::size_t i = 0; i < mDrawings.size(); ++i) {
            const ReportDrawing& drawing = mDrawings[i];
            page += "<tr><th scope=\"row\">";
            appendShownText(page, labels[i]);
            page += "</th>";
            appendNumberCell(page, drawing.mFacts.objectsRead, false);
            appendNumberCell(page, drawing.mObjectsWithLinks, false);
            appendNumberCell(page, drawing.mLinks, false);
            appendNumberCell(page, drawing.mBroken, true);
            appendNumberCell(page, drawing.mNotChecked, false);
            appendNumberCell(page, drawing.mUnread, true);
            page += "</tr>\n";
        }
        page += "</tbody>\n<tfoot><tr><th scope=\"row\">All " + std::to_string(mDrawings.size()) + " drawings</th>";
        appendNumberCell(page, all.mFacts.objectsRead, false);
        appendNumberCell(page, all.mObjectsWithLinks, false);
        appendNumberCell(page, all.mLinks, false);
        appendNumberCell(page, all.mBroken, true);
        appendNumberCell(page, all.mNotChecked, false);
        appendNumberCell(page, all.mUnread, true);
        page += "</tr></tfoot>\n</table>\n</details>\n";
    }
    page += "</header>\n<main>\n";
    if (!mUnreadDrawings.empty()) {
        page += "<h2>Drawings that could not be read</h2>\n<table id=\"unread-drawings\">\n<thead><tr><th scope=\"col\">"
                "Drawing</th><th scope=\"col\">Why</th></tr></thead>\n<tbody>\n";
        for (const UnreadDrawing& drawing : mUnreadDrawings) {
            page += "<tr>";
            appendCell(page, drawing.path);
            appendCell(page, drawing.problem);
            page += "</tr>\n";
        }
        page += "</tbody>\n</table>\n";
        if (all.mUnread == 0) page += "<h2>Hyperlinks</h2>\n";
    }

    if (all.mUnread != 0) {
        page += "<h2>Objects whose read did not complete</h2>\n<table id=\"unread\">\n<thead><tr>";
        if (several) page += "<th scope=\"col\">Drawing</th>";
        page += "<th scope=\"col\">Handle</th><th scope=\"col\">Class</th><th scope=\"col\">Status</th></tr></thead>\n"
                "<tbody>\n";
        for (std::size_t i = 0; i < mDrawings.size(); ++i) {
            const std::string& rows = mDrawings[i].mUnreadRows;
            for (std::size_t at = 0, end; at < rows.size(); at = end + 1) {
                end = rows.find('\n', at);
                page += "<tr>";
                if (several) appendCell(page, labels[i]);
                page.append(rows, at, end - at);
                page += "</tr>\n";
            }
        }
        page += "</tbody>\n</table>\n<h2>Hyperlinks</h2>\n";
    }

    page += "<div class=\"tools\" id=\"tools\" hidden>\n<label for=\"filter\">Filter</label>\n"
            "<input id=\"filter\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\" "
            "placeholder=\"Show only the rows that contain a text\">\n<output id=\"shown\" for=\"filter\" "
            "aria-live=\"polite\"></output>\n</div>\n";
    if (all.mLinks == 0) {
        page += "<p>No hyperlinks.</p>\n";
    } else {
        page += "<noscript><p class=\"note\">The table of the " + std::to_string(all.mLinks) +
                (all.mLinks == 1 ? " hyperlink" : " hyperlinks") +
                " is drawn by the page's script, which does not run here; the counts above are complete, and "
                "<code>orma check</code> lists the same hyperlinks and their check.</p></noscript>\n";
    }
    page += "<p class=\"note print-note\" id=\"print-note\" hidden></p>\n";
    page += "<table id=\"hyperlinks\" aria-rowcount=\"" + std::to_string(all.mLinks + 1) + "\"" +
            (several ? " class=\"several\"" : "") + " hidden>\n<colgroup>";
    if (several) page += "<col class=\"drawing\">";
    for (const Column& column : kColumns) page += std::string("<col class=\"") + column.field + "\">";
    page += "</colgroup>\n<thead><tr aria-rowindex=\"1\">";
    if (several) appendHeading(page, kDrawingHeading);
    for (const Column& column : kColumns) appendHeading(page, column);
    page += "</tr></thead>\n<tbody></tbody>\n</table>\n</main>\n<script type=\"application/json\" id=\"report-data\">"
            "{\"drawings\":[";
    for (std::size_t i = 0; i < mDrawings.size(); ++i) {
        if (i != 0) page += ",\n";
        page += "{\"name\":";
        appendScriptJsonText(page, printable(labels[i]));
        page += ",\"texts\":";
        page += mDrawings[i].mTexts;
        page += ",\"rows\":" + std::to_string(mDrawings[i].mLinks) + "}";
    }
    page += "],\n\"rows\":[\n";
    out << page;
    bool first = true;
    for (const ReportDrawing& drawing : mDrawings) {
        if (drawing.mRows.empty()) continue;
        // Each row starts with its comma: the first row of the page goes without.
        out.write(drawing.mRows.data() + (first ? 1 : 0),
                  static_cast<std::streamsize>(drawing.mRows.size() - (first ? 1 : 0)));
        first = false;
    }
    page = "]}</script>\n<script>";
    page += kReportScript;
    page += "</script>\n</body>\n</html>\n";
    out << page;
}

void writeReportPage(std::ostream& out, const ReportFacts& facts, const LinkCheck& check) {
    ReportPage page;
    page.addDrawing(facts, check);
    page.write(out);
}
