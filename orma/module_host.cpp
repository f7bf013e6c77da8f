/*
 * Finds the module file, loads it through the dynamic linker registered in the host's system
 * registry, and keeps a pointer to the extension the module attached. defaultModulePath only
 * proposes a path; ModuleHost::load does the loading and fills the path, the loaded flag and the
 * extension pointer. The linker is looked up afresh for each operation, so apiVersion and the
 * destructor rely on the loaded flag and the stored path alone.
 */
#include "module_host.h"

#include <cstdio>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

OxRxDynamicLinker* linker() {
    OxRxObject* found = oxrxSysRegistry()->lookup("DynamicLinker");
    if (found == nullptr || !found->isA()->isDerivedFrom(OxRxDynamicLinker::desc())) return nullptr;
    return static_cast<OxRxDynamicLinker*>(found);
}

// The hyperlink extension, found as any module finds it: the class by name in the class
// dictionary, then the object attached under it.
OxDbEntityHyperlinkPE* findExtension() {
    auto* classes = static_cast<OxRxDictionary*>(oxrxSysRegistry()->lookup("ClassDictionary"));
    if (classes == nullptr) return nullptr;
    OxRxObject* entry = classes->lookup("OxDbEntityHyperlinkPE");
    if (entry == nullptr || !entry->isA()->isDerivedFrom(OxRxClass::desc())) return nullptr;
    return static_cast<OxDbEntityHyperlinkPE*>(OxDbObject::desc()->queryX(static_cast<OxRxClass*>(entry)));
}

std::string programDirectory() {
    std::vector<char> buffer(32768);
#if defined(_WIN32)
    // The returned length excludes the terminator and is 0 on failure, which leaves the path
    // empty.
    const DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    const std::string path(buffer.data(), length);
    const std::string::size_type slash = path.find_last_of("\\/");
#else
    // readlink writes no terminator and returns -1 on failure, so the string is built from the
    // length, with failure giving an empty path.
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    const std::string path(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string::size_type slash = path.find_last_of('/');
#endif
    // The trailing separator is kept so a file name can be appended directly: "/opt/bin/orma"
    // gives "/opt/bin/". Without a separator the result is empty and callers end up with a bare
    // file name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool fileExists(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

// Beside the program, as the build puts it; else where the installation puts it, by the path
// from the program's folder that the build computed (ORMA_INSTALLED_MODULE).
std::string defaultModulePath() {
#if defined(_WIN32)
    const std::string beside = programDirectory() + "oxhyperlinks.dll";
#else
    const std::string beside = programDirectory() + "oxhyperlinks.so";
#endif
#if defined(ORMA_INSTALLED_MODULE)
    // The installed path is returned only when it exists and the one beside the program does not.
    // With neither present, the path beside the program is still returned, so the result may name
    // no file.
    if (!fileExists(beside)) {
        const std::string installed = programDirectory() + ORMA_INSTALLED_MODULE;
        if (fileExists(installed)) return installed;
    }
#endif
    return beside;
}

bool ModuleHost::load(const std::string& path, std::string& error) {
    OxRxDynamicLinker* dl = linker();
    if (dl == nullptr) {
        error = "the host has no dynamic linker";
        return false;
    }
    const Orma::ErrorStatus status = dl->loadModule(path.c_str());
    if (status != Orma::eOk) {
        error = std::string(dl->lastError()) + " (" + Orma::statusName(status) + ")";
        return false;
    }
    mPath = path;
    mLoaded = true;
    // This lookup must follow loadModule, since the module is what attaches the extension.
    mExtension = findExtension();
    if (mExtension == nullptr) {
        error = path + ": the module loaded but attached no OxDbEntityHyperlinkPE extension";
        dl->unloadModule(path.c_str());
        // Cleared so that the destructor does not unload the module a second time.
        mLoaded = false;
        return false;
    }
    return true;
}

std::uint32_t ModuleHost::apiVersion() const {
    // Gives 0 both when nothing is loaded and when the linker can no longer be found.
    OxRxDynamicLinker* dl = mLoaded ? linker() : nullptr;
    return dl != nullptr ? dl->moduleApiVersion(mPath.c_str()) : 0;
}

ModuleHost::~ModuleHost() {
    if (!mLoaded) return;
    if (OxRxDynamicLinker* dl = linker()) dl->unloadModule(mPath.c_str());
}
