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
#pragma once

namespace PeUrl {
constexpr const char* kApplicationName = "PE_URL";
constexpr const char* kGroupOpen = "{";
constexpr const char* kGroupClose = "}";
}  // namespace PeUrl
