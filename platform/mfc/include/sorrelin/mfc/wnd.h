// CWnd: a C++ object over a window. A window has at most one permanent
// object (the handle map); FromHandle of a window without one gives a
// temporary object, freed at idle. Messages reach the object through
// AfxWndProc and its message map; default processing goes to the window's
// super procedure (m_pfnSuper, else *GetSuperWndProcAddr(), else
// DefWindowProcA). A top-level window passes WM_SYSCOLORCHANGE on to all
// its descendants that have permanent objects before it handles it.
#pragma once

#include "geometry.h"
#include "message_map.h"
#include "string.h"

// The framework's status-line message: wParam a string id, the prompt of a
// command or the idle prompt.
#define WM_SETMESSAGESTRING 0x0362
#define AFX_IDS_IDLEMESSAGE 0xE001
// The framework's question to a frame's pop-ups (wParam FS_ flags): a
// nonzero answer to FS_SYNCACTIVE keeps the frame looking active while the
// pop-up is.
#define WM_FLOATSTATUS 0x036D
#define FS_SHOW 0x01
#define FS_HIDE 0x02
#define FS_ACTIVATE 0x04
#define FS_DEACTIVATE 0x08
#define FS_ENABLE 0x10
#define FS_DISABLE 0x20
#define FS_SYNCACTIVE 0x40
// The framework's question whether a window wants three-dimensional child
// controls; CWnd::OnQuery3dControls gives the framework's answer (yes).
#define WM_QUERY3DCONTROLS 0x036F

class CDC;
class CFont;
class CFrameWnd;
class CMenu;
class CWnd;
class CDataExchange;

// m_nFlags of a window in a modal loop.
#define WF_MODALLOOP 0x0200
#define WF_CONTINUEMODAL 0x0400
// RunModalLoop's flags.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// Calls object's (in) WindowProc for window (in) with the message; the
// framework's exceptions end there (WM_CREATE answers -1, others 0).
SORRELIN_MFC_API LRESULT AfxCallWndProc(CWnd* object, HWND window, UINT message, WPARAM wParam,
                                        LPARAM lParam);

class SORRELIN_MFC_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
  public:
    CWnd();
    // Destroys a window still attached as this object's permanent one.
    ~CWnd() override;

    HWND m_hWnd;
    operator HWND() const;
    HWND GetSafeHwnd() const;

    // The permanent object of window (in), else a temporary one (null for a
    // null window). Throws CMemoryException* when memory runs out.
    static CWnd* PASCAL FromHandle(HWND window);
    // The permanent object of window (in), or null.
    static CWnd* PASCAL FromHandlePermanent(HWND window);

    // Makes this object window's (in) permanent one. FALSE, changing
    // nothing, for a null window, an object already attached, a window that
    // has a permanent object or no memory.
    BOOL Attach(HWND window);
    // Ends the attachment; the window it had.
    HWND Detach();
    // Attaches window (in) and routes its messages through AfxWndProc, its
    // previous procedure becoming the super procedure.
    BOOL SubclassWindow(HWND window);
    // Subclasses the child of parent (in) with id (in), as SubclassWindow;
    // FALSE for a null parent or no such child.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    // Gives the window its super procedure back and detaches it.
    HWND UnsubclassWindow();

    // Creates the window attached to this object from its first message
    // (PreCreateWindow may change cs; a null class is the framework's
    // default class "AfxWnd": CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow
    // cursor, no brush). FALSE when creation fails.
    virtual BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, LPVOID param = nullptr);
    // A child window of parent (in) with id (in) at rect (in).
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id);
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual BOOL DestroyWindow();

    // The message path: WindowProc calls OnWndMsg, else DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called after WM_NCDESTROY, the object detached; nothing here.
    virtual void PostNcDestroy();
    // The slot of the class-wide super procedure; here &m_pfnSuper.
    virtual WNDPROC* GetSuperWndProcAddr();
    // Default processing of the message being handled.
    LRESULT Default();
    // The message being handled.
    static const MSG* PASCAL GetCurrentMessage();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    // The window rectangle (in/out) of a client rectangle for this
    // window's styles; adjustOutside (in) also adds the scroll bars that
    // WS_VSCROLL and WS_HSCROLL make.
    enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL ShowWindow(int command);
    // Moves the window, its size kept, to the centre of alternateOwner (in;
    // null: the owner of a pop-up, the parent of a child, else the
    // screen), kept on the screen.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL IsWindowVisible() const;
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    // A message box (MessageBoxA) owned by this window with text and
    // caption (in; a null caption: the application's name) and type (in:
    // MB_ buttons and icon): the button chosen (IDOK, IDCANCEL, ...).
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    int GetDlgCtrlID() const;
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    // The window's menu bar: SetMenu installs menu (in; null for none) as
    // ::SetMenu does, the window owning it from then on (the old one is
    // the caller's); GetMenu gives it as a temporary object, null for none;
    // DrawMenuBar redraws the bar after its items changed.
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const;
    void DrawMenuBar();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void UpdateWindow();
    // WM_SETREDRAW (redraw (in)).
    void SetRedraw(BOOL redraw = TRUE);
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    void ClientToScreen(LPPOINT point) const;
    void ScreenToClient(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPRECT rect) const;
    // The mouse capture: the window that had it before (temporary), or
    // null.
    CWnd* SetCapture();
    static CWnd* PASCAL GetCapture();
    BOOL EnableWindow(BOOL enable = TRUE);
    // SetTimer and KillTimer of this window (no procedure: WM_TIMER).
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    // MapWindowPoints from this window to to (in; null: the screen).
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    BOOL IsWindowEnabled() const;
    // The owner: the window SetOwner (in) gave, else the parent.
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    // Sends the message to every child (deep (in): every descendant);
    // onlyPermanent (in): only to those with permanent objects, straight to
    // them. Out of memory, the children of a window that could not be
    // listed miss the message; nothing is thrown.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL onlyPermanent = FALSE);
    // Sets each child control (taken as a button) from the update
    // handlers: this window's, then target's (in); with disableIfNoHandler (in) a push button (not an
    // automatic check box, radio button or group box) without any handler
    // is disabled.
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // Whether this is a frame window (CFrameWnd).
    virtual BOOL IsFrameWnd() const;
    // The nearest ancestor whose permanent object is a frame, or null.
    CFrameWnd* GetParentFrame() const;
    // Lays out the children with ids first to last (in): each is sent
    // WM_SIZEPARENT with what is left of the client area (or of
    // rectClient (in)), then child leftOver (in) takes the rest. flag (in)
    // 1 (reposQuery) only computes the rest into rectParam (out); stretch
    // (in) lets the bars stretch across.
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flag = 0, LPRECT rectParam = nullptr,
                        LPCRECT rectClient = nullptr, BOOL stretch = TRUE);

    // The focus and enabling, through the window calls; objects from
    // FromHandle.
    CWnd* SetFocus();
    static CWnd* PASCAL GetFocus();
    // WM_SETFONT with font (in; null: the system font) and redraw (in);
    // WM_GETFONT as a temporary CFont (null for the system font).
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // The pump offers each message to the PreTranslateMessage of its
    // window's permanent object and then of each parent's up to stop
    // (in; null: the top): WalkPreTranslateTree, TRUE when one took it
    // (msg (in/out) is then not dispatched). Here: FALSE.
    virtual BOOL PreTranslateMessage(MSG* msg);
    static BOOL PASCAL WalkPreTranslateTree(HWND stop, MSG* msg);

    // WM_COMMAND: first offered to the control of lParam (in) as a
    // reflected message, then the map's command entries (OnCmdMsg) for the
    // id and notification code of wParam (in); TRUE when one took it.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    // Reflection: what a control tells its parent (WM_COMMAND, WM_NOTIFY,
    // the WM_CTLCOLOR* requests, WM_DRAWITEM, WM_MEASUREITEM) is first
    // offered to the control's own permanent object. OnChildNotify gets the
    // parent's message (in) as it came; nonzero, *result (out, may be null)
    // set, means the control took it and the parent does not see it. Here:
    // FALSE. ReflectLastMsg offers the message being handled to child's (in)
    // object (FALSE for a child without one); SendChildNotifyLastMsg offers
    // it to this object.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL SendChildNotifyLastMsg(LRESULT* result = nullptr);
    static BOOL PASCAL ReflectLastMsg(HWND child, LRESULT* result = nullptr);

    // WM_NOTIFY: the map's entry for the record's (lParam (in)) code and
    // sender id; TRUE when one took it, its answer in result (out).
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);

    // A modal loop on this window (CDialog::DoModal): the pump's messages
    // through PreTranslateMessage until EndModalLoop, WM_ENTERIDLE to the
    // parent when nothing is due (unless flags (in) has MLF_NOIDLEMSG).
    // Result: the result given to EndModalLoop; -1 when the loop meets
    // WM_QUIT (posted again for the loops outside).
    virtual int RunModalLoop(DWORD flags = 0);
    // Data exchange between the controls and the object's members: the
    // controls read into the members (saveAndValidate TRUE) or the members
    // written to the controls, by DoDataExchange. FALSE when a value was
    // refused (CUserException*).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The members to exchange (DDX_ calls); none here.
    virtual void DoDataExchange(CDataExchange* dx);
    // Fills the lists of the child controls from the RT_DLGINIT resource of
    // templateName (in) in the resource handle, or from data (in) of size
    // bytes (in). The data is checked whole before anything is filled: TRUE
    // when there is none or it was applied, FALSE when it is malformed
    // (nothing filled) or a list refused an item.
    BOOL ExecuteDlgInit(LPCSTR templateName);
    BOOL ExecuteDlgInit(const void* data, DWORD size);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);
    int m_nModalResult;
    UINT m_nFlags;

  protected:
    WNDPROC m_pfnSuper;
    HWND m_hWndOwner;

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg BOOL OnNcCreate(LPCREATESTRUCTA cs);
    afx_msg void OnDestroy();
    // Default processing, then the object is detached (the window gets its
    // super procedure back) and PostNcDestroy runs.
    afx_msg void OnNcDestroy();
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT kind, int width, int height);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCancelMode();
    afx_msg void OnSysColorChange();
    // Key messages: the key, the repeat count (low word of lParam) and the
    // flags (high word); then default processing.
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    // The answer to WM_MOUSEACTIVATE (MA_): default processing.
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnNcCalcSize(BOOL validate, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcPaint();
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);
    // The application gaining or losing activation (active (in)); thread
    // (in) the other application's. Default processing.
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg BOOL OnNcActivate(BOOL active);
    // Non-client clicks: hitTest (in) the part, point (in) on the screen.
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    // WM_SYSCOMMAND: the command (in, SC_), lParam (in) its point; default
    // processing.
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    // The framework's answer to WM_QUERY3DCONTROLS, for message maps that
    // name it: TRUE.
    afx_msg LRESULT OnQuery3dControls(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
};

// The framework's window procedure: the window's permanent object handles
// the message (DefWindowProcA when it has none).
SORRELIN_MFC_API LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
SORRELIN_MFC_API WNDPROC AFXAPI AfxGetAfxWndProc();
// Frees the temporary objects of FromHandle: windows, DCs, GDI objects.
SORRELIN_MFC_API void AFXAPI AfxDeleteTempMaps();
