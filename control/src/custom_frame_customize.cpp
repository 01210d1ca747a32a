// CCustomFrame's customise sheet.
#include "ccustomframe.h"

#include "module.h"
#include "ycustomizedlg.h"

#include <new>

namespace {

struct SwapIn {
    HINSTANCE old = YSwapResourceHandle();
    ~SwapIn() { AfxSetResourceHandle(old); }
};

constexpr DWORD kSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

} // namespace

BOOL CCustomFrame::DisplayCustomizeDialog() {
    // One sheet at a time: the open one comes to the front.
    if (m_hWndCustomizePage && ::IsWindow(m_hWndCustomizePage)) {
        ::SetActiveWindow(::GetParent(m_hWndCustomizePage));
        return TRUE;
    }
    SwapIn library;
    auto* sheet = new (std::nothrow) YCustomizeDlg(this, -1);
    if (!sheet) return FALSE;
    try {
        for (INT_PTR i = 0; i < m_categories.GetSize(); ++i) {
            const YCategory* c = m_categories.GetAt(i);
            sheet->m_pageButtons.AddCategory(c->strName, c->arrIDs.GetData(),
                                             static_cast<int>(c->arrIDs.GetSize()));
        }
    } catch (CMemoryException* e) {
        e->Delete();
        delete sheet;
        return FALSE;
    }
    if (!sheet->Create(this, kSheetStyle, WS_EX_DLGMODALFRAME)) {
        delete sheet;
        m_bCustomizing = FALSE;
        return FALSE;
    }
    // Opened for the user: it takes the activation, as a new visible
    // top-level window does.
    ::SetActiveWindow(sheet->m_hWnd);
    return TRUE;
}
