// The server's process counters and its two classes' makers.
#pragma once

#include "classmill_server.h"

namespace classmill::detail {

// Live YEnumLPIID and StdInterfaceMap objects; outstanding LockServer locks.
inline long object_count = 0;
inline long lock_count = 0;

// A new object with no reference, or null when memory runs out.
IUnknown* make_iid_enumerator();
IUnknown* make_interface_map();

// AddRef, QueryInterface(iid, out), Release: out keeps what the query gave.
inline HRESULT hand_over(IUnknown* object, const IID& iid, void** out) {
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
}

} // namespace classmill::detail
