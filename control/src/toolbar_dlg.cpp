// The toolbar manager and the new-toolbar name dialog.
#include "ytoolbardlg.h"

#include "ccustomframe.h"
#include "module.h"
#include "ydockcontext.h"
#include "ystayactive.h"
#include "ytoolbar.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Runs the dialog that lists a frame's toolbars and dialog bars with check marks, and the small
// dialog that asks for a new toolbar's name. List items hold a bar's control id, not a pointer, so
// handlers look the bar up again in the frame and pass over one that has gone. OnInitDialog
// records the dialog in the frame and OnDestroy takes the record back; in between, floating
// toolbars are told to stay active. The commands act on the selected item at once. The manager
// deletes itself in PostNcDestroy, so code that runs after DestroyWindow may use only locals.
constexpr int kList = 1014, kName = 1016, kNameLabel = 1015, kNew = 4, kReset = 5, kDelete = 8,
              kCustomize = 6, kToolTips = 1012, kLarge = 1017, kColour = 1003;
// Every control the manager's code touches; a template without one of
// them is refused.
constexpr int kManagerControls[] = {kList, kName, kNameLabel, kNew, kReset, kDelete, kCustomize, kToolTips,
                                    kLarge, kColour, IDOK, IDCANCEL};
constexpr int kNameEdit = 1015;

// Dialog bars are told apart by their runtime class's name, so that the
// manager needs nothing else of them.
bool is_dialog_bar(const CObject* bar) {
    // The walk starts at the bar's own class and climbs to the root, so a class derived from
    // YDialogBar matches too. A null bar gives false.
    for (CRuntimeClass* c = bar ? bar->GetRuntimeClass() : nullptr; c;
         c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (std::strcmp(c->m_lpszClassName, "YDialogBar") == 0) return true;
    return false;
}

// The frame's list also holds other control bars, such as MFC's dock bars; this filter keeps them
// out of the manager's list and out of its style changes.
bool is_listed_kind(const CObject* bar) {
    return bar && (bar->IsKindOf(RUNTIME_CLASS(YToolBar)) || is_dialog_bar(bar));
}

// The floating frame holding bar (in), or null when it is docked.
CWnd* floating_frame_of(CControlBar* bar) {
    // Only for a floating bar is the dock bar's parent the small frame around it. For a docked bar
    // the same step would reach the main frame, which OnDelete would then destroy, so IsFloating
    // has to be asked first.
    if (!bar->m_hWnd || !bar->IsFloating() || !bar->m_pDockBar) return nullptr;
    return bar->m_pDockBar->GetParent();
}

void show(CWnd* dialog, int id, bool visible) {
    if (CWnd* c = dialog->GetDlgItem(id)) c->ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void enable(CWnd* dialog, int id, bool on) {
    if (CWnd* c = dialog->GetDlgItem(id)) c->EnableWindow(on);
}

// The tick is read from the control itself, so there is no member to keep in step. Any state other
// than ticked counts as off.
BOOL checked(CWnd* dialog, int id) {
    return ::SendDlgItemMessageA(dialog->m_hWnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The name a new toolbar gets when none was typed: "Toolbar" and one more
// than both the count of non-default toolbars and the highest number
// already used in such a name.
CString next_toolbar_name(CCustomFrame* frame) {
    // With made toolbars "Toolbar1" and "Toolbar5", count is 2 and highest is 5, so the name is
    // "Toolbar6". With three made toolbars that bear other names, count is 3 and highest 0, which
    // gives "Toolbar4".
    int count = 0, highest = 0;
    for (INT_PTR i = 0; i < frame->m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(frame->m_listControlBars[i]);
        if (!bar || !bar->IsKindOf(RUNTIME_CLASS(YToolBar))) continue;
        auto* toolbar = static_cast<YToolBar*>(bar);
        // Default toolbars do not add to count, but their titles still take part in the search for
        // the highest number below.
        if (!toolbar->IsDefault()) ++count;
        CString text;
        if (toolbar->m_hWnd) toolbar->GetWindowText(text);
        int n = 0;
        if (std::sscanf(text, "Toolbar%d", &n) == 1 && n > highest) highest = n;
    }
    CString name;
    name.Format("%s%d", "Toolbar", (count > highest ? count : highest) + 1);
    return name;
}

} // namespace

IMPLEMENT_DYNAMIC(YToolbarDlg, CDialog)

BEGIN_MESSAGE_MAP(YToolbarDlg, CDialog)
ON_COMMAND(kNew, OnNew)
ON_LBN_SELCHANGE(kList, OnSelchangeToolbars)
ON_EN_KILLFOCUS(kName, OnKillfocusToolbarname)
ON_COMMAND(kDelete, OnDelete)
ON_COMMAND(kReset, OnReset)
ON_COMMAND(kCustomize, OnCustomize)
ON_COMMAND(kToolTips, OnTooltips)
ON_COMMAND(kLarge, OnSetButtonStyle)
ON_COMMAND(kColour, OnSetButtonStyle)
ON_NOTIFY(1, kList, OnCheckBox)
ON_WM_DESTROY()
ON_WM_NCACTIVATE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_STAYACTIVE, OnStayActive)
END_MESSAGE_MAP()

YToolbarDlg::YToolbarDlg(CWnd* parent)
    : CDialog(141, parent), m_bStayActive(FALSE), m_hWndFrame(parent ? parent->m_hWnd : nullptr) {}

YToolbarDlg::~YToolbarDlg() = default;

// The frame is found from its handle each time, so a frame that has been destroyed gives null
// instead of a stale pointer. FromHandlePermanent makes no temporary object, and the class test
// makes the downcast valid.
CCustomFrame* YToolbarDlg::Frame() const {
    CWnd* w = m_hWndFrame ? CWnd::FromHandlePermanent(m_hWndFrame) : nullptr;
    return w && w->IsKindOf(RUNTIME_CLASS(CCustomFrame)) ? static_cast<CCustomFrame*>(w) : nullptr;
}

// Goes from the selected row to its item data, a control id, and from there to the bar. The result
// is null without a selection or a frame, and callers test for it.
CControlBar* YToolbarDlg::SelectedBar() const {
    CCustomFrame* frame = Frame();
    const int at = m_lbToolbars.m_hWnd ? m_lbToolbars.GetCurSel() : LB_ERR;
    if (!frame || at < 0) return nullptr;
    return frame->GetControlBar(static_cast<UINT>(m_lbToolbars.GetItemData(at)));
}

void YToolbarDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kList, m_lbToolbars);
}

BOOL YToolbarDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches m_lbToolbars to its window. The tests
    // below read that window, so this has to come first.
    CDialog::OnInitDialog();
    if (!m_hWndFrame) m_hWndFrame = ::GetParent(m_hWnd); // made with Create's parent only
    CCustomFrame* frame = Frame();
    bool whole = frame && m_lbToolbars.m_hWnd;
    for (int id : kManagerControls)
        if (!::GetDlgItem(m_hWnd, id)) whole = false;
    // The list must be the check-list kind: items with strings, drawn by us.
    if (whole && (m_lbToolbars.GetStyle() & (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS)) !=
                     (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS))
        whole = false;
    if (!whole) return TRUE; // the frame finds it unrecorded and destroys it
    // The frame is touched only after every test has passed, so a refused dialog leaves nothing to
    // undo.
    frame->m_bCustomizing = TRUE;
    frame->m_hWndToolbarManager = m_hWnd;
    for (INT_PTR i = 0; i < frame->m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(frame->m_listControlBars[i]);
        if (is_listed_kind(bar) && bar->m_hWnd) AddToolbar(bar);
    }
    // Selecting by code sends no LBN_SELCHANGE, so the handler is called by hand to set up the
    // buttons and the name. In an empty list the selection fails and the handler returns at once.
    m_lbToolbars.SetCurSel(0);
    OnSelchangeToolbars();
    ::SendDlgItemMessageA(m_hWnd, kToolTips, BM_SETCHECK, frame->m_bToolTips ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendDlgItemMessageA(m_hWnd, kLarge, BM_SETCHECK, frame->m_bLargeButtons ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendDlgItemMessageA(m_hWnd, kColour, BM_SETCHECK, frame->m_bColorButtons ? BST_CHECKED : BST_UNCHECKED, 0);
    // Status 0 sets only the stay-active state of the floating frames and sends them no
    // WM_FLOATSTATUS.
    ActivateFloatingToolbars(TRUE, 0);
    CenterWindow();
    return TRUE;
}

void YToolbarDlg::AddToolbar(CControlBar* bar) {
    if (!bar || !bar->m_hWnd || !m_lbToolbars.m_hWnd) return;
    CString text;
    bar->GetWindowText(text);
    // The row comes from AddString because a sorting list may place the item anywhere. A negative
    // value means the item was not added, and then there is no row to give data to.
    const int at = m_lbToolbars.AddString(text);
    if (at < 0) return;
    m_lbToolbars.SetItemData(at, static_cast<DWORD_PTR>(bar->GetDlgCtrlID()));
    m_lbToolbars.SetCheck(at, bar->IsVisible() ? 1 : 0);
}

BOOL YToolbarDlg::RemoveToolbarFromList(CControlBar* bar) {
    if (!bar || !m_lbToolbars.m_hWnd) return FALSE;
    // The id is read from the bar's window, so callers must take the bar off the list before they
    // destroy it.
    const DWORD_PTR id = static_cast<DWORD_PTR>(bar->m_hWnd ? bar->GetDlgCtrlID() : 0);
    int item = -1;
    for (int i = 0; i < m_lbToolbars.GetCount() && item < 0; ++i)
        if (m_lbToolbars.GetItemData(i) == id) item = i;
    if (item < 0) return FALSE;
    // The item goes even without a selection: a stale item would later
    // toggle whichever bar takes its id.
    const int selected = m_lbToolbars.GetCurSel();
    m_lbToolbars.DeleteString(static_cast<UINT>(item));
    if (selected >= 0) {
        const int count = m_lbToolbars.GetCount();
        if (count > 0) {
            // The same row stays selected where possible. If row 3 of 4 was selected, 3 items
            // remain, 3 < 3 fails and row 2 is taken; row 1 would stay row 1, with whatever item
            // is there now.
            m_lbToolbars.SetCurSel(selected < count ? selected : count - 1);
            OnSelchangeToolbars();
        }
    }
    return TRUE;
}

// Works in two passes: it first collects the handles of the floating frames, then sets their state
// and, for a non-zero floatStatus, sends it on. A frame that holds two listed bars is collected
// twice and simply gets the same state again.
void YToolbarDlg::ActivateFloatingToolbars(BOOL stayActive, UINT floatStatus) {
    m_bStayActive = stayActive;
    CCustomFrame* frame = Frame();
    if (!frame) return;
    // Handles first: a floating frame told of its state may change the
    // frame's list.
    CPtrArray floating;
    for (INT_PTR i = 0; i < frame->m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(frame->m_listControlBars[i]);
        if (!is_listed_kind(bar)) continue;
        if (CWnd* f = floating_frame_of(bar)) floating.Add(f->m_hWnd);
    }
    for (INT_PTR i = 0; i < floating.GetSize(); ++i) {
        const HWND h = static_cast<HWND>(floating[i]);
        // A message sent to an earlier frame may have destroyed this one.
        if (!::IsWindow(h)) continue;
        YStayActive::SetStayActive(h, stayActive);
        if (floatStatus) ::SendMessageA(h, WM_FLOATSTATUS, floatStatus, 0);
    }
}

// Fits the controls to the kind of bar. A default toolbar can be reset but not renamed or deleted,
// a made one can be renamed and deleted but not reset, and for a dialog bar or a bar that has gone
// all of these are disabled.
void YToolbarDlg::OnSelchangeToolbars() {
    const int at = m_lbToolbars.GetCurSel();
    if (at < 0) return;
    CControlBar* bar = SelectedBar();
    if (!bar || !bar->IsKindOf(RUNTIME_CLASS(YToolBar))) {
        enable(this, kDelete, false);
        enable(this, kReset, false);
        enable(this, kNameLabel, false);
        enable(this, kName, false);
    } else if (static_cast<YToolBar*>(bar)->IsDefault()) {
        // Reset and Delete are shown in turn: each of these two branches hides one and shows the
        // other.
        show(this, kDelete, false);
        enable(this, kReset, true);
        show(this, kReset, true);
        enable(this, kNameLabel, false);
        enable(this, kName, false);
    } else {
        show(this, kReset, false);
        enable(this, kDelete, true);
        show(this, kDelete, true);
        enable(this, kNameLabel, true);
        enable(this, kName, true);
    }
    CString text;
    m_lbToolbars.GetText(at, text);
    ::SetDlgItemTextA(m_hWnd, kName, text);
}

// Renames the selected toolbar when the edit loses the focus; OnOK also calls it directly. Default
// toolbars and dialog bars keep their names.
void YToolbarDlg::OnKillfocusToolbarname() {
    const int at = m_lbToolbars.m_hWnd ? m_lbToolbars.GetCurSel() : LB_ERR;
    CControlBar* bar = SelectedBar();
    if (at < 0 || !bar || !bar->IsKindOf(RUNTIME_CLASS(YToolBar)) || static_cast<YToolBar*>(bar)->IsDefault())
        return;
    // Room for 255 characters and the terminator; a longer name is cut there.
    char buffer[256] = {};
    ::GetDlgItemTextA(m_hWnd, kName, buffer, sizeof buffer);
    CString old;
    m_lbToolbars.GetText(at, old);
    // A toolbar without a name could not be told apart: it keeps the old.
    if (!buffer[0]) {
        ::SetDlgItemTextA(m_hWnd, kName, old);
        return;
    }
    if (old == buffer) return;
    // A list box cannot change an item's text, so the item is replaced, and its data and tick are
    // saved first to be put on the new one.
    const DWORD_PTR data = m_lbToolbars.GetItemData(at);
    const int check = m_lbToolbars.GetCheck(at);
    const int placed = m_lbToolbars.InsertString(at, buffer);
    if (placed < 0) return; // out of memory: the old name stays
    // The new item went in at the old one's row and pushed it down by one: for row 2, the new name
    // is at 2 and the old at 3. Inserting before deleting is what lets a failed insert leave the
    // list as it was.
    m_lbToolbars.DeleteString(static_cast<UINT>(at + 1));
    m_lbToolbars.SetItemData(placed, data);
    m_lbToolbars.SetCheck(placed, check);
    m_lbToolbars.SetCurSel(placed);
    bar->SetWindowText(buffer);
    // MFC's floating frame copies its title from the dock bar when it lays itself out, so the dock
    // bar needs the new name too or the old title would come back.
    if (bar->m_pDockBar) bar->m_pDockBar->SetWindowText(buffer);
    if (CWnd* floating = floating_frame_of(bar)) floating->SetWindowText(buffer);
}

// Passes on only the id of the bar whose box was clicked; the frame does the rest. The row is
// checked against the list because it comes from the notification.
void YToolbarDlg::OnCheckBox(NMHDR* header, LRESULT* result) {
    const auto* note = reinterpret_cast<const NMCHECKBOX*>(header);
    if (result) *result = 0;
    CCustomFrame* frame = Frame();
    if (!frame || !note || note->nIndex < 0 || note->nIndex >= m_lbToolbars.GetCount()) return;
    frame->OnBarCheck(static_cast<UINT>(m_lbToolbars.GetItemData(note->nIndex)));
}

void YToolbarDlg::OnNew() {
    // The floating toolbars are shown as inactive while the modal name dialog is up; the paths
    // that return to this dialog switch them back on.
    ActivateFloatingToolbars(FALSE, FS_DEACTIVATE);
    // This object can be deleted while DoModal runs, so the handle is kept in a local and tested
    // before any member is used.
    const HWND self = m_hWnd;
    YToolbarNameDlg name(this);
    // DoModal finds its template through the current resource handle. The previous one is put back
    // before the first return, so that later loads are not affected.
    const HINSTANCE previous = YSwapResourceHandle();
    const INT_PTR answer = name.DoModal();
    AfxSetResourceHandle(previous);
    if (!::IsWindow(self)) return; // closed while the name was asked for
    CCustomFrame* frame = Frame();
    if (answer != IDOK || !frame) {
        ActivateFloatingToolbars(TRUE, FS_ACTIVATE);
        return;
    }
    // The name can be empty even after OK, when text was typed and then erased; a generated name
    // is used then.
    const CString text = name.m_strName.IsEmpty() ? next_toolbar_name(frame) : name.m_strName;
    auto* bar = new (std::nothrow) YToolBar;
    bool made = bar && bar->Create(frame, text, nullptr, 1, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP);
    if (made) {
        // From here destroying the window also deletes the object. Until Create has succeeded the
        // flag stays off, and the failure branch deletes the bar itself.
        bar->m_bAutoDelete = TRUE;
        CRect at;
        frame->GetWindowRect(&at);
        try {
            // The bar floats just inside the frame's corner: for a frame at (100, 80) it goes to
            // (110, 85).
            frame->FloatControlBar(bar, CPoint(at.left + 10, at.top + 5), CBRS_ALIGN_TOP);
        } catch (CException* e) {
            e->Delete();
            bar->DestroyWindow(); // deletes it
            bar = nullptr;
            made = false;
        }
    } else {
        delete bar;
    }
    if (!made) {
        ActivateFloatingToolbars(TRUE, FS_ACTIVATE);
        return;
    }
    AddToolbar(bar);
    // This destroys the dialog and deletes the object, so nothing may follow it.
    OnCustomize();
}

void YToolbarDlg::OnDelete() {
    CControlBar* bar = SelectedBar();
    CCustomFrame* frame = Frame();
    if (!bar || !frame || !bar->IsKindOf(RUNTIME_CLASS(YToolBar)) || static_cast<YToolBar*>(bar)->IsDefault())
        return;
    auto* toolbar = static_cast<YToolBar*>(bar);
    RemoveToolbarFromList(toolbar);
    // The focus is cleared while the toolbar still exists, so that it does not go on naming a
    // destroyed one.
    YToolBar::ClearActiveFocus(toolbar);
    if (CWnd* floating = floating_frame_of(toolbar)) {
        floating->DestroyWindow(); // the toolbar with it
        return;
    }
    // A docked toolbar is taken out of its dock bar before it is destroyed, so that the dock bar
    // keeps no pointer to it; RecalcLayout then closes the gap.
    if (toolbar->m_pDockBar) toolbar->m_pDockBar->RemoveControlBar(toolbar);
    toolbar->DestroyWindow();
    frame->RecalcLayout();
}

void YToolbarDlg::OnReset() {
    CControlBar* bar = SelectedBar();
    if (!bar || !bar->IsKindOf(RUNTIME_CLASS(YToolBar))) return;
    auto* toolbar = static_cast<YToolBar*>(bar);
    // The focus names a button by index, and that index may mean another button once the default
    // ids are back.
    YToolBar::ClearActiveFocus(toolbar);
    toolbar->SetButtonIDs(toolbar->m_arrDefaultIDs.GetData(), static_cast<int>(toolbar->m_arrDefaultIDs.GetSize()));
    if (CFrameWnd* f = toolbar->GetDockingFrame()) f->RecalcLayout();
    toolbar->Invalidate();
}

void YToolbarDlg::OnTooltips() {
    CCustomFrame* frame = Frame();
    if (!frame) return;
    frame->m_bToolTips = checked(this, kToolTips);
    const DWORD tips = CBRS_TOOLTIPS | CBRS_FLYBY;
    for (int i = 0; i < m_lbToolbars.GetCount(); ++i) {
        CControlBar* bar = frame->GetControlBar(static_cast<UINT>(m_lbToolbars.GetItemData(i)));
        if (!is_listed_kind(bar)) continue;
        const DWORD style = bar->GetBarStyle();
        // Only the two tip flags change; the bar's other style bits are kept.
        bar->SetBarStyle(frame->m_bToolTips ? style | tips : style & ~tips);
    }
}

// Serves both check boxes, so it reads both each time and sets the sizes again even when only the
// colour changed.
void YToolbarDlg::OnSetButtonStyle() {
    CCustomFrame* frame = Frame();
    if (!frame) return;
    frame->m_bLargeButtons = checked(this, kLarge);
    frame->m_bColorButtons = checked(this, kColour);
    // In both settings the button is 8 wider and 7 higher than its image: 32 by 30 around 24 by
    // 23, or 24 by 22 around 16 by 15. MFC asks for at least 7 and 6 more, so change the sizes in
    // pairs.
    const CSize button = frame->m_bLargeButtons ? CSize(32, 30) : CSize(24, 22);
    const CSize image = frame->m_bLargeButtons ? CSize(24, 23) : CSize(16, 15);
    for (int i = 0; i < m_lbToolbars.GetCount(); ++i) {
        CControlBar* bar = frame->GetControlBar(static_cast<UINT>(m_lbToolbars.GetItemData(i)));
        if (!is_listed_kind(bar)) continue;
        if (bar->IsKindOf(RUNTIME_CLASS(YToolBar))) static_cast<YToolBar*>(bar)->SetSizes(button, image);
        // The layout is put off, so several bars in one frame do not each force a new one.
        if (CFrameWnd* f = bar->GetDockingFrame()) f->DelayRecalcLayout(TRUE);
    }
}

void YToolbarDlg::OnCustomize() {
    // The object goes with its window: the frame is told through its handle.
    const HWND frame = m_hWndFrame;
    DestroyWindow();
    // By now OnDestroy has cleared the frame's record of this dialog, so the frame gets the
    // message with no manager open.
    if (::IsWindow(frame)) ::SendMessageA(frame, WM_DISPLAYTOOLBARCUSTOMIZE, 0, 0);
}

void YToolbarDlg::OnOK() {
    // A name still being typed counts: its edit loses the focus only once
    // the list is gone.
    const HWND focus = ::GetFocus();
    if (focus && focus == ::GetDlgItem(m_hWnd, kName)) OnKillfocusToolbarname();
    const HWND self = m_hWnd;
    // The parent may destroy this dialog while it handles the message, hence the handle kept above
    // and the test below.
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_CUSTOMIZEDONE);
    if (::IsWindow(self)) DestroyWindow();
}

// Changes take effect as they are made, so there is nothing for Cancel to take back and it closes
// like OK.
void YToolbarDlg::OnCancel() {
    OnOK();
}

void YToolbarDlg::OnDestroy() {
    CDialog::OnDestroy();
    CCustomFrame* frame = Frame();
    // The frame's state is cleared only if it records this very window; a dialog refused in
    // OnInitDialog must not end the customising of another one.
    if (frame && frame->m_hWndToolbarManager == m_hWnd) {
        frame->m_bCustomizing = FALSE;
        frame->m_hWndToolbarManager = nullptr;
        YToolBar::ClearActiveFocus(nullptr);
        ActivateFloatingToolbars(FALSE, FS_ACTIVATE);
    }
    // A popup has an owner and a child has a parent; whichever is found gets its title bar drawn
    // as active again.
    HWND back = ::GetWindow(m_hWnd, GW_OWNER);
    if (!back) back = ::GetParent(m_hWnd);
    if (back) ::SendMessageA(back, WM_NCACTIVATE, TRUE, 0);
}

void YToolbarDlg::PostNcDestroy() {
    // Tells whoever set the pointer that the object is gone. It is read from a member, so this
    // must come before the delete.
    if (m_pDestroyed) *m_pDestroyed = true;
    delete this;
}

BOOL YToolbarDlg::OnNcActivate(BOOL active) {
    return CDialog::OnNcActivate(active);
}

void YToolbarDlg::OnActivateApp(BOOL active, DWORD thread) {
    // The stay-active state follows the application: when another program comes to the front, the
    // floating toolbars are told to look inactive too.
    ActivateFloatingToolbars(active, active ? FS_ACTIVATE : FS_DEACTIVATE);
    SendMessage(WM_NCACTIVATE, active);
    CDialog::OnActivateApp(active, thread);
}

LRESULT YToolbarDlg::OnStayActive(WPARAM wParam, LPARAM) {
    m_bStayActive = static_cast<BOOL>(wParam);
    return 1;
}

// The name dialog

BEGIN_MESSAGE_MAP(YToolbarNameDlg, CDialog)
ON_EN_CHANGE(kNameEdit, OnChangeName)
END_MESSAGE_MAP()

YToolbarNameDlg::YToolbarNameDlg(CWnd* parent) : CDialog(142, parent) {}

YToolbarNameDlg::~YToolbarNameDlg() = default;

void YToolbarNameDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // On OK this moves the typed text into m_strName, where OnNew reads it after DoModal.
    DDX_Text(dx, kNameEdit, m_strName);
}

BOOL YToolbarNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!GetDlgItem(kNameEdit) || !GetDlgItem(IDOK)) {
        EndDialog(-1); // a template without them cannot name anything
        return FALSE;
    }
    if (CWnd* edit = GetDlgItem(kNameEdit)) edit->SetFocus();
    enable(this, IDOK, false);
    CenterWindow();
    // FALSE tells Windows that the focus has been set here; TRUE would let it move the focus to
    // its own choice of control.
    return FALSE;
}

// Any edit enables OK, even one that leaves the field empty.
void YToolbarNameDlg::OnChangeName() {
    enable(this, IDOK, true);
}
