// Message maps: each class's table of (message, handler) entries, searched
// from the object's own class up through its bases; a message no entry
// takes goes to default processing. A handler is stored by its signature
// (AfxSig) and called back with the message's arguments unpacked.
//
// A new message: a signature in AfxSig (when none fits), its case in
// CWnd::OnWndMsg (wnd_dispatch.cpp), a virtual handler in CWnd and an ON_
// macro here.
#pragma once

#include "object.h"
#include "geometry.h"

#include <cstring>

class CCmdTarget;
typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)(void);

enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,    // void f()
    AfxSig_is,    // int f(LPCREATESTRUCTA)
    AfxSig_bs,    // BOOL f(LPCREATESTRUCTA)
    AfxSig_vwii,  // void f(UINT, int, int)
    AfxSig_bD,    // BOOL f(CDC*)
    AfxSig_lwl,   // LRESULT f(WPARAM, LPARAM)
    AfxSig_hDWw,  // HBRUSH f(CDC*, CWnd*, UINT)
    AfxSig_vwp,   // void f(UINT, CPoint)
    AfxSig_vb,    // void f(BOOL)
    AfxSig_wv,    // UINT f()
    AfxSig_vwww,  // void f(UINT, UINT, UINT): key messages (key, repeat count, flags)
    AfxSig_vW,    // void f(CWnd*): focus messages (the other window)
    AfxSig_cmd,   // void f(): a WM_COMMAND entry of nCode and nID to nLastID
    AfxSig_vbn,   // void f(BOOL, NCCALCSIZE_PARAMS*): WM_NCCALCSIZE
    AfxSig_vwl,   // void f(UINT, LPARAM): WM_PARENTNOTIFY (the event, its point or window)
    AfxSig_notify, // void f(NMHDR*, LRESULT*): a WM_NOTIFY entry of nCode from nID to nLastID
    AfxSig_vbh,   // void f(BOOL, DWORD): WM_ACTIVATEAPP (active, the other thread)
    AfxSig_iWww,  // int f(CWnd*, UINT, UINT): WM_MOUSEACTIVATE (top-level window, hit code, message)
    AfxSig_vt,    // void f(UINT_PTR): WM_TIMER (the timer's id)
    AfxSig_vPOS,  // void f(WINDOWPOS*): WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED
    AfxSig_cmdUI, // void f(CCmdUI*): an update entry (ON_UPDATE_COMMAND_UI)
    AfxSig_bWww,  // BOOL f(CWnd*, UINT, UINT): WM_SETCURSOR (window, hit code, message)
    AfxSig_bb,    // BOOL f(BOOL): WM_NCACTIVATE
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP*(PASCAL* pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                              \
  protected:                                                                                               \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();                                                   \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                             \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                      \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                                               \
        typedef theClass ThisClass;                                                                        \
        typedef baseClass TheBaseClass;                                                                    \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                  \
    {0, 0, 0, 0, AfxSig_end, nullptr}                                                                      \
    }                                                                                                      \
    ;                                                                                                      \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};         \
    return &messageMap;                                                                                    \
    }

namespace sorrelin_mfc {
// A handler member pointer stored as the common pointer type; the dispatch
// reads it back by its signature.
template <class F> inline AFX_PMSG handler(F f) {
    static_assert(sizeof(F) == sizeof(AFX_PMSG), "handlers are plain member functions");
    AFX_PMSG p;
    std::memcpy(&p, &f, sizeof p);
    return p;
}
} // namespace sorrelin_mfc

// An entry of a handler member of signature type (a member function type
// of CWnd).
#define SORRELIN_MSG_ENTRY(message, sig, type, member)                                                     \
    {message, 0, 0, 0, sig, sorrelin_mfc::handler(static_cast<type>(&ThisClass::member))},

#define ON_WM_CREATE() SORRELIN_MSG_ENTRY(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCTA), OnCreate)
#define ON_WM_NCCREATE() SORRELIN_MSG_ENTRY(WM_NCCREATE, AfxSig_bs, BOOL (CWnd::*)(LPCREATESTRUCTA), OnNcCreate)
#define ON_WM_DESTROY() SORRELIN_MSG_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() SORRELIN_MSG_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() SORRELIN_MSG_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_CLOSE() SORRELIN_MSG_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_SIZE() SORRELIN_MSG_ENTRY(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_ERASEBKGND() SORRELIN_MSG_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// WM_CTLCOLORMSGBOX to WM_CTLCOLORSTATIC, with the kind (CTLCOLOR_) third.
#define ON_WM_CTLCOLOR() SORRELIN_MSG_ENTRY(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_LBUTTONDOWN() SORRELIN_MSG_ENTRY(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() SORRELIN_MSG_ENTRY(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() SORRELIN_MSG_ENTRY(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_MOUSEMOVE() SORRELIN_MSG_ENTRY(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_ENABLE() SORRELIN_MSG_ENTRY(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_GETDLGCODE() SORRELIN_MSG_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_CANCELMODE() SORRELIN_MSG_ENTRY(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() SORRELIN_MSG_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_MESSAGE(message, member) SORRELIN_MSG_ENTRY(message, AfxSig_lwl, LRESULT (CWnd::*)(WPARAM, LPARAM), member)
#define ON_WM_KEYDOWN() SORRELIN_MSG_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() SORRELIN_MSG_ENTRY(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() SORRELIN_MSG_ENTRY(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SETFOCUS() SORRELIN_MSG_ENTRY(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_NCCALCSIZE() SORRELIN_MSG_ENTRY(WM_NCCALCSIZE, AfxSig_vbn, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_NCPAINT() SORRELIN_MSG_ENTRY(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_SYSCOMMAND() SORRELIN_MSG_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_PARENTNOTIFY() SORRELIN_MSG_ENTRY(WM_PARENTNOTIFY, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
#define ON_WM_ACTIVATEAPP() SORRELIN_MSG_ENTRY(WM_ACTIVATEAPP, AfxSig_vbh, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_MBUTTONDOWN() SORRELIN_MSG_ENTRY(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_RBUTTONDOWN() SORRELIN_MSG_ENTRY(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_SYSKEYUP() SORRELIN_MSG_ENTRY(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_MOUSEACTIVATE() SORRELIN_MSG_ENTRY(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_TIMER() SORRELIN_MSG_ENTRY(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_WINDOWPOSCHANGING() SORRELIN_MSG_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() SORRELIN_MSG_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_SETCURSOR() SORRELIN_MSG_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_NCACTIVATE() SORRELIN_MSG_ENTRY(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
#define ON_WM_NCLBUTTONDOWN() SORRELIN_MSG_ENTRY(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONDBLCLK() SORRELIN_MSG_ENTRY(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_KILLFOCUS() SORRELIN_MSG_ENTRY(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)

// WM_COMMAND entries: a command id (menus, buttons) or a control's
// notification code from id.
#define SORRELIN_CMD_ENTRY(code, id, last, member)                                                         \
    {WM_COMMAND, code, id, last, AfxSig_cmd, sorrelin_mfc::handler(static_cast<void (CCmdTarget::*)()>(&ThisClass::member))},
#define ON_COMMAND(id, member) SORRELIN_CMD_ENTRY(0, id, id, member)
#define ON_CONTROL(code, id, member) SORRELIN_CMD_ENTRY(code, id, id, member)
#define ON_BN_CLICKED(id, member) ON_CONTROL(BN_CLICKED, id, member)
#define ON_EN_CHANGE(id, member) ON_CONTROL(EN_CHANGE, id, member)
#define ON_CBN_EDITCHANGE(id, member) ON_CONTROL(CBN_EDITCHANGE, id, member)
#define ON_CBN_SETFOCUS(id, member) ON_CONTROL(CBN_SETFOCUS, id, member)
#define ON_EN_KILLFOCUS(id, member) ON_CONTROL(EN_KILLFOCUS, id, member)
#define ON_EN_SETFOCUS(id, member) ON_CONTROL(EN_SETFOCUS, id, member)
#define ON_LBN_SELCHANGE(id, member) ON_CONTROL(LBN_SELCHANGE, id, member)

// WM_NOTIFY entries: notification code from the control id (to last), the
// handler given the record and the result to answer (0 unless it sets one).
#define SORRELIN_NOTIFY_ENTRY(code, id, last, member)                                                      \
    {WM_NOTIFY, (UINT)(code), id, last, AfxSig_notify,                                                     \
     sorrelin_mfc::handler(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::member))},
#define ON_NOTIFY(code, id, member) SORRELIN_NOTIFY_ENTRY(code, id, id, member)
#define ON_NOTIFY_RANGE(code, id, last, member) SORRELIN_NOTIFY_ENTRY(code, id, last, member)

// The base of the classes with message maps.
class SORRELIN_MFC_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
  public:
    CCmdTarget();
    // Calls the map's WM_COMMAND entry for id and code (in): TRUE when
    // there is one. An update entry (code CN_UPDATE_COMMAND_UI) gets extra
    // (in) as its CCmdUI* and counts only unless it asks to continue
    // routing. With handlerInfo (out: AFX_CMDHANDLERINFO*) the entry is
    // only looked up.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

  protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
