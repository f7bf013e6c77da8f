#include "host/rx_service.h"

#include <cstring>
#include <memory>
#include <new>

#include "internal.h"
#include "host/rx_dictionary.h"

namespace {

char* copyText(const char* text) {
    // A null name becomes an empty text, so mName is never null.
    if (text == nullptr) text = "";
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

OxRxService::OxRxService(const char* name) : mName(copyText(name)) {}

OxRxService::~OxRxService() { delete[] mName; }

OxRxClass* OxRxService::isA() const { return desc(); }

OxRxClass* OxRxService::desc() {
    static OxRxClass* const cls = hostClass("OxRxService");
    return cls;
}

const char* OxRxService::name() const { return mName; }

OxRxService* oxrxRegisterService(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    OxRxDictionary* services = hostDictionary("ServiceDictionary");
    if (services == nullptr || services->lookup(name) != nullptr) return nullptr;
    // Modules call this; running out of memory is a null result, never an exception.
    try {
        // The pointer keeps ownership until atPut has returned, so a bad_alloc while filing frees
        // the service and leaves no entry.
        std::unique_ptr<OxRxService> service(new OxRxService(name));
        services->atPut(name, service.get());
        return service.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
