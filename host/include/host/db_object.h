// Database objects. An object lives either on its own (created by a program and not yet
// added, always open for write) or in one OxDbDatabase, which owns it from then on and hands
// it out through oxdbOpenOxDbObject.
//
// Opening follows the database's rules: any number of readers or one writer; an erased object
// opens only with openErased; every open is ended by one close. Extended data is read from an
// object open in any mode and written only to one open for write.
// Threads: a database and its objects belong to one thread at a time.
#pragma once

#include <cstdint>

#include "host/export.h"
#include "host/object_id.h"
#include "host/result_buffer.h"
#include "host/rx_object.h"
#include "host/status.h"

class OxDbDatabase;

namespace OxDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
/// The most extended data one object holds: 2 bytes per item for its code plus its value's
/// bytes (texts with their terminating zero, points 24, reals 8, 1070 2, 1071 4).
constexpr std::int32_t kMaxExtendedDataBytes = 16 * 1024;
}  // namespace OxDb

class OXHOST_API OxDbObject : public OxRxObject {
public:
    ~OxDbObject() override;  // only for objects that are in no database
    OxRxClass* isA() const override;
    static OxRxClass* desc();

    OxDbObjectId objectId() const;  // null while the object is in no database
    OxDbDatabase* database() const;  // null while the object is in no database
    std::uint64_t handle() const;    // the database handle; 0 while in no database

    /// Ends one open: the writer's when open for write, else one reader's. eWasNotOpen when the
    /// object is not open. An injected close failure ends the open all the same and returns
    /// the injected status. An object in no database is never opened and stays its program's,
    /// writable: closing it changes nothing and returns eOk.
    Orma::ErrorStatus close();
    bool isReadEnabled() const;   // open in any mode, or in no database
    bool isWriteEnabled() const;  // open for write, or in no database
    bool isErased() const;
    /// Marks the object erased (or not); needs write.
    Orma::ErrorStatus erase(bool erasing = true);

    /// A fresh copy of the object's extended data for `appName`, starting with its 1001 item;
    /// null when the object holds none for it, when it is not open, or when memory runs out
    /// (oxdbExtendedDataOutOfMemory, this host's own, tells the last apart). A null `appName`
    /// copies the data of every application, in order. The caller releases the copy with
    /// oxutRelRb.
    ResultBuffer* extendedData(const char* appName) const;
    /// For each 1001 item in `list`, replaces that application's data by the items that follow
    /// it up to the next 1001 item; a 1001 item alone removes it. Needs write (eNotOpenForWrite),
    /// a list that starts with a 1001 item and holds only known codes with values
    /// (eBadExtendedData; eInvalidInput for a null list), applications registered in the
    /// object's database (eApplicationNotRegistered), and a result within
    /// OxDb::kMaxExtendedDataBytes (eExtendedDataTooLarge). On failure nothing changes.
    Orma::ErrorStatus setExtendedData(const ResultBuffer* list);
    /// Bytes the object's extended data counts against OxDb::kMaxExtendedDataBytes.
    std::int32_t extendedDataBytes() const;

    struct Impl;

protected:
    OxDbObject();

private:
    Impl* m;
};

/// Whether the latest OxDbObject::extendedData call on this thread returned null because memory
/// ran out, rather than because there was nothing to copy. Every extendedData call sets the
/// answer anew, so a caller asks right after the call whose null it must tell apart.
///
/// This host's own: a host need not have it, so a module must not import it, or it would not
/// load in a host without it. A module looks it up at run time by this plain name, the same in
/// every C++ ABI, in the image that exports the host's functions, and does without it when the
/// look-up finds nothing. Host programs, which run on this host only, call it directly.
extern "C" OXHOST_API bool oxdbExtendedDataOutOfMemory();

/// The entities of a drawing: things that are drawn.
class OXHOST_API OxDbEntity : public OxDbObject {
public:
    OxRxClass* isA() const override;
    static OxRxClass* desc();
protected:
    OxDbEntity() = default;
};

class OXHOST_API OxDbLine : public OxDbEntity {
public:
    OxDbLine() = default;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
};

class OXHOST_API OxDbCircle : public OxDbEntity {
public:
    OxDbCircle() = default;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
};

/// An entity that shows a block definition.
class OXHOST_API OxDbBlockReference : public OxDbEntity {
public:
    OxDbBlockReference() = default;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
    /// The id of the object the reference shows: normally a block definition, but a damaged
    /// drawing may name anything, or nothing (a null id).
    OxDbObjectId blockTableRecord() const;
    /// Needs write.
    Orma::ErrorStatus setBlockTableRecord(OxDbObjectId id);
private:
    OxDbObjectId mBlock;
};

/// A block definition. It is not an entity of the drawing.
class OXHOST_API OxDbBlockTableRecord : public OxDbObject {
public:
    OxDbBlockTableRecord();
    ~OxDbBlockTableRecord() override;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
    const char* name() const;  // never null
    /// Needs write; null stores "".
    Orma::ErrorStatus setName(const char* name);
private:
    char* mName;
};

/// A non-graphical container object; here only a class that is not an entity.
class OXHOST_API OxDbDictionary : public OxDbObject {
public:
    OxDbDictionary() = default;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
};

/// The record of one registered application of a database (see Services).
class OXHOST_API OxDbRegAppTableRecord : public OxDbObject {
public:
    OxRxClass* isA() const override;
    static OxRxClass* desc();
    const char* name() const;
private:
    explicit OxDbRegAppTableRecord(const char* name);
    ~OxDbRegAppTableRecord() override;
    char* mName;
    friend class OxDbDatabase;
};
