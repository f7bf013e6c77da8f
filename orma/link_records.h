// The records `export` writes and `import` reads: one record per own hyperlink of an object,
// with the fields handle, index (its place among the object's own, 0 first), name,
// description, subLocation. Erased objects take no part. Export then import without a change
// leaves the drawing file as it was, byte for byte: an object whose hyperlinks are what the
// records give is not stored, and a drawing with nothing to store is not written.
// Threads: any; nothing is shared.
#pragma once

/// The fields of a record, in order: the CSV header line's, and the keys of a JSON record.
extern const char* const kRecordFields[5];
