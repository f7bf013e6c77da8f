// `export` and `import`: the own hyperlinks of a drawing's objects out to CSV or JSON and back.
// A record is one hyperlink: handle, index (its place among the object's own, 0 first), name,
// description, subLocation. Erased objects take no part. Export then import without a change
// leaves the drawing file as it was, byte for byte: an object whose hyperlinks are what the
// rows give is not stored, and a drawing with nothing to store is not written.
#pragma once

#include <string>

#include "module/hyperlink_pe.h"

/// The CSV header line's fields, and the keys of a JSON record, in order.
extern const char* const kTransferFields[5];

/// `export FILE [--csv]`: every own hyperlink of every object that is not erased, in file order
/// and index order, as CSV (RFC 4180, with a header line) or as a JSON array of records.
struct ExportCommand {
    std::string file;
    bool csv = false;
};
int runExport(const ExportCommand& command, OxDbEntityHyperlinkPE& extension);

/// `import FILE LINKS.csv [--dry-run] [--json]`: the own hyperlinks of every object the CSV
/// names are replaced by its rows for that object, in index order; objects it does not name are
/// untouched. The CSV is what export --csv writes: the header line, then one row per hyperlink.
/// A bad row (not five fields, a text that is not UTF-8, an unknown or erased object, an index
/// that is no number, given twice, or leaves a gap) refuses the whole import with exit 2, every
/// bad row named by its line; a store the host refuses refuses it with exit 1. Nothing is
/// written then, nor in a dry run, nor when no object changes.
struct ImportCommand {
    std::string file;
    std::string links;  // the CSV file
    bool dryRun = false;
    bool json = false;
    double waitSeconds = 10;  // for another process's save of the file to end
};
int runImport(const ImportCommand& command, OxDbEntityHyperlinkPE& extension);
