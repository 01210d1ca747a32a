// YDialogBar: the sections, the one-row layout and its bitmaps, floating
// rows, docking messages, idle update, painting and hit tests.
#include "ydialogbar.h"

#include "bar_positions.h"
#include "ccustomframe.h"
#include "ybutton.h"
#include "ydockcontext.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

IMPLEMENT_DYNAMIC(YDialogBar, CDialogBar)

BEGIN_MESSAGE_MAP(YDialogBar, CDialogBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEACTIVATE()
ON_WM_CREATE()
ON_WM_WINDOWPOSCHANGED()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
ON_MESSAGE(WM_DOCKWNDTRACKSIZE, OnDockWndTrackSize)
ON_MESSAGE(WM_DOCKWNDRESIZE, OnDockWndResize)
ON_MESSAGE(WM_CHANGEDOCKSTATE, OnChangeDockState)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_DOCKCONTEXTGETSIZE, OnDockContextGetSize)
END_MESSAGE_MAP()

namespace {

// Gives null for a frame of another class, so callers must have a default for the custom settings.
CCustomFrame* custom(CWnd* w) {
    return w && w->IsKindOf(RUNTIME_CLASS(CCustomFrame)) ? static_cast<CCustomFrame*>(w) : nullptr;
}

// The permanent map holds just the windows attached to lasting MFC objects, so a plain window
// gives null here and no temporary object is made.
bool is_section(HWND h) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    return w && w->IsKindOf(RUNTIME_CLASS(YSectionDlg));
}

// Catches both the system dialog class and a CDialog object whose window has a class of its own.
// ResizeAndReposition uses this to keep nested sections out of a row of controls.
bool is_dialog(HWND h) {
    char name[16] = {};
    ::GetClassNameA(h, name, sizeof name);
    if (lstrcmpiA(name, "#32770") == 0) return true;
    CWnd* w = CWnd::FromHandlePermanent(h);
    return w && w->IsKindOf(RUNTIME_CLASS(CDialog));
}

bool button_class(HWND h) {
    char name[8] = {};
    ::GetClassNameA(h, name, sizeof name);
    // Cutting the name to six characters makes the test a prefix match, so a class whose name
    // merely starts with button counts as well.
    name[6] = 0;
    return lstrcmpiA(name, "button") == 0;
}

CRect rect_in(HWND h, HWND parent) {
    CRect r;
    ::GetWindowRect(h, &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// Layouts running now: the sections' own size changes they cause are not
// changes of the client's.
int g_layouts = 0;

// A count rather than a flag, because moving windows can start a layout inside another. The
// destructor also covers RecalcLayout's early return.
struct LayoutScope {
    LayoutScope() { ++g_layouts; }
    ~LayoutScope() { --g_layouts; }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;
};

// The resource handle swapped for one load.
struct ResourceScope {
    // A null module leaves the current handle in place, and the destructor then puts back the same
    // one.
    explicit ResourceScope(HINSTANCE module) : old_(AfxGetResourceHandle()) {
        if (module) AfxSetResourceHandle(module);
    }
    ~ResourceScope() { AfxSetResourceHandle(old_); }
    ResourceScope(const ResourceScope&) = delete;
    ResourceScope& operator=(const ResourceScope&) = delete;

  private:
    HINSTANCE old_;
};

} // namespace

namespace control_detail {
// The count is shared by all bars, so this is true while any of them is laying out.
bool dialog_bar_laying_out() {
    return g_layouts > 0;
}
} // namespace control_detail

YDialogBar::YDialogBar()
    : m_sizeButton(24, 22), m_cxDropDown(14), m_cyTopBorder(3), m_cyBottomBorder(3), m_cxGap(3), m_nColumns(1),
      m_hInstance(nullptr), m_pCustomDockContext(nullptr), m_nDockID(AFX_IDW_DOCKBAR_TOP), m_ptFloatPos(-1, -1),
      m_ptDockPos(-1, -1) {}

YDialogBar::~YDialogBar() {
    // The window goes while this is still a dialog bar, so that its
    // sections find their bar as they go.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Otherwise destroying the window could delete this object a second time, from inside its
        // own destructor.
        m_bAutoDelete = FALSE;
        DestroyWindow();
    }
    // The bar owns the records but not the sections they point to.
    for (INT_PTR i = 0; i < m_arrDialogs.GetSize(); ++i)
        delete static_cast<DIALOG_INFO*>(m_arrDialogs[i]);
    m_arrDialogs.RemoveAll();
    // The base class destructor deletes m_pDockContext, so it must not still point to the object
    // deleted here.
    if (m_pDockContext == m_pCustomDockContext) m_pDockContext = nullptr;
    delete m_pCustomDockContext;
    m_pCustomDockContext = nullptr;
}

// The dock site comes first; a bar that has none yet falls back on an owner that is a frame, then
// on the parent frame.
CFrameWnd* YDialogBar::DockingFrame() const {
    if (m_pDockSite) return m_pDockSite;
    CWnd* owner = GetOwner();
    if (owner && owner->IsFrameWnd()) return static_cast<CFrameWnd*>(owner);
    return GetParentFrame();
}

// The height of one row, used for the bar and its sections alike. The constructor's values give 3
// + 3 + 22 + 2 = 30.
int YDialogBar::RowHeight() const {
    return m_cyTopBorder + m_cyBottomBorder + m_sizeButton.cy + 2;
}

INT_PTR YDialogBar::FindDialog(const YSectionDlg* dialog) const {
    for (INT_PTR i = 0; i < m_arrDialogs.GetSize(); ++i)
        if (static_cast<DIALOG_INFO*>(m_arrDialogs[i])->pDialog == dialog) return i;
    return -1;
}

DIALOG_INFO* YDialogBar::GetDialogInfo(int index) {
    if (index < 0 || index >= m_arrDialogs.GetSize()) return nullptr;
    return static_cast<DIALOG_INFO*>(m_arrDialogs[index]);
}

// Sections

int YDialogBar::InsertDialog(YSectionDlg* dialog, HINSTANCE resources, int index, int recalc) {
    const int count = static_cast<int>(m_arrDialogs.GetSize());
    if (index == -1) index = count;
    if (index < 0 || index > count) return 0;
    // Both windows must exist already, and a section can be in the bar just once, since FindDialog
    // identifies it by its pointer.
    if (!m_hWnd || !dialog || !dialog->m_hWnd || !::IsWindow(dialog->m_hWnd) || FindDialog(dialog) >= 0) return 0;
    // The module is kept with the section because its button bitmaps are loaded again at each
    // layout.
    auto* info = new (std::nothrow) DIALOG_INFO{resources ? resources : AfxGetResourceHandle(), dialog};
    if (!info) return 0;
    try {
        m_arrDialogs.InsertAt(index, info);
    } catch (CMemoryException* e) {
        e->Delete();
        delete info;
        return 0;
    }
    ::SetParent(dialog->m_hWnd, m_hWnd);
    // The section stays hidden until RecalcLayout has given it a place and shows it.
    dialog->ShowWindow(SW_HIDE);
    if (recalc) {
        RecalcLayout(0);
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
    }
    return index;
}

// Takes out the record and hides the section. The section object is not deleted, and its window
// stays a child of the bar.
int YDialogBar::RemoveDialog(YSectionDlg* dialog, int recalc) {
    const INT_PTR i = FindDialog(dialog);
    if (i < 0) return 0;
    delete static_cast<DIALOG_INFO*>(m_arrDialogs[i]);
    m_arrDialogs.RemoveAt(i);
    dialog->ShowWindow(SW_HIDE);
    if (recalc) {
        // The others close up at once; the frame follows at idle.
        RecalcLayout(0);
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
    }
    return 1;
}

void YDialogBar::RemoveAll(int recalc) {
    // One record at a time: hiding a section may run its handlers.
    while (const INT_PTR n = m_arrDialogs.GetSize()) {
        // The section pointer is saved and the record removed before hiding, so a handler that
        // looks into the array no longer finds this section. The size is read afresh in each round
        // for the same reason.
        auto* info = static_cast<DIALOG_INFO*>(m_arrDialogs[n - 1]);
        m_arrDialogs.RemoveAt(n - 1);
        YSectionDlg* section = info->pDialog;
        delete info;
        section->ShowWindow(SW_HIDE);
    }
    if (recalc) {
        RecalcLayout(0);
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
    }
}

// Drops the record by comparing pointers and does not touch the section's window, unlike
// RemoveDialog, which hides it.
void YDialogBar::ForgetDialog(YSectionDlg* dialog) {
    const INT_PTR i = FindDialog(dialog);
    if (i < 0) return;
    delete static_cast<DIALOG_INFO*>(m_arrDialogs[i]);
    m_arrDialogs.RemoveAt(i);
    // A bar that is itself going lays nothing out.
    if (m_hWnd && ::IsWindowVisible(m_hWnd))
        if (CFrameWnd* frame = GetDockingFrame()) frame->DelayRecalcLayout();
}

// Tells whether the bar has no controls of its own. Sections do not count, so a bar with nothing
// but sections is empty here, and so is one without a window.
int YDialogBar::IsEmpty() {
    for (HWND c = m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (!is_section(c)) return 0;
    return 1;
}

// Sizes

void YDialogBar::SetButtonSize(SIZE size) {
    m_sizeButton = size;
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}

// Splits what the buttons leave of the height between the two borders, so that RowHeight gives the
// height back. With both frame borders, a height of 30 and buttons 22 high, b is 6 and each border
// gets 3. An odd pixel goes to the top.
void YDialogBar::SetHeight(int height) {
    int b = height - m_sizeButton.cy;
    if (m_dwStyle & CBRS_BORDER_TOP) --b;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) --b;
    // No room for a row: a height of 0 or less would divide the border
    // sizing by nothing and place the controls nowhere.
    if (b + m_sizeButton.cy + 2 <= 0) return;
    m_cyBottomBorder = b / 2;
    m_cyTopBorder = b - b / 2;
    // A height smaller than the buttons makes b negative. The whole of it goes to the bottom
    // border, so the sum in RowHeight still holds.
    if (m_cyTopBorder < 0) {
        m_cyTopBorder = 0;
        m_cyBottomBorder = b;
    }
    if (CFrameWnd* frame = GetDockingFrame()) frame->RecalcLayout();
}

// Lines up the container's direct children from left to right and returns the size of the row.
// With move 0 the windows stay put and just the size is worked out, but button bitmaps are loaded
// either way. The bar's own controls and each section's go through here alike.
CSize YDialogBar::ResizeAndReposition(CWnd* container, HINSTANCE module, int move) {
    const int h = RowHeight();
    int x = 0;
    if (!container || !container->m_hWnd) return CSize(0, h);
    // Ordered by their left edges; equal edges keep the child order.
    struct Child {
        HWND window;
        LONG left;
    };
    std::vector<Child> kids;
    try {
        for (HWND c = ::GetWindow(container->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (!is_dialog(c)) kids.push_back(Child{c, rect_in(c, container->m_hWnd).left});
        std::stable_sort(kids.begin(), kids.end(), [](const Child& a, const Child& b) { return a.left < b.left; });
    } catch (const std::bad_alloc&) {
        // Out of memory the controls stay where they are.
        for (HWND c = ::GetWindow(container->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (!is_dialog(c)) x = std::max<int>(x, rect_in(c, container->m_hWnd).right);
        return CSize(x, h);
    }
    const CCustomFrame* frame = custom(DockingFrame());
    // The suffix picks the bitmap set from the frame's large and colour settings. Without a custom
    // frame it is the small colour set.
    const char* suffix = frame ? (frame->m_bLargeButtons ? (frame->m_bColorButtons ? "_LC" : "_LM")
                                                         : (frame->m_bColorButtons ? "_SC" : "_SM"))
                               : "_SC";
    bool after_button = false;
    for (const Child& k : kids) {
        // Loading a bitmap or moving a window can run handlers, so a window in the list may be
        // gone by now.
        if (!::IsWindow(k.window)) continue;
        CWnd* object = CWnd::FromHandlePermanent(k.window);
        auto* button = object && object->IsKindOf(RUNTIME_CLASS(YButton)) ? static_cast<YButton*>(object) : nullptr;
        CRect r = rect_in(k.window, container->m_hWnd);
        CSize size = r.Size();
        if (button) {
            char name[260] = {};
            // The caption is the bitmap's base name: OPEN becomes OPEN_LC on a frame with large
            // colour buttons. The limit leaves room for the suffix, whose four copied bytes
            // include the closing zero.
            const int n = button->GetWindowText(name, static_cast<int>(sizeof name) - 4);
            std::memcpy(name + std::max(0, n), suffix, 4);
            {
                ResourceScope swap(module);
                button->LoadBitmapA(name);
            }
            size = m_sizeButton;
            // A drop-down button is wider by its arrow part, 24 + 14 = 38 with the constructor's
            // sizes.
            if (button->IsDropDown()) size.cx += m_cxDropDown;
            // Neighbouring buttons share their border line.
            if (after_button) --x;
        } else if (button_class(k.window)) {
            // Other button windows keep their width and take the common height; the remaining
            // controls keep both.
            size.cy = m_sizeButton.cy;
        }
        after_button = button != nullptr;
        // Each control is centred in the row's height. Redrawing is left to the caller, which
        // invalidates the bar after the whole layout.
        if (move)
            ::SetWindowPos(k.window, nullptr, x, (h - size.cy) / 2, size.cx, size.cy,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        x += size.cx;
    }
    return CSize(x, h);
}

// Works out the bar's size for a number of columns. The bar's own controls, if it has any, take
// column 1 and the sections follow; a section past the last column gets a row to itself. With rows
// 30 high, own controls 100 wide, a gap of 3 and sections of 80 and 60, three columns give 246 by
// 30, two give 183 by 60 and one gives 100 by 90.
CSize YDialogBar::CalcFixedSize(int columns) {
    const bool own = !IsEmpty();
    CSize total = ResizeAndReposition(this, m_hInstance, FALSE);
    if (!own) total.cx += 1;
    const int first = own ? 2 : 1;
    for (int i = 0; i < m_arrDialogs.GetSize(); ++i) {
        DIALOG_INFO* info = GetDialogInfo(i);
        const CSize s = ResizeAndReposition(info->pDialog, info->hInstance, FALSE);
        if (first + i <= columns) {
            total.cx += s.cx + ((i > 0 || own) ? m_cxGap : 0);
        } else {
            total.cx = std::max(total.cx, s.cx);
            total.cy += s.cy; // a row of its own
        }
    }
    return total;
}

// Places the controls and sections by the same column rule as CalcFixedSize; the two must stay in
// step or the sections will not fit the size reported. oneRow keeps everything in one row even
// while floating.
void YDialogBar::RecalcLayout(int oneRow) {
    if (!m_hWnd) return;
    LayoutScope scope;
    const bool own = !IsEmpty();
    const CSize mine = ResizeAndReposition(this, m_hInstance, TRUE);
    // Sections are placed at x - 1. After own controls 100 wide the first stands at 102, which
    // leaves room for DoPaint's dividing lines, and without own controls it stands at 0.
    int x = own ? mine.cx + m_cxGap : 1;
    int y = 0;
    const int first = own ? 2 : 1;
    const HWND self = m_hWnd;
    // The count is read again in each round because a section's handler may change the array.
    for (int i = 0; i < m_arrDialogs.GetSize(); ++i) {
        DIALOG_INFO* info = GetDialogInfo(i);
        YSectionDlg* section = info->pDialog;
        const CSize s = ResizeAndReposition(section, info->hInstance, TRUE);
        if (!oneRow && IsFloating() && first + i > m_nColumns) {
            x = 1;
            y += s.cy;
        }
        section->SetWindowPos(nullptr, x - 1, y, s.cx, s.cy,
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_SHOWWINDOW);
        // A section's handler may take it out or destroy the bar.
        if (!::IsWindow(self)) return;
        x += s.cx + m_cxGap;
    }
    Invalidate(TRUE);
}

// A stretched bar reports the very large extent MFC uses for filling the dock site. Otherwise a
// docked bar has as many columns as parts, so it is one row, and a floating one uses m_nColumns.
CSize YDialogBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    if (stretch) return horz ? CSize(32767, RowHeight()) : CSize(0, 32767);
    const int slots = static_cast<int>(m_arrDialogs.GetSize()) + (IsEmpty() ? 0 : 1);
    return CalcFixedSize(IsFloating() ? m_nColumns : slots);
}

int YDialogBar::OnCreate(LPCREATESTRUCTA cs) {
    if (CDialogBar::OnCreate(cs) == -1) return -1;
    // The module that is current at creation is kept, so later layouts find the bitmaps of the
    // bar's own buttons there.
    m_hInstance = AfxGetResourceHandle();
    // The frame may write its button size straight into m_sizeButton. If it does not answer, the
    // constructor's size stays.
    if (CWnd* frame = DockingFrame())
        frame->SendMessage(WM_GETBUTTONSIZE, 0, reinterpret_cast<LPARAM>(static_cast<SIZE*>(&m_sizeButton)));
    return 0;
}

void YDialogBar::OnWindowPosChanged(WINDOWPOS* pos) {
    const HWND self = m_hWnd;
    // A mere move needs no new layout. SWP_NOCOPYBITS in the flags asks for the one-row form.
    if (pos && !(pos->flags & SWP_NOSIZE)) RecalcLayout((pos->flags & SWP_NOCOPYBITS) ? 1 : 0);
    if (!::IsWindow(self)) return;
    // The bar layout's moves; the window system adds SWP_NOMOVE or
    // SWP_NOSIZE for what did not change.
    if (pos && (pos->flags & ~(SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOZORDER | SWP_NOACTIVATE)) StoreLastPosition();
    CDialogBar::OnWindowPosChanged(pos);
}

// Docking

void YDialogBar::EnableDocking(DWORD dockStyle) {
    // The two pointers usually name the same object, so the base pointer is deleted here only when
    // it differs; the next line deletes the custom one.
    if (m_pDockContext != m_pCustomDockContext) delete m_pDockContext;
    delete m_pCustomDockContext;
    m_pCustomDockContext = new YDockContext(this);
    // This must be set before the base call, which creates a standard context when it finds none.
    m_pDockContext = m_pCustomDockContext;
    CControlBar::EnableDocking(dockStyle);
}

void YDialogBar::StoreLastPosition() {
    control_detail::store_last_position(this, m_ptFloatPos, m_ptDockPos, m_nDockID);
}

// Turns a drag of the floating bar's edge into a column count. point is in screen coordinates, and
// the edge opposite the dragged one stays fixed.
int YDialogBar::GetNumberColumns(CPoint point, UINT hit) {
    const int n = static_cast<int>(m_arrDialogs.GetSize()) + (IsEmpty() ? 0 : 1);
    const int h = RowHeight();
    CRect r;
    GetClientRect(&r);
    ClientToScreen(&r);
    auto clamp = [n](int v) { return std::max(1, std::min(n, v)); };
    switch (hit) {
    case HTLEFT:
        // Looks for the first column count whose width reaches the dragged one and takes one
        // fewer, so the bar fits within the drag. With widths of 100, 183 and 246 for one to three
        // columns, a drag to 200 stops at three and returns 2.
        for (int k = 1; k <= n; ++k)
            if (point.x >= r.right - CalcFixedSize(k).cx) return std::max(1, k - 1);
        return n;
    case HTRIGHT:
        for (int k = 1; k <= n; ++k)
            if (point.x < r.left + CalcFixedSize(k).cx) return std::max(1, k - 1);
        return n;
    // Each further row costs one column. With n at 3, rows of 30 and a drag to a height of 70, the
    // division gives -69 / 30 = -2, so the result is 3 - 2 + 1 = 2 columns.
    case HTTOP: return h > 0 ? clamp(n + (point.y - r.bottom + 1) / h + 1) : n;
    case HTBOTTOM: return h > 0 ? clamp(n + (r.top - point.y + 1) / h + 1) : n;
    default: return n;
    }
}

// Gives the outline for the drag so far without changing the bar; OnDockWndResize stores the
// column count from the same calculation. The rectangle is one pixel inside the size on each side,
// so 183 by 60 gives 1, 1, 182, 59.
LRESULT YDialogBar::OnDockWndTrackSize(WPARAM, LPARAM lParam) {
    auto* record = reinterpret_cast<YDockTrackRecord*>(lParam);
    if (!record) return 0;
    const CSize size = CalcFixedSize(GetNumberColumns(CPoint(record->point), static_cast<UINT>(record->hit)));
    record->rect = RECT{1, 1, size.cx - 1, size.cy - 1};
    return 1;
}

LRESULT YDialogBar::OnDockWndResize(WPARAM, LPARAM lParam) {
    auto* record = reinterpret_cast<YDockTrackRecord*>(lParam);
    if (!record) return 0;
    m_nColumns = GetNumberColumns(CPoint(record->point), static_cast<UINT>(record->hit));
    return 1;
}

// A nonzero wParam asks for the size with all parts in one row, zero for the size with the current
// columns.
LRESULT YDialogBar::OnDockContextGetSize(WPARAM wParam, LPARAM lParam) {
    auto* size = reinterpret_cast<SIZE*>(lParam);
    if (!size) return 0;
    const int slots = static_cast<int>(m_arrDialogs.GetSize()) + (IsEmpty() ? 0 : 1);
    *size = CalcFixedSize(wParam ? slots : m_nColumns);
    return 1;
}

LRESULT YDialogBar::OnChangeDockState(WPARAM, LPARAM) {
    const int slots = static_cast<int>(m_arrDialogs.GetSize()) + (IsEmpty() ? 0 : 1);
    // Where it floats now is where it floats again.
    if (IsFloating()) StoreLastPosition();
    try {
        control_detail::change_dock_state(this, IsFloating() ? CalcFixedSize(slots) : CSize(0, 0), m_ptFloatPos,
                                          m_ptDockPos, m_nDockID);
    } catch (CResourceException* e) {
        e->Delete(); // no floating frame: the bar stays docked
    }
    return 1;
}

void YDialogBar::OnLButtonDown(UINT flags, CPoint point) {
    const HWND self = m_hWnd;
    CDialogBar::OnLButtonDown(flags, point);
    // The base handler can run a whole drag before it returns, so the position is stored
    // afterwards, provided the bar still exists.
    if (::IsWindow(self)) StoreLastPosition();
}

void YDialogBar::OnLButtonDblClk(UINT flags, CPoint point) {
    if (m_pDockBar && !IsFloating()) {
        const HWND self = m_hWnd;
        SendMessage(WM_CHANGEDOCKSTATE);
        if (!::IsWindow(self)) return;
    }
    CDialogBar::OnLButtonDblClk(flags, point);
}

int YDialogBar::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
    const CCustomFrame* frame = custom(DockingFrame());
    // While the frame is being customized, a click on the bar must not activate its window.
    if (frame && frame->m_bCustomizing) return MA_NOACTIVATE;
    return CDialogBar::OnMouseActivate(topLevel, hitTest, message);
}

// Messages

BOOL YDialogBar::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && ProcessTab()) return TRUE;
    if (msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) {
        const CCustomFrame* frame = custom(DockingFrame());
        // During customizing, clicks on the controls are swallowed before they are dispatched.
        // IsChild also covers controls inside sections but not the bar itself, whose own clicks
        // still go through.
        if (frame && frame->m_bCustomizing && ::IsChild(m_hWnd, msg->hwnd)) return TRUE;
    }
    return CDialogBar::PreTranslateMessage(msg);
}

LRESULT YDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The control bar's window procedure passes unhandled commands on to the owner. Going straight
    // to CWnd leaves that step out for WM_COMMAND.
    if (message == WM_COMMAND) return CWnd::WindowProc(message, wParam, lParam);
    return CDialogBar::WindowProc(message, wParam, lParam);
}

LRESULT YDialogBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    // The style bit describes just the window itself, so a bar inside a hidden dock bar needs this
    // second test.
    if (m_pDockBar && !(m_pDockBar->GetStyle() & WS_VISIBLE)) return 0;
    UpdateDialogControls(DockingFrame(), static_cast<BOOL>(wParam));
    return 0;
}

void YDialogBar::DoPaint(CDC* dc) {
    CDialogBar::DoPaint(dc);
    const bool own = !IsEmpty();
    for (int i = 0; i < m_arrDialogs.GetSize(); ++i) {
        // The first section has nothing on its left to be divided from when the bar has no
        // controls of its own.
        if (i == 0 && !own) continue;
        YSectionDlg* section = GetDialogInfo(i)->pDialog;
        if (!(section->GetStyle() & WS_VISIBLE)) continue;
        const CRect r = rect_in(section->m_hWnd, m_hWnd);
        // The two lines stand in the gap RecalcLayout leaves: for a section at 102 with a gap of 3
        // they are at 99 and 101. For a section at the left edge they fall outside the window.
        dc->FillSolidRect(r.left - m_cxGap, 0, 1, r.Height() - 2, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->FillSolidRect(r.left - 1, 0, 1, r.Height() - 1, ::GetSysColor(COLOR_WINDOWFRAME));
    }
}

// Finds the control under a point given in the bar's client coordinates. A visible section under
// the point is searched in place of the bar itself. The result is the control's id, or -1 if there
// is none.
INT_PTR YDialogBar::OnCmdHitTest(CPoint point, CPoint* center) const {
    HWND container = m_hWnd;
    for (INT_PTR i = 0; i < m_arrDialogs.GetSize(); ++i) {
        const HWND s = static_cast<DIALOG_INFO*>(m_arrDialogs[i])->pDialog->m_hWnd;
        if ((::GetWindowLongA(s, GWL_STYLE) & WS_VISIBLE) && rect_in(s, m_hWnd).PtInRect(point)) {
            container = s;
            break;
        }
    }
    CPoint at = point;
    ::MapWindowPoints(m_hWnd, container, &at, 1);
    for (HWND c = ::GetWindow(container, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!(::GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE)) continue;
        const CRect r = rect_in(c, container);
        const int id = ::GetDlgCtrlID(c);
        // Controls with the id -1, as static texts commonly have, cannot be told apart from no hit
        // and are passed over.
        if (!r.PtInRect(at) || (id & 0xFFFF) == 0xFFFF) continue;
        if (center) {
            CRect s;
            ::GetWindowRect(c, &s);
            // Just x is set, in screen coordinates; the caller's y stays as it was.
            center->x = (s.left + s.right) / 2;
        }
        return id;
    }
    return -1;
}
