/*
 * Registers a window class under a name not yet taken, reserving the extra bytes where
 * window_data_life keeps its object pointer.
 */
#include "window_data.h"

namespace sorrelin_comctl {

void register_data_class(const char* name, UINT style, WNDPROC procedure) {
    WNDCLASSA wc{};
    if (GetClassInfoA(nullptr, name, &wc)) return;
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

} // namespace sorrelin_comctl
