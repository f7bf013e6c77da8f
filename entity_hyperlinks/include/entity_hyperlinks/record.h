// The "PE_URL" extended-data record: the only state the module persists.
//
// The record is the application item (1001 "PE_URL") followed by one entry per hyperlink that
// has any text, in collection order:
//   name only:  1000 name                                          (description, sub-location empty)
//   described:  1000 name, 1002 "{", 1000 description, 1002 "}"   (sub-location empty)
//   full:       1000 name, 1002 "{", 1000 description, 1000 sub-location, 1002 "}"
// A hyperlink whose three texts are empty writes nothing. Texts are written exactly as held.
// The nesting level is not stored: a reader stamps each hyperlink with its own level.
// The reader also accepts the irregular forms other writers leave (closers without openers,
// nested groups, extra texts in a group) and stops, keeping what it decoded, where an entry
// cannot start.
//
// The codec works on plain host lists: no database, no object. The extension's operations fetch
// an object's list, call it and release the list.
#pragma once

#include <cstdint>

#include "host/result_buffer.h"
#include "host/status.h"

class OxDbHyperlinkCollection;
class OxDbHyperlinkCollectionImpl;

namespace PeUrl {
constexpr const char* kApplicationName = "PE_URL";
constexpr const char* kGroupOpen = "{";
constexpr const char* kGroupClose = "}";
}  // namespace PeUrl

/// Appends to `collection` one new hyperlink, stamped with `level`, per entry of the record
/// `list` (its head is the application item, whose text is not compared); with `oneOnly` only
/// the first entry. A null list appends nothing. Returns eOk when every entry was appended;
/// eMalformedExtendedData where decoding had to stop at a fault; eOutOfMemory where a
/// hyperlink, one of its texts or its place in the collection could not be had. Either way the
/// hyperlinks appended before stay, whole and in order, and no partial one is appended.
/// `list` stays the caller's and is not changed.
Orma::ErrorStatus decodeHyperlinkRecord(const ResultBuffer* list, OxDbHyperlinkCollectionImpl* collection,
                                        bool oneOnly, std::int32_t level);

/// A new record of the hyperlinks of `collection`, in order, each in the shape its texts ask
/// for; owned by the caller (release with oxutRelRb). Null when the host cannot build the list.
/// The collection is only read.
ResultBuffer* encodeHyperlinkRecord(const OxDbHyperlinkCollection* collection);
