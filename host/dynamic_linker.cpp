#include "host/dynamic_linker.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host_controls/controls.h"
#include "internal.h"
#include "platform_library.h"

namespace {

// A record is made in kLoading, becomes kLoaded when message 1 returns, and turns kUnloading just
// before message 2 is sent.
enum class ModuleState { kLoading, kLoaded, kUnloading };

struct Module {
    std::string key;        // canonical path
    std::string givenPath;  // the path as the loader was given it
    void* library = nullptr;
    OxRxEntryPointFunction entryPoint = nullptr;
    std::uint32_t apiVersion = 0;  // the module's answer in the handshake
    ModuleState state = ModuleState::kLoading;
    bool unloadAllowed = false;
    bool drawingAware = false;
};

// Eight digits with leading zeros, so 0x000F0000 keeps its full width; the ten characters and the
// terminator fit the buffer.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

// Copies the bytes of the address because C++ does not promise a cast from a data pointer to a
// function pointer; the assertion makes sure both have the same size.
template <class Function>
Function asFunction(void* address) {
    static_assert(sizeof(Function) == sizeof(void*), "functions are called through data pointers");
    Function function;
    std::memcpy(&function, &address, sizeof function);
    return function;
}

}  // namespace

struct OxRxDynamicLinker::Impl {
    /// The state of `linker`.
    static Impl& of(const OxRxDynamicLinker& linker) { return *linker.m; }

    // In load order. Held by pointer: a module's entry point may load or unload others while
    // the linker still works on it.
    std::vector<std::unique_ptr<Module>> modules;
    std::string lastError;
    std::uint32_t handshakes = 0;
    // The application calls received, known handle or not, for the test control: a letter
    // each, oldest first, the latest kMostCallsKept kept; no memory is needed to keep them.
    static constexpr int kMostCallsKept = 15;
    char calls[kMostCallsKept + 1] = {};
    int callsKept = 0;

    void record(char call) {
        if (callsKept == kMostCallsKept) {
            std::memmove(calls, calls + 1, kMostCallsKept - 1);
            --callsKept;
        }
        calls[callsKept++] = call;
        calls[callsKept] = '\0';
    }

    Module* find(const char* path) const {
        if (path == nullptr || *path == '\0') return nullptr;
        // The path a module was loaded with names it at once, with no memory needed.
        for (const auto& module : modules) {
            if (module->givenPath == path) return module.get();
        }
        const std::string key = platform_library::canonicalPath(path);
        for (const auto& module : modules) {
            if (module->key == key) return module.get();
        }
        // A module whose file is gone is still known by the path it was loaded from.
        if (platform_library::isFile(path)) return nullptr;
        for (const auto& module : modules) {
            if (module->givenPath == path) return module.get();
        }
        return nullptr;
    }

    Module* findLoaded(const char* path) const {
        Module* module = find(path);
        return module != nullptr && module->state == ModuleState::kLoaded ? module : nullptr;
    }

    // The module a handle belongs to, while it is being loaded or is loaded.
    Module* byHandle(void* handle) const {
        if (handle == nullptr) return nullptr;
        for (const auto& module : modules) {
            if (module->library == handle && module->state != ModuleState::kUnloading) return module.get();
        }
        return nullptr;
    }

    // Destroys the record, so pointers to it are dead afterwards. It searches by address because
    // positions may have shifted while an entry point ran.
    void forget(const Module* gone) {
        for (auto it = modules.begin(); it != modules.end(); ++it) {
            if (it->get() == gone) {
                modules.erase(it);
                return;
            }
        }
    }

    Orma::ErrorStatus fail(Orma::ErrorStatus status, std::string text) {
        lastError = std::move(text);
        return status;
    }

    // A nonzero value that differs from one load to the next.
    std::uint32_t nextNonce() {
        // Multiplying by an odd number modulo 2^32 maps different counts to different values, and
        // the xor keeps them apart. The first load gets 0x9E3779B9 ^ 0x5EED1234 = 0xC0DA6B8D. A
        // result of 0 is replaced by 1, because 0 is the call that clears the module's state.
        const std::uint32_t nonce = 0x5EED1234u ^ (++handshakes * 0x9E3779B9u);
        return nonce != 0 ? nonce : 1u;
    }
};

OxRxDynamicLinker::OxRxDynamicLinker() : m(new Impl) {}

OxRxDynamicLinker::~OxRxDynamicLinker() {
    // Searches afresh from the end each time, since message 2 may make a module load or unload
    // others and so change the list under an iterator.
    for (;;) {
        Module* newest = nullptr;
        for (auto it = m->modules.rbegin(); it != m->modules.rend(); ++it) {
            if ((*it)->state == ModuleState::kLoaded) {
                newest = it->get();
                break;
            }
        }
        if (newest == nullptr) break;
        // A copy, because unloadModule destroys the record that owns the string.
        const std::string key = newest->key;
        unloadModule(key.c_str());
    }
    delete m;
}

OxRxClass* OxRxDynamicLinker::isA() const { return desc(); }

OxRxClass* OxRxDynamicLinker::desc() {
    static OxRxClass* const cls = hostClass("OxRxDynamicLinker");
    return cls;
}

Orma::ErrorStatus OxRxDynamicLinker::loadModule(const char* path) {
    if (path == nullptr || *path == '\0') return m->fail(Orma::eInvalidInput, "cannot load a module: no path given");
    const std::string given = path;
    const std::string prefix = "cannot load module \"" + given + "\": ";
    if (platform_library::isDirectory(path))
        return m->fail(Orma::eModuleNotFound, prefix + "it is a folder, not a module's file");
    if (!platform_library::isFile(path)) return m->fail(Orma::eModuleNotFound, prefix + "no such file");
    if (m->find(path) != nullptr) return m->fail(Orma::eModuleAlreadyLoaded, prefix + "it is loaded already");

    const std::string key = platform_library::canonicalPath(path);
    std::string reason;
    void* library = platform_library::open(key, reason);
    if (library == nullptr) return m->fail(Orma::eModuleLoadFailed, prefix + reason);

    // From here on every failure closes the library again.
    auto refuse = [&](Orma::ErrorStatus status, const std::string& why) {
        std::string ignored;
        platform_library::close(library, ignored);
        return m->fail(status, prefix + why);
    };
    void* versionAddress = platform_library::symbol(library, "oxrxGetApiVersion");
    if (versionAddress == nullptr) return refuse(Orma::eModuleExportMissing, "it does not export oxrxGetApiVersion");
    void* entryAddress = platform_library::symbol(library, "oxrxEntryPoint");
    if (entryAddress == nullptr) return refuse(Orma::eModuleExportMissing, "it does not export oxrxEntryPoint");
    const auto getApiVersion = asFunction<OxRxGetApiVersionFunction>(versionAddress);
    const auto entryPoint = asFunction<OxRxEntryPointFunction>(entryAddress);

    // The handshake, before the module runs anything else: its version, then the same value
    // again, which a module that keeps the handshake folds back out of its state to give its
    // version once more; then 0, which clears that state.
    const std::uint32_t nonce = m->nextNonce();
    const auto version = static_cast<std::uint32_t>(getApiVersion(static_cast<int>(nonce)));
    if ((version >> 16) != OxRx::kApiMajorVersion) {
        getApiVersion(0);
        return refuse(Orma::eModuleWrongVersion,
                      "it speaks API version " + std::to_string(version >> 16) + "." +
                          std::to_string(version & 0xFFFFu) + ", this host needs version " +
                          std::to_string(OxRx::kApiMajorVersion));
    }
    const auto echo = static_cast<std::uint32_t>(getApiVersion(static_cast<int>(nonce)));
    getApiVersion(0);
    if (echo != version) {
        return refuse(Orma::eModuleWrongVersion,
                      "handshake failed (answer " + hex(echo) + ", expected " + hex(version) + ")");
    }

    // Recorded before message 1, so that the module's application calls find it.
    auto record = std::make_unique<Module>();
    record->key = key;
    record->givenPath = given;
    record->library = library;
    record->entryPoint = entryPoint;
    record->apiVersion = version;
    Module* module = record.get();
    m->modules.push_back(std::move(record));

    entryPoint(OxRx::kInitAppMessage, library);
    module->state = ModuleState::kLoaded;
    m->lastError.clear();
    return Orma::eOk;
}

// Unloading the module by the path it was loaded with needs no memory, so that a host that ran
// out of it still unloads what it loaded, from a destructor too. Where memory is needed and
// there is none, nothing is unloaded and eOutOfMemory returned, with no reason kept.
Orma::ErrorStatus OxRxDynamicLinker::unloadModule(const char* path) {
    try {
        Module* module = m->find(path);
        const auto refuse = [&](const char* why) {
            return m->fail(Orma::eModuleNotLoaded,
                           std::string("cannot unload module \"") + (path != nullptr ? path : "") + "\": " + why);
        };
        if (module == nullptr) return refuse("it is not loaded");
        if (module->state != ModuleState::kLoaded)
            return refuse(module->state == ModuleState::kLoading ? "it is being loaded" : "it is being unloaded");
        module->state = ModuleState::kUnloading;
        module->entryPoint(OxRx::kUnloadAppMessage, module->library);
        // A library the platform will not close stays mapped, and the host goes on: the reason,
        // which takes memory to keep, is not wanted.
        try {
            std::string ignored;
            platform_library::close(module->library, ignored);
        } catch (const std::bad_alloc&) {
        }
        m->forget(module);
        m->lastError.clear();
        return Orma::eOk;
    } catch (const std::bad_alloc&) {
        m->lastError.clear();
        return Orma::eOutOfMemory;
    }
}

bool OxRxDynamicLinker::isModuleLoaded(const char* path) const { return m->findLoaded(path) != nullptr; }

std::uint32_t OxRxDynamicLinker::moduleApiVersion(const char* path) const {
    const Module* module = m->findLoaded(path);
    return module != nullptr ? module->apiVersion : 0;
}

const char* OxRxDynamicLinker::lastError() const { return m->lastError.c_str(); }

void* OxRxDynamicLinker::moduleHandle(const char* path) const {
    const Module* module = m->findLoaded(path);
    return module != nullptr ? module->library : nullptr;
}

// Null when the module is not fully loaded or no symbol name is given; otherwise the platform's
// lookup answers.
void* OxRxDynamicLinker::findSymbol(const char* path, const char* symbol) const {
    const Module* module = m->findLoaded(path);
    if (module == nullptr || symbol == nullptr) return nullptr;
    return platform_library::symbol(module->library, symbol);
}

bool OxRxDynamicLinker::allowUnload(void* appHandle) {
    m->record('U');
    Module* module = m->byHandle(appHandle);
    if (module == nullptr) return false;
    module->unloadAllowed = true;
    return true;
}

bool OxRxDynamicLinker::declareDrawingAware(void* appHandle) {
    m->record('D');
    Module* module = m->byHandle(appHandle);
    if (module == nullptr) return false;
    module->drawingAware = true;
    return true;
}

bool OxRxDynamicLinker::unloadAllowed(const char* path) const {
    const Module* module = m->findLoaded(path);
    return module != nullptr && module->unloadAllowed;
}

bool OxRxDynamicLinker::drawingAware(const char* path) const {
    const Module* module = m->findLoaded(path);
    return module != nullptr && module->drawingAware;
}

// --- Test controls (host_controls/controls.h) ---------------------------------------------------

const char* oxrxApplicationCalls(const OxRxDynamicLinker* linker) { return OxRxDynamicLinker::Impl::of(*linker).calls; }

void oxrxClearApplicationCalls(OxRxDynamicLinker* linker) {
    OxRxDynamicLinker::Impl& impl = OxRxDynamicLinker::Impl::of(*linker);
    impl.callsKept = 0;
    impl.calls[0] = '\0';
}
