// TEMPORARY until the framework's own arrive from the control-bar branch.
#pragma once
#include "sorrelin/mfc.h"
#include <vector>
#ifndef MA_NOACTIVATE
#define MA_ACTIVATE 1
#define MA_NOACTIVATE 3
#endif
class CPtrArray {
  public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
    void* GetAt(INT_PTR i) const { return v_[static_cast<size_t>(i)]; }
    // The size after the push less one, so the first Add returns 0.
    INT_PTR Add(void* p) { v_.push_back(p); return GetSize() - 1; }
    // Drops the pointers only; the objects stay for their owner to free.
    void RemoveAll() { v_.clear(); }
  private:
    std::vector<void*> v_;
};
inline LPCSTR AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH brush, HICON) {
    // Static, so the returned pointer outlives the call.
    static char name[] = "AfxTmpPicker";
    WNDCLASSA wc{};
    // Once the name is registered, calls stop here and the class keeps its first style, cursor and
    // brush.
    if (::GetClassInfoA(AfxGetInstanceHandle(), name, &wc)) return name;
    wc.style = style; wc.lpfnWndProc = ::DefWindowProcA; wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = cursor; wc.hbrBackground = brush; wc.lpszClassName = name;
    ::RegisterClassA(&wc);
    return name;
}
