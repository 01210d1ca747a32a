// The framework's window procedure and the message-map dispatch.
#include "handle_map.h"

#include <cstring>
#include <new>

using sorrelin_mfc::thread_state;

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;

// The root of every map chain: it has no base-map function and only the end marker, so the walks
// in OnCmdMsg, OnNotify and find_entry finish here without a match.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// Searches from the most derived map towards the base and stops at the first entry whose code and
// ID range fit, so a derived class's entry hides its base's. Returns FALSE when nothing matches,
// which lets a caller try elsewhere.
BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            // Both ends of the range count: an entry with nID 100 and nLastID 110 takes IDs 100 to
            // 110.
            if (e->nMessage != WM_COMMAND || e->nCode != static_cast<UINT>(code) || id < e->nID || id > e->nLastID)
                continue;
            if (e->nSig != AfxSig_cmd && e->nSig != AfxSig_cmdUI) continue;
            // A caller passing handlerInfo only asks who would handle the command. The target and
            // function are reported and the handler is not run.
            if (handlerInfo) {
                auto* info = static_cast<AFX_CMDHANDLERINFO*>(handlerInfo);
                info->pTarget = this;
                info->pmf = e->pfn;
                return TRUE;
            }
            if (e->nSig == AfxSig_cmd) {
                (this->*(e->pfn))();
                return TRUE;
            }
            auto* ui = static_cast<CCmdUI*>(extra);
            if (!ui) return FALSE;
            // Cleared before the call so that the handler can set it again to decline. In that
            // case the function returns FALSE and routing can go on.
            ui->m_bContinueRouting = FALSE;
            void (CCmdTarget::*update)(CCmdUI*);
            static_assert(sizeof update == sizeof e->pfn);
            // The map stores each handler under one generic member-pointer type. Copying the bytes
            // restores the update signature, and the assertion above guarantees that both pointer
            // types have the same size.
            std::memcpy(&update, &e->pfn, sizeof update);
            (this->*update)(ui);
            return !ui->m_bContinueRouting;
        }
    return FALSE;
}

LRESULT CALLBACK AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* w = CWnd::FromHandlePermanent(window);
    // A window without a permanent object, or whose object now holds a different handle, gets the
    // system's default handling.
    if (!w || w->m_hWnd != window) return ::DefWindowProcA(window, message, wParam, lParam);
    return AfxCallWndProc(w, window, message, wParam, lParam);
}

WNDPROC AFXAPI AfxGetAfxWndProc() {
    return &AfxWndProc;
}

// Records the message as the thread's last sent one while the object handles it. Framework
// exceptions and failed allocations end here instead of unwinding through the system code that
// called the window procedure.
LRESULT AfxCallWndProc(CWnd* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& st = thread_state();
    // A copy, not a reference: a handler may send another message, and that nested call overwrites
    // last_sent. Restoring the copy afterwards gives the outer handler its own message back.
    const MSG previous = st.last_sent;
    st.last_sent = MSG{window, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    try {
        result = object->WindowProc(message, wParam, lParam);
    } catch (CException* e) {
        e->Delete();
        // Answering WM_CREATE with -1 makes the system destroy the window and fail its creation; 0
        // would let a half-built window live on.
        result = message == WM_CREATE ? -1 : 0;
    } catch (const std::bad_alloc&) {
        result = message == WM_CREATE ? -1 : 0;
    }
    st.last_sent = previous;
    return result;
}

namespace {

// Reinterprets a map entry's generic pointer as its real signature: pfn is written, then the
// member chosen by nSig is read. An entry's nSig must therefore match its handler's true
// parameters and return type, or the call passes the wrong arguments.
union Handler {
    AFX_PMSG pfn;
    void (CWnd::*vv)();
    int (CWnd::*is)(LPCREATESTRUCTA);
    BOOL (CWnd::*bs)(LPCREATESTRUCTA);
    void (CWnd::*vwii)(UINT, int, int);
    void (CWnd::*vwww)(UINT, UINT, UINT);
    void (CWnd::*vW)(CWnd*);
    BOOL (CWnd::*bD)(CDC*);
    LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
    HBRUSH (CWnd::*hDWw)(CDC*, CWnd*, UINT);
    void (CWnd::*vwp)(UINT, CPoint);
    void (CWnd::*vb)(BOOL);
    UINT (CWnd::*wv)();
    void (CWnd::*vbn)(BOOL, NCCALCSIZE_PARAMS*);
    void (CWnd::*vwl)(UINT, LPARAM);
    void (CCmdTarget::*notify)(NMHDR*, LRESULT*);
    void (CWnd::*vbh)(BOOL, DWORD);
    int (CWnd::*iWww)(CWnd*, UINT, UINT);
    BOOL (CWnd::*bWww)(CWnd*, UINT, UINT);
    BOOL (CWnd::*bb)(BOOL);
    void (CWnd::*vt)(UINT_PTR);
    void (CWnd::*vPOS)(WINDOWPOS*);
};

// Finds the first entry for a message, derived maps before base maps. Command and notification
// entries are passed over because they also need an ID and code match, which OnCmdMsg and OnNotify
// make.
const AFX_MSGMAP_ENTRY* find_entry(const AFX_MSGMAP* map, UINT message) {
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
            if (e->nMessage == message && e->nSig != AfxSig_cmd && e->nSig != AfxSig_notify) return e;
    return nullptr;
}

} // namespace

// Matches on the notification code and the sender's ID range, both read from the header, so wParam
// is not needed. The first match ends the search.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    const auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr) return FALSE;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e)
            if (e->nSig == AfxSig_notify && e->nCode == hdr->code && hdr->idFrom >= e->nID &&
                hdr->idFrom <= e->nLastID) {
                Handler h;
                h.pfn = e->pfn;
                // A handler that leaves its result untouched thereby answers 0.
                LRESULT r = 0;
                (this->*h.notify)(reinterpret_cast<NMHDR*>(lParam), &r);
                if (result) *result = r;
                return TRUE;
            }
    return FALSE;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    UINT kind = 0;
    UINT lookup = message;
    // The separate control-colour messages share one map entry, and their offset becomes the
    // control type. WM_CTLCOLORSTATIC, 0x0138, less WM_CTLCOLORMSGBOX, 0x0132, gives 6, which is
    // CTLCOLOR_STATIC.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        kind = message - WM_CTLCOLORMSGBOX;
    }
    if (message == WM_COMMAND && OnCommand(wParam, lParam)) {
        if (result) *result = 0;
        return TRUE;
    }
    // The sending control is offered its own notification first; this window's OnNotify runs only
    // if the control did not take it.
    if (message == WM_NOTIFY && lParam &&
        ReflectLastMsg(reinterpret_cast<const NMHDR*>(lParam)->hwndFrom, result))
        return TRUE;
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (OnNotify(wParam, lParam, &r)) {
            if (result) *result = r;
            return TRUE;
        }
    }
    // Only a window without WS_CHILD passes the change down. If children did so too, deeper
    // windows would receive it once for each ancestor.
    if (message == WM_SYSCOLORCHANGE && !(GetStyle() & WS_CHILD)) {
        const HWND self = m_hWnd;
        SendMessageToDescendants(message, wParam, lParam, TRUE, TRUE);
        if (!::IsWindow(self)) return TRUE; // a descendant closed it: this object may be gone
    }
    // The search uses the folded number, but the fallback below receives the original message.
    const AFX_MSGMAP_ENTRY* e = find_entry(GetMessageMap(), lookup);
    if (!e) return sorrelin_mfc::reflect_unhandled(this, message, wParam, lParam, result);
    Handler h;
    h.pfn = e->pfn;
    LRESULT r = 0;
    switch (e->nSig) {
    case AfxSig_vv: (this->*h.vv)(); break;
    case AfxSig_is: r = (this->*h.is)(reinterpret_cast<LPCREATESTRUCTA>(lParam)); break;
    case AfxSig_bs: r = (this->*h.bs)(reinterpret_cast<LPCREATESTRUCTA>(lParam)); break;
    // The casts to short keep the sign: a low word of 0xFFFB arrives as -5, not 65531.
    case AfxSig_vwii:
        (this->*h.vwii)(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),
                        static_cast<short>(HIWORD(lParam)));
        break;
    // The DC belongs to the sender and is only borrowed. Detaching it before the wrapper goes out
    // of scope keeps the destructor from deleting it.
    case AfxSig_bD: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        r = (this->*h.bD)(&dc);
        dc.Detach();
        break;
    }
    case AfxSig_lwl: r = (this->*h.lwl)(wParam, lParam); break;
    case AfxSig_vwww:
        (this->*h.vwww)(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vW: (this->*h.vW)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); break;
    // Here wParam is the DC, borrowed as above, and lParam the control. The brush the handler
    // returns becomes the message's result.
    case AfxSig_hDWw: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        r = reinterpret_cast<LRESULT>((this->*h.hDWw)(&dc, CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), kind));
        dc.Detach();
        break;
    }
    // Coordinates are sign-extended, since a captured mouse can be left of or above the client
    // area.
    case AfxSig_vwp:
        (this->*h.vwp)(static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case AfxSig_vb: (this->*h.vb)(static_cast<BOOL>(wParam)); break;
    case AfxSig_wv: r = (this->*h.wv)(); break;
    case AfxSig_vbn: (this->*h.vbn)(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)); break;
    case AfxSig_vwl: (this->*h.vwl)(LOWORD(wParam), lParam); break;
    case AfxSig_vbh: (this->*h.vbh)(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); break;
    // The low word of lParam is the hit test and the high word the mouse message: 0x02010001 is
    // HTCLIENT with WM_LBUTTONDOWN.
    case AfxSig_iWww:
        r = (this->*h.iWww)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_bWww:
        r = (this->*h.bWww)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_bb: r = (this->*h.bb)(static_cast<BOOL>(wParam)); break;
    case AfxSig_vt: (this->*h.vt)(static_cast<UINT_PTR>(wParam)); break;
    case AfxSig_vPOS: (this->*h.vPOS)(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    // A signature with no case here counts as unhandled, and the caller's result is left
    // unwritten.
    default: return FALSE;
    }
    // Handlers that return nothing leave r at 0, so their messages answer 0.
    if (result) *result = r;
    return TRUE;
}
