/*
 * Registers window classes, either from scratch or as a copy of an existing class. Both ways set
 * the super procedure before looking for a class of the same name, so a repeated call still fills
 * it in.
 */
#include "control_class.h"

namespace control_detail {

namespace {

// A class of that name (from the framework's current instance): whether it
// is ours, in *ours.
bool existing(const char* name, WNDPROC autoCreate, int* ours) {
    WNDCLASSA wc;
    if (!GetClassInfoA(AfxGetInstanceHandle(), name, &wc)) return false;
    *ours = wc.lpfnWndProc == autoCreate;
    return true;
}

} // namespace

int register_plain(const char* name, UINT style, WNDPROC autoCreate, WNDPROC* super) {
    *super = DefWindowProcA;
    int ours = 0;
    if (existing(name, autoCreate, &ours)) return ours;
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = autoCreate;
    wc.hInstance = YGetModuleInstance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

int register_superclass(const char* base, const char* name, UINT style, WNDPROC autoCreate, WNDPROC* super) {
    WNDCLASSA wc;
    if (!GetClassInfoA(nullptr, base, &wc)) return 0;
    *super = wc.lpfnWndProc;
    int ours = 0;
    if (existing(name, autoCreate, &ours)) return ours;
    wc.lpfnWndProc = autoCreate;
    wc.hInstance = YGetModuleInstance();
    wc.lpszClassName = name;
    // The style replaces the base's entirely, while the extra window bytes stay as copied, because
    // the base's procedure may keep its data there.
    wc.style = style;
    return RegisterClassA(&wc) != 0;
}

} // namespace control_detail
