// The growable array's copying growth, measured against the shipped one: storage of exactly the
// physical length, so that every growth takes a new block, copies what the array holds and frees
// the old one. The benchmarks' copy of the module is built with this file in the place of the
// hyperlink library's growth (bench/CMakeLists.txt), so that the copy differs in nothing else.
#include "hyperlink/array.h"

std::int64_t oxArrayStoragePlaces(std::int32_t physicalLength) { return physicalLength; }
