// Frames and the command paths: CCmdUI asks a command target to set the
// state of a command's user-interface item (ON_UPDATE_COMMAND_UI), and
// disables items without a command handler when asked to; CFrameWnd lays
// out its control bars (ids 0xE800 to 0xE8FF) around the rest of its
// client area, shows command prompts in its status bar (0xE801) and, at
// idle (WM_IDLEUPDATECMDUI), recalculates a delayed layout.
#pragma once

#include "collections.h"
#include "wnd.h"

// Bar styles.
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_FLOATING 0x0001L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_ORIENT_ANY (CBRS_ORIENT_HORZ | CBRS_ORIENT_VERT)
#define CBRS_ALL 0xFFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

// The framework's private messages: WM_SIZEPARENT to each bar during
// layout (lParam AFX_SIZEPARENTPARAMS*), WM_IDLEUPDATECMDUI at idle
// (wParam: disable items without a handler).
#define WM_SIZEPARENT 0x0361
#define WM_IDLEUPDATECMDUI 0x0363
// Sent down a frame before it is first shown: bars update their items.
#define WM_INITIALUPDATE 0x0364

// OnCmdMsg codes: a command, and the update request of its item.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define AFX_IDW_DOCKBAR_TOP 0xE81B
#define AFX_IDW_DOCKBAR_LEFT 0xE81C
#define AFX_IDW_DOCKBAR_RIGHT 0xE81D
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81E
#define AFX_IDW_PANE_FIRST 0xE900

class CCmdUI;

// What OnCmdMsg fills, in place of calling, when handlerInfo is given.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// The user-interface item of command m_nID (index m_nIndex of
// m_nIndexMax in m_pOther). The base class sets m_pOther: enabling it as a
// window, checking it as a button.
class SORRELIN_MFC_API CCmdUI {
  public:
    CCmdUI();
    virtual ~CCmdUI() = default;
    UINT m_nID;
    UINT m_nIndex;
    UINT m_nIndexMax;
    CWnd* m_pOther;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;

    virtual void Enable(BOOL on = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCSTR text);
    // Lets the update handler pass the request on to the next target.
    void ContinueRouting();
    // Asks target (in) for the item's state; when no update handler
    // answers and disableIfNoHandler (in) is set, enables the item exactly
    // when target has a command handler for it. TRUE when a handler
    // answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

#define ON_UPDATE_COMMAND_UI(id, member)                                                                     \
    {WM_COMMAND,   static_cast<UINT>(CN_UPDATE_COMMAND_UI),                                                  \
     id,           id,                                                                                       \
     AfxSig_cmdUI, sorrelin_mfc::handler(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::member))},

// The layout record of WM_SIZEPARENT: each bar takes its part of rect
// (in/out, client coordinates) and moves there unless the layout is a
// query (bQuery); sizeTotal sums what the bars took.
struct AFX_SIZEPARENTPARAMS {
    BOOL bQuery;
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;

class SORRELIN_MFC_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Disables the items of commands without handler at idle; TRUE.
    BOOL m_bAutoMenuEnable;
    // The control bars whose parent is this frame, in creation order.
    CPtrArray m_listControlBars;
    // The last prompt shown (a command id, AFX_IDS_IDLEMESSAGE or 0).
    UINT m_nIDLastMessage;
    UINT m_nIDTracking;
    // The application's shared menu for this frame, or null (after
    // construction): the frame never destroys it, and takes it off the
    // window when the window is destroyed so that it outlives the frame.
    HMENU m_hMenuDefault;

    using CWnd::Create;
    // A top-level frame window of style (in) at rect (in; all zero: the
    // default place) with title (in), owned by parent (in).
    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style = WS_OVERLAPPEDWINDOW,
                        const RECT& rect = RECT{0, 0, 0, 0}, CWnd* parent = nullptr, LPCSTR menu = nullptr,
                        DWORD exStyle = 0);
    BOOL IsFrameWnd() const override;

    // Lays the control bars out (RepositionBars over the bar ids, the rest
    // to the pane 0xE900); notify (in) is not used.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // RecalcLayout (with notify (in)) at the next idle update.
    void DelayRecalcLayout(BOOL notify = TRUE);
    // The prompt of command id (in) into text (out): string id of the
    // resource handle up to its first newline; AFX_IDS_IDLEMESSAGE without
    // a string is "Ready"; other commands without one are empty.
    virtual void GetMessageString(UINT id, CString& text) const;
    // The status bar (child 0xE801), or null.
    virtual CWnd* GetMessageBar();
    // Shows or hides bar (in) as show (in) says; delay (in) delays the
    // layout.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The control bar of id (in) in m_listControlBars, or null.
    CControlBar* GetControlBar(UINT id);
    // Toggles the visibility of the control bar of id (in) (not delayed);
    // FALSE when the frame has no such bar.
    BOOL OnBarCheck(UINT id);

    // Docking. EnableDocking makes a dock bar on each side of style (in:
    // CBRS_ALIGN_ bits; top, bottom, left, right, ids AFX_IDW_DOCKBAR_TOP
    // to _BOTTOM) and floating frames of m_pFloatingFrameClass.
    void EnableDocking(DWORD dockStyle);
    // Docks bar (in) into dock bar id (in; 0: the first whose side the
    // bar's dock style allows) or dockBar (in) at rect (in, screen; null:
    // a row of its own), then lays the frame out. Nothing without such a
    // dock bar.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void DockControlBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect = nullptr);
    // Floats bar (in) with its floating frame's top-left at point (in,
    // screen), aligned by style (in: CBRS_ALIGN_TOP horizontal,
    // CBRS_ALIGN_LEFT vertical; CBRS_FLOAT_MULTI); a bar alone in its
    // floating frame only moves it. Throws CResourceException* when the
    // frame cannot be made.
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
    // The side (a CBRS_ALIGN_ bit of dockStyle (in)) of the first dock bar
    // whose window (an empty one one pixel thick) meets rect (in, screen),
    // the dock bar in dockBar (out, may be null); 0 for none.
    DWORD CanDock(CRect rect, DWORD dockStyle, CDockBar** dockBar = nullptr);
    // A new, hidden floating frame of m_pFloatingFrameClass for bars of
    // style (in). Throws CResourceException* when it cannot be made.
    CMiniDockFrameWnd* CreateFloatingFrame(DWORD style);
    CRuntimeClass* m_pFloatingFrameClass;
    // The control bars' state under the application's profile, sections
    // profileName (in) + "-Summary" and + "-Bar" + n: each bar's id,
    // visibility, dock bar (AFX_IDW_DOCKBAR_FLOAT when floating) and
    // screen position (its floating frame's when floating), docked bars
    // row by row. Nothing without an application with a registry key.
    void SaveBarState(LPCSTR profileName) const;
    // Docks, floats, shows and hides the bars as saved; entries naming no
    // bar of this frame, or an unknown dock bar, are skipped.
    void LoadBarState(LPCSTR profileName);
    // Context-help mode (the cursor over floating frames shows it).
    BOOL m_bHelpMode;
    // The frame's accelerator table, or null; the frame does not own it.
    // Key messages to the frame or its children that match an entry
    // become the entry's command to the frame.
    HACCEL m_hAccelTable;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Commands: the frame's own map, then the application's. The bar ids
    // toggle their bar and check their item when it is visible.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // WM_SETMESSAGESTRING: wParam a command id (its prompt), lParam a text
    // (shown as it is) or 0; the status bar shows it. Result: the id shown
    // before.
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // The tip of a tool (TTN_NEEDTEXTA): the part of its command string
    // after the first newline, at most 79 characters.
    virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

  protected:
    enum { idleNotify = 0x4, idleLayout = 0x8 };
    UINT m_nIdleFlags;
    afx_msg void OnSize(UINT kind, int width, int height);
    afx_msg void OnDestroy();
    // Floating frames follow the frame's caption (WM_FLOATSTATUS).
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg LRESULT OnNotifyMessage(WPARAM wParam, LPARAM lParam);
    // WM_ACTIVATE: losing activation remembers the focused descendant,
    // gaining it gives that one the focus back (the frame itself when it
    // is gone or disabled).
    afx_msg LRESULT OnActivateMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    HWND m_hWndLastFocus;
};

// How RepositionBars lays out: move the bars, or only compute the rest.
#define reposDefault 0
#define reposQuery 1
