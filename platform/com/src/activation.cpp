// Locks of objects for outside clients: one reference each.
#include "sorrelin/com/classfactory.h"

HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL) {
    if (!object) return E_INVALIDARG;
    if (lock)
        object->AddRef();
    else
        object->Release();
    return S_OK;
}
