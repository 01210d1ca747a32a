// A test server: one static class object that counts its references and
// locks, for any class and any of IUnknown and IClassFactory.
#include "sorrelin/com/classfactory.h"
#include "sorrelin/com/hresults.h"

namespace {

// Serves DllGetClassObject from one static Factory that ignores the class id, answers IUnknown and
// IClassFactory and creates no instances. TestServerFactory exposes its address and counters, so a
// test can tell whether this server answered and which references and locks remain.
struct Factory final : IClassFactory {
    long refs = 0;
    long locks = 0;
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IClassFactory) ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT CreateInstance(IUnknown*, REFIID, void** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT LockServer(BOOL lock) override {
        locks += lock ? 1 : -1;
        return S_OK;
    }
};

// Starts at zero references, so the count shows just what callers hold; dropping to zero destroys
// nothing.
Factory factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID*, const IID* iid,
                                                                            void** out) {
    return factory.QueryInterface(*iid, out);
}

extern "C" __attribute__((visibility("default"))) IClassFactory* TestServerFactory(long** refs, long** locks) {
    *refs = &factory.refs;
    *locks = &factory.locks;
    return &factory;
}
