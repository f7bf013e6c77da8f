// The layout the real target sees: on 32-bit Windows every pointer and id is 4 bytes, and the
// structures that other modules and stored data depend on have these sizes.
#include <cstddef>
#include <type_traits>

#include "host/object_id.h"
#include "host/object_id_array.h"
#include "hyperlink/array.h"
#include "hyperlink/hyperlink.h"
#include "support/string.h"

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4, "32-bit target: 4-byte pointers");
static_assert(sizeof(OxDbObjectId) == 4, "32-bit target: 4-byte ids");
static_assert(sizeof(OxArray<OxDbHyperlink*>) == 16, "32-bit target: an array of pointers is 16 bytes");
static_assert(sizeof(OxDbObjectIdArray) == 16, "32-bit target: an id array is 16 bytes");
static_assert(sizeof(SkStringData) == 12, "32-bit target: the string block header is 12 bytes");
static_assert(sizeof(SkString) == 4, "32-bit target: a string is one 4-byte pointer");
#else
static_assert(sizeof(OxArray<OxDbHyperlink*>) == sizeof(void*) + 12 + (sizeof(void*) == 8 ? 4 : 0),
              "an array is a pointer and three 32-bit fields, padded to pointer alignment");
static_assert(sizeof(SkString) == sizeof(void*), "a string is one pointer");
#endif

// The host's id array and the module's growable array are one layout: each pins its fields at
// the same offsets (the storage pointer, then three 32-bit counts) in its destructor, and here,
// where both are seen, their sizes and alignments must agree too. The instantiation makes the
// compiler check OxArray's offsets for ids.
template OxArray<OxDbObjectId>::~OxArray();
static_assert(sizeof(OxDbObjectIdArray) == sizeof(OxArray<OxDbObjectId>), "an id array is laid out as OxArray");
static_assert(alignof(OxDbObjectIdArray) == alignof(OxArray<OxDbObjectId>), "an id array is aligned as OxArray");
static_assert(std::is_standard_layout<OxDbObjectIdArray>::value && std::is_standard_layout<OxArray<OxDbObjectId>>::value,
              "both layouts are fixed by their declarations");
