// CSettingsSheet: the frame of the navigation tree round a property sheet.
#include "csettingssheet.h"

#include "module.h"

// Widens a property sheet while it is being created and fills the strip gained on the left with a
// captioned tree view. Both constructors set the sizes, style and caption text that OnCreate then
// reads, so changes to them must come before the window exists. OnCreate moves the page and tab
// control right and records the panel's rectangle and the tree's handle. OnPaint draws the frames
// from these two.
IMPLEMENT_DYNAMIC(CSettingsSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSettingsSheet, CPropertySheet)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

constexpr UINT kCaptionString = 178;
constexpr int kTreeId = 10;
// Three insets of 2 pixels on each side, 2 * (2 + 2 + 2) = 12, matching the three shrink(work, 2)
// calls in OnCreate. Changing one without the other makes the tree wider or narrower than
// m_nTreeWidth.
constexpr int kFrame = 12; // the panel's frames and margins, both sides

RECT client_rect_of(const CWnd& sheet, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    sheet.ScreenToClient(&a);
    sheet.ScreenToClient(&b);
    return RECT{a.x, a.y, b.x, b.y};
}

void shrink(RECT& r, int by) {
    ::InflateRect(&r, -by, -by);
}

} // namespace

CSettingsSheet::CSettingsSheet(UINT captionId, CWnd* parent, UINT firstPage)
    : CPropertySheet(captionId, parent, firstPage) {
    CommonConstruct();
}

CSettingsSheet::CSettingsSheet(const char* caption, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage) {
    CommonConstruct();
}

CSettingsSheet::~CSettingsSheet() = default;

void CSettingsSheet::CommonConstruct() {
    m_rectTree = RECT{0, 0, 0, 0};
    m_nTreeWidth = 200;
    m_nGap = 5;
    // Null until OnCreate succeeds in making the tree; OnPaint then draws the outer frame only.
    m_hWndTree = nullptr;
    m_dwTreeStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;
    char text[256] = {};
    // Without a resource library or the string, the caption stays empty.
    if (const HINSTANCE res = YGetResourceHandle()) ::LoadStringA(res, kCaptionString, text, sizeof text);
    m_strCaption = text;
}

int CSettingsSheet::OnCreate(LPCREATESTRUCTA cs) {
    if (CPropertySheet::OnCreate(cs) == -1) return -1;
    const int a = m_nTreeWidth + kFrame;
    // With the initial values the panel is 200 + 12 = 212 wide and everything moves by 212 + 5 =
    // 217.
    const int shift = a + m_nGap;
    RECT w{};
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.right - w.left + shift, w.bottom - w.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CPropertyPage* page = GetActivePage();
    CWnd* tab = GetTabControl();
    // The page and tab positions are the basis of the whole layout, so creation fails without
    // them.
    if (!page || !page->m_hWnd || !tab) return -1;
    const RECT p = client_rect_of(*this, page->m_hWnd);
    const RECT t = client_rect_of(*this, tab->m_hWnd);
    m_rectTree = RECT{p.left - 2, t.top + 2, p.left - 2 + a, p.bottom + 3};
    const UINT quiet = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    ::SetWindowPos(page->m_hWnd, nullptr, p.left + shift, p.top, 0, 0, quiet);
    ::SetWindowPos(tab->m_hWnd, nullptr, t.left + shift, t.top, 0, 0, quiet);
    RECT work = m_rectTree;
    shrink(work, 2);
    // The top drops to the page's level, leaving a band above the tree for the caption.
    work.top = p.top - 4;
    shrink(work, 2);

    const auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    int height = 0;
    {
        CClientDC dc(this);
        // A null font means the system font, which a fresh DC already has selected.
        HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
        SIZE m{};
        if (::GetTextExtentPoint32A(dc.m_hDC, "M", 1, &m)) height = m.cy;
        if (old) ::SelectObject(dc.m_hDC, old);
    }
    const HINSTANCE instance = YGetModuleInstance();
    const HWND caption = ::CreateWindowExA(0, "static", m_strCaption, WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP,
                                           work.left + 1, work.top - height - 1, work.right - work.left - 1,
                                           height, m_hWnd, reinterpret_cast<HMENU>(static_cast<intptr_t>(-1)),
                                           instance, nullptr);
    if (!caption) return -1;
    ::SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The last inset leaves room for the 2-pixel sunken frame that OnPaint draws round the tree.
    shrink(work, 2);
    m_hWndTree = ::CreateWindowExA(0, WC_TREEVIEWA, nullptr, m_dwTreeStyle, work.left, work.top,
                                   work.right - work.left, work.bottom - work.top, m_hWnd,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(kTreeId)), instance, nullptr);
    return m_hWndTree ? 0 : -1;
}

void CSettingsSheet::OnPaint() {
    // The sheet's own painting first: its BeginPaint erases what is due,
    // which would wipe frames drawn before it.
    Default();
    // The default painting has already validated the update region, so a paint DC would be clipped
    // to nothing here; a client DC is not.
    CClientDC dc(this);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE), text = ::GetSysColor(COLOR_BTNTEXT),
                   light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    RECT r = m_rectTree;
    dc.Draw3dRect(&r, face, text);
    shrink(r, 1);
    dc.Draw3dRect(&r, light, shadow);
    if (!m_hWndTree || !::IsWindow(m_hWndTree)) return;
    RECT well = client_rect_of(*this, m_hWndTree);
    ::InflateRect(&well, 2, 2);
    dc.Draw3dRect(&well, shadow, light);
    shrink(well, 1);
    dc.Draw3dRect(&well, text, face);
}
