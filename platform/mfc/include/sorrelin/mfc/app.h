// Application objects: CWinApp for programs, COleControlModule for
// libraries of controls. A library runs its object's InitInstance once it
// is loaded, after its other static objects, and ExitInstance before they
// are destroyed at unload: it defines one AFX_MODULE_LIFETIME for its
// object in the source file it links last.
#pragma once

#include "message_map.h"
#include "string.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/messagebox.h"

class CWnd;

class SORRELIN_MFC_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
  public:
    CWinThread();
    CWnd* m_pMainWnd;
    MSG m_msgCur; // the message the pump took last
    // Idle work: at count (in) 0 WM_IDLEUPDATECMDUI (TRUE) to a visible
    // main window and its descendants with objects; then frees the
    // temporary objects (windows, DCs and GDI objects). FALSE: nothing
    // more to do.
    virtual BOOL OnIdle(LONG count);
    // The message loop: OnIdle (count 0, 1, ...) while nothing is due and
    // it asks for more, then PumpMessage until the queue is empty again;
    // until WM_QUIT. Result: ExitInstance's (0 here).
    virtual int Run();
    // Takes one message (GetMessageA); unless PreTranslateMessage takes
    // it, translates and dispatches it. FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // The walk up the message's window and its parents
    // (CWnd::WalkPreTranslateTree, stopping at the main window).
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Whether msg (in) ends idleness: all but WM_PAINT.
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual int ExitInstance();
};

// The thread's object: the application, else the framework's own.
SORRELIN_MFC_API CWinThread* AFXAPI AfxGetThread();
// The current thread's PumpMessage.
SORRELIN_MFC_API BOOL AFXAPI AfxPumpMessage();

class SORRELIN_MFC_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
  public:
    // An application object of the program becomes the module state's
    // current application.
    explicit CWinApp(LPCSTR appName = nullptr);
    ~CWinApp() override;
    HINSTANCE m_hInstance;
    LPCSTR m_pszAppName;
    virtual BOOL InitInstance();
    int ExitInstance() override;

    // The profile in the registry: HKEY_CURRENT_USER\Software\<registry
    // key>\<profile name>\<section>. Null until SetRegistryKey; without
    // it the profile reads give their defaults and writes fail.
    LPCSTR m_pszRegistryKey;
    // The application's name unless set otherwise.
    LPCSTR m_pszProfileName;
    // Keeps the profile under key (in, copied; usually the maker's name).
    void SetRegistryKey(LPCSTR key);
    // The profile's key, or its section's (in), made when missing; the
    // caller closes it. Null without registry key or when the store fails.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR section);
    // Entry (in) of section (in): a REG_DWORD of 4 bytes, else def (in).
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int def);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // Entry (in) of section (in) as text, def (in; null: "") unless a
    // REG_SZ is stored.
    CString GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR def = nullptr);
    // value (in) as REG_SZ; a null value deletes the entry.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);

  private:
    CString m_strRegistryKey, m_strProfileName;
};

// The application object of a library of controls (its OLE side is not
// here).
class SORRELIN_MFC_API COleControlModule : public CWinApp {
    DECLARE_DYNAMIC(COleControlModule)
  public:
    COleControlModule();
    BOOL InitInstance() override;
    int ExitInstance() override;
};

// Runs a library's application object: at construction it sets m_hInstance
// to the library's handle and calls InitInstance; at destruction, when
// InitInstance succeeded, ExitInstance.
class SORRELIN_MFC_API AFX_MODULE_LIFETIME {
  public:
    explicit AFX_MODULE_LIFETIME(CWinApp& app);
    ~AFX_MODULE_LIFETIME();
    AFX_MODULE_LIFETIME(const AFX_MODULE_LIFETIME&) = delete;
    AFX_MODULE_LIFETIME& operator=(const AFX_MODULE_LIFETIME&) = delete;

  private:
    CWinApp& m_app;
    BOOL m_bStarted;
};

// A message box (MessageBoxA) with text (in, or string textId (in) of the
// resource handle) and type (in: MB_ values), owned by the active window
// or else the application's main window, captioned with the application's
// name; helpId (in) is not used. Result: the box's answer (IDOK, ...), 0
// when the string does not load.
SORRELIN_MFC_API int AFXAPI AfxMessageBox(LPCSTR text, UINT type = MB_OK, UINT helpId = 0);
SORRELIN_MFC_API int AFXAPI AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
