// OpenedObject: a database object opened by id for the life of the guard and closed when it
// goes, so that no path out of a routine leaves an object open.
// Threads: the thread that owns the database.
#pragma once

#include "host/database.h"
#include "host/rx_class.h"

class OpenedObject {
public:
    /// Opens the object with `id` in `mode`; see oxdbOpenOxDbObject for the statuses.
    OpenedObject(OxDbObjectId id, OxDb::OpenMode mode, bool openErased = false)
        : mStatus(oxdbOpenOxDbObject(mObject, id, mode, openErased)) {}
    ~OpenedObject() {
        if (mObject != nullptr) mObject->close();
    }
    OpenedObject(const OpenedObject&) = delete;
    OpenedObject& operator=(const OpenedObject&) = delete;

    Orma::ErrorStatus status() const { return mStatus; }
    /// The open object; null when the open failed.
    OxDbObject* object() const { return mObject; }
    /// The object as a T when it is open and of class T or one derived from it, else null.
    template <class T>
    T* as() const {
        return mObject != nullptr && mObject->isA()->isDerivedFrom(T::desc()) ? static_cast<T*>(mObject) : nullptr;
    }

private:
    OxDbObject* mObject = nullptr;
    Orma::ErrorStatus mStatus;
};
