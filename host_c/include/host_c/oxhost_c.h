/* oxhost_c: the host's services as plain C functions, for callers that cannot call its C++
 * classes because they are built in another C++ ABI (the bridge of msvc_abi/host_bridge, and C
 * programs). Every function is the host call of the same name, on the object given first; the
 * contracts are those of host/runtime.h and host/database.h.
 *
 * Objects are the host's own: an OxcObject is an OxRxObject of the host (classes, dictionaries,
 * services, the linker and database objects included), an OxcDatabase an OxDbDatabase, an
 * OxcHeap an OxHeap. Statuses are Orma::ErrorStatus values, ids the 32-bit OxDbObjectId value.
 *
 * Views. A caller of another ABI sees a host object through an object of its own making (a
 * view), and hands the host objects of its own making, which the host sees through a foreign
 * object. The host keeps the pairs, in both directions, so that one host object has one view and
 * one caller's object one foreign object. The caller's objects are reached from the host through
 * the calls registered with oxcSetForeignCalls.
 * Threads: as the host's: the class system and databases on one thread at a time; heaps,
 * printing and the pairs from any thread. */
#ifndef OXHOST_C_H
#define OXHOST_C_H

#include <stdarg.h>
#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(OXHOST_C_BUILDING)
#define OXHOST_C_API __declspec(dllexport)
#else
#define OXHOST_C_API __declspec(dllimport)
#endif
#else
#define OXHOST_C_API __attribute__((visibility("default")))
#endif

#if defined(__cplusplus)
#define OXHOST_C_NORETURN [[noreturn]]
#else
#define OXHOST_C_NORETURN _Noreturn
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OxcObject OxcObject;
typedef struct OxcDatabase OxcDatabase;
typedef struct OxcHeap OxcHeap;
typedef struct OxcServices OxcServices;
typedef struct OxcResultBuffer OxcResultBuffer; /* a ResultBuffer list, laid out as host/result_buffer.h */
typedef int32_t OxcStatus;
typedef uint32_t OxcObjectId;

/* --- Runtime objects (host/rx_object.h) ----------------------------------------------------- */
OXHOST_C_API OxcObject* oxcObjectIsA(const OxcObject* object);
OXHOST_C_API OxcObject* oxcObjectClone(const OxcObject* object);
OXHOST_C_API OxcStatus oxcObjectCopyFrom(OxcObject* object, const OxcObject* other);
OXHOST_C_API bool oxcObjectIsEqualTo(const OxcObject* object, const OxcObject* other);
OXHOST_C_API int oxcObjectComparedTo(const OxcObject* object, const OxcObject* other);
OXHOST_C_API OxcObject* oxcObjectQueryX(const OxcObject* object, const OxcObject* extensionClass);
/** Deletes the object through its virtual destructor. */
OXHOST_C_API void oxcObjectDelete(OxcObject* object);
/** The class `desc()` of the host's class named `className` ("OxRxObject", "OxDbLine", ...)
 * returns; null for a name that is not one of the host's own classes. */
OXHOST_C_API OxcObject* oxcHostClassDesc(const char* className);

/* --- Classes (host/rx_class.h) ------------------------------------------------------------- */
OXHOST_C_API const char* oxcClassName(const OxcObject* cls);
OXHOST_C_API OxcObject* oxcClassMyParent(const OxcObject* cls);
OXHOST_C_API bool oxcClassIsDerivedFrom(const OxcObject* cls, const OxcObject* other);
OXHOST_C_API OxcObject* oxcClassAddExtension(OxcObject* cls, OxcObject* extensionClass, OxcObject* extension);
OXHOST_C_API OxcObject* oxcClassRemoveExtension(OxcObject* cls, OxcObject* extensionClass);
OXHOST_C_API OxcObject* oxcClassQueryX(const OxcObject* cls, const OxcObject* extensionClass);
OXHOST_C_API OxcObject* oxcClassGetX(const OxcObject* cls, const OxcObject* extensionClass);
OXHOST_C_API int32_t oxcClassNumExtensions(const OxcObject* cls);
OXHOST_C_API OxcObject* oxcClassCreate(const OxcObject* cls);
OXHOST_C_API int oxcClassProxyFlags(const OxcObject* cls);
OXHOST_C_API const char* oxcClassDxfName(const OxcObject* cls);
OXHOST_C_API const char* oxcClassAppName(const OxcObject* cls);
/** newOxRxClass without a pseudo-constructor: the host could not call one of another ABI. */
OXHOST_C_API OxcObject* oxcNewClass(const char* className, const char* parentClassName, int proxyFlags,
                                    const char* dxfName, const char* appName);
OXHOST_C_API void oxcBuildClassHierarchy(void);
OXHOST_C_API void oxcDeleteClass(OxcObject* cls);

/* --- Dictionaries and services (host/rx_dictionary.h, host/rx_service.h) ------------------- */
OXHOST_C_API OxcObject* oxcSysRegistry(void);
OXHOST_C_API OxcObject* oxcNewDictionary(void);
OXHOST_C_API OxcObject* oxcDictionaryLookup(const OxcObject* dictionary, const char* key);
OXHOST_C_API OxcObject* oxcDictionaryAtPut(OxcObject* dictionary, const char* key, OxcObject* object);
OXHOST_C_API OxcObject* oxcDictionaryRemove(OxcObject* dictionary, const char* key);
OXHOST_C_API int32_t oxcDictionaryNumEntries(const OxcObject* dictionary);
OXHOST_C_API const char* oxcDictionaryKeyAt(const OxcObject* dictionary, int32_t index);
OXHOST_C_API OxcObject* oxcNewService(const char* name);
OXHOST_C_API const char* oxcServiceName(const OxcObject* service);
OXHOST_C_API OxcObject* oxcRegisterService(const char* name);

/* --- The dynamic linker (host/dynamic_linker.h) -------------------------------------------- */
OXHOST_C_API OxcStatus oxcLinkerLoadModule(OxcObject* linker, const char* path);
OXHOST_C_API OxcStatus oxcLinkerUnloadModule(OxcObject* linker, const char* path);
OXHOST_C_API bool oxcLinkerIsModuleLoaded(const OxcObject* linker, const char* path);
OXHOST_C_API const char* oxcLinkerLastError(const OxcObject* linker);
OXHOST_C_API void* oxcLinkerModuleHandle(const OxcObject* linker, const char* path);
OXHOST_C_API void* oxcLinkerFindSymbol(const OxcObject* linker, const char* path, const char* symbol);
OXHOST_C_API bool oxcLinkerAllowUnload(OxcObject* linker, void* appHandle);
OXHOST_C_API bool oxcLinkerDeclareDrawingAware(OxcObject* linker, void* appHandle);
OXHOST_C_API bool oxcLinkerUnloadAllowed(const OxcObject* linker, const char* path);
OXHOST_C_API bool oxcLinkerDrawingAware(const OxcObject* linker, const char* path);
OXHOST_C_API const char* oxcLinkerApplicationCalls(const OxcObject* linker);
OXHOST_C_API void oxcLinkerClearApplicationCalls(OxcObject* linker);

/* --- Heaps (host/heap.h) --------------------------------------------------------------------- */
typedef struct OxcHeapStats {
    int64_t liveBlocks;
    int64_t liveBytes;
    int64_t allocations;
    int64_t frees;
    int64_t refusedAllocations;
    int64_t badFrees;
} OxcHeapStats;
OXHOST_C_API OxcHeap* oxcNewHeap(const char* name);
OXHOST_C_API void oxcDeleteHeap(OxcHeap* heap);
OXHOST_C_API void* oxcHeapAllocMem(OxcHeap* heap, uint32_t size);
OXHOST_C_API int oxcHeapFreeMem(OxcHeap* heap, void* block);
OXHOST_C_API const char* oxcHeapName(const OxcHeap* heap);
OXHOST_C_API void oxcHeapStats(const OxcHeap* heap, OxcHeapStats* stats);
OXHOST_C_API void oxcHeapFailAllocation(OxcHeap* heap, int64_t nth, bool andAllAfter);
OXHOST_C_API int64_t oxcHeapAllocationCallsSinceInjection(const OxcHeap* heap);
OXHOST_C_API OxcHeap* oxcFindHeap(const char* name);

/* --- Printing, the fatal stop, statuses (host/print.h, host/status.h) ---------------------- */
typedef void (*OxcPrintSink)(const char* text, void* context);
/** oxutPrintf of a text already formatted: the sink or standard output gets `text` as is. */
OXHOST_C_API int oxcPrintText(const char* text);
OXHOST_C_API OxcPrintSink oxcSetPrintSink(OxcPrintSink sink, void* context, void** previousContext);
/** oxrx_abort with `text` as its message. Does not return. */
OXHOST_C_NORETURN OXHOST_C_API void oxcAbort(const char* text);
OXHOST_C_API const char* oxcStatusName(OxcStatus status);

/* --- Result-buffer lists (host/result_buffer.h) -------------------------------------------- */
OXHOST_C_API int oxcValueTypeOf(int code);
/** oxutBuildList for an argument list the caller has started; it reads the (code, value) pairs
 * after `code` as oxutBuildList does. */
OXHOST_C_API OxcResultBuffer* oxcBuildListV(int code, va_list values);
OXHOST_C_API OxcResultBuffer* oxcNewRb(int code);
OXHOST_C_API int oxcRelRb(OxcResultBuffer* list);

/* --- Database objects (host/db_object.h) --------------------------------------------------- */
typedef struct OxcOpenStats {
    int32_t opensForRead;
    int32_t opensForWrite;
    int32_t closes;
    int32_t refusedOpens;
    int32_t readers;
    bool writer;
} OxcOpenStats;
OXHOST_C_API OxcObjectId oxcObjectId(const OxcObject* object);
OXHOST_C_API OxcDatabase* oxcObjectDatabase(const OxcObject* object);
OXHOST_C_API uint64_t oxcObjectHandle(const OxcObject* object);
OXHOST_C_API OxcStatus oxcObjectClose(OxcObject* object);
OXHOST_C_API bool oxcObjectIsReadEnabled(const OxcObject* object);
OXHOST_C_API bool oxcObjectIsWriteEnabled(const OxcObject* object);
OXHOST_C_API bool oxcObjectIsErased(const OxcObject* object);
OXHOST_C_API OxcStatus oxcObjectErase(OxcObject* object, bool erasing);
OXHOST_C_API OxcResultBuffer* oxcObjectExtendedData(const OxcObject* object, const char* appName);
OXHOST_C_API OxcStatus oxcObjectSetExtendedData(OxcObject* object, const OxcResultBuffer* list);
OXHOST_C_API int32_t oxcObjectExtendedDataBytes(const OxcObject* object);
OXHOST_C_API bool oxcExtendedDataOutOfMemory(void);
OXHOST_C_API void oxcObjectSetOpenFailure(OxcObject* object, OxcStatus status);
OXHOST_C_API void oxcObjectSetCloseFailure(OxcObject* object, OxcStatus status);
OXHOST_C_API void oxcObjectSetExtendedDataCopyFailure(OxcObject* object, bool failing);
OXHOST_C_API void oxcObjectOpenStats(const OxcObject* object, OxcOpenStats* stats);
OXHOST_C_API OxcObjectId oxcBlockReferenceBlockTableRecord(const OxcObject* reference);
OXHOST_C_API OxcStatus oxcBlockReferenceSetBlockTableRecord(OxcObject* reference, OxcObjectId id);
OXHOST_C_API const char* oxcBlockTableRecordName(const OxcObject* record);
OXHOST_C_API OxcStatus oxcBlockTableRecordSetName(OxcObject* record, const char* name);
OXHOST_C_API const char* oxcRegAppTableRecordName(const OxcObject* record);

/* --- Databases and the registered-application table (host/db_database.h, host/services.h) -- */
OXHOST_C_API OxcDatabase* oxcNewDatabase(void);
OXHOST_C_API void oxcDeleteDatabase(OxcDatabase* database);
OXHOST_C_API OxcStatus oxcDatabaseAddObject(OxcDatabase* database, OxcObject* object, OxcObjectId* id,
                                            uint64_t handle);
OXHOST_C_API int32_t oxcDatabaseNumObjects(const OxcDatabase* database);
OXHOST_C_API OxcObjectId oxcDatabaseObjectIdAt(const OxcDatabase* database, int32_t index);
OXHOST_C_API OxcObjectId oxcDatabaseObjectIdForHandle(const OxcDatabase* database, uint64_t handle);
OXHOST_C_API bool oxcDatabaseIsApplicationRegistered(const OxcDatabase* database, const char* name);
OXHOST_C_API int32_t oxcDatabaseNumRegisteredApplications(const OxcDatabase* database);
OXHOST_C_API const char* oxcDatabaseRegisteredApplicationAt(const OxcDatabase* database, int32_t index);
OXHOST_C_API OxcObjectId oxcDatabaseApplicationRecordId(const OxcDatabase* database, const char* name);
OXHOST_C_API int32_t oxcDatabaseNumOpenObjects(const OxcDatabase* database);
OXHOST_C_API OxcStatus oxcOpenObject(OxcObject** object, OxcObjectId id, int mode, bool openErased);
OXHOST_C_API OxcStatus oxcCheckApplicationName(const char* name, bool permissive);
OXHOST_C_API OxcStatus oxcMakeApplicationRecord(OxcObject** record, const char* name, OxcDatabase* database);

/* --- Views and foreign objects --------------------------------------------------------------- */
/** What a pair joins: a runtime object, a database or a heap. A view is asked for by kind, so
 * that the view of an object the host has freed is never taken for that of another kind of
 * object made later at the same address. */
typedef enum OxcPairKind { kOxcObjectPair = 0, kOxcDatabasePair = 1, kOxcHeapPair = 2 } OxcPairKind;
/** The view of `kind` paired with the host's `host`, or null. */
OXHOST_C_API void* oxcViewOf(const void* host, OxcPairKind kind);
/** The host's object, database or heap paired with `view` (a view or a caller's object), or
 * null. */
OXHOST_C_API void* oxcHostOf(const void* view);
/** Pairs `host` with `view`, both ways, replacing earlier pairs of either. False when memory
 * runs out; neither is paired then. */
OXHOST_C_API bool oxcPair(void* host, void* view, OxcPairKind kind);
/** Forgets the pair of `view`. When the host side is a foreign object it is deleted too, without
 * calling back: `view` is going away. */
OXHOST_C_API void oxcForgetView(void* view);

/** How the host reaches a caller's object through its foreign object. Each takes the caller's
 * object; objects passed and returned are host objects. */
typedef struct OxcForeignCalls {
    OxcObject* (*isA)(const void* object);
    OxcObject* (*clone)(const void* object);
    OxcStatus (*copyFrom)(void* object, const OxcObject* other);
    bool (*isEqualTo)(const void* object, const OxcObject* other);
    int (*comparedTo)(const void* object, const OxcObject* other);
    /** The host deletes the foreign object, which owned the caller's object: delete it. */
    void (*destroy)(void* object);
} OxcForeignCalls;
/** The calls through which every foreign object reaches its caller's object. Set once, before
 * the first foreign object is made; `calls` lives as long as the foreign objects. */
OXHOST_C_API void oxcSetForeignCalls(const OxcForeignCalls* calls);
/** The host object that stands for the caller's object `view`: a foreign object, made and paired
 * on first use. Null when no calls are set or memory runs out. */
OXHOST_C_API OxcObject* oxcForeignObjectOf(void* view);

#ifdef __cplusplus
}
#endif

#endif /* OXHOST_C_H */
