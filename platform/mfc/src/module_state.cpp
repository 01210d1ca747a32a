// The one module state of the process.
#include "sorrelin/mfc.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>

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

CWinApp* AFXAPI AfxGetApp() {
    return AfxGetModuleState()->m_pCurrentWinApp;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASSA* wc) {
    if (!wc) return FALSE;
    WNDCLASSA existing;
    if (GetClassInfoA(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
    return RegisterClassA(wc) != 0;
}

LPCSTR AFXAPI AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::set<std::string> names; // the names handed out stay valid
    char name[128];
    std::snprintf(name, sizeof name, "Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), classStyle,
                  static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    try {
        const auto it = names.insert(name).first;
        WNDCLASSA wc{};
        wc.style = classStyle;
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        return AfxRegisterClass(&wc) ? it->c_str() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
