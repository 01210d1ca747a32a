// CCustomFrame's toolbar menu, its bar commands, what the customise mode
// changes in its clicks and caption, and the menu and accelerators handed
// to it by the customise sheet.
#include "ccustomframe.h"
#include "ycustomizedlg.h"

#include "module.h"
#include "ydockcontext.h"
#include "ytoolbar.h"

#include <cstring>

namespace {

// Offers the frame's toolbar menu on a right click, runs its bar commands and keeps an open
// customise dialog in charge of activation. PreTranslateMessage sees mouse messages before their
// windows do and calls DisplayToolbarMenu, whose bar entries carry the bars' own control IDs. A
// choice comes back through OnCommand, which toggles that bar, while OnCmdMsg supplies the check
// mark. While m_bCustomizing is set, the click and caption handlers ask GetActiveDlg which window
// to activate.
constexpr UINT kToolbarsCommand = 103, kCustomizeCommand = 104;
constexpr UINT kMoreString = 57607, kToolbarsString = 185, kCustomizeString = 186;

// Whether object (in) is of the class named name (in) or one derived from
// it: the dialog bar and the customise sheet's toolbar live in other parts
// of the library, known here by name only.
bool kind_named(const CObject* object, const char* name) {
    // Null, which FromHandlePermanent gives for a window without an MFC object, counts as no
    // match.
    if (!object) return false;
    for (CRuntimeClass* c = object->GetRuntimeClass(); c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (std::strcmp(c->m_lpszClassName, name) == 0) return true;
    return false;
}

// m_bFloating marks the dock bar inside a floating mini frame, so that one does not count. A null
// window fails the cast and gives false.
bool is_dock_strip(CWnd* w) {
    auto* dock = dynamic_cast<CDockBar*>(w);
    return dock && !dock->m_bFloating;
}

CString library_string(UINT id) {
    CString s;
    char buffer[256];
    if (HINSTANCE h = YGetResourceHandle()) {
        const int n = LoadStringA(h, id, buffer, sizeof buffer);
        if (n > 0) s = CString(buffer, n);
    }
    return s;
}

} // namespace

HWND CCustomFrame::GetActiveDlg() {
    if (m_hWndToolbarManager && ::IsWindow(m_hWndToolbarManager)) return m_hWndToolbarManager;
    if (m_hWndCustomizePage && ::IsWindow(m_hWndCustomizePage)) return ::GetParent(m_hWndCustomizePage);
    return nullptr;
}

void CCustomFrame::DisplayToolbarMenu(const CPoint& point) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    int listed = 0;
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars[i]);
        if (!bar || !bar->m_hWnd || !(dynamic_cast<YToolBar*>(bar) || kind_named(bar, "YDialogBar"))) continue;
        // The limit is tested before a bar is added: with m_nMaxMenuBars at 10, the eleventh
        // qualifying bar puts in a kToolbarsCommand entry instead and ends the list.
        if (listed == m_nMaxMenuBars) {
            menu.AppendMenu(MF_STRING, kToolbarsCommand, library_string(kMoreString));
            break;
        }
        CString text;
        bar->GetWindowText(text);
        menu.AppendMenu(MF_STRING | (bar->IsVisible() ? MF_CHECKED : 0), bar->GetDlgCtrlID(), text);
        ++listed;
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kToolbarsCommand, library_string(kToolbarsString));
    menu.AppendMenu(MF_STRING, kCustomizeCommand, library_string(kCustomizeString));
    // Greyed by position because a full list holds kToolbarsCommand twice, and a lookup by command
    // would reach just the first.
    if (m_bCustomizing)
        for (UINT i = 0; i < menu.GetMenuItemCount(); ++i)
            menu.EnableMenuItem(i, MF_BYPOSITION | MF_GRAYED);
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

BOOL CCustomFrame::PreTranslateMessage(MSG* msg) {
    const UINT m = msg->message;
    CWnd* target = CWnd::FromHandlePermanent(msg->hwnd);
    if (m == WM_LBUTTONDOWN || m == WM_NCLBUTTONDOWN) {
        // A click elsewhere closes a drop-down list that has the focus.
        const HWND focus = ::GetFocus();
        const HWND parent = focus ? ::GetParent(focus) : nullptr;
        HWND combo = nullptr;
        // The low two style bits hold the combo type. A CBS_DROPDOWNLIST box has the focus itself,
        // while in a CBS_DROPDOWN box its edit child has it, hence the look at the parent. Other
        // windows may have the same bits, so the cast to CComboBox decides.
        auto style_of = [](HWND h) { return static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE)) & 3; };
        if (focus && focus != msg->hwnd) {
            if (style_of(focus) == CBS_DROPDOWNLIST && dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(focus)))
                combo = focus;
            else if (parent && parent != msg->hwnd && style_of(parent) == CBS_DROPDOWN &&
                     dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(parent)))
                combo = parent;
        }
        // A combo's dropped list is a child of the desktop window. A click in it must not close it
        // before the choice is made.
        const bool desktop_child = (::GetWindowLongA(msg->hwnd, GWL_STYLE) & WS_CHILD) &&
                                   ::GetParent(msg->hwnd) == ::GetDesktopWindow();
        if (combo && !desktop_child) ::SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    }
    if (m == WM_LBUTTONDBLCLK && !m_bCustomizing && is_dock_strip(target)) return TRUE;
    if (m == WM_LBUTTONDOWN && m_bCustomizing && is_dock_strip(target)) {
        if (HWND dlg = GetActiveDlg()) ::SetActiveWindow(dlg);
        return TRUE;
    }
    auto* mini = dynamic_cast<CMiniDockFrameWnd*>(target);
    const bool own_mini = mini && mini->GetOwner() == this;
    if ((m == WM_RBUTTONDOWN &&
         (is_dock_strip(target) || own_mini || kind_named(target, "YDialogBar") ||
          (dynamic_cast<YToolBar*>(target) && !kind_named(target, "YCustomToolbar")))) ||
        (m == WM_NCRBUTTONDOWN && own_mini)) {
        // Screen coordinates can be negative on a monitor left of or above the primary one: 0xFFF6
        // must become -10, not 65526. The non-client message already carries screen coordinates,
        // so only the client one is converted.
        CPoint p(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
        if (m == WM_RBUTTONDOWN) ::ClientToScreen(msg->hwnd, &p);
        DisplayToolbarMenu(p);
        return TRUE;
    }
    return CFrameWnd::PreTranslateMessage(msg);
}

BOOL CCustomFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    // A null handlerInfo means the update is to be carried out; otherwise the caller just asks who
    // would handle it, and the base class answers.
    if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && code == CN_UPDATE_COMMAND_UI &&
        extra && !handlerInfo) {
        if (CControlBar* bar = GetControlBar(id)) {
            static_cast<CCmdUI*>(extra)->SetCheck(bar->IsVisible() ? 1 : 0);
            return TRUE;
        }
    }
    return CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CCustomFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A menu choice has 0 in the high word; an accelerator has 1 and goes to the base class.
    if (HIWORD(wParam) == 0 && id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST) {
        if (CControlBar* bar = GetControlBar(id)) {
            ShowControlBar(bar, !bar->IsVisible(), FALSE);
            return TRUE;
        }
    }
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CCustomFrame::OnClose() {
    CFrameWnd::OnClose();
}

void CCustomFrame::OnLButtonDown(UINT flags, CPoint point) {
    if (m_bCustomizing) {
        if (HWND dlg = GetActiveDlg()) {
            if (::GetForegroundWindow() == dlg)
                ::MessageBeep(MB_OK);
            else
                ::SetForegroundWindow(dlg);
        }
    }
    CFrameWnd::OnLButtonDown(flags, point);
}

BOOL CCustomFrame::OnNcActivate(BOOL active) {
    // Draws the caption inactive whatever the frame's real state, so the customise dialog looks
    // like the active window.
    if (m_bCustomizing) return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, FALSE, 0));
    return CFrameWnd::OnNcActivate(active);
}

void CCustomFrame::OnNcLButtonDown(UINT hitTest, CPoint point) {
    HWND dlg = m_bCustomizing ? GetActiveDlg() : nullptr;
    if (!dlg) {
        CFrameWnd::OnNcLButtonDown(hitTest, point);
        return;
    }
    // The first press on the frame's border or caption is used up by activating the dialog; moving
    // or sizing the frame takes another press.
    if (::GetActiveWindow() != dlg) {
        ::SetActiveWindow(dlg);
        return;
    }
    const HWND self = m_hWnd;
    ::SendMessageA(dlg, WM_STAYACTIVE, 0, 0);
    // The frame itself must be active while its system menu or size box is used. The base call
    // below may run a whole move, size or menu loop, in which the dialog can close, so its handle
    // is tested again afterwards.
    if (hitTest == HTSYSMENU || hitTest == HTSIZE) ::SetActiveWindow(self);
    CFrameWnd::OnNcLButtonDown(hitTest, point);
    if (::IsWindow(dlg)) ::SetActiveWindow(dlg);
}

void CCustomFrame::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
    CFrameWnd::OnNcLButtonDblClk(hitTest, point);
    if (m_bCustomizing)
        if (HWND dlg = GetActiveDlg()) ::SetActiveWindow(dlg);
}

void CCustomFrame::OnSysCommand(UINT id, LPARAM lParam) {
    CFrameWnd::OnSysCommand(id, lParam);
    // Windows uses the low four bits of the command itself: 0xF122 masked gives 0xF120,
    // SC_RESTORE.
    if (m_bCustomizing && (id & 0xFFF0) == SC_RESTORE)
        if (HWND dlg = GetActiveDlg()) ::SetActiveWindow(dlg);
}

LRESULT CCustomFrame::DisplayToolbarCustomize(WPARAM, LPARAM) {
    // A new sheet is made with start page -1 and so opens on the remembered page, here the first.
    // A sheet already open just comes to the front on its current page.
    YCustomizeDlg::SetRememberedPage(0);
    return DisplayCustomizeDialog();
}

LRESULT CCustomFrame::OnMenuChanged(WPARAM, LPARAM lParam) {
    auto* menu = reinterpret_cast<HMENU>(lParam);
    HMENU old = ::GetMenu(m_hWnd);
    const BOOL set = ::SetMenu(m_hWnd, menu);
    // The replaced menu was the frame's, unless it is the application's shared one.
    if (set && old && old != menu && old != m_hMenuDefault) ::DestroyMenu(old);
    return set;
}

LRESULT CCustomFrame::OnAcceleratorsChanged(WPARAM, LPARAM lParam) {
    auto* table = reinterpret_cast<HACCEL>(lParam);
    // A null table changes nothing and simply returns the one held. Otherwise the frame takes over
    // the table passed and destroys the one it replaces.
    if (table) {
        // The table passed may be the one held: it must stay alive.
        if (m_hAccelTable && m_hAccelTable != table) ::DestroyAcceleratorTable(m_hAccelTable);
        m_hAccelTable = table;
    }
    return reinterpret_cast<LRESULT>(m_hAccelTable);
}

void CCustomFrame::OnToolbars() {
    DisplayToolbarManager();
}

void CCustomFrame::OnCustomize() {
    DisplayToolbarCustomize(0, 0);
}
