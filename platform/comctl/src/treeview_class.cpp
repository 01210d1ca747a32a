// The class "SysTreeView32": global, double clicks, an arrow cursor and no
// background (the control paints every pixel).
#include "treeview_detail.h"

#include "sorrelin/win32/files.h"

namespace sorrelin_comctl {
LRESULT CALLBACK tree_view_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

void sorrelin_comctl_register_tree_view() {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = sorrelin_comctl::tree_view_procedure;
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCSTR>(&sorrelin_comctl::tree_view_procedure), &self);
    wc.hInstance = reinterpret_cast<HINSTANCE>(self);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TREEVIEWA;
    WNDCLASSA found;
    if (!GetClassInfoA(nullptr, WC_TREEVIEWA, &found)) RegisterClassA(&wc);
}
