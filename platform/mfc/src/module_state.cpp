// The one module state of the process.
#include "sorrelin/mfc.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"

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
    if (GetClassInfoA(wc->hInstance, wc->lpszClassName, &existing)) return TRUE;
    return RegisterClassA(wc) != 0;
}
