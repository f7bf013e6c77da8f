// The pairs between host objects and the views a caller of another ABI has of them, and the
// foreign objects through which the host sees that caller's own objects.
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "handles.h"

namespace {

// A caller's object as a runtime object of the host. It owns nothing until the host deletes it
// (a dictionary it was filed in, say): then it deletes the caller's object as well.
class ForeignObject final : public OxRxObject {
public:
    ForeignObject(void* view, const OxcForeignCalls* calls) : mView(view), mCalls(calls) {}
    ~ForeignObject() override;

    /// Lets go of the caller's object, which is going away itself: deleting this object then
    /// calls nothing back.
    void detach() { mView = nullptr; }

    OxRxClass* isA() const override { return oxc::as<OxRxClass>(mCalls->isA(mView)); }
    OxRxObject* clone() const override { return oxc::object(mCalls->clone(mView)); }
    Orma::ErrorStatus copyFrom(const OxRxObject* other) override {
        return static_cast<Orma::ErrorStatus>(mCalls->copyFrom(mView, oxc::handle(other)));
    }
    bool isEqualTo(const OxRxObject* other) const override {
        return mCalls->isEqualTo(mView, oxc::handle(other));
    }
    OxRx::Ordering comparedTo(const OxRxObject* other) const override {
        return static_cast<OxRx::Ordering>(mCalls->comparedTo(mView, oxc::handle(other)));
    }

private:
    void* mView;
    const OxcForeignCalls* mCalls;
};

struct Pair {
    void* other;
    OxcPairKind kind;
};

// Both directions of every pair, and which host objects are foreign ones. One lock: pairs are
// made and looked up from any thread that reaches the host through the interface.
struct Pairs {
    std::mutex lock;
    std::unordered_map<const void*, Pair> viewOf;  // host -> view
    std::unordered_map<const void*, void*> hostOf;  // view -> host
    std::unordered_set<const void*> foreign;
    const OxcForeignCalls* calls = nullptr;

    void erase(const void* host, const void* view) {
        viewOf.erase(host);
        hostOf.erase(view);
    }
    void pair(void* host, void* view, OxcPairKind kind) {
        const auto oldView = viewOf.find(host);
        if (oldView != viewOf.end()) hostOf.erase(oldView->second.other);
        const auto oldHost = hostOf.find(view);
        if (oldHost != hostOf.end()) viewOf.erase(oldHost->second);
        viewOf[host] = Pair{view, kind};
        hostOf[view] = host;
    }
};

// Never destroyed: views may go away during process tear-down, after static destruction.
Pairs& pairs() {
    static Pairs* const instance = new Pairs;
    return *instance;
}

ForeignObject::~ForeignObject() {
    void* const view = mView;
    if (view == nullptr) return;
    Pairs& all = pairs();
    {
        const std::lock_guard<std::mutex> guard(all.lock);
        all.erase(this, view);
        all.foreign.erase(this);
    }
    // Unpaired first, so that the caller's object, going away, finds nothing to forget.
    mCalls->destroy(view);
}

}  // namespace

void* oxcViewOf(const void* host, OxcPairKind kind) {
    if (host == nullptr) return nullptr;
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.viewOf.find(host);
    return found != all.viewOf.end() && found->second.kind == kind ? found->second.other : nullptr;
}

void* oxcHostOf(const void* view) {
    if (view == nullptr) return nullptr;
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.hostOf.find(view);
    return found != all.hostOf.end() ? found->second : nullptr;
}

bool oxcPair(void* host, void* view, OxcPairKind kind) {
    if (host == nullptr || view == nullptr) return false;
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> guard(all.lock);
    // No exception may reach a caller of another ABI.
    try {
        all.pair(host, view, kind);
        return true;
    } catch (const std::bad_alloc&) {
        all.erase(host, view);  // neither half of a pair that could not be made whole
        return false;
    }
}

void oxcForgetView(void* view) {
    if (view == nullptr) return;
    Pairs& all = pairs();
    ForeignObject* stale = nullptr;
    {
        const std::lock_guard<std::mutex> guard(all.lock);
        const auto found = all.hostOf.find(view);
        if (found == all.hostOf.end()) return;
        void* const host = found->second;
        all.erase(host, view);
        if (all.foreign.erase(host) != 0) stale = static_cast<ForeignObject*>(host);
    }
    if (stale != nullptr) {
        stale->detach();
        delete stale;
    }
}

void oxcSetForeignCalls(const OxcForeignCalls* calls) {
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> guard(all.lock);
    all.calls = calls;
}

OxcObject* oxcForeignObjectOf(void* view) {
    if (view == nullptr) return nullptr;
    Pairs& all = pairs();
    const std::lock_guard<std::mutex> guard(all.lock);
    const auto found = all.hostOf.find(view);
    if (found != all.hostOf.end()) return static_cast<OxcObject*>(found->second);
    if (all.calls == nullptr) return nullptr;
    auto* made = new (std::nothrow) ForeignObject(view, all.calls);
    if (made == nullptr) return nullptr;
    try {
        all.foreign.insert(made);
        all.pair(made, view, kOxcObjectPair);
    } catch (const std::bad_alloc&) {
        all.erase(made, view);
        all.foreign.erase(made);
        made->detach();
        delete made;
        return nullptr;
    }
    return oxc::handle(made);
}
