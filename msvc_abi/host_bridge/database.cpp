// The host's database classes and lists in this ABI: each member is the host call of its name
// on the host object the view stands for.
#include <cstdarg>
#include <cstddef>

#include "host_controls/controls.h"
#include "views.h"

using bridge::hostDbObject;
using bridge::hostClassView;
using bridge::viewAs;
using bridge::viewOf;

namespace {

OxcObject* host(const OxDbObject* object) { return hostDbObject(object); }
OxcResultBuffer* list(const ResultBuffer* list) {
    return reinterpret_cast<OxcResultBuffer*>(const_cast<ResultBuffer*>(list));
}
ResultBuffer* list(OxcResultBuffer* list) { return reinterpret_cast<ResultBuffer*>(list); }

}  // namespace

// A list crosses as it is: this ABI lays its nodes out as the host does.
static_assert(offsetof(ResultBuffer, next) == 0 && offsetof(ResultBuffer, type) == 4 &&
                  offsetof(ResultBuffer, value) == 8 && sizeof(ResultBuffer) == 32,
              "a list node is laid out as the host lays it out");
static_assert(sizeof(va_list) == sizeof(void*), "an argument list is a pointer to the arguments in both ABIs");

// --- Result-buffer lists -----------------------------------------------------------------------

OxXd::ValueType OxXd::valueTypeOf(int code) { return static_cast<ValueType>(oxcValueTypeOf(code)); }

ResultBuffer* oxutBuildList(int code, ...) {
    va_list values;
    va_start(values, code);
    ResultBuffer* const built = oxutBuildListV(code, values);
    va_end(values);
    return built;
}
ResultBuffer* oxutBuildListV(int code, va_list values) { return list(oxcBuildListV(code, values)); }
ResultBuffer* oxutNewRb(int code) { return list(oxcNewRb(code)); }
int oxutRelRb(ResultBuffer* rb) { return oxcRelRb(list(rb)); }

// --- Database objects --------------------------------------------------------------------------
// Made by the host only; this side has views of them. The constructor is there for the classes'
// inline constructors, and an object made with it has no host twin (see hostDbObject).

OxDbObject::OxDbObject() : mState() {}
OxDbObject::~OxDbObject() = default;
OxRxClass* OxDbObject::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbObject::desc() { return hostClassView("OxDbObject"); }
OxDbObjectId OxDbObject::objectId() const { return OxDbObjectId(oxcObjectId(host(this))); }
OxDbDatabase* OxDbObject::database() const { return viewOf(oxcObjectDatabase(host(this))); }
std::uint64_t OxDbObject::handle() const { return oxcObjectHandle(host(this)); }
Orma::ErrorStatus OxDbObject::close() { return static_cast<Orma::ErrorStatus>(oxcObjectClose(host(this))); }
bool OxDbObject::isReadEnabled() const { return oxcObjectIsReadEnabled(host(this)); }
bool OxDbObject::isWriteEnabled() const { return oxcObjectIsWriteEnabled(host(this)); }
bool OxDbObject::isErased() const { return oxcObjectIsErased(host(this)); }
Orma::ErrorStatus OxDbObject::erase(bool erasing) {
    return static_cast<Orma::ErrorStatus>(oxcObjectErase(host(this), erasing));
}
ResultBuffer* OxDbObject::extendedData(const char* appName) const {
    return list(oxcObjectExtendedData(host(this), appName));
}
Orma::ErrorStatus OxDbObject::setExtendedData(const ResultBuffer* rb) {
    return static_cast<Orma::ErrorStatus>(oxcObjectSetExtendedData(host(this), list(rb)));
}
std::int32_t OxDbObject::extendedDataBytes() const { return oxcObjectExtendedDataBytes(host(this)); }
bool oxdbExtendedDataOutOfMemory() { return oxcExtendedDataOutOfMemory(); }
void oxdbSetOpenFailure(OxDbObject* object, Orma::ErrorStatus status) { oxcObjectSetOpenFailure(host(object), status); }
void oxdbSetCloseFailure(OxDbObject* object, Orma::ErrorStatus status) { oxcObjectSetCloseFailure(host(object), status); }
void oxdbSetExtendedDataCopyFailure(OxDbObject* object, bool failing) {
    oxcObjectSetExtendedDataCopyFailure(host(object), failing);
}
OxDbOpenStats oxdbOpenStats(const OxDbObject* object) {
    OxcOpenStats now;
    oxcObjectOpenStats(host(object), &now);
    return OxDbOpenStats{now.opensForRead, now.opensForWrite, now.closes, now.refusedOpens, now.readers, now.writer};
}

OxRxClass* OxDbEntity::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbEntity::desc() { return hostClassView("OxDbEntity"); }
OxRxClass* OxDbLine::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbLine::desc() { return hostClassView("OxDbLine"); }
OxRxClass* OxDbCircle::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbCircle::desc() { return hostClassView("OxDbCircle"); }
OxRxClass* OxDbBlockReference::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbBlockReference::desc() { return hostClassView("OxDbBlockReference"); }
OxDbObjectId OxDbBlockReference::blockTableRecord() const {
    return OxDbObjectId(oxcBlockReferenceBlockTableRecord(host(this)));
}
Orma::ErrorStatus OxDbBlockReference::setBlockTableRecord(OxDbObjectId id) {
    return static_cast<Orma::ErrorStatus>(oxcBlockReferenceSetBlockTableRecord(host(this), id.value()));
}
OxRxClass* OxDbBlockTableRecord::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbBlockTableRecord::desc() { return hostClassView("OxDbBlockTableRecord"); }
const char* OxDbBlockTableRecord::name() const { return oxcBlockTableRecordName(host(this)); }
Orma::ErrorStatus OxDbBlockTableRecord::setName(const char* name) {
    return static_cast<Orma::ErrorStatus>(oxcBlockTableRecordSetName(host(this), name));
}
OxRxClass* OxDbDictionary::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbDictionary::desc() { return hostClassView("OxDbDictionary"); }
OxRxClass* OxDbRegAppTableRecord::isA() const { return viewAs<OxRxClass>(oxcObjectIsA(host(this))); }
OxRxClass* OxDbRegAppTableRecord::desc() { return hostClassView("OxDbRegAppTableRecord"); }
const char* OxDbRegAppTableRecord::name() const { return oxcRegAppTableRecordName(host(this)); }

// --- Databases -----------------------------------------------------------------------------------
// `m` holds the host's database.

namespace {
OxcDatabase* twin(const OxDbDatabase* database) { return bridge::hostOf(database); }
}  // namespace

OxDbDatabase::OxDbDatabase() : m(static_cast<Impl*>(bridge::takeAdoptedHost())) {
    if (m != nullptr) return;  // a view of a database the host has
    OxcDatabase* const made = oxcNewDatabase();
    if (made == nullptr) oxcAbort("the host could not make a database");
    m = reinterpret_cast<Impl*>(made);
    oxcPair(made, this, kOxcDatabasePair);
}
OxDbDatabase::~OxDbDatabase() {
    oxcForgetView(this);
    oxcDeleteDatabase(twin(this));
}
Orma::ErrorStatus OxDbDatabase::addObject(OxDbObject* object, OxDbObjectId& id, std::uint64_t handle) {
    OxcObjectId added = id.value();
    const OxcStatus status = oxcDatabaseAddObject(twin(this), object != nullptr ? hostDbObject(object) : nullptr,
                                                  &added, handle);
    id = OxDbObjectId(added);
    return static_cast<Orma::ErrorStatus>(status);
}
std::int32_t OxDbDatabase::numObjects() const { return oxcDatabaseNumObjects(twin(this)); }
OxDbObjectId OxDbDatabase::objectIdAt(std::int32_t index) const {
    return OxDbObjectId(oxcDatabaseObjectIdAt(twin(this), index));
}
OxDbObjectId OxDbDatabase::objectIdForHandle(std::uint64_t handle) const {
    return OxDbObjectId(oxcDatabaseObjectIdForHandle(twin(this), handle));
}
bool OxDbDatabase::isApplicationRegistered(const char* name) const {
    return oxcDatabaseIsApplicationRegistered(twin(this), name);
}
std::int32_t OxDbDatabase::numRegisteredApplications() const { return oxcDatabaseNumRegisteredApplications(twin(this)); }
const char* OxDbDatabase::registeredApplicationAt(std::int32_t index) const {
    return oxcDatabaseRegisteredApplicationAt(twin(this), index);
}
OxDbObjectId OxDbDatabase::applicationRecordId(const char* name) const {
    return OxDbObjectId(oxcDatabaseApplicationRecordId(twin(this), name));
}
std::int32_t OxDbDatabase::numOpenObjects() const { return oxcDatabaseNumOpenObjects(twin(this)); }

Orma::ErrorStatus oxdbOpenOxDbObject(OxDbObject*& object, OxDbObjectId id, OxDb::OpenMode mode, bool openErased) {
    OxcObject* opened = nullptr;
    const OxcStatus status = oxcOpenObject(&opened, id.value(), mode, openErased);
    object = viewAs<OxDbObject>(opened);
    return static_cast<Orma::ErrorStatus>(status);
}

// --- Services --------------------------------------------------------------------------------

Orma::ErrorStatus Services::checkApplicationName(const char* name, bool permissive) const {
    return static_cast<Orma::ErrorStatus>(oxcCheckApplicationName(name, permissive));
}
Orma::ErrorStatus Services::makeApplicationRecord(OxDbRegAppTableRecord*& record, const char* name,
                                                  OxDbDatabase* database) const {
    OxcObject* made = nullptr;
    const OxcStatus status = oxcMakeApplicationRecord(&made, name, twin(database));
    record = viewAs<OxDbRegAppTableRecord>(made);
    return static_cast<Orma::ErrorStatus>(status);
}
const Services* OxDbSymbolUtilities::servicesPtr106() {
    static const Services services{};
    return &services;
}
