// The host's database services as C functions: each one is the host call of its name.
#include <cstddef>
#include <new>

#include "handles.h"
#include "host_controls/controls.h"

using oxc::as;
using oxc::handle;
using oxc::object;

// A list crosses the interface as it is: both ABIs lay it out alike.
static_assert(offsetof(ResultBuffer, next) == 0 && offsetof(ResultBuffer, type) == 4 &&
                  offsetof(ResultBuffer, value) == 8 && sizeof(ResultBuffer) == 32,
              "a list node is laid out as callers of every ABI read it");
static_assert(sizeof(OxcOpenStats) == sizeof(OxDbOpenStats), "the open statistics, field for field");

// --- Result-buffer lists -----------------------------------------------------------------------

int oxcValueTypeOf(int code) { return static_cast<int>(OxXd::valueTypeOf(code)); }
OxcResultBuffer* oxcBuildListV(int code, va_list values) { return oxc::handle(oxutBuildListV(code, values)); }
OxcResultBuffer* oxcNewRb(int code) { return oxc::handle(oxutNewRb(code)); }
int oxcRelRb(OxcResultBuffer* list) { return oxutRelRb(oxc::list(list)); }

// --- Database objects --------------------------------------------------------------------------

OxcObjectId oxcObjectId(const OxcObject* o) { return as<OxDbObject>(o)->objectId().value(); }
OxcDatabase* oxcObjectDatabase(const OxcObject* o) { return oxc::handle(as<OxDbObject>(o)->database()); }
uint64_t oxcObjectHandle(const OxcObject* o) { return as<OxDbObject>(o)->handle(); }
OxcStatus oxcObjectClose(OxcObject* o) { return as<OxDbObject>(o)->close(); }
bool oxcObjectIsReadEnabled(const OxcObject* o) { return as<OxDbObject>(o)->isReadEnabled(); }
bool oxcObjectIsWriteEnabled(const OxcObject* o) { return as<OxDbObject>(o)->isWriteEnabled(); }
bool oxcObjectIsErased(const OxcObject* o) { return as<OxDbObject>(o)->isErased(); }
OxcStatus oxcObjectErase(OxcObject* o, bool erasing) { return as<OxDbObject>(o)->erase(erasing); }
OxcResultBuffer* oxcObjectExtendedData(const OxcObject* o, const char* appName) {
    return oxc::handle(as<OxDbObject>(o)->extendedData(appName));
}
OxcStatus oxcObjectSetExtendedData(OxcObject* o, const OxcResultBuffer* list) {
    return as<OxDbObject>(o)->setExtendedData(oxc::list(list));
}
int32_t oxcObjectExtendedDataBytes(const OxcObject* o) { return as<OxDbObject>(o)->extendedDataBytes(); }
bool oxcExtendedDataOutOfMemory() { return oxdbExtendedDataOutOfMemory(); }
void oxcObjectSetOpenFailure(OxcObject* o, OxcStatus status) {
    oxdbSetOpenFailure(as<OxDbObject>(o), static_cast<Orma::ErrorStatus>(status));
}
void oxcObjectSetCloseFailure(OxcObject* o, OxcStatus status) {
    oxdbSetCloseFailure(as<OxDbObject>(o), static_cast<Orma::ErrorStatus>(status));
}
void oxcObjectSetExtendedDataCopyFailure(OxcObject* o, bool failing) {
    oxdbSetExtendedDataCopyFailure(as<OxDbObject>(o), failing);
}
void oxcObjectOpenStats(const OxcObject* o, OxcOpenStats* stats) {
    const OxDbOpenStats now = oxdbOpenStats(as<OxDbObject>(o));
    *stats = OxcOpenStats{now.opensForRead, now.opensForWrite, now.closes, now.refusedOpens, now.readers, now.writer};
}
OxcObjectId oxcBlockReferenceBlockTableRecord(const OxcObject* reference) {
    return as<OxDbBlockReference>(reference)->blockTableRecord().value();
}
OxcStatus oxcBlockReferenceSetBlockTableRecord(OxcObject* reference, OxcObjectId id) {
    return as<OxDbBlockReference>(reference)->setBlockTableRecord(OxDbObjectId(id));
}
const char* oxcBlockTableRecordName(const OxcObject* record) { return as<OxDbBlockTableRecord>(record)->name(); }
OxcStatus oxcBlockTableRecordSetName(OxcObject* record, const char* name) {
    return as<OxDbBlockTableRecord>(record)->setName(name);
}
const char* oxcRegAppTableRecordName(const OxcObject* record) { return as<OxDbRegAppTableRecord>(record)->name(); }

// --- Databases and the registered-application table --------------------------------------------

OxcDatabase* oxcNewDatabase(void) { return oxc::handle(new (std::nothrow) OxDbDatabase); }
void oxcDeleteDatabase(OxcDatabase* database) { delete oxc::database(database); }
OxcStatus oxcDatabaseAddObject(OxcDatabase* database, OxcObject* o, OxcObjectId* id, uint64_t handle) {
    OxDbObjectId added(*id);  // left as it was when the host does not write it
    const Orma::ErrorStatus status = oxc::database(database)->addObject(as<OxDbObject>(o), added, handle);
    *id = added.value();
    return status;
}
int32_t oxcDatabaseNumObjects(const OxcDatabase* database) { return oxc::database(database)->numObjects(); }
OxcObjectId oxcDatabaseObjectIdAt(const OxcDatabase* database, int32_t index) {
    return oxc::database(database)->objectIdAt(index).value();
}
OxcObjectId oxcDatabaseObjectIdForHandle(const OxcDatabase* database, uint64_t handle) {
    return oxc::database(database)->objectIdForHandle(handle).value();
}
bool oxcDatabaseIsApplicationRegistered(const OxcDatabase* database, const char* name) {
    return oxc::database(database)->isApplicationRegistered(name);
}
int32_t oxcDatabaseNumRegisteredApplications(const OxcDatabase* database) {
    return oxc::database(database)->numRegisteredApplications();
}
const char* oxcDatabaseRegisteredApplicationAt(const OxcDatabase* database, int32_t index) {
    return oxc::database(database)->registeredApplicationAt(index);
}
OxcObjectId oxcDatabaseApplicationRecordId(const OxcDatabase* database, const char* name) {
    return oxc::database(database)->applicationRecordId(name).value();
}
int32_t oxcDatabaseNumOpenObjects(const OxcDatabase* database) { return oxc::database(database)->numOpenObjects(); }

OxcStatus oxcOpenObject(OxcObject** o, OxcObjectId id, int mode, bool openErased) {
    OxDbObject* opened = nullptr;
    const Orma::ErrorStatus status =
        oxdbOpenOxDbObject(opened, OxDbObjectId(id), static_cast<OxDb::OpenMode>(mode), openErased);
    *o = handle(opened);
    return status;
}
OxcStatus oxcCheckApplicationName(const char* name, bool permissive) {
    return OxDbSymbolUtilities::servicesPtr106()->checkApplicationName(name, permissive);
}
OxcStatus oxcMakeApplicationRecord(OxcObject** record, const char* name, OxcDatabase* database) {
    OxDbRegAppTableRecord* made = nullptr;
    const Orma::ErrorStatus status =
        OxDbSymbolUtilities::servicesPtr106()->makeApplicationRecord(made, name, oxc::database(database));
    *record = handle(made);
    return status;
}
