// The page `orma report` writes: one self-contained HTML file of the hyperlinks of one drawing or
// of several, that a person reads, filters, sorts and clicks through, made from the check of
// link_check.h. Its style and its script are inline and allowed by hash by its content security
// policy, which allows nothing else (no other script, style, font, image or connection), so it
// works opened from disk with no network.
//
// The rows are not markup: they are one JSON data block (`<script type="application/json">`,
// which no browser runs, every "<" in it written "\u003c" so that nothing in a text can end the
// block), and the page's script draws the rows in view as `<tr>` elements of the table, building
// every cell with textContent. Every text from a drawing is shown as it is: the characters that
// would reorder its line or that a reader cannot see (control characters, line breaks, the
// bidirectional embeddings, overrides and isolates) written out as `orma list` writes them
// ("\u{202e}", "\n"); the HTML around the rows escapes them, the data block holds them as JSON
// texts. Only names of http, https, ftp, mailto and file that are not broken, and local paths
// that were found, become links; their hrefs are the check's, which hold only the ASCII
// characters a URI may hold. Without script the page still shows its counts and says where the
// rows are.
//
// Its counts are of one scope: the objects read, those of them whose read gave hyperlinks, the
// hyperlinks (each of them a row), the broken; with several drawings each drawing's and all of
// them together, and the table gains a drawing column.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "link_check.h"

/// Appends `text` (UTF-8) as HTML text or attribute value: "&", "<", ">", '"' and "'" as
/// character references, a carriage return as "&#13;" (the parser would make it a line break),
/// and each byte that is not part of a well-formed UTF-8 sequence as U+FFFD.
void appendHtmlText(std::string& out, const std::string& text);
std::string htmlText(const std::string& text);
/// Appends `text` (UTF-8) as the page shows a text of the drawing: terminal_text.h's printable()
/// of it ("invoice\u{202e}fdp.exe", "two\nlines", "\x1b[31m"), HTML-escaped.
void appendShownText(std::string& out, const std::string& text);
/// Appends `text` as a JSON text that can stand inside a script element: '"', '\' and the
/// control characters escaped as JSON escapes them, and every "<" as "\u003c", so that no
/// "</script" or "<!--" can appear. `text` must be well-formed UTF-8 (printable() gives that).
void appendScriptJsonText(std::string& out, const std::string& text);

/// What the page says about a drawing besides its hyperlinks.
struct ReportFacts {
    std::string drawingName;  // the file's name, for the title
    std::string drawingPath;  // where it is (absolute)
    std::string baseFolder;   // where relative paths were looked up
    std::size_t objectsRead = 0;  // the objects the check read (its selection)
};

/// One drawing's share of a page: what the page says of the drawing, its counts and its rows,
/// made from its check at once, so that the check can go while the next drawing's is made. It
/// crosses a process boundary as one text (text() and fromText()), so that the drawings of a
/// project, each checked in a process of its own, make one page. About as large as `orma check
/// --json` of the drawing. Throws std::bad_alloc only.
class ReportDrawing {
public:
    ReportDrawing() = default;
    ReportDrawing(const ReportFacts& facts, const LinkCheck& check);
    /// The share of a check without --online that streams (eachCheckedLink): made from `facts`,
    /// then each link given to addLink() in the check's order, then finish() with the objects
    /// not read. The same share as that of a LinkCheck holding the same links.
    explicit ReportDrawing(const ReportFacts& facts) : mFacts(facts) {}
    void addLink(const CheckedLink& link);
    void finish(const std::vector<UnreadObject>& unread);

    /// The drawing as a text that fromText() reads back: any bytes, not one line.
    std::string text() const;
    /// Reads a text that text() made into `drawing`; false, with `drawing` unchanged, for a text
    /// of another form, cut short, or whose rows hold a "<".
    static bool fromText(const std::string& text, ReportDrawing& drawing);

    const ReportFacts& facts() const { return mFacts; }
    std::size_t links() const { return mLinks; }
    std::size_t broken() const { return mBroken; }
    std::size_t notChecked() const { return mNotChecked; }

private:
    friend class ReportPage;
    ReportFacts mFacts;
    std::size_t mObjectsWithLinks = 0;
    std::size_t mLinks = 0;
    std::size_t mBroken = 0;
    std::size_t mNotChecked = 0;
    std::size_t mUnread = 0;
    bool mOnline = false;
    std::string mTexts;   // the class and block names the rows name by index, as a JSON array
    std::string mRows;    // the rows of the data block, each a JSON array, joined by ",\n"
    std::size_t mRowsUsed = 0;  // while links are added: the bytes of mRows that hold rows
    std::string mUnreadRows;  // the cells of each object not read but the drawing's, as HTML rows
    // While links are added: the class and block names met, each with its index in mTexts, the
    // class and the block name the last row named, and the objects the attributed links were
    // read from (each run of one object's links once), counted at finish().
    std::vector<std::string> mTextList;
    std::unordered_map<std::string, std::size_t> mTextIndex;
    std::size_t mLastClass = 0;
    std::size_t mLastBlock = 0;
    std::vector<std::uint64_t> mReadFrom;
    std::size_t mUnattributed = 0;
};

/// The page of one drawing or of several, in the order they are added; the page is held until
/// write(). Throws std::bad_alloc only.
class ReportPage {
public:
    /// Adds a drawing after those added before; the page's rows keep that order.
    void addDrawing(const ReportFacts& facts, const LinkCheck& check) { add(ReportDrawing(facts, check)); }
    void add(ReportDrawing drawing);
    /// Adds a drawing of the project that could not be read (not a drawing, damaged, gone): the
    /// page names it with `problem`, what orma said of it, and counts it.
    void addUnreadDrawing(const std::string& path, const std::string& problem);
    /// Writes the whole page to `out`. With one drawing the page is that drawing's; with several
    /// it names them by their paths from the folder they share, and has a drawing column and
    /// the counts of each. With none it is a page of no hyperlinks.
    void write(std::ostream& out) const;

    std::size_t drawings() const { return mDrawings.size(); }
    std::size_t unreadDrawings() const { return mUnreadDrawings.size(); }

private:
    struct UnreadDrawing {
        std::string path;
        std::string problem;
    };
    std::vector<ReportDrawing> mDrawings;
    std::vector<UnreadDrawing> mUnreadDrawings;
};

/// Writes the page of one drawing's `check` to `out`.
void writeReportPage(std::ostream& out, const ReportFacts& facts, const LinkCheck& check);
