// The growable array's original growth, kept to be measured against: storage of exactly the
// physical length, so that every growth takes a new block, copies what the array holds and frees
// the old one. Linked into the benchmark-only copy of the module in place of the shipped
// rounding (hyperlink/array_places.cpp), so that the copy differs in nothing else.
#include "hyperlink/array.h"

std::int64_t oxArrayStoragePlaces(std::int32_t physicalLength) { return physicalLength; }
