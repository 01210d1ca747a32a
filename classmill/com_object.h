// Reference counting and interface answers shared by the library's objects.
#pragma once

#include "sorrelin/com/hresults.h"
#include "sorrelin/com/objidl.h"

#include <initializer_list>

namespace classmill::detail {

// A plain reference count; Derived is deleted when it drops to zero.
template <class Derived, class Interface> class Counted : public Interface {
  public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }

  protected:
    // This object, AddRef-ed, for IUnknown and each of iids.
    HRESULT answer(REFIID iid, void** out, std::initializer_list<const IID*> iids) {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        bool known = iid == IID_IUnknown;
        for (const IID* i : iids)
            known = known || iid == *i;
        if (!known) return E_NOINTERFACE;
        *out = static_cast<Interface*>(this);
        AddRef();
        return S_OK;
    }
    ULONG refs_ = 0;
};

} // namespace classmill::detail
