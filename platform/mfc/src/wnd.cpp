// CWnd: attachment, creation, destruction and the window calls.
#include "sorrelin/mfc/app.h"
#include "sorrelin/mfc/module_state.h"
#include "handle_map.h"
#include "sorrelin/win32/errors.h"

#include <new>
#include <vector>

using sorrelin_mfc::thread_state;
using sorrelin_mfc::window_maps;

// Ties C++ objects to window handles and routes each window's messages through its object.
// Permanent map entries belong to objects that were attached or created with their window,
// temporary ones to wrappers made on demand by FromHandle. A message enters at WindowProc, goes to
// the message map, and falls back to the procedure the window had before it was subclassed.
// Handlers reach that fallback through Default, which replays the message recorded in the thread
// state. WM_NCDESTROY ends the tie: the procedure is restored, the object detached, and
// PostNcDestroy called last.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_nModalResult(-1), m_nFlags(0), m_pfnSuper(nullptr), m_hWndOwner(nullptr) {}

CWnd::~CWnd() {
    // A temporary wrapper fails this test, so deleting one leaves the window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // Only this class's parts are left: detach before destroying, so the
        // window's last messages go to its super procedure, not here.
        const HWND h = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(h);
    }
}

CWnd::operator HWND() const {
    return m_hWnd;
}

HWND CWnd::GetSafeHwnd() const {
    return m_hWnd;
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND window) {
    auto& m = window_maps().permanent;
    const auto it = m.find(window);
    return it == m.end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, otherwise a temporary wrapper, reused while it
// stays in the map. Since the permanent object comes first, comparing the result with this works
// for attached windows.
CWnd* PASCAL CWnd::FromHandle(HWND window) {
    if (!window) return nullptr;
    if (CWnd* w = FromHandlePermanent(window)) return w;
    auto& temp = window_maps().temporary;
    const auto it = temp.find(window);
    if (it != temp.end()) return it->second;
    auto* w = new (std::nothrow) CWnd;
    if (!w) AfxThrowMemoryException();
    try {
        temp.emplace(window, w);
    } catch (const std::bad_alloc&) {
        delete w;
        AfxThrowMemoryException();
    }
    // Set only once the map holds the wrapper, so the failure path above deletes an object that
    // has no handle.
    w->m_hWnd = window;
    return w;
}

BOOL CWnd::Attach(HWND window) {
    // One handle has at most one permanent object, and an object holds one handle at a time.
    if (!window || m_hWnd || FromHandlePermanent(window)) return FALSE;
    try {
        window_maps().permanent.emplace(window, this);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach() {
    const HWND h = m_hWnd;
    if (h) {
        auto& m = window_maps().permanent;
        const auto it = m.find(h);
        // Erases only its own entry, so a temporary wrapper for the same handle cannot remove the
        // permanent object.
        if (it != m.end() && it->second == this) m.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND window) {
    // Attached before the procedure is switched, so the first message to arrive already finds its
    // object.
    if (!Attach(window)) return FALSE;
    const auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc())));
    if (!old) {
        Detach();
        return FALSE;
    }
    // If the window already ran the framework's procedure, storing that as the super procedure
    // would make default handling call itself without end.
    if (old != AfxGetAfxWndProc()) {
        WNDPROC* slot = GetSuperWndProcAddr();
        // A slot that is already filled keeps its value, as an override may share one slot among
        // many windows.
        if (slot && !*slot) *slot = old;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    const HWND dialog = parent ? parent->GetSafeHwnd() : nullptr;
    const HWND item = dialog ? ::GetDlgItem(dialog, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    if (!m_hWnd) return nullptr;
    WNDPROC* slot = GetSuperWndProcAddr();
    WNDPROC super = m_pfnSuper ? m_pfnSuper : slot ? *slot : nullptr;
    // Restored only while the framework's procedure is still the installed one. If other code has
    // subclassed the window since, replacing its procedure would cut that code out.
    if (super && reinterpret_cast<WNDPROC>(GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == AfxGetAfxWndProc())
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
    // Only the object's own slot is cleared, ready for another window; a slot supplied by an
    // override stays as it is.
    if (slot == &m_pfnSuper) m_pfnSuper = nullptr;
    return Detach();
}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
    // A caller that names no class gets a plain one, registered here on demand, with double clicks
    // and a full redraw on resizing.
    if (!cs.lpszClass) {
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "AfxWnd";
        if (!AfxRegisterClass(&wc)) return FALSE;
        cs.lpszClass = "AfxWnd";
    }
    return TRUE;
}

// Once past the first check, each failure ends in PostNcDestroy, so an object that deletes itself
// there does not leak. After a FALSE result such an object may be gone.
BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, LPVOID param) {
    if (m_hWnd) return FALSE;
    // CREATESTRUCT lists height before width and y before x, the reverse of this method's
    // parameters.
    CREATESTRUCTA cs{param,  AfxGetInstanceHandle(), menu,       parent, height, width,
                     y,      x,                      static_cast<LONG>(style), windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    if (!sorrelin_mfc::hook_window_create(this)) {
        PostNcDestroy();
        return FALSE;
    }
    const HWND h = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                     cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    if (!sorrelin_mfc::unhook_window_create()) PostNcDestroy(); // no window was ever attached
    return h != nullptr;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The rectangle becomes a position and a size, so left 10 and right 110 give a width of 100.
    // For a child window the menu argument carries the control ID.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)));
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    // Found out beforehand, because destroying the window may delete a permanent object and its
    // members must not be touched afterwards.
    const bool permanent = FromHandlePermanent(m_hWnd) == this;
    const HWND h = m_hWnd;
    const BOOL ok = ::DestroyWindow(h);
    if (!permanent) m_hWnd = nullptr; // a permanent object detached itself at WM_NCDESTROY
    return ok;
}

void CWnd::PostNcDestroy() {}

WNDPROC* CWnd::GetSuperWndProcAddr() {
    return &m_pfnSuper;
}

// Prefers the object's own saved procedure, then the slot from GetSuperWndProcAddr, and last the
// system default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    WNDPROC* slot = GetSuperWndProcAddr();
    if (slot && *slot) return ::CallWindowProcA(*slot, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it was recorded, so changes a handler makes to its own parameters have
// no effect here. It makes sense only while a message is being handled.
LRESULT CWnd::Default() {
    const MSG& m = thread_state().last_sent;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage() {
    return &thread_state().last_sent;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}
void CWnd::GetClientRect(LPRECT rect) const {
    ::GetClientRect(m_hWnd, rect);
}
void CWnd::GetWindowRect(LPRECT rect) const {
    ::GetWindowRect(m_hWnd, rect);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags) {
    // A null insertAfter is the same value as HWND_TOP, so the window goes to the top unless flags
    // contain SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, width, height, flags);
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
BOOL CWnd::ShowWindow(int command) {
    return ::ShowWindow(m_hWnd, command);
}
// Centres a child in its parent's client area, and another window over its owner or else the
// screen, then pushes it back inside the allowed area.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    const bool child = (GetStyle() & WS_CHILD) != 0;
    HWND centre = alternateOwner ? alternateOwner->m_hWnd
                                 : child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden owner is no place to be seen at: the screen instead.
    if (centre && !child && !::IsWindowVisible(centre)) centre = nullptr;
    RECT me, area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)}, around = area;
    ::GetWindowRect(m_hWnd, &me);
    if (centre) {
        if (child) {
            ::GetClientRect(centre, &around);
            ::GetClientRect(centre, &area);
            ::MapWindowPoints(nullptr, centre, reinterpret_cast<POINT*>(&me), 2);
        } else {
            ::GetWindowRect(centre, &around);
        }
    }
    const int width = me.right - me.left, height = me.bottom - me.top;
    int x = (around.left + around.right) / 2 - width / 2;
    int y = (around.top + around.bottom) / 2 - height / 2;
    // On a screen 1024 wide, a 300-wide window centred on 1000 starts at 850, would end at 1150,
    // and is moved back to 724.
    if (x + width > area.right) x = area.right - width;
    if (y + height > area.bottom) y = area.bottom - height;
    // Left and top are checked last, so a window larger than the area keeps its top left corner in
    // view.
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}
void CWnd::SetWindowText(LPCSTR text) {
    ::SetWindowTextA(m_hWnd, text);
}
int CWnd::GetWindowText(LPSTR buffer, int size) const {
    return ::GetWindowTextA(m_hWnd, buffer, size);
}
void CWnd::GetWindowText(CString& text) const {
    // The length leaves out the terminator, hence n + 1 below. ReleaseBuffer then measures the
    // text, as fewer characters may have been copied than announced.
    const int n = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBuffer(n), n + 1);
    text.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const {
    return ::GetWindowTextLengthA(m_hWnd);
}
int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    if (!caption) {
        CWinApp* app = AfxGetApp();
        // The caption falls back to the application's name, then to the module's current one.
        caption = app && app->m_pszAppName ? app->m_pszAppName : AfxGetModuleState()->m_lpszCurrentAppName;
    }
    return ::MessageBoxA(m_hWnd, text ? text : "", caption ? caption : "", type);
}
DWORD CWnd::GetStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE));
}
DWORD CWnd::GetExStyle() const {
    return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE));
}
int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}
CWnd* CWnd::GetDlgItem(int id) const {
    return FromHandle(::GetDlgItem(m_hWnd, id));
}
CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}
void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}
void CWnd::SetRedraw(BOOL redraw) {
    ::SendMessageA(m_hWnd, WM_SETREDRAW, redraw, 0);
}
LRESULT CWnd::OnQuery3dControls(WPARAM, LPARAM) {
    return TRUE;
}
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase) {
    return ::GetUpdateRect(m_hWnd, rect, erase);
}
void CWnd::ClientToScreen(LPPOINT point) const {
    ::ClientToScreen(m_hWnd, point);
}
void CWnd::ScreenToClient(LPPOINT point) const {
    ::ScreenToClient(m_hWnd, point);
}
void CWnd::ClientToScreen(LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}
void CWnd::ScreenToClient(LPRECT rect) const {
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}
CWnd* CWnd::SetCapture() {
    return FromHandle(::SetCapture(m_hWnd));
}
CWnd* PASCAL CWnd::GetCapture() {
    return FromHandle(::GetCapture());
}
BOOL CWnd::EnableWindow(BOOL enable) {
    return ::EnableWindow(m_hWnd, enable);
}
BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
CWnd* CWnd::GetOwner() const {
    // Without an explicit owner the parent serves, so notifications go there by default.
    return m_hWndOwner ? FromHandle(m_hWndOwner) : GetParent();
}
void CWnd::SetOwner(CWnd* owner) {
    // The handle is stored, not the object, so an owner that has no window yet counts as none.
    m_hWndOwner = owner ? owner->m_hWnd : nullptr;
}

namespace {
// Sends a message to each child and, if deep is set, on down the tree. The handles are collected
// first because a handler may destroy or reorder the windows being walked.
void send_down(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
    std::vector<HWND> children;
    try {
        for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            children.push_back(c);
    } catch (const std::bad_alloc&) {
        return; // these children miss the message: an idle update comes again at the next idle
    }
    for (HWND c : children) {
        // An earlier child's handler may have destroyed this one.
        if (!::IsWindow(c)) continue;
        if (!onlyPermanent)
            ::SendMessageA(c, message, wParam, lParam);
        else if (CWnd* w = CWnd::FromHandlePermanent(c))
            AfxCallWndProc(w, c, message, wParam, lParam);
        if (deep && ::IsWindow(c)) send_down(c, message, wParam, lParam, deep, onlyPermanent);
    }
}
} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
    send_down(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

// This handler and the similar ones below ignore their parameters, because Default replays the
// recorded message in full.
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) {
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}
void CWnd::OnParentNotify(UINT, LPARAM) {
    Default();
}

int CWnd::OnCreate(LPCREATESTRUCTA) {
    // The result matters: -1 from WM_CREATE makes the window's creation fail.
    return static_cast<int>(Default());
}
BOOL CWnd::OnNcCreate(LPCREATESTRUCTA) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* control, UINT) {
    LRESULT result = 0;
    // The control's own object may supply the brush first; the default is asked only if it
    // declines.
    if (control && ReflectLastMsg(control->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
UINT CWnd::OnGetDlgCode() {
    return static_cast<UINT>(Default());
}
void CWnd::OnActivateApp(BOOL, DWORD) {
    Default();
}

void CWnd::CalcWindowRect(LPRECT clientRect, UINT adjustType) {
    const DWORD style = GetStyle();
    if (adjustType == adjustOutside) {
        // AdjustWindowRectEx does not allow for scroll bars, so their size is added here, and only
        // for adjustOutside.
        if (style & WS_VSCROLL) clientRect->right += ::GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL) clientRect->bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    }
    ::AdjustWindowRectEx(clientRect, style, FALSE, GetExStyle());
}

void CWnd::OnCancelMode() {
    Default();
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // With a null proc the timer arrives as WM_TIMER and so reaches OnTimer through the message
    // map.
    return ::SetTimer(m_hWnd, id, elapse, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

// A RECT is laid out as two points, top left and bottom right, hence the count of 2.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::OnNcDestroy() {
    // Runs first, while the super procedure is still known; UnsubclassWindow then clears both that
    // and the handle.
    Default();
    UnsubclassWindow();
    PostNcDestroy(); // may delete this
}
