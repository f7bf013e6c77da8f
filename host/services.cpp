// The registered-application table as the host's Services present it.
#include "host/services.h"

#include "host/db_database.h"
#include "db_impl.h"

namespace {

constexpr int kMaxApplicationNameLength = 255;

bool isNameCharacter(char c, bool permissive) {
    // Only these, whatever the locale: a name must mean the same in every process.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '$' || c == '-' || c == '_' || (permissive && c == '|');
}

}  // namespace

Orma::ErrorStatus Services::checkApplicationName(const char* name, bool permissive) const {
    if (!name) return Orma::eInvalidInput;
    int length = 0;
    // The length is tested before the character is counted: 255 characters pass, and a 256th meets
    // length 255 and fails, so an overlong text is not read to its end.
    for (const char* c = name; *c; ++c, ++length)
        if (length == kMaxApplicationNameLength || !isNameCharacter(*c, permissive))
            return Orma::eBadApplicationName;
    return length == 0 ? Orma::eBadApplicationName : Orma::eOk;
}

Orma::ErrorStatus Services::makeApplicationRecord(OxDbRegAppTableRecord*& record, const char* name,
                                                  OxDbDatabase* database) const {
    record = nullptr;
    if (!database) return Orma::eInvalidInput;
    const Orma::ErrorStatus check = checkApplicationName(name, false);
    if (check != Orma::eOk) return check;
    OxDbDatabase::Impl& db = OxDbDatabase::Impl::of(*database);
    OxDbRegAppTableRecord* found = db.findApplication(name);
    if (!found) found = db.registerApplication(name, database);
    if (!found) return Orma::eOutOfMemory;
    OxDbObject* opened = nullptr;
    const Orma::ErrorStatus status =
        oxdbOpenOxDbObject(opened, found->objectId(), OxDb::kForWrite, false);
    if (status != Orma::eOk) return status;
    record = found;
    return Orma::eOk;
}

namespace OxDbSymbolUtilities {

const Services* servicesPtr106() {
    static const Services services{};
    return &services;
}

}  // namespace OxDbSymbolUtilities
