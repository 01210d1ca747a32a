// Property sheets and pages of the framework.
#include "handle_map.h"

#include <cstring>

// Connects page and sheet objects to the system's property sheet. Each page carries a record whose
// lParam points back to the object, and make copies these records, installs the creation hook and
// calls PropertySheetA. The sheet object is attached by that hook, a page when its dialog gets
// WM_INITDIALOG; after that the sheet's notifications arrive at OnSheetNotify and become virtual
// calls. DoModal runs the framework's own loop over a modeless sheet and reads the result before
// destroying the window. Pages are not owned by the sheet and must outlive its window.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
ON_MESSAGE(WM_NOTIFY, OnSheetNotify)
END_MESSAGE_MAP()

namespace {

// The pages' dialog procedure: the object meets its window at
// WM_INITDIALOG (lParam the sheet's copy of the record), not through the
// creation hook, so that a page that is never made leaves no hook behind.
INT_PTR CALLBACK page_procedure(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG || !lParam) return FALSE;
    auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    // A dialog that already has its object is not attached or initialized a second time.
    if (!page || CWnd::FromHandlePermanent(dialog)) return FALSE;
    if (!page->SubclassWindow(dialog)) {
        ::DestroyWindow(dialog); // no memory: no page, rather than one its object never hears
        return FALSE;
    }
    try {
        return page->OnInitDialog();
    } catch (CException* e) {
        // A framework exception ends here instead of unwinding through the system code that called
        // the procedure.
        e->Delete();
        return FALSE;
    }
}

void fill_page(CPropertyPage& page, LPCSTR templateName, UINT captionId, CString& caption) {
    std::memset(&page.m_psp, 0, sizeof page.m_psp);
    page.m_psp.dwSize = sizeof page.m_psp;
    // Taken when the page is constructed, so a resource module must be set before that.
    page.m_psp.hInstance = AfxGetResourceHandle();
    page.m_psp.pszTemplate = templateName;
    page.m_psp.pfnDlgProc = page_procedure;
    // The record keeps the page's address, so the page must stay where it is while a sheet uses
    // it.
    page.m_psp.lParam = reinterpret_cast<LPARAM>(&page);
    if (captionId && caption.LoadString(captionId)) {
        page.m_psp.dwFlags |= PSP_USETITLE;
        // Points into the page's own caption string, which must not change while the record is in
        // use. Without a loaded caption the flag stays off and the dialog template's title is
        // used.
        page.m_psp.pszTitle = caption;
    }
}

} // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
    fill_page(*this, MAKEINTRESOURCEA(templateId), captionId, m_strCaption);
}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) : CDialog(templateName) {
    fill_page(*this, templateName, captionId, m_strCaption);
}

BOOL CPropertyPage::OnSetActive() {
    return TRUE;
}
BOOL CPropertyPage::OnKillActive() {
    return TRUE;
}
// OnOK does the work and cannot refuse. A page that wants to keep the sheet open overrides this
// and returns FALSE.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}
void CPropertyPage::OnReset() {
    OnCancel();
}
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
    // The parent of a page's window is the sheet. Before the page has a window there is nobody to
    // tell, and the call does nothing.
    const HWND sheet = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (sheet) ::SendMessageA(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// Keys are left alone here, because the sheet passes them on with PSM_ISDIALOGMESSAGE.
BOOL CPropertyPage::PreTranslateMessage(MSG*) {
    return FALSE;
}

LRESULT CPropertyPage::OnSheetNotify(WPARAM, LPARAM lParam) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // Only the sheet's notifications are handled below; those of the page's controls take the
    // normal way.
    if (!hdr || hdr->hwndFrom != ::GetParent(m_hWnd)) return Default();
    switch (hdr->code) {
    case PSN_SETACTIVE:
        // Here 0 accepts the activation and -1 refuses it.
        return OnSetActive() ? 0 : -1;
    case PSN_KILLACTIVE:
        // The sense is reversed: TRUE tells the sheet that the page must stay active.
        return OnKillActive() ? FALSE : TRUE;
    case PSN_APPLY:
        // A refusal keeps the sheet open on the present page.
        return OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
    case PSN_RESET:
        OnReset();
        return 0;
    default:
        return Default();
    }
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) {
    m_strCaption.LoadString(captionId);
    CommonConstruct(parent, selectPage);
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage) : m_strCaption(caption) {
    CommonConstruct(parent, selectPage);
}

CPropertySheet::~CPropertySheet() {
    // The window must not outlive the object that receives its messages.
    if (m_hWnd) DestroyWindow();
}

void CPropertySheet::CommonConstruct(CWnd* parent, UINT selectPage) {
    std::memset(&m_psh, 0, sizeof m_psh);
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    // Until a window exists this field also serves as the active page, read by GetActivePage and
    // changed by SetActivePage.
    m_psh.nStartPage = selectPage;
    m_pParentWnd = parent;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // Only the pointer is kept. The list is read when the window is made, so a page added later
    // does not appear in that window.
    if (page) m_pages.push_back(page);
}

int CPropertySheet::GetPageCount() const {
    return static_cast<int>(m_pages.size());
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (!m_hWnd) return GetPage(static_cast<int>(m_psh.nStartPage));
    const auto page = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
    // Pages get windows only when first shown, so those without one are passed over.
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && p->m_hWnd == page) return p;
    return nullptr;
}

int CPropertySheet::GetActiveIndex() const {
    const CPropertyPage* active = GetActivePage();
    // AddPage lets no null in, so having no active page matches nothing and gives -1.
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == active) return i;
    return -1;
}

CWnd* CPropertySheet::GetTabControl() const {
    if (!m_hWnd) return nullptr;
    return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0)));
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!m_hWnd) {
        if (index < 0 || index >= GetPageCount()) return FALSE;
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // With a window the sheet itself decides, and the page being left may refuse.
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_pages[static_cast<size_t>(i)] == page) return SetActivePage(i);
    return FALSE;
}

BOOL CPropertySheet::make(HWND parent, DWORD style, DWORD exStyle) {
    if (m_hWnd || m_pages.empty()) return FALSE;
    // PropertySheetA wants the records side by side in one array, while the pages keep theirs
    // apart.
    std::vector<PROPSHEETPAGEA> records;
    try {
        for (CPropertyPage* p : m_pages)
            records.push_back(p->m_psp);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    PROPSHEETHEADERA h = m_psh;
    // PSH_MODELESS makes the call return the window instead of running a loop of its own. The
    // start page is given by index, so the flag for a start page by name is removed.
    h.dwFlags = (h.dwFlags | PSH_PROPSHEETPAGE | PSH_MODELESS) & ~PSH_USEPSTARTPAGE;
    h.hwndParent = parent;
    h.hInstance = AfxGetResourceHandle();
    h.pszCaption = m_strCaption;
    h.nPages = static_cast<UINT>(records.size());
    h.ppsp = records.data();
    // Installed right before the call, because the next window created is the one that gets this
    // object.
    if (!sorrelin_mfc::hook_window_create(this)) return FALSE;
    const auto w = reinterpret_cast<HWND>(::PropertySheetA(&h));
    // Clears the pending object in case no window took it; otherwise an unrelated window could be
    // attached to this sheet.
    sorrelin_mfc::unhook_window_create();
    if (!w || w == reinterpret_cast<HWND>(-1)) {
        // The hook may have attached the object before the creation failed; detaching leaves it
        // ready for another attempt.
        if (m_hWnd) Detach();
        return FALSE;
    }
    // A style of -1 keeps what the system chose; any other value replaces it whole. Extended bits
    // are only added.
    if (style != static_cast<DWORD>(-1)) ::SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(style));
    if (exStyle) ::SetWindowLongA(w, GWL_EXSTYLE, ::GetWindowLongA(w, GWL_EXSTYLE) | static_cast<LONG>(exStyle));
    return TRUE;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
    // A null parent keeps the one given to the constructor.
    if (parent) m_pParentWnd = parent;
    return make(m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, style, exStyle);
}

INT_PTR CPropertySheet::DoModal() {
    if (m_hWnd) return -1;
    const HWND top = sorrelin_mfc::modal_owner(m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow());
    // A window that was already disabled, perhaps by an outer modal loop, must stay so afterwards.
    const bool enable_again = top && ::IsWindowEnabled(top);
    if (enable_again) ::EnableWindow(top, FALSE);
    if (!make(top, static_cast<DWORD>(-1), 0)) {
        if (enable_again) ::EnableWindow(top, TRUE);
        return -1;
    }
    // Kept aside because the window can go during the loop, and the later steps need a handle to
    // test.
    const HWND h = m_hWnd;
    ::SetActiveWindow(h);
    m_nModalResult = IDCANCEL; // the loop's answer unless it meets WM_QUIT
    INT_PTR result = RunModalLoop(0);
    // A positive answer means that changes were accepted, so the sheet counts as closed with OK. A
    // result of -1 from the loop is left as it is.
    if (result != -1 && ::IsWindow(h) && ::SendMessageA(h, PSM_GETRESULT, 0, 0) > 0) result = IDOK;
    // Comes before the sheet is hidden; with its owner still disabled, the system could activate
    // another program's window.
    if (enable_again && ::IsWindow(top)) ::EnableWindow(top, TRUE);
    if (::IsWindow(h)) {
        const bool was_active = ::GetActiveWindow() == h;
        ::ShowWindow(h, SW_HIDE);
        if (was_active && top && ::IsWindow(top)) ::SetActiveWindow(top);
        ::DestroyWindow(h);
    }
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return result;
}

BOOL CPropertySheet::ContinueModal() {
    // A modeless sheet stays open after OK or Cancel but then reports no current page. That ends
    // the loop while the window can still be asked for its result.
    return CWnd::ContinueModal() && m_hWnd && ::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) != 0;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    const bool keys = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    const bool mouse = msg->message >= WM_MOUSEMOVE && msg->message <= 0x020E;
    // Just keyboard and mouse messages can matter to dialog navigation; the others go straight to
    // dispatch.
    if (!keys && !mouse) return FALSE;
    // A nonzero answer means that the sheet has dealt with the message, which must then not be
    // dispatched again.
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}
