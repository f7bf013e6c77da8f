// The registered-application table of a database, reached through the host's Services.
#pragma once

#include "host/db_object.h"
#include "host/export.h"
#include "host/status.h"

class OxDbDatabase;

class OXHOST_API Services {
public:
    /// eOk when `name` may name a registered application: 1 to 255 characters, each a letter,
    /// a digit, '$', '-' or '_' ('|' too when `permissive`, as in names of attached drawings).
    /// eBadApplicationName otherwise, eInvalidInput for null.
    Orma::ErrorStatus checkApplicationName(const char* name, bool permissive) const;
    /// Finds the record of `name` in `database`, or makes it, and hands it back open for write
    /// in `record`; the caller closes it. eInvalidInput for a null database,
    /// eBadApplicationName, or the status of opening an existing record.
    Orma::ErrorStatus makeApplicationRecord(OxDbRegAppTableRecord*& record, const char* name,
                                            OxDbDatabase* database) const;
};

namespace OxDbSymbolUtilities {
/// The host's Services object; it lives as long as the host.
OXHOST_API const Services* servicesPtr106();
}
