// Application objects and the start and end of a library's object.
#include "handle_map.h"
#include "sorrelin/win32/files.h"

#include <new>
#include <vector>

// Does a thread's idle work, enters the program's application object in the module state, and
// starts and ends the application object of a library. The CWinApp constructor registers only an
// object that lies in the executable; a library's object gets its instance handle and its
// InitInstance call from AFX_MODULE_LIFETIME instead. AfxMessageBox takes its owner window and
// caption from the registered application when there is one.
IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)
IMPLEMENT_DYNAMIC(COleControlModule, CWinApp)

namespace {

// Whether object lies in the program rather than in a library.
bool in_program(const void* object) {
    // Stays null when the address belongs to no module, and the object then counts as outside the
    // program.
    HMODULE m = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCSTR>(object), &m);
    return m && m == GetModuleHandleA(nullptr);
}

} // namespace

CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur{} {}

BOOL CWinThread::OnIdle(LONG count) {
    // The first idle pass brings the main window's bars and items up to
    // date (and a delayed layout with them).
    if (count == 0 && m_pMainWnd && m_pMainWnd->m_hWnd && ::IsWindowVisible(m_pMainWnd->m_hWnd)) {
        // Kept as a handle because the update handlers may destroy the window; each later use of
        // m_pMainWnd is preceded by a check of this handle.
        const HWND main = m_pMainWnd->m_hWnd;
        m_pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        if (::IsWindow(main)) m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        // The floating frames of its bars are windows of their own.
        std::vector<HWND> floating;
        try {
            // The frames are collected before any message is sent, since a handler that reorders
            // or destroys windows would upset the walk through the siblings.
            for (HWND h = ::IsWindow(main) ? ::GetWindow(main, GW_HWNDFIRST) : nullptr; h;
                 h = ::GetWindow(h, GW_HWNDNEXT)) {
                CWnd* w = CWnd::FromHandlePermanent(h);
                if (h != main && ::GetWindow(h, GW_OWNER) == main && w && w->IsFrameWnd() && ::IsWindowVisible(h))
                    floating.push_back(h);
            }
        } catch (const std::bad_alloc&) {
            floating.clear(); // updated at the next idle
        }
        // Each handle is looked up again, as updating one frame may have destroyed another.
        for (HWND h : floating)
            if (CWnd* w = CWnd::FromHandlePermanent(h)) {
                w->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
                if (::IsWindow(h)) w->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
            }
    }
    // Temporary wrappers end here, so a pointer to one must not be kept across an idle pass.
    AfxDeleteTempMaps();
    return FALSE;
}

CWinApp::CWinApp(LPCSTR appName)
    : m_hInstance(nullptr), m_pszAppName(appName), m_pszRegistryKey(nullptr), m_pszProfileName(appName) {
    AFX_MODULE_STATE* s = AfxGetModuleState();
    // The first application object in the program wins. Any other keeps a null m_hInstance at this
    // point.
    if (in_program(this) && !s->m_pCurrentWinApp) {
        s->m_pCurrentWinApp = this;
        s->m_lpszCurrentAppName = appName;
        m_hInstance = s->m_hCurrentInstanceHandle;
    }
}

CWinApp::~CWinApp() {
    AFX_MODULE_STATE* s = AfxGetModuleState();
    // Only the registered object clears the entry, so the end of a library's object leaves the
    // program's in place.
    if (s->m_pCurrentWinApp == this) s->m_pCurrentWinApp = nullptr;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

COleControlModule::COleControlModule() = default;

BOOL COleControlModule::InitInstance() {
    return CWinApp::InitInstance();
}

int COleControlModule::ExitInstance() {
    return CWinApp::ExitInstance();
}

AFX_MODULE_LIFETIME::AFX_MODULE_LIFETIME(CWinApp& app) : m_app(app), m_bStarted(FALSE) {
    HMODULE m = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&app), &m);
    // Set before InitInstance, which may already need the library's own handle.
    m_app.m_hInstance = m;
    m_bStarted = m_app.InitInstance();
}

AFX_MODULE_LIFETIME::~AFX_MODULE_LIFETIME() {
    // ExitInstance runs only after an InitInstance that succeeded.
    if (m_bStarted) m_app.ExitInstance();
}

int AFXAPI AfxMessageBox(LPCSTR text, UINT type, UINT) {
    HWND owner = GetActiveWindow();
    CWinApp* app = AfxGetApp();
    // With no active window on this thread the main window owns the box.
    if (!owner && app && app->m_pMainWnd) owner = app->m_pMainWnd->GetSafeHwnd();
    LPCSTR caption = app && app->m_pszAppName ? app->m_pszAppName : AfxGetModuleState()->m_lpszCurrentAppName;
    return MessageBoxA(owner, text ? text : "", caption ? caption : "", type);
}

int AFXAPI AfxMessageBox(UINT textId, UINT type, UINT helpId) {
    CString text;
    // A missing string shows no box; 0 is no button's id.
    if (!text.LoadString(textId)) return 0;
    return AfxMessageBox(static_cast<LPCSTR>(text), type, helpId);
}
