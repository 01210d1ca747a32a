// The one module state of the process.
#include "sorrelin/mfc.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>

// Keeps the process-wide framework state and registers window classes on top of it. The state is
// built on the first call, so static initializers elsewhere can use it in any order; both handles
// start as the program's own module, and the application pointer is null until set. The accessors
// read this one object, so a changed resource handle affects later lookups everywhere. Class
// registration can be repeated, as an existing class counts as success.
AFX_MODULE_STATE* AFXAPI AfxGetModuleState() {
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s{};
        s.m_hCurrentInstanceHandle = GetModuleHandleA(nullptr);
        s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
        return s;
    }();
    return &state;
}

HINSTANCE AFXAPI AfxGetInstanceHandle() {
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AFXAPI AfxGetResourceHandle() {
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AFXAPI AfxSetResourceHandle(HINSTANCE resource) {
    AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}

// Tries the resource module first, then the program itself. When neither has the resource the
// resource handle still comes back, and the caller's own load is what fails.
HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
    const AFX_MODULE_STATE* m = AfxGetModuleState();
    if (m->m_hCurrentResourceHandle && ::FindResourceA(m->m_hCurrentResourceHandle, name, type))
        return m->m_hCurrentResourceHandle;
    if (m->m_hCurrentInstanceHandle && ::FindResourceA(m->m_hCurrentInstanceHandle, name, type))
        return m->m_hCurrentInstanceHandle;
    return m->m_hCurrentResourceHandle;
}

CWinApp* AFXAPI AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASSA* wc) {
    if (!wc) return FALSE;
    WNDCLASSA existing;
    // Registering a name twice would fail, so an existing class is accepted. Its other fields are
    // not compared with wc.
    if (GetClassInfoA(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
    return RegisterClassA(wc) != 0;
}

BOOL AFXAPI AfxRegisterControlBarClass() {
    WNDCLASSA wc{};
    // Only a starting procedure: the creation hook puts the framework's own in its place when an
    // object is attached.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system color used as a brush is given as its index plus one, so that index 0 is not taken
    // for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "AfxControlBar";
    return AfxRegisterClass(&wc);
}

LPCSTR AFXAPI AfxRegisterWndClass(UINT style, HCURSOR cursor, HBRUSH background, HICON icon) {
    // Names live in a set never freed, so that pointers handed out stay
    // valid even through static destructors.
    static std::set<std::string>* names = nullptr;
    const HINSTANCE instance = AfxGetInstanceHandle();
    // With pointers printed in 18 characters and a style of 8 digits the name takes 88, so it
    // fits.
    char name[128];
    // All the properties are in the name, so equal arguments share one class and different ones
    // never collide.
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(instance), style,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    const std::string* kept = nullptr;
    try {
        if (!names) names = new std::set<std::string>; // a first call without memory may be made again
        // An equal name already in the set is returned instead of a second copy. Set nodes do not
        // move on later insertions, so earlier pointers stay valid.
        kept = &*names->insert(name).first;
    } catch (const std::bad_alloc&) {
        AfxThrowResourceException();
    }
    if (!AfxRegisterClass(&wc)) AfxThrowResourceException();
    return kept->c_str();
}
