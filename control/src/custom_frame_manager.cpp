// The frame's toolbar manager: opening it.
#include "ccustomframe.h"
#include "module.h"
#include "ytoolbardlg.h"

#include <new>

BOOL CCustomFrame::DisplayToolbarManager() {
    // One manager at a time: the open one comes to the front instead.
    if (m_hWndToolbarManager && ::IsWindow(m_hWndToolbarManager)) {
        ::SetActiveWindow(m_hWndToolbarManager);
        return TRUE;
    }
    m_hWndToolbarManager = nullptr;
    auto* dialog = new (std::nothrow) YToolbarDlg(this);
    if (!dialog) return FALSE;
    bool destroyed = false;
    dialog->m_pDestroyed = &destroyed;
    const HINSTANCE previous = YSwapResourceHandle();
    const BOOL created = dialog->Create(141, this);
    AfxSetResourceHandle(previous);
    if (destroyed) { // its window came and went: the object is gone
        m_bCustomizing = FALSE;
        return FALSE;
    }
    dialog->m_pDestroyed = nullptr;
    if (created && m_hWndToolbarManager == dialog->m_hWnd) {
        dialog->ShowWindow(SW_SHOW);
        return TRUE;
    }
    // Not made, or made from a template it cannot work with.
    if (dialog->m_hWnd) {
        dialog->DestroyWindow(); // deletes it
    } else {
        delete dialog;
    }
    m_bCustomizing = FALSE;
    return FALSE;
}
