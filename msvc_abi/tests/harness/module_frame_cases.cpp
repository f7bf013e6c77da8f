// The module frame in this ABI, on the module's code linked into the program: the handshake's
// rows (testing/cases/module_cases.h), the class cache, and the entry messages, as the GoogleTest
// suite of the other builds runs them. Every entry case leaves the module unloaded.
//   msvc_module_frame_cases [handshake|entry]
#include <cstdio>

#include "checks.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "host/database.h"
#include "host/runtime.h"
#include "module/hyperlink_pe.h"
#include "shell/api_version.h"
#include "shell/entry.h"
#include "shell/module_state.h"
#include "testing/cases/module_cases.h"

namespace {

// The version a caller expects back from the handshake; the rows below also use it to work out the
// state that has to be left behind.
constexpr std::uint32_t kVersion = cases::kApiVersion;

void runHandshakeCases(Checks& checks) {
    char what[64];
    for (const cases::HandshakeCase& c : cases::kHandshakeCases) {
        checks.startCase(c.name);
        // Declared outside the loop over the calls: handshakeStep changes it through its
        // parameter, and each call of a case starts from what the one before left. A new case
        // starts again from 0.
        std::uint32_t state = 0;
        int index = 0;
        for (const cases::HandshakeCall& call : c.calls) {
            std::snprintf(what, sizeof what, "the result of call %d", index);
            checks.expectEqual(handshakeStep(state, call.value, kModuleIdentification), call.result, what);
            std::snprintf(what, sizeof what, "the state after call %d", index);
            checks.expectEqual(state, call.stateAfter, what);
            ++index;
        }
    }

    // The built module's block leaves the first state the plain XOR of value and version.
    checks.startCase("built_module_skips_the_mixing");
    // The second result follows from the first state by XOR with the same value. Taking 5 as the
    // value and 3 as the version, the state becomes 5 ^ 3 = 6, and the second call gives 6 ^ 5 =
    // 3, the version again.
    for (const std::uint32_t value : cases::kUnmixedValues) {
        std::uint32_t state = 0;
        checks.expectEqual(handshakeStep(state, value, kModuleIdentification), kVersion, "the first result");
        checks.expectEqual(state, value ^ kVersion, "the first state");
        checks.expectEqual(handshakeStep(state, value, kModuleIdentification), kVersion, "the second result");
    }

    for (const cases::MixingCase& c : cases::kMixingCases) {
        checks.startCase(c.name);
        // The mix is checked by itself first, because the expected states below are computed from
        // it. It enters the first state and is still there after the value cancels out, so the
        // second call gives the mix XOR the version instead of the plain version.
        checks.expectEqual(identificationMix(c.block), c.mix, "the block's mix");
        std::uint32_t state = 0;
        checks.expectEqual(handshakeStep(state, cases::kMixedValue, c.block), kVersion, "the first result");
        checks.expectEqual(state, cases::kMixedValue ^ c.mix ^ kVersion, "the first state, mixed");
        checks.expectEqual(handshakeStep(state, cases::kMixedValue, c.block), c.mix ^ kVersion, "the second result");
        checks.expectEqual(state, c.mix ^ kVersion, "the second state");
    }

    checks.startCase("exported_function_keeps_its_state_between_calls");
    const int value = static_cast<int>(cases::kExportedHandshakeValue);
    // The exported function keeps one state for the whole process, so this holds only as long as
    // nothing has called oxrxGetApiVersion before. The rows above leave it alone, since they pass
    // a state of their own.
    checks.expectEqual(moduleHandshakeState(), 0, "the state before");
    checks.expectEqual(static_cast<std::uint32_t>(oxrxGetApiVersion(value)), kVersion, "the first result");
    checks.expectEqual(moduleHandshakeState(), cases::kExportedHandshakeValue ^ kVersion, "the first state");
    checks.expectEqual(static_cast<std::uint32_t>(oxrxGetApiVersion(value)), kVersion, "the second result");
    // A value of 0 still returns the version but clears the state, so the next caller begins with
    // a first call again.
    checks.expectEqual(static_cast<std::uint32_t>(oxrxGetApiVersion(0)), kVersion, "the reset's result");
    checks.expectEqual(moduleHandshakeState(), 0, "the state after the reset");
}

// The cast is unchecked, so `key` has to name an entry of the system registry that is a
// dictionary. The callers use the result without a test for null.
OxRxDictionary* dictionary(const char* key) { return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup(key)); }
// Asks the dictionary by name and not OxDbEntityHyperlinkPE::desc(), so the registration can be
// checked apart from the pointer the class has cached.
OxRxObject* registeredClass() { return dictionary("ClassDictionary")->lookup("OxDbEntityHyperlinkPE"); }
OxRxObject* registeredService() { return dictionary("ServiceDictionary")->lookup("OrmaHyperlinks"); }

// Unloads, and checks that the class and the service are gone, so the next case starts from a
// clean host.
void endCase(Checks& checks) {
    // Sent after every case, also where nothing was loaded or the case has unloaded already, so
    // the unload message has to cope with a class or service that is not there.
    oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr);
    checks.expect(registeredClass() == nullptr, "no class left after unload");
    checks.expect(registeredService() == nullptr, "no service left after unload");
}

// An object of the host's making, kept in a database of the case.
OxDbObject* hostObject(OxDbDatabase& database, OxRxClass* cls) {
    // The result may be null, and callers test it before use. An object that was made is handed to
    // the database and not deleted by the case, so the database must outlive its use.
    auto* object = static_cast<OxDbObject*>(cls->create());
    OxDbObjectId id;
    if (object != nullptr) database.addObject(object, id);
    return object;
}

void runEntryCases(Checks& checks) {
    checks.startCase("desc_before_rx_init_is_null_and_caches_nothing");
    // Needs a host without the class, which is why this case comes before any that calls rxInit or
    // sends the load message.
    checks.expect(OxDbEntityHyperlinkPE::desc() == nullptr, "desc before rxInit");
    // Had the null been cached, a class registered now would stay unseen.
    OxRxClass* byHand = newOxRxClass("OxDbEntityHyperlinkPE", "OxRxObject", 0, nullptr, nullptr, nullptr);
    if (checks.expect(byHand != nullptr, "a class registered by hand")) {
        checks.expect(OxDbEntityHyperlinkPE::desc() == byHand, "desc finds it");
    }
    endCase(checks);

    checks.startCase("rx_init_creates_the_class_once");
    // Called directly, without the load message, to test the making of the class apart from the
    // service and the extension.
    OxDbEntityHyperlinkPE::rxInit();
    OxRxClass* created = OxDbEntityHyperlinkPE::desc();
    if (checks.expect(created != nullptr, "rxInit creates the class")) {
        checks.expectText(created->name(), "OxDbEntityHyperlinkPE", "its name");
        checks.expect(created->myParent() == OxRxObject::desc(), "its parent");
        // Counted after the first rxInit, so the second must leave the number as it is. An equal
        // pointer alone would not show an extra entry under another name.
        const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
        OxDbEntityHyperlinkPE::rxInit();
        checks.expect(OxDbEntityHyperlinkPE::desc() == created, "a second rxInit keeps the class");
        checks.expectEqual(dictionary("ClassDictionary")->numEntries(), classes, "classes after a second rxInit");
    }
    endCase(checks);

    checks.startCase("other_messages_return_zero_and_change_nothing");
    {
        // The counts of the unloaded host are the measure: after each message both dictionaries
        // must still have as many entries.
        const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
        const std::int32_t services = dictionary("ServiceDictionary")->numEntries();
        char what[64];
        for (const int message : cases::kOtherMessages) {
            std::snprintf(what, sizeof what, "the result of message %d", message);
            checks.expectEqual(oxrxEntryPoint(message, nullptr), 0, what);
            checks.expectEqual(dictionary("ClassDictionary")->numEntries(), classes, "classes");
            checks.expectEqual(dictionary("ServiceDictionary")->numEntries(), services, "services");
            checks.expect(registeredClass() == nullptr, "no class registered");
        }
    }
    endCase(checks);

    checks.startCase("load_registers_class_service_and_extension_and_unload_takes_them_away");
    {
        OxDbDatabase database;
        checks.expectEqual(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0, "load");
        OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
        OxRxObject* service = registeredService();
        // Looked up on OxDbObject itself, the class the extension is attached to, and only once
        // there is a class to ask for.
        OxRxObject* extension = cls != nullptr ? OxDbObject::desc()->getX(cls) : nullptr;
        if (checks.expect(cls != nullptr && service != nullptr && extension != nullptr,
                          "a class, a service and an extension")) {
            checks.expect(registeredClass() == cls, "the class is registered");
            checks.expect(cls->isDerivedFrom(OxRxObject::desc()), "the class derives from OxRxObject");
            checks.expect(service->isA()->isDerivedFrom(OxRxService::desc()), "the service is a service");
            checks.expect(extension->isA() == cls, "the implementation reports the exported class");
            OxDbObject* line = hostObject(database, OxDbLine::desc());
            OxDbObject* notAnEntity = hostObject(database, OxDbDictionary::desc());
            // queryX on an object also finds what is attached to a base class of the object's
            // class, so the one extension on OxDbObject serves both a line and a dictionary. getX
            // asks a single class, which is why OxDbEntity gives null below.
            checks.expect(line != nullptr && line->queryX(cls) == extension, "an entity finds the extension");
            checks.expect(notAnEntity != nullptr && notAnEntity->queryX(cls) == extension,
                          "an object that is no entity finds it");
            checks.expect(OxDbEntity::desc()->getX(cls) == nullptr, "attached to the base class only");
            // From here on `cls`, `service` and `extension` may point to things that are gone. The
            // checks that follow look everything up again and use none of the three.
            checks.expectEqual(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0, "unload");
            checks.expect(OxDbEntityHyperlinkPE::desc() == nullptr, "the cache is cleared with the class");
            checks.expect(registeredClass() == nullptr, "the class is gone");
            checks.expect(registeredService() == nullptr, "the service is gone");
            // Zero holds because nothing else in this program leaves an extension on OxDbObject at
            // this point.
            checks.expectEqual(OxDbObject::desc()->numExtensions(), 0, "extensions of the base class");
        }
    }
    endCase(checks);

    checks.startCase("repeated_load_message_keeps_the_one_extension");
    {
        checks.expectEqual(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0, "load");
        OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
        OxRxObject* extension = cls != nullptr ? OxDbObject::desc()->getX(cls) : nullptr;
        if (checks.expect(extension != nullptr, "an extension")) {
            // The numbers are taken while loaded and compared after the second load, so the case
            // does not depend on how many entries the host has of its own.
            const std::int32_t attached = OxDbObject::desc()->numExtensions();
            const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
            const std::int32_t services = dictionary("ServiceDictionary")->numEntries();
            checks.expectEqual(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0, "the second load");
            checks.expect(OxDbEntityHyperlinkPE::desc() == cls, "the class stays");
            checks.expect(OxDbObject::desc()->getX(cls) == extension, "the extension stays");
            checks.expectEqual(OxDbObject::desc()->numExtensions(), attached, "extensions");
            checks.expectEqual(dictionary("ClassDictionary")->numEntries(), classes, "classes");
            checks.expectEqual(dictionary("ServiceDictionary")->numEntries(), services, "services");
        }
    }
    endCase(checks);

    checks.startCase("second_load_registers_afresh");
    {
        OxDbDatabase database;
        checks.expectEqual(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0, "load");
        checks.expectEqual(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0, "unload");
        checks.expectEqual(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0, "load again");
        // Fetched after the second load: the class of the first went with the unload, and a
        // pointer kept from then would be stale.
        OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
        if (checks.expect(cls != nullptr, "a class")) {
            checks.expect(registeredClass() == cls, "registered");
            OxDbObject* line = hostObject(database, OxDbLine::desc());
            checks.expect(line != nullptr && line->queryX(cls) != nullptr, "an entity finds an extension");
        }
    }
    endCase(checks);
}

}  // namespace

// The state is attached before the first suite and detached after the last, so both suites run as
// they would in a loaded module. The exit code is the number of failures.
int main(int argc, char** argv) {
    // What the library entry does for the loaded module.
    moduleStateAttach();
    const Suite suites[] = {{"handshake", runHandshakeCases}, {"entry", runEntryCases}};
    const int failures = runSuites(argc, argv, suites);
    moduleStateDetach();
    return failures;
}
