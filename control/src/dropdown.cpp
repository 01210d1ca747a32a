// The pickers' common pop-up, the text picker, and the style, pattern and
// arrow pickers with the dash-style table.
#include "ydropdown.h"

#include "dash_styles.h"

#include "lettering.h"
#include "module.h"
#include "picker_loop.h"
#include "ybutton.h"
#include "ystayactive.h"

#include <algorithm>
#include <cstddef>

// These checks stop the build if padding or a new member changes the record's layout. With 4-byte
// ints and 8-byte doubles it takes 8 + 48 = 56 bytes.
static_assert(sizeof(tagDashStyleStr) == 2 * sizeof(int) + 6 * sizeof(double), "two ints and six doubles");
static_assert(offsetof(tagDashStyleStr, kind) == 0 && offsetof(tagDashStyleStr, count) == sizeof(int) &&
                  offsetof(tagDashStyleStr, entries) == 2 * sizeof(int),
              "kind, count, then the entries");

// A record's position is its row in the style picker's list. Count says how many entries are used,
// and the rest are zero. dash_style_index finds the row again from the kind, the count and one
// telling entry, so a change here has to be matched there.
const tagDashStyleStr kDashStyles[11] = {
    {0, 0, {0, 0, 0, 0, 0, 0}},
    {0, 2, {0.007, 0.00175, 0, 0, 0, 0}},
    {0, 4, {0.014, 0.00175, 0.00175, 0.00175, 0, 0}},
    {1, 6, {0.014, 0.00175, 0.00175, 0.00175, 0.014, 0.00175}},
    {0, 6, {0.014, 0.00175, 0.00175, 0.00175, 0.00175, 0.00175}},
    {0, 2, {-1.0, 0.00175, 0, 0, 0, 0}},
    {0, 4, {0.007, 0.00175, -1.0, 0.00175, 0, 0}},
    {0, 6, {0.014, 0.00175, 0.014, 0.00175, -1.0, 0.00175}},
    {0, 6, {0.014, 0.00175, -1.0, 0.00175, -1.0, 0.00175}},
    {0, 2, {0.014, 0.007, 0, 0, 0, 0}},
    {1, 4, {0.0, 0.003175, 0.003175, 0.003175, 0, 0}},
};

namespace {

constexpr UINT kListId = 1;
// WS_VISIBLE is missing because make_list shows the list once it is filled and sized.
// LBS_NOINTEGRALHEIGHT keeps Windows from cutting the height down to whole rows.
constexpr DWORD kListStyle = WS_CHILD | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED;
constexpr int kListWidth = 117, kRowHeight = 17;
constexpr UINT kNothingName = 158, kTextItemName = 57607, kFirstStyleName = 192;
constexpr int kFirstStyleBitmap = 213;
// The order is the order of the rows, and a row's index is what the owner gets when it is picked.
// The counts passed to make_list, 8 for this table and 7 for the next, have to follow its length.
const int kPatterns[] = {167, 168, 173, 169, 170, 171, 172, -1};
const int kArrows[] = {188, 179, 181, 209, 210, 211, -1};

// The window grown from client size (in) by window's (in) frame.
CSize outer(CWnd& window, int width, int height, UINT adjust = CWnd::adjustBorder) {
    CRect r(0, 0, width, height);
    window.CalcWindowRect(&r, adjust);
    return r.Size();
}

// Makes list (in) of picker (in) with the font (in) and items (in); sized
// to rows (in) of row height (in) and shown at the margins. False when the
// list cannot be made.
template <class List>
bool make_list(CWnd& picker, List& list, HFONT font, const int* items, int count, int rowHeight, int margin) {
    if (!list.Create(kListStyle, CRect(0, 0, 0, 0), &picker, kListId)) return false;
    // The list does not own the font, so the picker must keep it alive as long as the list's
    // window.
    if (font) list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (int i = 0; i < count; ++i)
        list.AddBitmap(items[i]);
    // The client height is the row count times the row height, so eight rows of 17 give 136, and
    // the list's border is added outside that.
    const CSize size = outer(list, kListWidth, count * rowHeight);
    list.SetWindowPos(nullptr, margin, margin, size.cx, size.cy,
                      SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void size_client(CWnd& window, int width, int height) {
    const CSize size = outer(window, width, height);
    window.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A CWnd can keep a handle whose window is gone, so both the handle and the window are tested
// before use.
HWND safe(const CWnd& w) {
    return w.m_hWnd && ::IsWindow(w.m_hWnd) ? w.m_hWnd : nullptr;
}

// -1 stands both for a list without a selection and for one that was never made or is already
// destroyed.
int list_selection(const CListBox& list) {
    return safe(list) ? list.GetCurSel() : -1;
}

// The window is hidden rather than destroyed, so the picker can be shown again with its list and
// selection. The capture and the frame's stay-active flag are given back even if the window is
// already gone.
void hide_and_release(CWnd& popup, HWND frame) {
    if (safe(popup)) popup.ShowWindow(SW_HIDE);
    ::ReleaseCapture();
    YStayActive::SetStayActive(frame, FALSE);
}

HWND frame_of(CWnd& w) {
    if (!safe(w)) return nullptr;
    CFrameWnd* frame = w.GetParentFrame();
    return frame ? frame->m_hWnd : nullptr;
}

// The framework asks this of the active window when a frame is about to lose its active look.
// Answering 1 to FS_SYNCACTIVE keeps the frame's caption drawn active while the picker is up.
LRESULT float_status(WPARAM flags) {
    return flags == FS_SYNCACTIVE ? 1 : 0;
}

} // namespace

// YDropdown

BEGIN_MESSAGE_MAP(YDropdown, CWnd)
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_QUERY3DCONTROLS, OnQuery3dControls)
END_MESSAGE_MAP()

YDropdown::YDropdown() : m_pOwner(nullptr), m_nHorzMargin(3), m_nVertMargin(3), m_hOwnerWnd(nullptr) {}

YDropdown::~YDropdown() = default;

int YDropdown::Create(CWnd* owner) {
    // The owner is stored first because the derived classes' OnCreate, which builds the list, runs
    // inside create_popup.
    m_pOwner = owner;
    m_hOwnerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    return control_detail::create_popup(*this, m_hOwnerWnd) ? 1 : 0;
}

int YDropdown::HitTest(const CListBox& list, CPoint point) {
    return control_detail::item_under(list.m_hWnd, point);
}

HWND YDropdown::OwnerWindow() const {
    return m_hOwnerWnd;
}

HWND YDropdown::HostFrame() {
    return frame_of(*this);
}

// A click on the picker must not take the activation from the frame, but it is still delivered.
int YDropdown::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}

void YDropdown::OnActivateApp(BOOL active, DWORD thread) {
    // The handle is copied before the base class call, which may destroy the window; HostFrame is
    // asked only if it still exists.
    const HWND self = m_hWnd;
    CWnd::OnActivateApp(active, thread);
    if (!active && ::IsWindow(self)) control_detail::picker_deactivated(self, HostFrame());
}

// YTextDropdown

BEGIN_MESSAGE_MAP(YTextDropdown, CListBox)
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATEAPP()
ON_WM_CREATE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

YTextDropdown::YTextDropdown() : m_pOwner(nullptr), m_hOwnerWnd(nullptr) {}

YTextDropdown::~YTextDropdown() = default;

int YTextDropdown::Create(CWnd* owner) {
    // Unlike the YDropdown pickers, this one is itself the list box: a pop-up of sorted strings
    // with no child window and no owner drawing.
    m_pOwner = owner;
    m_hOwnerWnd = owner ? owner->GetSafeHwnd() : nullptr;
    return CreateEx(0, "Listbox", nullptr,
                    WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_SORT |
                        LBS_NOTIFY,
                    0, 0, 0, 0, m_hOwnerWnd, nullptr)
               ? 1
               : 0;
}

int YTextDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (CListBox::OnCreate(cs) == -1) return -1;
    // The window is created with size 0 and gets its size here, from a client area of 117 by 85.
    const CSize size = outer(*this, kListWidth, 85, CWnd::adjustOutside);
    SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

int YTextDropdown::HitTest(CPoint point) {
    return control_detail::item_under(m_hWnd, point);
}

HWND YTextDropdown::HostFrame() {
    return frame_of(*this);
}

void YTextDropdown::Cleanup() {
    hide_and_release(*this, HostFrame());
}

int YTextDropdown::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}

void YTextDropdown::OnActivateApp(BOOL active, DWORD thread) {
    const HWND self = m_hWnd;
    CListBox::OnActivateApp(active, thread);
    if (!active && ::IsWindow(self)) control_detail::picker_deactivated(self, HostFrame());
}

// The base class is not called: the row goes to the owner as a message, with -1 if none is
// selected. Closing the picker is not done here.
void YTextDropdown::OnLButtonUp(UINT, CPoint) {
    ::SendMessageA(m_hOwnerWnd, WM_WEIGHTPICKED, static_cast<WPARAM>(GetCurSel()), 0);
}

LRESULT YTextDropdown::OnFloatStatus(WPARAM flags, LPARAM) {
    return float_status(flags);
}

int YTextDropdown::ShowDropDown(YButton* button) {
    control_detail::PickerLoop loop;
    loop.list = safe(*this);
    loop.non_client = false;
    loop.skip_first_move = true;
    loop.translate_keys = true;
    loop.keys = control_detail::NavKeys::table;
    // The loop's callbacks work from this copied handle. Selecting goes through a message and
    // cleanup tests the window first, so neither touches the object once its window has been
    // destroyed.
    const HWND self = m_hWnd;
    loop.select = [self](int index) { ::SendMessageA(self, LB_SETCURSEL, static_cast<WPARAM>(index), 0); };
    loop.cleanup = [this, self] {
        if (::IsWindow(self)) Cleanup();
    };
    return control_detail::drop_down(this, button, loop, true);
}

// YStyleDropdown

BEGIN_MESSAGE_MAP(YStyleDropdown, YDropdown)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

YStyleDropdown::YStyleDropdown() : m_nTextHeight(20), m_hFont(nullptr), m_rectNameBox{0, 0, 0, 0} {}

YStyleDropdown::~YStyleDropdown() {
    // The window first: its list draws with the font.
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

// The font comes first because the height of the rows and of the name box is taken from it;
// without one the constructor's text height of 20 stays.
int YStyleDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (YDropdown::OnCreate(cs) == -1) return -1;
    if (!m_hFont) m_hFont = control_detail::make_picker_font();
    if (m_hFont) {
        m_nTextHeight = control_detail::font_height(m_hFont) + 4;
        // A row is at least 17 high and grows with a taller font: an extent of 20 gives 20, one of
        // 14 gives 17. It is set before the list is created because Windows asks a list with
        // LBS_OWNERDRAWFIXED for its row height at that time.
        m_wndList.m_nItemHeight =
            std::max<int>(control_detail::string_extent(m_hFont, kTextItemName).cy, kRowHeight);
    }
    int styles[11];
    for (int i = 0; i < 11; ++i)
        styles[i] = kFirstStyleBitmap + i;
    // Returning 0 still lets the creation succeed. The picker then has no list, and GetIndex
    // reports -1.
    if (!make_list(*this, m_wndList, m_hFont, styles, 11, kRowHeight, m_nHorzMargin)) return 0;
    CRect list;
    m_wndList.GetWindowRect(&list);
    // The 4 extra pixels are the gap between the list and the name box. With margins of 3, a text
    // height of 20 and a list 189 high the client height is 6 + 20 + 189 + 4 = 219: the list
    // covers 3 to 192 and the box 196 to 216.
    size_client(*this, 2 * m_nHorzMargin + list.Width(),
                2 * m_nVertMargin + m_nTextHeight + list.Height() + 4);
    CRect box;
    GetClientRect(&box);
    box.DeflateRect(m_nHorzMargin, m_nVertMargin);
    // The name box is measured up from the bottom margin, which puts it below the list.
    box.top = box.bottom - m_nTextHeight;
    m_rectNameBox = box;
    return 0;
}

// Only the name box is painted here, as the list is a window of its own. The name follows the
// current selection, so SetCurSel has to invalidate the box whenever it changes the row.
void YStyleDropdown::OnPaint() {
    CPaintDC dc(this);
    CRect box(m_rectNameBox);
    dc.Draw3dRect(&box, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CRect inside(box);
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
    const int index = GetIndex();
    UINT id = kNothingName;
    // Item data is unsigned, so it is cast before the comparison with -1. Other rows take their
    // name by position: row 3 loads string 192 + 3 = 195.
    if (index >= 0)
        id = static_cast<LONG_PTR>(m_wndList.GetItemData(index)) == -1
                 ? kTextItemName
                 : kFirstStyleName + static_cast<UINT>(index);
    GUserText name;
    name.LoadStringResource(YGetResourceHandle(), id);
    const char* text = name;
    CRect t(box);
    t.left += 2;
    HGDIOBJ old = m_hFont ? ::SelectObject(dc.m_hDC, m_hFont) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText(text ? text : "", -1, &t, DT_SINGLELINE | DT_VCENTER);
    // The old font goes back before the DC is released, so m_hFont is never left selected in it.
    if (old) ::SelectObject(dc.m_hDC, old);
}

void YStyleDropdown::OnLButtonUp(UINT, CPoint) {
    ::SendMessageA(OwnerWindow(), WM_STYLEPICKED, static_cast<WPARAM>(GetIndex()), 0);
}

int YStyleDropdown::GetIndex() {
    return list_selection(m_wndList);
}

void YStyleDropdown::SetIndex(int index) {
    SetCurSel(index);
}

void YStyleDropdown::SetCurSel(int index) {
    if (!safe(m_wndList)) return;
    m_wndList.SetCurSel(index);
    // No background erase is needed, since OnPaint fills the box itself; this avoids a flicker.
    if (safe(*this)) InvalidateRect(&m_rectNameBox, FALSE);
}

int dash_style_record(int index, tagDashStyleStr* record) {
    // Index -1, which GetIndex gives without a selection, ends here too, and the caller's record
    // is left untouched.
    if (index < 0 || index > 10 || !record) return 0;
    *record = kDashStyles[index];
    return 1;
}

// This is the inverse of kDashStyles: {0, 4, {0.007, ...}} gives 6, and a kind or count outside
// the table gives -1. The entries are compared exactly, which works for values written as the same
// literals; a rounded or computed one may miss its row.
int dash_style_index(const tagDashStyleStr& record) {
    int index = -1;
    const double first = record.entries[0], third = record.entries[2];
    if (record.kind == 1) {
        index = record.count == 6 ? 3 : record.count == 4 ? 10 : -1;
    } else if (record.kind == 0) {
        switch (record.count) {
        case 0:
            index = 0;
            break;
        case 2:
            // With two entries, a first one that is neither 0.007 nor 0.014 counts as row 5,
            // whatever its value.
            index = first == 0.007 ? 1 : first == 0.014 ? 9 : 5;
            break;
        case 4:
            index = first == 0.014 ? 2 : first == 0.007 ? 6 : -1;
            break;
        case 6:
            // Rows 4, 7 and 8 start with the same entry, so the third tells them apart; a value
            // other than the two tested falls to row 8.
            index = third == 0.00175 ? 4 : third == 0.014 ? 7 : 8;
            break;
        default:
            break;
        }
    }
    return index;
}

int YStyleDropdown::GetDashStyle(tagDashStyleStr* record) {
    return dash_style_record(GetIndex(), record);
}

void YStyleDropdown::SetDashStyle(tagDashStyleStr record) {
    const int index = dash_style_index(record);
    // An unknown record gives -1, which clears the list's selection.
    if (safe(m_wndList)) m_wndList.SetCurSel(index);
}

void YStyleDropdown::Cleanup() {
    hide_and_release(*this, HostFrame());
}

int YStyleDropdown::ShowDropDown(YButton* button) {
    control_detail::PickerLoop loop;
    loop.list = safe(m_wndList);
    loop.skip_first_move = true;
    // The name box has to follow the row during the loop, so the selection goes through SetCurSel,
    // which invalidates it.
    control_detail::call_while_alive(loop, this, &YStyleDropdown::SetCurSel, &YStyleDropdown::Cleanup);
    // This picker leaves the frame's flag as it is.
    return control_detail::drop_down(this, button, loop, false);
}

// YPatternDropdown and YArrowDropdown

BEGIN_MESSAGE_MAP(YPatternDropdown, YDropdown)
ON_WM_CREATE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

YPatternDropdown::YPatternDropdown() : m_hFont(nullptr) {}

YPatternDropdown::~YPatternDropdown() {
    // The window goes while the object is still whole and before the font its list uses is
    // deleted.
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

int YPatternDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (YDropdown::OnCreate(cs) == -1) return -1;
    if (!m_hFont) m_hFont = control_detail::make_picker_font();
    if (!make_list(*this, m_wndList, m_hFont, kPatterns, 8, kRowHeight, m_nHorzMargin)) return 0;
    CRect list;
    m_wndList.GetWindowRect(&list);
    // There is no name box here, so the client area is just the list and the margins.
    size_client(*this, 2 * m_nHorzMargin + list.Width(), 2 * m_nVertMargin + list.Height());
    return 0;
}

void YPatternDropdown::SetCurSel(int index) {
    // Choosing the row that is already current sends no selection message, so moves within one row
    // do not redraw it.
    if (safe(m_wndList) && index != m_wndList.GetCurSel()) m_wndList.SetCurSel(index);
}

void YPatternDropdown::Cleanup() {
    hide_and_release(*this, HostFrame());
}

void YPatternDropdown::OnLButtonUp(UINT, CPoint) {
    ::SendMessageA(OwnerWindow(), WM_PATTERNPICKED, static_cast<WPARAM>(list_selection(m_wndList)), 0);
}

LRESULT YPatternDropdown::OnFloatStatus(WPARAM flags, LPARAM) {
    return float_status(flags);
}

int YPatternDropdown::ShowDropDown(YButton* button) {
    control_detail::PickerLoop loop;
    loop.list = safe(m_wndList);
    loop.repost_outside = true;
    control_detail::call_while_alive(loop, this, &YPatternDropdown::SetCurSel, &YPatternDropdown::Cleanup);
    // The last argument is true here and false in YStyleDropdown, which leaves the frame's flag
    // alone.
    return control_detail::drop_down(this, button, loop, true);
}

BEGIN_MESSAGE_MAP(YArrowDropdown, YDropdown)
ON_WM_CREATE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

YArrowDropdown::YArrowDropdown() : m_hFont(nullptr) {}

YArrowDropdown::~YArrowDropdown() {
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

int YArrowDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (YDropdown::OnCreate(cs) == -1) return -1;
    if (!m_hFont) m_hFont = control_detail::make_picker_font();
    // 13 is the row height without a font and the least with one. It is also passed to make_list,
    // so the list grows with the text: seven rows of 16 need 112, of 13 only 91.
    m_wndList.m_nItemHeight = 13;
    if (m_hFont)
        m_wndList.m_nItemHeight = std::max<int>(control_detail::string_extent(m_hFont, kTextItemName).cy, 13);
    if (!make_list(*this, m_wndList, m_hFont, kArrows, 7, m_wndList.m_nItemHeight, m_nHorzMargin)) return 0;
    CRect list;
    m_wndList.GetWindowRect(&list);
    size_client(*this, 2 * m_nHorzMargin + list.Width(), 2 * m_nVertMargin + list.Height());
    return 0;
}

int YArrowDropdown::GetIndex() {
    return list_selection(m_wndList);
}

void YArrowDropdown::SetIndex(int index) {
    // SetCurSel ignores the call if the list does not exist, so an index set before Create is
    // lost.
    SetCurSel(index);
}

void YArrowDropdown::SetCurSel(int index) {
    if (safe(m_wndList) && index != m_wndList.GetCurSel()) m_wndList.SetCurSel(index);
}

void YArrowDropdown::Cleanup() {
    hide_and_release(*this, HostFrame());
}

// The owner gets the row's index, not its bitmap number, and -1 if no row is selected.
void YArrowDropdown::OnLButtonUp(UINT, CPoint) {
    ::SendMessageA(OwnerWindow(), WM_ARROWPICKED, static_cast<WPARAM>(GetIndex()), 0);
}

LRESULT YArrowDropdown::OnFloatStatus(WPARAM flags, LPARAM) {
    return float_status(flags);
}

int YArrowDropdown::ShowDropDown(YButton* button) {
    control_detail::PickerLoop loop;
    loop.list = safe(m_wndList);
    loop.repost_outside = true;
    control_detail::call_while_alive(loop, this, &YArrowDropdown::SetCurSel, &YArrowDropdown::Cleanup);
    return control_detail::drop_down(this, button, loop, true);
}
