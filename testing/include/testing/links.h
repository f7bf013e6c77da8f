// Hyperlinks as plain values that compare and print themselves, for tests and fuzz targets that
// check what a read gave.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "hyperlink/collection.h"
#include "hyperlink/hyperlink.h"
#include "testing/cases/rows.h"

/// A hyperlink as a value: its three texts and its nesting level.
struct Link {
    std::string name;
    std::string description;
    std::string subLocation;
    std::int32_t level = 0;
};
using Links = std::vector<Link>;

inline bool operator==(const Link& a, const Link& b) {
    return a.name == b.name && a.description == b.description && a.subLocation == b.subLocation &&
           a.level == b.level;
}

inline std::ostream& operator<<(std::ostream& out, const Link& link) {
    return out << "{\"" << link.name << "\", \"" << link.description << "\", \"" << link.subLocation
               << "\", level " << link.level << "}";
}

inline std::ostream& operator<<(std::ostream& out, const Links& links) {
    out << "[";
    for (std::size_t i = 0; i < links.size(); ++i) out << (i ? ", " : "") << links[i];
    return out << "]";
}

/// The printed form of `links`.
inline std::string describe(const Links& links) {
    std::ostringstream out;
    out << links;
    return out.str();
}

/// The hyperlinks of `collection`, in order (none for null).
inline Links linksOf(const OxDbHyperlinkCollection* collection) {
    Links links;
    if (collection == nullptr) return links;
    for (std::int32_t i = 0; i < collection->count(); ++i) {
        const OxDbHyperlink* h = collection->item(i);
        links.push_back(Link{h->name(), h->description(), h->subLocation(), h->nestingLevel()});
    }
    return links;
}

/// The hyperlinks of rows of a case table (testing/cases/rows.h).
inline Links linksOf(cases::LinkRows rows) {
    Links links;
    for (const cases::LinkRow& row : rows) links.push_back(Link{row.name, row.description, row.subLocation, row.level});
    return links;
}

/// `links` with every level replaced by `level`.
inline Links atLevel(Links links, std::int32_t level) {
    for (Link& link : links) link.level = level;
    return links;
}

/// The parts one after another.
inline Links joined(std::initializer_list<Links> parts) {
    Links all;
    for (const Links& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
