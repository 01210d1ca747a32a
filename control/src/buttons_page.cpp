// YToolbarButtonsPage: the customise sheet's page of command categories and
// their palettes, the description of the command under the mouse, and the
// frame's customise mode while the page is active.
#include "ycustomizedlg.h"

#include "ccustomframe.h"
#include "customize_detail.h"
#include "module.h"

#include <memory>
#include <new>

// Text for the description line arrives as WM_SETMESSAGESTRING, with a command id in wParam or a
// ready string in lParam. OnSetMessageString passes both to SetDescription, so a sender needs only
// the page's window handle.
BEGIN_MESSAGE_MAP(YToolbarButtonsPage, CPropertyPage)
ON_CONTROL(LBN_SELCHANGE, 1006, OnSelChangeCategory)
ON_WM_DESTROY()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
END_MESSAGE_MAP()

namespace {

constexpr UINT kTemplate = 136;
constexpr int kCategories = 1006, kPaletteFrame = 1018, kLabel = 1019, kDescription = 1020;

// The template's resource handle: the library's unless the framework's
// handle has been switched (the frame switches it to the library).
struct SwapIn {
    // The initialiser makes the switch and keeps the handle that was in force, so the destructor
    // puts it back even when the guarded call throws.
    HINSTANCE old = YSwapResourceHandle();
    ~SwapIn() { AfxSetResourceHandle(old); }
};

} // namespace

YToolbarButtonsPage::YToolbarButtonsPage()
    : CPropertyPage(kTemplate), m_hLightFont(nullptr), m_pPalette(nullptr) {
    // The template is the resource library's whoever makes the page.
    if (const HINSTANCE library = YGetResourceHandle()) m_psp.hInstance = library;
}

// The categories own their toolbar objects, and the page owns the categories and the host window.
// Deleting a toolbar object here is separate from the end of its window, which goes with the host
// as its child.
YToolbarButtonsPage::~YToolbarButtonsPage() {
    delete m_pPalette;
    for (INT_PTR i = 0; i < m_arrCategories.GetSize(); ++i) {
        YButtonsCategory* c = CategoryAt(i);
        delete c->pPalette;
        delete c;
    }
    m_arrCategories.RemoveAll();
    if (m_hLightFont) ::DeleteObject(m_hLightFont);
}

// The array holds untyped pointers, so every read goes through this cast. An index outside the
// array gives null, which lets ShowCategory take the list's "no selection" value of -1 without a
// test of its own.
YButtonsCategory* YToolbarButtonsPage::CategoryAt(INT_PTR index) const {
    return index >= 0 && index < m_arrCategories.GetSize() ? static_cast<YButtonsCategory*>(m_arrCategories[index])
                                                            : nullptr;
}

// Copies the ids, so the caller's array need not outlive the call; a null array gives a category
// without commands. The list box is filled once, in OnInitDialog, so categories have to be added
// before the page's window is made.
void YToolbarButtonsPage::AddCategory(const char* name, const UINT* ids, int count) {
    auto* c = new (std::nothrow) YButtonsCategory;
    if (!c) AfxThrowMemoryException();
    // Holds the category while the string and array calls below may throw; it is released only
    // once m_arrCategories has the pointer.
    std::unique_ptr<YButtonsCategory> owned(c);
    c->strName = name ? name : "";
    for (int i = 0; ids && i < count; ++i)
        c->arrIDs.Add(ids[i]);
    // Null means "toolbar not made yet"; ShowCategory tests for it and builds the toolbar on first
    // display.
    c->pPalette = nullptr;
    m_arrCategories.Add(c);
    owned.release();
}

void YToolbarButtonsPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, kCategories, m_listCategories);
}

// The page's parent is the sheet, and the sheet's owner window is the frame. Only the permanent
// handle map is consulted, so a temporary wrapper is never cast. The result is null without a
// window, without an owner or with an owner of another class, and callers must allow for that.
CCustomFrame* YToolbarButtonsPage::GetCustomFrame() const {
    const HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    const HWND owner = sheet ? ::GetWindow(sheet, GW_OWNER) : nullptr;
    CWnd* w = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
    return w && w->IsKindOf(RUNTIME_CLASS(CCustomFrame)) ? static_cast<CCustomFrame*>(w) : nullptr;
}

// Sets the frame's flag, the sheet's flag and the frame window's enabled state together, so the
// three agree. Without a custom frame nothing changes at all.
void YToolbarButtonsPage::EnableCustomize(BOOL on) {
    CCustomFrame* frame = GetCustomFrame();
    if (!frame) return;
    frame->m_bCustomizing = on;
    if (auto* sheet = dynamic_cast<YCustomizeDlg*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
        sheet->m_bStayActive = on;
    // The handle is copied because EnableWindow sends messages before it returns; the last call
    // then needs no access to the frame object.
    const HWND f = frame->m_hWnd;
    ::EnableWindow(f, on);
    control_detail::set_floating_status(f, true, on, on ? FS_ACTIVATE : FS_DEACTIVATE);
}

BOOL YToolbarButtonsPage::OnInitDialog() {
    // The template is the resource library's, which may be a damaged
    // translation: without its controls there is no page, and so no sheet.
    const int needed[] = {kCategories, kPaletteFrame, kLabel, kDescription};
    for (int id : needed)
        if (!::GetDlgItem(m_hWnd, id)) {
            DestroyWindow();
            return FALSE;
        }
    // Kept in a local because later calls can destroy the window; IsWindow(self) can then be asked
    // without reading a member.
    const HWND self = m_hWnd;
    CPropertyPage::OnInitDialog();
    // The base call runs DoDataExchange, which attaches the list control. An empty handle here
    // means that the attachment failed.
    if (!m_listCategories.m_hWnd) {
        DestroyWindow();
        return FALSE;
    }
    // Registered before customise mode starts, so the frame already knows the page when it is
    // told. OnDestroy takes the handle back.
    if (CCustomFrame* frame = GetCustomFrame()) frame->m_hWndCustomizePage = m_hWnd;
    EnableCustomize(TRUE);
    if (!::IsWindow(self)) return FALSE;

    RECT r{};
    const HWND box = ::GetDlgItem(m_hWnd, kPaletteFrame);
    ::GetClientRect(box, &r);
    ::MapWindowPoints(box, m_hWnd, reinterpret_cast<LPPOINT>(&r), 2);
    // The palette area is the frame control's client area in page coordinates, less 4 pixels at
    // each side and 20 at top and bottom: a box of 200 by 150 leaves 192 by 110.
    r.left += 4;
    r.right -= 4;
    r.top += 20;
    r.bottom -= 20;
    auto* palette = new (std::nothrow) CWnd;
    if (!palette || !palette->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, this, 0)) {
        delete palette;
        DestroyWindow();
        return FALSE;
    }
    // Stored only after the window exists, so a failed creation leaves the member null and the
    // destructor has nothing to delete twice.
    m_pPalette = palette;

    // A list position is later used as an array index, so the list has to keep the order in which
    // the strings are added.
    for (INT_PTR i = 0; i < m_arrCategories.GetSize(); ++i)
        m_listCategories.AddString(CategoryAt(i)->strName);
    // Setting the selection from code sends no LBN_SELCHANGE, so the first category must be shown
    // by a direct call.
    m_listCategories.SetCurSel(0);
    if (m_arrCategories.GetSize() > 0) ShowCategory(0);
    if (!::IsWindow(self)) return FALSE;

    if (const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))) {
        LOGFONTA lf{};
        if (::GetObjectA(font, sizeof lf, &lf)) {
            // Only the weight differs from the dialog's own font. If no font can be made, the two
            // controls keep the one they have.
            lf.lfWeight = FW_LIGHT;
            m_hLightFont = ::CreateFontIndirectA(&lf);
        }
    }
    if (m_hLightFont)
        for (int id : {kLabel, kDescription})
            ::SendDlgItemMessageA(m_hWnd, id, WM_SETFONT, reinterpret_cast<WPARAM>(m_hLightFont), FALSE);
    return TRUE;
}

// Builds one category's toolbar as a child of the shared host window. On failure pPalette stays
// null, so selecting the category again makes another attempt.
BOOL YToolbarButtonsPage::MakePalette(YButtonsCategory& category) {
    auto* bar = new (std::nothrow) YCustomToolbar;
    if (!bar) return FALSE;
    // The owner first: the images and the frame's settings come from it
    // while the toolbar is made.
    bar->SetOwner(GetCustomFrame());
    const int count = static_cast<int>(category.arrIDs.GetSize());
    if (!bar->Create(m_pPalette, nullptr, category.arrIDs.GetData(), count, AFX_IDW_CONTROLBAR_FIRST,
                     static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP)) {
        delete bar;
        return FALSE;
    }
    bar->ShowWindow(SW_SHOW);
    category.pPalette = bar;
    return TRUE;
}

// Hides the other toolbars first, then shows the chosen one or makes it on first use. An index of
// -1 matches no category and so leaves all of them hidden.
void YToolbarButtonsPage::ShowCategory(int index) {
    for (INT_PTR i = 0; i < m_arrCategories.GetSize(); ++i) {
        YButtonsCategory* c = CategoryAt(i);
        if (i != index && c->pPalette && c->pPalette->m_hWnd) c->pPalette->ShowWindow(SW_HIDE);
    }
    if (YButtonsCategory* c = CategoryAt(index)) {
        if (c->pPalette && c->pPalette->m_hWnd)
            c->pPalette->ShowWindow(SW_SHOW);
        else if (!c->pPalette && m_pPalette && m_pPalette->m_hWnd)
            MakePalette(*c);
    }
    // The toolbars are created with an id from this control bar range, which is how RepositionBars
    // finds them and lays them out in the host.
    if (m_pPalette && m_pPalette->m_hWnd)
        m_pPalette->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
}

void YToolbarButtonsPage::OnSelChangeCategory() {
    ShowCategory(m_listCategories.GetCurSel());
}

BOOL YToolbarButtonsPage::OnSetActive() {
    const HWND self = m_hWnd;
    BOOL shown;
    {
        SwapIn library;
        shown = CPropertyPage::OnSetActive();
    }
    // Activation can run handlers that close the sheet, so the window is tested before each
    // further step.
    if (!::IsWindow(self)) return shown;
    // Id 0 without a text empties the description left from the last visit.
    SendMessage(WM_SETMESSAGESTRING, 0);
    if (::IsWindow(self)) EnableCustomize(TRUE);
    return shown;
}

// Counterpart of OnSetActive: customise mode ends and the frame window is disabled while another
// page is in front.
BOOL YToolbarButtonsPage::OnKillActive() {
    const BOOL leave = CPropertyPage::OnKillActive();
    YToolBar::ClearActiveFocus(nullptr);
    EnableCustomize(FALSE);
    return leave;
}

void YToolbarButtonsPage::OnDestroy() {
    CPropertyPage::OnDestroy();
    // The handle is still valid during WM_DESTROY, so the frame can be found through the parent
    // chain here.
    CCustomFrame* frame = GetCustomFrame();
    YToolBar::ClearActiveFocus(nullptr);
    if (!frame) return;
    // EnableCustomize(FALSE) would not do here, since it disables the frame; when the page goes,
    // the frame has to be left enabled.
    frame->m_bCustomizing = FALSE;
    // The handle is cleared only if it is still this page's, so another page that has registered
    // since keeps its entry.
    if (frame->m_hWndCustomizePage == m_hWnd) frame->m_hWndCustomizePage = nullptr;
    const HWND f = frame->m_hWnd;
    if (!::IsWindowEnabled(f)) ::EnableWindow(f, TRUE);
    ::SendMessageA(f, WM_NCACTIVATE, TRUE, 0);
}

LRESULT YToolbarButtonsPage::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    SetDescription(static_cast<UINT>(wParam), reinterpret_cast<const char*>(lParam));
    return 0;
}

// A non-empty text wins over the id. With neither, or with an id but no custom frame to look it
// up, the description becomes empty.
void YToolbarButtonsPage::SetDescription(UINT id, const char* text) {
    if (!m_hWnd) return;
    CString shown;
    if (text && *text) {
        shown = text;
    } else if (id) {
        if (CCustomFrame* frame = GetCustomFrame()) frame->GetMessageString(id, shown);
    }
    ::SetDlgItemTextA(m_hWnd, kDescription, shown);
}
