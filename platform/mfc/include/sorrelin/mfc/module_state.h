// The framework's module state. One per process: every library of the
// process shares the current instance, the resource handle through which
// dialogs and strings are found, and the program's application object.
#pragma once

#include "api.h"

class CWinApp;

struct SORRELIN_MFC_API AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle; // the program's
    HINSTANCE m_hCurrentResourceHandle; // the program's until set
    LPCSTR m_lpszCurrentAppName;
    CWinApp* m_pCurrentWinApp; // the program's application object, or null
};

// The process's module state (set up at first use).
SORRELIN_MFC_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();
SORRELIN_MFC_API HINSTANCE AFXAPI AfxGetInstanceHandle();
SORRELIN_MFC_API HINSTANCE AFXAPI AfxGetResourceHandle();
// Makes resource (in) the module state's resource handle.
SORRELIN_MFC_API void AFXAPI AfxSetResourceHandle(HINSTANCE resource);
SORRELIN_MFC_API CWinApp* AFXAPI AfxGetApp();
// The handle whose module holds resource name (in) of type (in): the
// current resource handle, else the program's instance; the current
// resource handle when neither has it.
SORRELIN_MFC_API HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR name, LPCSTR type);
// Registers the window class wc (in) unless a class of its name exists
// for its instance: TRUE when it exists afterwards.
SORRELIN_MFC_API BOOL AFXAPI AfxRegisterClass(WNDCLASSA* wc);
// Registers the framework's bar class "AfxControlBar" (arrow cursor, button
// face background) for the current instance unless it exists: TRUE when
// it exists afterwards. Bars and windows holding bars are made of it.
SORRELIN_MFC_API BOOL AFXAPI AfxRegisterControlBarClass();
// The name of a window class of the current instance with style, cursor,
// background and icon (in; 0 for none) and DefWindowProcA, registered at
// the first call: "Afx:" and the four values and instance in hex. The
// name stays valid for the process. Throws CResourceException* when the
// class cannot be registered.
SORRELIN_MFC_API LPCSTR AFXAPI AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr,
                                                   HBRUSH background = nullptr, HICON icon = nullptr);
