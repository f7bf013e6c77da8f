// Database objects: open state, extended data and the built-in object classes.
#include "host/db_object.h"

#include <cstring>
#include <memory>
#include <new>

#include "db_impl.h"
#include "host_controls/controls.h"
#include "internal.h"

namespace {

// The stored form of an object's extended data: one block per object, made anew by every
// write that changes it, so that millions of objects cost one allocation each rather than one
// per item and per text. The block is a header, then the data of each application in order,
// each a section header and its items; every field is read and written with memcpy, so the
// block needs no alignment beyond a byte's:
//
//   block:    BlockHeader, section, section, ...
//   section:  SectionHeader, item, item, ...      (the first item is the 1001 naming it)
//   item:     int16 code, then its value: a text as uint16 length, the bytes and a zero;
//             a point as three doubles; a real as a double; 1070 as int16; 1071 as int32.
//
// Texts keep their terminating zero so that a copy is one memcpy. A text is never longer
// than OxDb::kMaxExtendedDataBytes, so its length fits in 16 bits.
struct BlockHeader {
    std::uint32_t size;         // of the whole block, this header included
    std::int32_t bytes;         // what the data counts against OxDb::kMaxExtendedDataBytes
    std::uint32_t numSections;
};
struct SectionHeader {
    std::uint32_t size;   // of the section, this header included
    std::int32_t bytes;   // what the section counts against the limit
    std::uint32_t numItems;
};
static_assert(sizeof(BlockHeader) == 12 && sizeof(SectionHeader) == 12, "headers are packed as written");
static_assert(OxDb::kMaxExtendedDataBytes <= 0xFFFF, "a stored text's length fits in 16 bits");

template <class T>
T readAt(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <class T>
unsigned char* writeAt(unsigned char* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

/// The bytes a value of `type` takes in a block, texts aside.
std::size_t storedValueBytes(OxXd::ValueType type) {
    switch (type) {
    case OxXd::ValueType::kPoint: return 3 * sizeof(double);
    case OxXd::ValueType::kReal: return sizeof(double);
    case OxXd::ValueType::kInt16: return sizeof(std::int16_t);
    case OxXd::ValueType::kInt32: return sizeof(std::int32_t);
    case OxXd::ValueType::kText:
    case OxXd::ValueType::kNone: break;
    }
    return 0;
}

/// The items from `first` (a 1001 item) up to the next 1001 item, measured. The measure stops
/// once the group passes the size limit, which refuses it: numItems then counts only the items
/// measured.
struct Group {
    const ResultBuffer* first;
    std::uint32_t numItems;
    std::uint64_t bytes;      // against the size limit
    std::uint64_t stored;     // of its section in a block
};

Group measureGroup(const ResultBuffer* first) {
    Group g{first, 0, 0, sizeof(SectionHeader)};
    for (const ResultBuffer* n = first; n && (n == first || n->type != OxXd::kApplicationName);
         n = n->next) {
        ++g.numItems;
        const OxXd::ValueType type = OxXd::valueTypeOf(n->type);
        g.stored += sizeof(std::int16_t);
        if (type == OxXd::ValueType::kText) {
            const std::uint64_t length = std::strlen(n->value.text);
            g.bytes += 2 + length + 1;
            g.stored += sizeof(std::uint16_t) + length + 1;
        } else {
            g.bytes += 2 + storedValueBytes(type);
            g.stored += storedValueBytes(type);
        }
        if (g.bytes > static_cast<std::uint64_t>(OxDb::kMaxExtendedDataBytes)) break;
    }
    return g;
}

/// Writes the section of `g` at `at`; the place after it. The group is within the limit.
unsigned char* writeSection(const Group& g, unsigned char* at) {
    at = writeAt(at, SectionHeader{static_cast<std::uint32_t>(g.stored), static_cast<std::int32_t>(g.bytes),
                                   g.numItems});
    const ResultBuffer* n = g.first;
    for (std::uint32_t i = 0; i < g.numItems; ++i, n = n->next) {
        at = writeAt(at, n->type);
        switch (OxXd::valueTypeOf(n->type)) {
        case OxXd::ValueType::kText: {
            const std::size_t length = std::strlen(n->value.text);
            at = writeAt(at, static_cast<std::uint16_t>(length));
            std::memcpy(at, n->value.text, length + 1);
            at += length + 1;
            break;
        }
        case OxXd::ValueType::kPoint:
            std::memcpy(at, n->value.point, sizeof n->value.point);
            at += sizeof n->value.point;
            break;
        case OxXd::ValueType::kReal: at = writeAt(at, n->value.real); break;
        case OxXd::ValueType::kInt16: at = writeAt(at, n->value.int16); break;
        case OxXd::ValueType::kInt32: at = writeAt(at, n->value.int32); break;
        case OxXd::ValueType::kNone: break;
        }
    }
    return at;
}

/// One section of a block, as found there.
struct Section {
    const unsigned char* begin;  // its header
    SectionHeader header;
    /// The name of its application: the text of its first item.
    const char* name() const {
        return reinterpret_cast<const char*>(begin + sizeof(SectionHeader) + sizeof(std::int16_t) +
                                             sizeof(std::uint16_t));
    }
};

/// The sections of a block in order, for range-for.
class Sections {
public:
    explicit Sections(const unsigned char* block) : mBlock(block) {}
    class Iterator {
    public:
        Iterator(const unsigned char* at, std::uint32_t left) : mAt(at), mLeft(left) {}
        Section operator*() const { return Section{mAt, readAt<SectionHeader>(mAt)}; }
        Iterator& operator++() {
            mAt += readAt<SectionHeader>(mAt).size;
            --mLeft;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return mLeft != other.mLeft; }

    private:
        const unsigned char* mAt;
        std::uint32_t mLeft;
    };
    Iterator begin() const {
        return mBlock ? Iterator(mBlock + sizeof(BlockHeader), readAt<BlockHeader>(mBlock).numSections)
                      : Iterator(nullptr, 0);
    }
    Iterator end() const { return Iterator(nullptr, 0); }

private:
    const unsigned char* mBlock;
};

/// Appends fresh nodes for the items of `section` at `*link`; false when out of memory (the
/// nodes appended so far stay linked, for the caller to release).
bool copySection(const Section& section, ResultBuffer**& link) {
    const unsigned char* at = section.begin + sizeof(SectionHeader);
    for (std::uint32_t i = 0; i < section.header.numItems; ++i) {
        const std::int16_t code = readAt<std::int16_t>(at);
        at += sizeof code;
        ResultBuffer* node = newResultNode(code);
        if (!node) return false;
        *link = node;
        link = &node->next;
        const OxXd::ValueType type = OxXd::valueTypeOf(code);
        if (type == OxXd::ValueType::kText) {
            const std::uint16_t length = readAt<std::uint16_t>(at);
            at += sizeof length;
            node->value.text = copyResultText(reinterpret_cast<const char*>(at), length);
            if (!node->value.text) return false;
            at += length + 1;
        } else {
            std::memcpy(&node->value, at, storedValueBytes(type));
            at += storedValueBytes(type);
        }
    }
    return true;
}

/// What one section of the new block is: an old section kept as it is, or a group of the list.
struct Part {
    const unsigned char* old;  // null for a new group
    Group group;
    const char* name() const { return old ? Section{old, SectionHeader()}.name() : group.first->value.text; }
    std::uint64_t stored() const { return old ? readAt<SectionHeader>(old).size : group.stored; }
    std::int64_t bytes() const { return old ? readAt<SectionHeader>(old).bytes : static_cast<std::int64_t>(group.bytes); }
};

std::size_t findPart(const Part* parts, std::size_t count, const char* name) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(parts[i].name(), name) == 0) return i;
    return count;
}

// What the latest extendedData call of this thread ended with; per thread, as every database
// belongs to one thread at a time and two threads each read their own.
thread_local bool gExtendedDataOutOfMemory = false;

// The name must not be null. The caller owns the copy and frees it with delete[]; null means out
// of memory.
char* copyName(const char* name) {
    const std::size_t length = std::strlen(name);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, name, length + 1);
    return copy;
}

}  // namespace

void OxDbObject::Impl::clearExtendedData() {
    ::operator delete(xdata);
    xdata = nullptr;
}

// --- OxDbObject ------------------------------------------------------------------------------

OxDbObject::OxDbObject() : m(new Impl) {}

OxDbObject::~OxDbObject() {
    m->clearExtendedData();
    delete m;
}

OxRxClass* OxDbObject::desc() {
    // The lookup runs once, on the first call; later calls return the kept pointer.
    static OxRxClass* const cls = hostClass("OxDbObject");
    return cls;
}
OxRxClass* OxDbObject::isA() const { return desc(); }

OxDbObjectId OxDbObject::objectId() const { return m->id; }
OxDbDatabase* OxDbObject::database() const { return m->database; }
std::uint64_t OxDbObject::handle() const { return m->handle; }

Orma::ErrorStatus OxDbObject::close() {
    // An object on its own belongs to the program that made it and stays open for write until
    // it is added to a database, so closing it ends nothing and succeeds.
    if (!m->database) return Orma::eOk;
    if (!m->isOpen()) return Orma::eWasNotOpen;
    if (m->writer)
        m->writer = false;
    else
        --m->readers;
    ++m->closes;
    if (!m->isOpen()) --OxDbDatabase::Impl::of(*m->database).openObjects;
    return m->closeFailure;
}

bool OxDbObject::isReadEnabled() const { return !m->database || m->isOpen(); }
bool OxDbObject::isWriteEnabled() const { return !m->database || m->writer; }
bool OxDbObject::isErased() const { return m->erased; }

Orma::ErrorStatus OxDbObject::erase(bool erasing) {
    if (!isWriteEnabled()) return Orma::eNotOpenForWrite;
    m->erased = erasing;
    return Orma::eOk;
}

bool oxdbExtendedDataOutOfMemory() { return gExtendedDataOutOfMemory; }

ResultBuffer* OxDbObject::extendedData(const char* appName) const {
    gExtendedDataOutOfMemory = false;
    if (!isReadEnabled()) return nullptr;
    ResultBuffer* head = nullptr;
    ResultBuffer** link = &head;
    for (const Section section : Sections(m->xdata)) {
        if (appName && std::strcmp(section.name(), appName) != 0) continue;
        if (m->copyFailure || !copySection(section, link)) {
            oxutRelRb(head);
            gExtendedDataOutOfMemory = true;
            return nullptr;
        }
        if (appName) break;
    }
    return head;
}

Orma::ErrorStatus OxDbObject::setExtendedData(const ResultBuffer* list) {
    if (!list) return Orma::eInvalidInput;
    if (!isWriteEnabled()) return Orma::eNotOpenForWrite;
    if (list->type != OxXd::kApplicationName) return Orma::eBadExtendedData;

    // Everything is checked before anything is built, and the new block is built beside the
    // old one, so that a failure leaves the object as it was.
    // One walk checks every item and every application name; an item that is not extended
    // data refuses the list before a name that is not registered does, wherever each stands.
    std::size_t numGroups = 0;
    bool unregistered = false;
    const OxDbDatabase::Impl* const db = m->database ? &OxDbDatabase::Impl::of(*m->database) : nullptr;
    for (const ResultBuffer* n = list; n; n = n->next) {
        const OxXd::ValueType type = OxXd::valueTypeOf(n->type);
        if (type == OxXd::ValueType::kNone) return Orma::eBadExtendedData;
        if (type == OxXd::ValueType::kText && !n->value.text) return Orma::eBadExtendedData;
        if (n->type != OxXd::kApplicationName) continue;
        ++numGroups;
        if (db && !unregistered && !db->findApplication(n->value.text)) unregistered = true;
    }
    if (unregistered) return Orma::eApplicationNotRegistered;

    // The sections of the new block, in order: the old ones, each replaced or removed by the
    // groups of the list in turn, and the new applications after them. A write names few
    // applications, so the parts live on the stack unless there are many.
    const std::uint32_t numOld = m->xdata ? readAt<BlockHeader>(m->xdata).numSections : 0;
    const std::size_t capacity = numOld + numGroups;
    Part onStack[8];
    std::unique_ptr<Part[]> onHeap;
    Part* parts = onStack;
    if (capacity > sizeof onStack / sizeof onStack[0]) {
        onHeap.reset(new (std::nothrow) Part[capacity]);
        if (!onHeap) return Orma::eOutOfMemory;
        parts = onHeap.get();
    }
    std::size_t numParts = 0;
    for (const Section section : Sections(m->xdata)) parts[numParts++] = Part{section.begin, Group()};
    for (const ResultBuffer* n = list; n;) {
        const Group g = measureGroup(n);
        for (std::uint32_t i = 0; i < g.numItems; ++i) n = n->next;
        if (g.bytes > static_cast<std::uint64_t>(OxDb::kMaxExtendedDataBytes)) return Orma::eExtendedDataTooLarge;
        const std::size_t index = findPart(parts, numParts, g.first->value.text);
        if (g.numItems == 1) {
            // The application item alone: that application's data goes.
            if (index < numParts) {
                std::memmove(parts + index, parts + index + 1, (numParts - index - 1) * sizeof(Part));
                --numParts;
            }
            continue;
        }
        parts[index < numParts ? index : numParts++] = Part{nullptr, g};
    }

    std::int64_t total = 0;
    std::uint64_t size = sizeof(BlockHeader);
    for (std::size_t i = 0; i < numParts; ++i) {
        total += parts[i].bytes();
        size += parts[i].stored();
    }
    if (total > OxDb::kMaxExtendedDataBytes) return Orma::eExtendedDataTooLarge;
    unsigned char* block = nullptr;
    if (numParts > 0) {
        block = static_cast<unsigned char*>(::operator new(size, std::nothrow));
        if (!block) return Orma::eOutOfMemory;
        unsigned char* at = writeAt(block, BlockHeader{static_cast<std::uint32_t>(size), static_cast<std::int32_t>(total),
                                                       static_cast<std::uint32_t>(numParts)});
        for (std::size_t i = 0; i < numParts; ++i) {
            if (parts[i].old) {
                const std::size_t stored = parts[i].stored();
                std::memcpy(at, parts[i].old, stored);
                at += stored;
            } else {
                at = writeSection(parts[i].group, at);
            }
        }
    }
    m->clearExtendedData();
    m->xdata = block;
    return Orma::eOk;
}

std::int32_t OxDbObject::extendedDataBytes() const { return m->xdata ? readAt<BlockHeader>(m->xdata).bytes : 0; }

// --- Test controls (host_controls/controls.h) ---------------------------------------------------

void oxdbSetOpenFailure(OxDbObject* object, Orma::ErrorStatus status) { OxDbObject::Impl::of(*object).openFailure = status; }
void oxdbSetCloseFailure(OxDbObject* object, Orma::ErrorStatus status) { OxDbObject::Impl::of(*object).closeFailure = status; }
void oxdbSetExtendedDataCopyFailure(OxDbObject* object, bool failing) { OxDbObject::Impl::of(*object).copyFailure = failing; }

OxDbOpenStats oxdbOpenStats(const OxDbObject* object) {
    const OxDbObject::Impl& o = OxDbObject::Impl::of(*object);
    return OxDbOpenStats{o.opensForRead, o.opensForWrite, o.closes, o.refusedOpens, o.readers, o.writer};
}

// --- The built-in object classes -------------------------------------------------------------

#define OXHOST_DB_CLASS(Class)                              \
    OxRxClass* Class::desc() {                              \
        static OxRxClass* const cls = hostClass(#Class);    \
        return cls;                                         \
    }                                                       \
    OxRxClass* Class::isA() const { return desc(); }

// The name given to hostClass is the spelling of the class itself, so renaming a class here also
// changes the name it is looked up by.
OXHOST_DB_CLASS(OxDbEntity)
OXHOST_DB_CLASS(OxDbLine)
OXHOST_DB_CLASS(OxDbCircle)
OXHOST_DB_CLASS(OxDbBlockReference)
OXHOST_DB_CLASS(OxDbBlockTableRecord)
OXHOST_DB_CLASS(OxDbDictionary)
OXHOST_DB_CLASS(OxDbRegAppTableRecord)

#undef OXHOST_DB_CLASS

OxDbObjectId OxDbBlockReference::blockTableRecord() const { return mBlock; }

// The id is stored as given, even a null one; code that follows it must check what it names.
Orma::ErrorStatus OxDbBlockReference::setBlockTableRecord(OxDbObjectId id) {
    if (!isWriteEnabled()) return Orma::eNotOpenForWrite;
    mBlock = id;
    return Orma::eOk;
}

OxDbBlockTableRecord::OxDbBlockTableRecord() : mName(nullptr) {}
OxDbBlockTableRecord::~OxDbBlockTableRecord() { delete[] mName; }

const char* OxDbBlockTableRecord::name() const { return mName ? mName : ""; }

Orma::ErrorStatus OxDbBlockTableRecord::setName(const char* name) {
    if (!isWriteEnabled()) return Orma::eNotOpenForWrite;
    char* copy = nullptr;
    // Null and "" are both stored as a null pointer, which name() turns back into "".
    if (name && *name) {
        copy = copyName(name);
        if (!copy) return Orma::eOutOfMemory;
    }
    // The old name goes only after the copy is made, so running out of memory keeps it, and a name
    // that points into the old text is still readable while it is copied.
    delete[] mName;
    mName = copy;
    return Orma::eOk;
}

// A constructor has no status to return; when the copy fails, the name reads as "".
OxDbRegAppTableRecord::OxDbRegAppTableRecord(const char* name) : mName(copyName(name)) {}
OxDbRegAppTableRecord::~OxDbRegAppTableRecord() { delete[] mName; }
const char* OxDbRegAppTableRecord::name() const { return mName ? mName : ""; }
