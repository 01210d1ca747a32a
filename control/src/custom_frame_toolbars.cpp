// CCustomFrame's toolbar set in the registry and the placing of a toolbar
// beside another.
#include "ccustomframe.h"

#include "toolbar_registry.h"
#include "ydockcontext.h"
#include "ytoolbar.h"

#include <new>
#include <set>
#include <vector>

namespace {

using control_detail::kMaxToolbars;
using control_detail::numbered;
using control_detail::read_dword;
using control_detail::write_dword;

constexpr const char* kRootKey = "Software\\Orvendel\\Toolbars";
constexpr const char* kBarState = "Toolbars";
constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP; // 0x50002800

// Ids a stored toolbar may not take: outside the bars' range, or the
// framework's status bar and dock bars.
bool usable_bar_id(DWORD id) {
    return id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && id != AFX_IDW_STATUS_BAR &&
           !(id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_FLOAT);
}

// Drops a toolbar made while reading: through its window when it has one
// (it deletes itself then), else directly.
void drop(YToolBar* bar) {
    if (bar->m_hWnd) {
        bar->m_bAutoDelete = TRUE;
        bar->DestroyWindow();
    } else {
        delete bar;
    }
}

} // namespace

void CCustomFrame::StoreDefaults() {}

void CCustomFrame::ReadToolbarsFromFile(HKEY& key) {
    DWORD v;
    if (read_dword(key, "ToolTips", v)) m_bToolTips = v != 0;
    if (read_dword(key, "LargeButtons", v)) m_bLargeButtons = v != 0;
    if (read_dword(key, "ColorButtons", v)) m_bColorButtons = v != 0;
    DWORD n = 0;
    read_dword(key, "Number", n);
    if (n > kMaxToolbars) n = kMaxToolbars;

    // Out of memory anywhere in here drops what it touched and reads on:
    // the frame is made with every toolbar that could be made whole.
    std::vector<YToolBar*> made;
    std::set<DWORD> taken;
    try {
        for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i)
            if (auto* bar = static_cast<CControlBar*>(m_listControlBars[i]); bar && bar->m_hWnd)
                taken.insert(static_cast<DWORD>(bar->GetDlgCtrlID()));
        made.reserve(n);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (DWORD i = 0; i < n; ++i) {
        YToolBar* bar = nullptr;
        bool whole = false;
        try {
            DWORD id = 0;
            if (!read_dword(key, numbered("TBar", i).c_str(), id) || !usable_bar_id(id) || taken.count(id))
                continue;
            bar = new (std::nothrow) YToolBar;
            if (!bar) continue;
            // Half a toolbar is no toolbar: one that ran out of memory goes.
            whole = bar->Create(this, kToolbarStyle, id) && bar->ReadFromFile(kRootKey) && bar->m_pDockContext;
            if (whole) taken.insert(id);
        } catch (CMemoryException* e) {
            e->Delete();
            whole = false;
        } catch (const std::bad_alloc&) {
            whole = false;
        }
        if (!whole) {
            if (bar) drop(bar);
            continue;
        }
        made.push_back(bar); // reserved: cannot fail
    }
    const HWND self = m_hWnd;
    try {
        EnableDocking(CBRS_ALIGN_ANY);
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    m_pFloatingFrameClass = RUNTIME_CLASS(YMiniDockFrameWnd);
    for (YToolBar* bar : made) {
        if (!::IsWindow(self)) return;
        try {
            DockControlBar(bar);
        } catch (CException* e) {
            e->Delete();
        } catch (const std::bad_alloc&) {
        }
        // A toolbar that found no dock bar is not kept.
        if (!bar->m_pDockBar) drop(bar);
    }
    if (!::IsWindow(self)) return;
    try {
        LoadBarState(kBarState);
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
}

void CCustomFrame::WriteToolbarsToFile() {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kRootKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        AfxMessageBox("Error: Cannot create key in Registry");
        return;
    }
    write_dword(key, "ToolTips", m_bToolTips ? 1 : 0);
    write_dword(key, "LargeButtons", m_bLargeButtons ? 1 : 0);
    write_dword(key, "ColorButtons", m_bColorButtons ? 1 : 0);
    std::vector<YToolBar*> saved, empty;
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* bar = dynamic_cast<YToolBar*>(static_cast<CControlBar*>(m_listControlBars[i]));
        if (!bar || !bar->m_hWnd) continue;
        (!bar->IsEmpty() || bar->IsDefault() ? saved : empty).push_back(bar);
    }
    DWORD written = 0;
    for (YToolBar* bar : saved) {
        write_dword(key, numbered("TBar", written).c_str(), static_cast<DWORD>(bar->GetDlgCtrlID()));
        ++written;
        bar->WriteToFile(kRootKey);
    }
    for (YToolBar* bar : empty)
        bar->DestroyWindow();
    write_dword(key, "Number", written);
    RegCloseKey(key);
    SaveBarState(kBarState);
}

void CCustomFrame::DockControlBarToRight(CToolBar* bar, CToolBar* leftOf) {
    if (!bar || !leftOf || !leftOf->m_hWnd) return;
    RecalcLayout();
    CRect rect;
    leftOf->GetWindowRect(&rect);
    rect.OffsetRect(1, 0);
    const DWORD style = leftOf->GetBarStyle();
    const UINT dock = (style & CBRS_ALIGN_TOP)      ? AFX_IDW_DOCKBAR_TOP
                      : (style & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                      : (style & CBRS_ALIGN_LEFT)   ? AFX_IDW_DOCKBAR_LEFT
                      : (style & CBRS_ALIGN_RIGHT)  ? AFX_IDW_DOCKBAR_RIGHT
                                                    : 0;
    DockControlBar(bar, dock, &rect);
}
