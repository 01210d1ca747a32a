// YSectionDlg, and Tab through a dialog bar's controls and sections as
// through one dialog.
#include "ydialogbar.h"

#include "ccustomframe.h"

#include <new>
#include <vector>

namespace control_detail {
// Ties the sections of a dialog bar to the bar for keys, mouse, layout and command updates. A
// section's PreTranslateMessage offers key presses to its owner, and Tab also to its parent;
// ProcessTab and GetNextDlg move the focus round a ring of the bar's own controls and the sections
// in m_arrDialogs. WindowProc hands background clicks to the bar, takes a dying section off its
// records and has the bar laid out again after a size change. A section finds its bar through
// bar_of, which gives null under any other parent.
bool dialog_bar_laying_out(); // dialog_bar.cpp
}

namespace {

YDialogBar* bar_of(HWND section) {
    // The permanent map yields only objects that the program itself attached, never a temporary
    // wrapper, so the cast below rests on the real class.
    CWnd* w = CWnd::FromHandlePermanent(::GetParent(section));
    return w && w->IsKindOf(RUNTIME_CLASS(YDialogBar)) ? static_cast<YDialogBar*>(w) : nullptr;
}

bool is_combo(HWND h) {
    char name[16] = {};
    ::GetClassNameA(h, name, sizeof name);
    return lstrcmpiA(name, "ComboBox") == 0;
}

// The window that takes the keys of control (in): a combo box's edit.
HWND key_window(HWND control) {
    // A combo box without a child window takes its keys itself.
    if (is_combo(control))
        if (HWND edit = ::GetWindow(control, GW_CHILD)) return edit;
    return control;
}

bool usable_tab_stop(HWND h) {
    // Tests the control's own WS_VISIBLE bit, not whether its parents are showing.
    const DWORD style = static_cast<DWORD>(::GetWindowLongA(h, GWL_STYLE));
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool is_section(HWND h) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    return w && w->IsKindOf(RUNTIME_CLASS(YSectionDlg));
}

// The bar's own tab stops in child order. Not GetNextDlgTabItem: that
// would also take in the controls of the sections, which are control
// parents.
std::vector<HWND> own_tab_stops(HWND bar) {
    std::vector<HWND> out;
    for (HWND c = ::GetWindow(bar, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (!is_section(c) && usable_tab_stop(c)) out.push_back(c);
    return out;
}

bool customizing(CFrameWnd* frame) {
    return frame && frame->IsKindOf(RUNTIME_CLASS(CCustomFrame)) && static_cast<CCustomFrame*>(frame)->m_bCustomizing;
}

} // namespace

// The first (last, backwards) tab stop of container (in) of bar (in).
static HWND first_tab_stop(HWND bar, HWND container, bool backwards) {
    // The bar needs its own list here, because the dialog function would go down into the
    // sections. With a null start that function gives a section's first stop, or its last when
    // searching backwards.
    if (container == bar) {
        const std::vector<HWND> own = own_tab_stops(bar);
        if (own.empty()) return nullptr;
        return backwards ? own.back() : own.front();
    }
    return ::GetNextDlgTabItem(container, nullptr, backwards ? TRUE : FALSE);
}

HWND YDialogBar::GetNextDlg(HWND container, int backwards) {
    std::vector<HWND> list;
    // The bar comes first in the ring, then the visible sections in array order; a container
    // without a tab stop is left out.
    if (first_tab_stop(m_hWnd, m_hWnd, false)) list.push_back(m_hWnd);
    for (INT_PTR i = 0; i < m_arrDialogs.GetSize(); ++i) {
        const HWND s = static_cast<DIALOG_INFO*>(m_arrDialogs[i])->pDialog->m_hWnd;
        if (::IsWindowVisible(s) && first_tab_stop(m_hWnd, s, false)) list.push_back(s);
    }
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<size_t>(i)] == container) at = i;
    // A container that is not in the ring continues at its start.
    if (at < 0) return list.front();
    // The added n keeps the index from going negative: with 3 entries, back from 0 gives (-1 % 3 +
    // 3) % 3 = 2. A lone entry leads back to itself.
    return list[static_cast<size_t>(((at + (backwards ? -1 : 1)) % n + n) % n)];
}

int YDialogBar::ProcessTab() {
    try {
        return ProcessTabKey();
    } catch (const std::bad_alloc&) {
        return 0; // out of memory the dialog's own Tab takes over
    }
}

int YDialogBar::ProcessTabKey() {
    const HWND focus = ::GetFocus();
    if (!focus || !m_hWnd) return 0;
    HWND control = focus;
    // The focus may be in a combo box's edit; the tab stop is then the combo box around it.
    if (HWND parent = ::GetParent(focus); parent && is_combo(parent)) control = parent;
    const HWND container = ::GetParent(control);
    if (!container) return 0;
    bool known = container == m_hWnd;
    for (INT_PTR i = 0; !known && i < m_arrDialogs.GetSize(); ++i)
        known = static_cast<DIALOG_INFO*>(m_arrDialogs[i])->pDialog->m_hWnd == container;
    // 0 leaves the key to the caller, 1 means it has been dealt with. Only controls directly in
    // the bar or in one of its sections are handled.
    if (!known) return 0;
    const UINT code = static_cast<UINT>(::SendMessageA(focus, WM_GETDLGCODE, 0, 0));
    if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) || (::GetKeyState(VK_CONTROL) & 0x8000)) return 0;
    // The control's answer to WM_GETDLGCODE ran foreign code, which may have destroyed either
    // window.
    if (!::IsWindow(m_hWnd) || !::IsWindow(container)) return 0;
    const bool backwards = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    HWND to = nullptr;
    // True on the last stop in the direction of travel, where the focus leaves the container.
    // Shift+Tab on a section's first control thus enters the previous container at its last stop.
    if (control == first_tab_stop(m_hWnd, container, !backwards)) {
        if (HWND next = GetNextDlg(container, backwards ? 1 : 0)) to = first_tab_stop(m_hWnd, next, backwards);
    } else if (container == m_hWnd) {
        const std::vector<HWND> own = own_tab_stops(m_hWnd);
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i] == control) to = backwards ? (i > 0 ? own[i - 1] : own.back()) : own[(i + 1) % own.size()];
        // The focused control is not itself a usable tab stop, so travel starts at the bar's near
        // end.
        if (!to && !own.empty()) to = backwards ? own.back() : own.front();
    } else {
        to = ::GetNextDlgTabItem(container, control, backwards ? TRUE : FALSE);
    }
    if (!to) return 1;
    const HWND keys = key_window(to);
    // Selects the whole text of an edit, as a dialog does on Tab. For a combo box the edit is
    // asked, but the combo box gets the focus.
    if (::SendMessageA(keys, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageA(keys, EM_SETSEL, 0, -1);
    if (::IsWindow(to)) ::SetFocus(to);
    return 1;
}

// YSectionDlg

IMPLEMENT_DYNAMIC(YSectionDlg, CDialog)

BEGIN_MESSAGE_MAP(YSectionDlg, CDialog)
ON_COMMAND(IDOK, OnOKCancel)
ON_COMMAND(IDCANCEL, OnOKCancel)
ON_WM_GETDLGCODE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

YSectionDlg::YSectionDlg(UINT templateId) : CDialog(templateId) {}

YSectionDlg::YSectionDlg(const char* templateName) : CDialog(templateName) {}

YSectionDlg::~YSectionDlg() = default;

// Enter and Escape must not reach the base class handlers, which would end the dialog and hide the
// section.
void YSectionDlg::OnOKCancel() {}

void YSectionDlg::DoDataExchange(CDataExchange*) {}

// The section owns itself and must be created with new; nothing may touch it once its window is
// destroyed.
void YSectionDlg::PostNcDestroy() {
    delete this;
}

UINT YSectionDlg::OnGetDlgCode() {
    // When the section itself has the focus, this bit makes ProcessTabKey return 0.
    return CDialog::OnGetDlgCode() | DLGC_WANTTAB;
}

BOOL YSectionDlg::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    const HWND self = m_hWnd;
    YDialogBar* bar = bar_of(self);
    switch (msg->message) {
    case WM_KEYDOWN: {
        CWnd* owner = GetOwner();
        if (owner && owner->PreTranslateMessage(msg)) return TRUE;
        // The handler may have destroyed the window and, through PostNcDestroy, this object. TRUE
        // stops the message without touching a member.
        if (!::IsWindow(self)) return TRUE;
        CWnd* parent = GetParent();
        // The parent is asked only when it is not the owner, which has already seen the key.
        if (msg->wParam == VK_TAB && parent && parent != owner && parent->PreTranslateMessage(msg)) return TRUE;
        if (!::IsWindow(self)) return TRUE;
        break;
    }
    case WM_MOUSEMOVE:
        if (CWnd* parent = GetParent(); parent && parent->PreTranslateMessage(msg)) return TRUE;
        if (!::IsWindow(self)) return TRUE;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // While the frame is being customized, clicks on the section's controls are swallowed so
        // that they do not work.
        if (bar && msg->hwnd != self && ::IsChild(self, msg->hwnd) && customizing(bar->DockingFrame()))
            return TRUE;
        break;
    default: break;
    }
    return CDialog::PreTranslateMessage(msg);
}

LRESULT YSectionDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The background of a section is the bar's: it drags and toggles it.
        if (YDialogBar* bar = bar_of(m_hWnd)) {
            // The casts to short keep the sign: 0xFFFF is -1, not 65535, for a point left of or
            // above the client area.
            POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            ::MapWindowPoints(m_hWnd, bar->m_hWnd, &p, 1);
            return bar->SendMessage(message, wParam, MAKELPARAM(p.x, p.y));
        }
        break;
    case WM_DESTROY:
        // The bar keeps no record of a section that is going.
        if (YDialogBar* bar = bar_of(m_hWnd)) bar->ForgetDialog(this);
        break;
    case WM_SIZE:
        // A size the client gives a section lays its bar out again.
        if (YDialogBar* bar = bar_of(m_hWnd); bar && !control_detail::dialog_bar_laying_out() && bar->FindDialog(this) >= 0) {
            // Kept because the base class call may end the window and this object with it. The
            // laying-out test above keeps the bar's own resizing from starting another layout.
            const HWND self = m_hWnd;
            const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
            if (::IsWindow(self) && ::IsWindow(bar->m_hWnd)) {
                bar->RecalcLayout(0);
                if (CFrameWnd* frame = bar->GetDockingFrame()) frame->DelayRecalcLayout();
            }
            return r;
        }
        break;
    default: break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

LRESULT YSectionDlg::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    YDialogBar* bar = bar_of(m_hWnd);
    // Under a bar the commands go to the frame it is docked in, otherwise to the parent frame.
    CCmdTarget* target = bar ? static_cast<CCmdTarget*>(bar->DockingFrame()) : GetParentFrame();
    UpdateDialogControls(target, static_cast<BOOL>(wParam));
    return 0;
}
