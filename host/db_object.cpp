// Database objects: open state, extended data and the built-in object classes.
#include "host/db_object.h"

#include <cstring>
#include <new>

#include "db_impl.h"
#include "internal.h"

namespace {

bool isTextCode(int code) { return OxXd::valueTypeOf(code) == OxXd::ValueType::kText; }

/// What one item counts against the size limit: 2 bytes for its code plus its value's bytes.
std::uint64_t itemBytes(const ResultBuffer& item) {
    switch (OxXd::valueTypeOf(item.type)) {
    case OxXd::ValueType::kText: return 2 + std::strlen(item.value.text) + 1;
    case OxXd::ValueType::kPoint: return 2 + sizeof item.value.point;
    case OxXd::ValueType::kReal: return 2 + sizeof item.value.real;
    case OxXd::ValueType::kInt16: return 2 + sizeof item.value.int16;
    case OxXd::ValueType::kInt32: return 2 + sizeof item.value.int32;
    case OxXd::ValueType::kNone: break;
    }
    return 0;
}

/// The items from `first` (a 1001 item) up to the next 1001 item, measured.
struct Group {
    const ResultBuffer* first;
    std::int32_t numItems;
    std::uint64_t bytes;      // against the size limit
    std::size_t textBytes;    // of the texts with their terminating zeros
};

Group measureGroup(const ResultBuffer* first) {
    Group g{first, 0, 0, 0};
    for (const ResultBuffer* n = first; n && (n == first || n->type != OxXd::kApplicationName);
         n = n->next) {
        ++g.numItems;
        const std::uint64_t bytes = itemBytes(*n);
        g.bytes += bytes;
        if (isTextCode(n->type)) g.textBytes += static_cast<std::size_t>(bytes - 2);
    }
    return g;
}

/// The stored form of a group, in one block; null when out of memory.
XdSection* makeSection(const Group& g) {
    const std::size_t size = sizeof(XdSection) + g.numItems * sizeof(XdItem) + g.textBytes;
    void* block = ::operator new(size, std::nothrow);
    if (!block) return nullptr;
    XdSection* section = static_cast<XdSection*>(block);
    section->numItems = g.numItems;
    section->bytes = static_cast<std::int32_t>(g.bytes);
    XdItem* item = section->items();
    char* text = reinterpret_cast<char*>(item + g.numItems);
    const ResultBuffer* n = g.first;
    for (std::int32_t i = 0; i < g.numItems; ++i, ++item, n = n->next) {
        item->code = n->type;
        item->value = n->value;
        item->textLength = 0;
        if (isTextCode(n->type)) {
            const std::size_t length = std::strlen(n->value.text);
            std::memcpy(text, n->value.text, length + 1);
            item->value.text = text;
            item->textLength = static_cast<std::uint32_t>(length);
            text += length + 1;
        }
    }
    return section;
}

void freeSection(XdSection* section) { ::operator delete(section); }

/// Appends fresh nodes for the items of `section` at `*link`; false when out of memory (the
/// nodes appended so far stay linked, for the caller to release).
bool copySection(const XdSection& section, ResultBuffer**& link) {
    const XdItem* item = section.items();
    for (std::int32_t i = 0; i < section.numItems; ++i, ++item) {
        ResultBuffer* node = newResultNode(item->code);
        if (!node) return false;
        node->value = item->value;
        if (isTextCode(item->code)) {
            node->value.text = copyResultText(item->value.text, item->textLength);
            if (!node->value.text) {
                ::operator delete(node);
                return false;
            }
        }
        *link = node;
        link = &node->next;
    }
    return true;
}

std::int32_t findSection(XdSection* const* sections, std::int32_t count, const char* name) {
    for (std::int32_t i = 0; i < count; ++i)
        if (std::strcmp(sections[i]->applicationName(), name) == 0) return i;
    return -1;
}

bool holdsSection(XdSection* const* sections, std::int32_t count, const XdSection* section) {
    for (std::int32_t i = 0; i < count; ++i)
        if (sections[i] == section) return true;
    return false;
}

// What the latest extendedData call of this thread ended with; per thread, as every database
// belongs to one thread at a time and two threads each read their own.
thread_local bool gExtendedDataOutOfMemory = false;

char* copyName(const char* name) {
    const std::size_t length = std::strlen(name);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, name, length + 1);
    return copy;
}

}  // namespace

void OxDbObject::Impl::clearExtendedData() {
    for (std::int32_t i = 0; i < numSections; ++i) freeSection(sections[i]);
    ::operator delete(sections);
    sections = nullptr;
    numSections = 0;
    xdataBytes = 0;
}

// --- OxDbObject ------------------------------------------------------------------------------

OxDbObject::OxDbObject() : m(new Impl) {}

OxDbObject::~OxDbObject() {
    m->clearExtendedData();
    delete m;
}

OxRxClass* OxDbObject::desc() {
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
    if (!m->isOpen()) --m->database->impl()->openObjects;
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
    const auto outOfMemory = [&head] {
        oxutRelRb(head);
        gExtendedDataOutOfMemory = true;
        return nullptr;
    };
    if (appName) {
        const std::int32_t index = findSection(m->sections, m->numSections, appName);
        if (index < 0) return nullptr;
        if (!copySection(*m->sections[index], link)) return outOfMemory();
        return head;
    }
    for (std::int32_t i = 0; i < m->numSections; ++i) {
        if (!copySection(*m->sections[i], link)) return outOfMemory();
    }
    return head;
}

Orma::ErrorStatus OxDbObject::setExtendedData(const ResultBuffer* list) {
    if (!list) return Orma::eInvalidInput;
    if (!isWriteEnabled()) return Orma::eNotOpenForWrite;
    if (list->type != OxXd::kApplicationName) return Orma::eBadExtendedData;

    // Everything is checked before anything is built, and the new state is built beside the
    // old one, so that a failure leaves the object as it was.
    std::int32_t numGroups = 0;
    for (const ResultBuffer* n = list; n; n = n->next) {
        const OxXd::ValueType type = OxXd::valueTypeOf(n->type);
        if (type == OxXd::ValueType::kNone) return Orma::eBadExtendedData;
        if (type == OxXd::ValueType::kText && !n->value.text) return Orma::eBadExtendedData;
        if (n->type == OxXd::kApplicationName) ++numGroups;
    }
    if (m->database) {
        const OxDbDatabase::Impl& db = *m->database->impl();
        for (const ResultBuffer* n = list; n; n = n->next)
            if (n->type == OxXd::kApplicationName && !db.findApplication(n->value.text))
                return Orma::eApplicationNotRegistered;
    }

    XdSection** const old = m->sections;
    const std::int32_t numOld = m->numSections;
    XdSection** work = static_cast<XdSection**>(
        ::operator new((numOld + numGroups) * sizeof(XdSection*), std::nothrow));
    if (!work) return Orma::eOutOfMemory;
    if (numOld) std::memcpy(work, old, numOld * sizeof(XdSection*));
    std::int32_t numWork = numOld;

    // Drops a section of the work array that this call made (old ones are freed on success).
    auto dropIfNew = [&](XdSection* section) {
        if (!holdsSection(old, numOld, section)) freeSection(section);
    };
    auto fail = [&](Orma::ErrorStatus status) {
        for (std::int32_t i = 0; i < numWork; ++i) dropIfNew(work[i]);
        ::operator delete(work);
        return status;
    };

    for (const ResultBuffer* n = list; n;) {
        const Group g = measureGroup(n);
        for (std::int32_t i = 0; i < g.numItems; ++i) n = n->next;
        if (g.bytes > static_cast<std::uint64_t>(OxDb::kMaxExtendedDataBytes))
            return fail(Orma::eExtendedDataTooLarge);
        const std::int32_t index = findSection(work, numWork, g.first->value.text);
        if (g.numItems == 1) {
            // The application item alone: that application's data goes.
            if (index >= 0) {
                dropIfNew(work[index]);
                std::memmove(work + index, work + index + 1, (numWork - index - 1) * sizeof(XdSection*));
                --numWork;
            }
            continue;
        }
        XdSection* section = makeSection(g);
        if (!section) return fail(Orma::eOutOfMemory);
        if (index >= 0) {
            dropIfNew(work[index]);
            work[index] = section;
        } else {
            work[numWork++] = section;
        }
    }

    std::int64_t total = 0;
    for (std::int32_t i = 0; i < numWork; ++i) total += work[i]->bytes;
    if (total > OxDb::kMaxExtendedDataBytes) return fail(Orma::eExtendedDataTooLarge);

    for (std::int32_t i = 0; i < numOld; ++i)
        if (!holdsSection(work, numWork, old[i])) freeSection(old[i]);
    ::operator delete(old);
    if (numWork == 0) {
        ::operator delete(work);
        work = nullptr;
    }
    m->sections = work;
    m->numSections = numWork;
    m->xdataBytes = static_cast<std::int32_t>(total);
    return Orma::eOk;
}

std::int32_t OxDbObject::extendedDataBytes() const { return m->xdataBytes; }

void OxDbObject::setOpenFailure(Orma::ErrorStatus status) { m->openFailure = status; }
void OxDbObject::setCloseFailure(Orma::ErrorStatus status) { m->closeFailure = status; }

OxDbOpenStats OxDbObject::openStats() const {
    return OxDbOpenStats{m->opensForRead, m->opensForWrite, m->closes,
                         m->refusedOpens, m->readers,     m->writer};
}

// --- The built-in object classes -------------------------------------------------------------

#define OXHOST_DB_CLASS(Class)                              \
    OxRxClass* Class::desc() {                              \
        static OxRxClass* const cls = hostClass(#Class);    \
        return cls;                                         \
    }                                                       \
    OxRxClass* Class::isA() const { return desc(); }

OXHOST_DB_CLASS(OxDbEntity)
OXHOST_DB_CLASS(OxDbLine)
OXHOST_DB_CLASS(OxDbCircle)
OXHOST_DB_CLASS(OxDbBlockReference)
OXHOST_DB_CLASS(OxDbBlockTableRecord)
OXHOST_DB_CLASS(OxDbDictionary)
OXHOST_DB_CLASS(OxDbRegAppTableRecord)

#undef OXHOST_DB_CLASS

OxDbObjectId OxDbBlockReference::blockTableRecord() const { return mBlock; }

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
    if (name && *name) {
        copy = copyName(name);
        if (!copy) return Orma::eOutOfMemory;
    }
    delete[] mName;
    mName = copy;
    return Orma::eOk;
}

OxDbRegAppTableRecord::OxDbRegAppTableRecord(const char* name) : mName(copyName(name)) {}
OxDbRegAppTableRecord::~OxDbRegAppTableRecord() { delete[] mName; }
const char* OxDbRegAppTableRecord::name() const { return mName ? mName : ""; }
