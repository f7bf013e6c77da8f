// The module frame on the module's own code: the API-version handshake, the class cache, and
// the entry messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/database.h"
#include "host/runtime.h"
#include "host_controls/controls.h"
#include "shell/api_version.h"
#include "shell/entry.h"
#include "module/hyperlink_pe.h"
#include "entity_hyperlinks/hyperlink_pe_impl.h"
#include "testing/allocation_hook.h"
#include "testing/cases/module_cases.h"
#include "testing/failure_context.h"

// Rows print as their names; GoogleTest finds the printers beside the rows' types.
namespace cases {

void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << c.name; }

}  // namespace cases

namespace {

constexpr std::uint32_t kVersion = cases::kApiVersion;

using cases::HandshakeCall;
using cases::HandshakeCase;

class Handshake : public ::testing::TestWithParam<HandshakeCase> {};

TEST_P(Handshake, ResultsAndStateFollowTheFoldingRule) {
    // Zero marks a handshake that has not begun, so each case opens with a first call.
    std::uint32_t state = 0;
    int index = 0;
    for (const HandshakeCall& call : GetParam().calls) {
        const FailureContext context("call " + std::to_string(index++));
        EXPECT_EQ(handshakeStep(state, call.value, kModuleIdentification), call.result);
        EXPECT_EQ(state, call.stateAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Handshake, ::testing::ValuesIn(cases::kHandshakeCases),
    [](const ::testing::TestParamInfo<HandshakeCase>& info) { return std::string(info.param.name); });

// The built module's block leaves the first state the plain XOR of value and version.
TEST(HandshakeMixing, BuiltModuleSkipsTheMixing) {
    for (const std::uint32_t value : cases::kUnmixedValues) {
        const FailureContext context("value " + std::to_string(value));
        std::uint32_t state = 0;
        EXPECT_EQ(handshakeStep(state, value, kModuleIdentification), kVersion);
        EXPECT_EQ(state, value ^ kVersion);
        EXPECT_EQ(handshakeStep(state, value, kModuleIdentification), kVersion);
    }
}

TEST(HandshakeMixing, AnyOtherMarkerMixesTheBlockIntoTheFirstState) {
    for (const cases::MixingCase& c : cases::kMixingCases) {
        const FailureContext context(c.name);
        EXPECT_EQ(identificationMix(c.block), c.mix);
        std::uint32_t state = 0;
        EXPECT_EQ(handshakeStep(state, cases::kMixedValue, c.block), kVersion);
        EXPECT_EQ(state, cases::kMixedValue ^ c.mix ^ kVersion);
        EXPECT_EQ(handshakeStep(state, cases::kMixedValue, c.block), c.mix ^ kVersion);
        EXPECT_EQ(state, c.mix ^ kVersion);
    }
}

TEST(HandshakeExport, ExportedFunctionKeepsItsStateBetweenCalls) {
    ASSERT_EQ(moduleHandshakeState(), 0u);
    const std::uint32_t value = cases::kExportedHandshakeValue;
    EXPECT_EQ(static_cast<std::uint32_t>(oxrxGetApiVersion(value)), kVersion);
    EXPECT_EQ(moduleHandshakeState(), value ^ kVersion);
    EXPECT_EQ(static_cast<std::uint32_t>(oxrxGetApiVersion(value)), kVersion);
    EXPECT_EQ(static_cast<std::uint32_t>(oxrxGetApiVersion(0)), kVersion);
    EXPECT_EQ(moduleHandshakeState(), 0u);
}

// The cast is not checked, so the key must name an entry of the system registry that really is a
// dictionary.
OxRxDictionary* dictionary(const char* key) {
    return static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup(key));
}

OxRxObject* registeredClass() { return dictionary("ClassDictionary")->lookup("OxDbEntityHyperlinkPE"); }
OxRxObject* registeredService() { return dictionary("ServiceDictionary")->lookup("OrmaHyperlinks"); }

// Every test leaves the module unloaded, so the next starts from a clean host.
class ModuleFrame : public ::testing::Test {
protected:
    void TearDown() override {
        // The unload message is sent after tests that never loaded the module too, so it has to
        // work in that state. It also takes away the class that one test registers by hand.
        oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr);
        EXPECT_EQ(registeredClass(), nullptr);
        EXPECT_EQ(registeredService(), nullptr);
    }
};

TEST_F(ModuleFrame, DescBeforeRxInitIsNullAndCachesNothing) {
    EXPECT_EQ(OxDbEntityHyperlinkPE::desc(), nullptr);
    // Had the null been cached, a class registered now would stay unseen.
    OxRxClass* byHand = newOxRxClass("OxDbEntityHyperlinkPE", "OxRxObject", 0, nullptr, nullptr, nullptr);
    ASSERT_NE(byHand, nullptr);
    // desc looks the class up by name, so it finds one that rxInit did not create.
    EXPECT_EQ(OxDbEntityHyperlinkPE::desc(), byHand);
}

TEST_F(ModuleFrame, RxInitCreatesTheClassOnce) {
    // Calling rxInit directly registers the class alone, without the service and the extension
    // that the load message adds.
    OxDbEntityHyperlinkPE::rxInit();
    OxRxClass* created = OxDbEntityHyperlinkPE::desc();
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->name(), "OxDbEntityHyperlinkPE");
    EXPECT_EQ(created->myParent(), OxRxObject::desc());
    // The count is taken after the first rxInit, so a second registration would show as one entry
    // more.
    const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
    OxDbEntityHyperlinkPE::rxInit();
    EXPECT_EQ(OxDbEntityHyperlinkPE::desc(), created);
    EXPECT_EQ(dictionary("ClassDictionary")->numEntries(), classes);
}

TEST_F(ModuleFrame, OtherMessagesReturnZeroAndChangeNothing) {
    const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
    const std::int32_t services = dictionary("ServiceDictionary")->numEntries();
    for (int message : cases::kOtherMessages) {
        const FailureContext context("message " + std::to_string(message));
        EXPECT_EQ(oxrxEntryPoint(message, nullptr), 0);
        EXPECT_EQ(dictionary("ClassDictionary")->numEntries(), classes);
        EXPECT_EQ(dictionary("ServiceDictionary")->numEntries(), services);
        EXPECT_EQ(registeredClass(), nullptr);
    }
}

TEST_F(ModuleFrame, LoadRegistersClassServiceAndExtensionAndUnloadTakesThemAway) {
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(registeredClass(), cls);
    EXPECT_TRUE(cls->isDerivedFrom(OxRxObject::desc()));
    ASSERT_NE(registeredService(), nullptr);
    EXPECT_TRUE(registeredService()->isA()->isDerivedFrom(OxRxService::desc()));

    // getX asks this one class for an extension attached to it directly.
    OxRxObject* extension = OxDbObject::desc()->getX(cls);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->isA(), cls) << "the implementation reports the exported class";
    OxDbLine line;
    OxDbDictionary notAnEntity;
    // queryX on an object also finds what is attached to a base class, so a line and a dictionary
    // both reach the single object attached to OxDbObject.
    EXPECT_EQ(line.queryX(cls), extension);
    EXPECT_EQ(notAnEntity.queryX(cls), extension);
    EXPECT_EQ(OxDbEntity::desc()->getX(cls), nullptr) << "attached to the base class only";

    EXPECT_EQ(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0);
    // A pointer left in the cache would name a class that is no longer registered, and the next
    // load could not start afresh.
    EXPECT_EQ(OxDbEntityHyperlinkPE::desc(), nullptr) << "the cache is cleared with the class";
    EXPECT_EQ(registeredClass(), nullptr);
    EXPECT_EQ(registeredService(), nullptr);
}

// A linker the host files under "DynamicLinker" for one test. Each look-up the module makes
// asks its class once; the first one may make the host replace it by another linker, as a
// host may between the two application calls of a load.
class ObservedLinker : public OxRxDynamicLinker {
public:
    OxRxClass* isA() const override {
        ++lookups;
        if (replacement != nullptr) {
            OxRxDynamicLinker* next = replacement;
            replacement = nullptr;
            (void)oxrxSysRegistry()->atPut("DynamicLinker", next);  // hands this one back to its test
        }
        return OxRxDynamicLinker::desc();
    }
    mutable int lookups = 0;
    mutable OxRxDynamicLinker* replacement = nullptr;
};

TEST_F(ModuleFrame, LoadLooksTheLinkerUpAgainBeforeTheSecondCall) {
    ObservedLinker* first = new ObservedLinker;
    ObservedLinker* second = new ObservedLinker;
    first->replacement = second;
    OxRxObject* hosts = oxrxSysRegistry()->atPut("DynamicLinker", first);
    ASSERT_NE(hosts, nullptr);

    EXPECT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    OxRxObject* filed = oxrxSysRegistry()->atPut("DynamicLinker", hosts);
    EXPECT_EQ(first->lookups, 1) << "the first call's look-up";
    EXPECT_EQ(second->lookups, 1) << "the second call finds the linker filed by then";
    EXPECT_EQ(filed, second);
    delete second;
    delete first;
}

OxRxObject* attachedExtension() {
    OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
    return cls != nullptr ? OxDbObject::desc()->getX(cls) : nullptr;
}

// A linker that says it is of another class: one the module must not take for a linker. What
// it received shows whether the module called it all the same.
class LinkerInDisguise : public OxRxDynamicLinker {
public:
    OxRxClass* isA() const override { return OxRxDictionary::desc(); }
};

// A dictionary that says it is of another class, holding a service under the module's name.
class DictionaryInDisguise : public OxRxDictionary {
public:
    OxRxClass* isA() const override { return OxRxService::desc(); }
};

enum class Filed { kHosts, kNothing, kInDisguise };

// What the registry holds under a key during a load or an unload, and what the module made of it.
struct RegistryCase {
    const char* name;
    Filed filed;
};

std::ostream& operator<<(std::ostream& out, const RegistryCase& c) { return out << c.name; }

const RegistryCase kRegistryCases[] = {
    {"the_hosts_own", Filed::kHosts},
    {"nothing", Filed::kNothing},
    {"an_object_of_another_class", Filed::kInDisguise},
};

std::string registryCaseName(const ::testing::TestParamInfo<RegistryCase>& info) { return info.param.name; }

// Files `object` under `key` (takes the entry out for null); what was filed there before.
OxRxObject* fileInRegistry(const char* key, OxRxObject* object) {
    return object != nullptr ? oxrxSysRegistry()->atPut(key, object) : oxrxSysRegistry()->remove(key);
}

class LoadWithLinker : public ModuleFrame, public ::testing::WithParamInterface<RegistryCase> {};

// Load passes its handle to the linker's two application calls, in their order, and only when
// a linker is filed; everything else it registers whatever is filed.
TEST_P(LoadWithLinker, CallsOnlyALinkerAndRegistersAllTheSame) {
    auto* hosts = static_cast<OxRxDynamicLinker*>(oxrxSysRegistry()->lookup("DynamicLinker"));
    ASSERT_NE(hosts, nullptr);
    oxrxClearApplicationCalls(hosts);
    LinkerInDisguise* disguise = GetParam().filed == Filed::kInDisguise ? new LinkerInDisguise : nullptr;
    if (GetParam().filed != Filed::kHosts) {
        ASSERT_EQ(fileInRegistry("DynamicLinker", disguise), hosts);
    }

    EXPECT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    EXPECT_NE(registeredClass(), nullptr);
    EXPECT_NE(registeredService(), nullptr);
    EXPECT_NE(attachedExtension(), nullptr);
    if (disguise != nullptr) {
        EXPECT_STREQ(oxrxApplicationCalls(disguise), "") << "an object that is not a linker was called as one";
    }
    EXPECT_STREQ(oxrxApplicationCalls(hosts), GetParam().filed == Filed::kHosts ? "UD" : "");

    if (GetParam().filed != Filed::kHosts) {
        EXPECT_EQ(fileInRegistry("DynamicLinker", hosts), disguise);
    }
    delete disguise;
}

INSTANTIATE_TEST_SUITE_P(Filed, LoadWithLinker, ::testing::ValuesIn(kRegistryCases), registryCaseName);

class UnloadWithServiceDictionary : public ModuleFrame, public ::testing::WithParamInterface<RegistryCase> {};

// Unload takes the service out of the service dictionary only, and unloads the rest whatever is
// filed there.
TEST_P(UnloadWithServiceDictionary, TakesTheServiceOutOfADictionaryOnly) {
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    auto* hosts = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ServiceDictionary"));
    ASSERT_NE(hosts, nullptr);
    ASSERT_NE(hosts->lookup("OrmaHyperlinks"), nullptr);
    DictionaryInDisguise* disguise = nullptr;
    if (GetParam().filed == Filed::kInDisguise) {
        disguise = new DictionaryInDisguise;
        ASSERT_EQ(disguise->atPut("OrmaHyperlinks", new OxRxService("OrmaHyperlinks")), nullptr);
    }
    if (GetParam().filed != Filed::kHosts) {
        ASSERT_EQ(fileInRegistry("ServiceDictionary", disguise), hosts);
    }

    EXPECT_EQ(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0);
    EXPECT_EQ(registeredClass(), nullptr);
    EXPECT_EQ(OxDbObject::desc()->numExtensions(), 0);
    if (disguise != nullptr) {
        EXPECT_NE(disguise->lookup("OrmaHyperlinks"), nullptr) << "an object that is not a dictionary was used as one";
    }
    const bool taken = GetParam().filed == Filed::kHosts;
    EXPECT_EQ(hosts->lookup("OrmaHyperlinks") == nullptr, taken);

    if (GetParam().filed != Filed::kHosts) {
        EXPECT_EQ(fileInRegistry("ServiceDictionary", hosts), disguise);
        delete hosts->remove("OrmaHyperlinks");
    }
    delete disguise;
}

INSTANTIATE_TEST_SUITE_P(Filed, UnloadWithServiceDictionary, ::testing::ValuesIn(kRegistryCases), registryCaseName);

// Every allocation of a load failed in turn (the host's too where the hook reaches them): load
// returns 0 every time, and where the extension object could not be had, nothing is attached
// while the class and the service are registered.
TEST_F(ModuleFrame, LoadWithoutMemoryForTheExtensionAttachesNothingAndRegistersTheRest) {
    // One load first with nothing failed: what the host sets up on its first use is not the load's.
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    ASSERT_EQ(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0);
    int unattached = 0;
    for (std::int64_t nth = 1;; ++nth) {
        ASSERT_LT(nth, 1000) << "the load never completed";
        const FailureContext context("failing allocation " + std::to_string(nth));
        AllocationHook::failAllocation(nth);
        const int result = oxrxEntryPoint(OxRx::kInitAppMessage, nullptr);
        const bool reached = AllocationHook::callsSinceInjection() >= nth;
        AllocationHook::failAllocation(0);
        EXPECT_EQ(result, 0);
        if (registeredClass() != nullptr && attachedExtension() == nullptr) {
            ++unattached;
            EXPECT_EQ(OxDbObject::desc()->numExtensions(), 0) << "something was attached";
            EXPECT_NE(registeredService(), nullptr) << "the service goes with the extension";
        }
        ASSERT_EQ(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0);
        ASSERT_EQ(registeredClass(), nullptr);
        ASSERT_EQ(registeredService(), nullptr);
        if (!reached) break;
    }
    EXPECT_GE(unattached, 1) << "no failure left the extension unattached";
}

TEST_F(ModuleFrame, RepeatedLoadMessageKeepsTheOneExtension) {
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
    ASSERT_NE(cls, nullptr);
    OxRxObject* extension = OxDbObject::desc()->getX(cls);
    ASSERT_NE(extension, nullptr);
    const std::int32_t attached = OxDbObject::desc()->numExtensions();
    const std::int32_t classes = dictionary("ClassDictionary")->numEntries();
    const std::int32_t services = dictionary("ServiceDictionary")->numEntries();

    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    EXPECT_EQ(OxDbEntityHyperlinkPE::desc(), cls);
    EXPECT_EQ(OxDbObject::desc()->getX(cls), extension) << "a second object displaced the first";
    EXPECT_EQ(OxDbObject::desc()->numExtensions(), attached);
    EXPECT_EQ(dictionary("ClassDictionary")->numEntries(), classes);
    EXPECT_EQ(dictionary("ServiceDictionary")->numEntries(), services);
}

TEST_F(ModuleFrame, SecondLoadRegistersAfresh) {
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    ASSERT_EQ(oxrxEntryPoint(OxRx::kUnloadAppMessage, nullptr), 0);
    ASSERT_EQ(oxrxEntryPoint(OxRx::kInitAppMessage, nullptr), 0);
    // The class is asked for again because a pointer from the first load would not be valid after
    // the unload.
    OxRxClass* cls = OxDbEntityHyperlinkPE::desc();
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(registeredClass(), cls);
    OxDbLine line;
    // Finding the extension on a new line shows that the second load attached it again, not just
    // the class.
    EXPECT_NE(line.queryX(cls), nullptr);
}

}  // namespace
