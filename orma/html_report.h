// `orma report FILE [-o REPORT.html] [--base DIR] [--map PREFIX=DIR ...] [--online ...]`: one
// page of a drawing's hyperlinks that a person reads, filters and clicks through, made from the
// same check as `orma check` (every entity that is not erased, with the block definitions that
// references show). Its counts are of that one scope: the objects read, those of them whose
// read gave hyperlinks, the hyperlinks, each of which is a row, and the broken ones.
//
// The page is one self-contained HTML file: its style and its small script are inline and
// allowed by hash by its content security policy, which allows nothing else (no other script,
// style, font, image or connection), so it works opened from disk with no network. Every text
// from the drawing is HTML-escaped; only names of http, https, ftp, mailto and file that are
// not broken, and local paths that were found, become links, and their hrefs hold only the
// ASCII characters a URI may hold. Without -o the page goes to standard output.
// Threads: the main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "link_check.h"
#include "module/hyperlink_pe.h"

struct ReportCommand {
    std::string file;
    std::string output;  // empty: standard output
    LinkCheckSettings settings;
};

/// Exit status 0 when the page is written and every object was read, 1 when it is written but
/// some object's read did not complete (the page lists them), 2 for usage and file errors (an
/// output that cannot be written, or one that is the drawing itself); a page is written whole
/// or not at all.
int runReport(const ReportCommand& command, OxDbEntityHyperlinkPE& extension);

/// Appends `text` (UTF-8) as HTML text or attribute value: "&", "<", ">", '"' and "'" as
/// character references, a carriage return as "&#13;" (the parser would make it a line break),
/// and each byte that is not part of a well-formed UTF-8 sequence as U+FFFD.
void appendHtmlText(std::string& out, const std::string& text);
std::string htmlText(const std::string& text);

/// What the page says about the drawing besides its hyperlinks.
struct ReportFacts {
    std::string drawingName;  // the file's name, for the title
    std::string drawingPath;  // where it is
    std::string baseFolder;   // where relative paths were looked up
    std::size_t objectsRead = 0;  // the objects the check read (its selection)
};

/// Writes the page of `check` to `out` as it is made.
void writeReportPage(std::ostream& out, const ReportFacts& facts, const LinkCheck& check);
