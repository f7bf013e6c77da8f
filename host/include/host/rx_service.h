// Services: named runtime objects that announce to other modules that a capability is loaded.
// They live in the "ServiceDictionary" of the system registry, which owns them.
#pragma once

#include "host/export.h"
#include "host/rx_object.h"

class OXHOST_API OxRxService : public OxRxObject {
public:
    explicit OxRxService(const char* name);
    ~OxRxService() override;
    OxRxClass* isA() const override;
    static OxRxClass* desc();
    const char* name() const;

private:
    char* mName;
};

/// Creates a service object named `name` and files it in "ServiceDictionary". Returns it,
/// owned by the dictionary; null, and nothing filed, when the name is null, empty or taken.
OXHOST_API OxRxService* oxrxRegisterService(const char* name);
