/*
 * Names the known fields of an object and resets its facts between elements.
 */
#include "json_pieces.h"

// The order must follow the Field enum, whose values index this array.
const char* const ObjectFacts::kFieldNames[ObjectFacts::kNumFields] = {"handle", "class",  "name",
                                                                        "block",  "erased", "extendedData"};

// The entries of fields keep their old values, so look at has before reading one.
void ObjectFacts::clear() {
    kind = JsonKind::kNull;
    for (bool& given : has) given = false;
    items.clear();
    hasUnknownKey = false;
    unknownKey.clear();
}
