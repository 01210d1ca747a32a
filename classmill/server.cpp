// The server entry points and the class factory of each class.
#include "server_detail.h"

#include "com_object.h"
#include "sorrelin/com/hresults.h"

#include <new>

namespace {

using namespace classmill::detail;

// Hands out class factories for the server's two classes and tells whether the server may be
// unloaded. DllGetClassObject picks a maker function by CLSID and wraps it in a factory, whose
// CreateInstance calls it and passes the new object through hand_over. Factories do not count in
// object_count, so only LockServer makes one hold the server.
class StdClassFactory final : public classmill::detail::Counted<StdClassFactory, IClassFactory> {
    friend class classmill::detail::Counted<StdClassFactory, IClassFactory>;

  public:
    explicit StdClassFactory(IUnknown* (*make)()) : make_(make) {}

    HRESULT QueryInterface(REFIID iid, void** out) override { return answer(iid, out, {&IID_IClassFactory}); }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* object = make_();
        if (!object) return E_OUTOFMEMORY;
        // If the interface is refused, the Release in hand_over drops the only reference to the
        // new object.
        return hand_over(object, iid, out);
    }
    HRESULT LockServer(BOOL lock) override {
        if (lock) {
            ++locks_;
            ++lock_count;
        } else {
            // Each factory can undo only its own locks, so lock_count stays the sum over the
            // factories.
            if (locks_ == 0) return E_UNEXPECTED;
            --locks_;
            --lock_count;
        }
        return CoLockObjectExternal(this, lock, locks_ == 0);
    }

  private:
    ULONG locks_ = 0;
    IUnknown* (*make_)();
};

} // namespace

extern "C" HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!clsid || !iid) return E_INVALIDARG;
    // The interface is checked before the class, so a wrong iid gives E_NOINTERFACE even for an
    // unknown clsid.
    if (!(*iid == IID_IUnknown || *iid == IID_IClassFactory)) return E_NOINTERFACE;
    IUnknown* (*make)() = nullptr;
    if (*clsid == CLSID_YEnumLPIID)
        make = make_iid_enumerator;
    else if (*clsid == CLSID_StdInterfaceMap)
        make = make_interface_map;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) StdClassFactory(make);
    if (!factory) return E_OUTOFMEMORY;
    return hand_over(factory, *iid, out);
}

extern "C" HRESULT DllCanUnloadNow(void) {
    return object_count != 0 || lock_count != 0 ? S_FALSE : S_OK;
}
