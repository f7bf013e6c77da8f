// Registration of the record's application name in a database.
#include "extension.h"

int registerApplicationName(OxDbDatabase* database, const char* name, Orma::ErrorStatus* why) {
    if (why != nullptr) *why = Orma::eOk;
    const Services* services = OxDbSymbolUtilities::servicesPtr106();
    if (services->checkApplicationName(name, false) != Orma::eOk) return OxUt::kError;
    if (database == nullptr) return OxUt::kError;
    OxDbRegAppTableRecord* record = nullptr;
    const Orma::ErrorStatus made = services->makeApplicationRecord(record, name, database);
    if (why != nullptr) *why = made;
    if (made != Orma::eOk) return OxUt::kError;
    // The record comes back open; only its existence was wanted.
    if (record != nullptr) (void)record->close();
    return OxUt::kNormal;
}
