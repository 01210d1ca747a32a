// A fake object that only counts its references (from 1, the test's own).
// final: it is destroyed as itself (in arrays), never through IUnknown,
// which has no virtual destructor.
#pragma once

#include "sorrelin/com/hresults.h"
#include "sorrelin/com/objidl.h"

struct Counted final : IUnknown {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
};
