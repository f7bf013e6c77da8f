// The page `orma report` writes: one self-contained HTML file of a drawing's hyperlinks that a
// person reads, filters and clicks through, made from the check of link_check.h. Its style and
// its small script are inline and allowed by hash by its content security policy, which allows
// nothing else (no other script, style, font, image or connection), so it works opened from disk
// with no network. Every text from the drawing is shown as it is: the characters that would
// reorder its line or that a reader cannot see (control characters, line breaks, the
// bidirectional embeddings, overrides and isolates) written out as `orma list` writes them
// ("\u{202e}", "\n"), then HTML-escaped. Only names of http, https, ftp, mailto and file that are
// not broken, and local paths that were found, become links, and their hrefs hold only the
// ASCII characters a URI may hold, the target's own. Its counts are of one scope: the objects
// read, those of them whose read gave hyperlinks, the hyperlinks (each of them a row), the broken.
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "link_check.h"

/// Appends `text` (UTF-8) as HTML text or attribute value: "&", "<", ">", '"' and "'" as
/// character references, a carriage return as "&#13;" (the parser would make it a line break),
/// and each byte that is not part of a well-formed UTF-8 sequence as U+FFFD.
void appendHtmlText(std::string& out, const std::string& text);
std::string htmlText(const std::string& text);
/// Appends `text` (UTF-8) as the page shows a text of the drawing: terminal_text.h's printable()
/// of it ("invoice\u{202e}fdp.exe", "two\nlines", "\x1b[31m"), HTML-escaped.
void appendShownText(std::string& out, const std::string& text);

/// What the page says about the drawing besides its hyperlinks.
struct ReportFacts {
    std::string drawingName;  // the file's name, for the title
    std::string drawingPath;  // where it is
    std::string baseFolder;   // where relative paths were looked up
    std::size_t objectsRead = 0;  // the objects the check read (its selection)
};

/// Writes the page of `check` to `out` as it is made.
void writeReportPage(std::ostream& out, const ReportFacts& facts, const LinkCheck& check);
