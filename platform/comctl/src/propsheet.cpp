// Property sheets. A sheet's state lives in a shared object that each call
// into its procedure holds; code that tells a page or the owner holds page
// indices across the call and stops when the sheet is gone.
#include "sorrelin/comctl.h"

#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// Runs a dialog of tabbed pages, either modal with its own message loop or modeless. create_sheet
// gathers the pages into a shared Sheet and creates the window; sheet_procedure files that Sheet
// under its window in WM_NCCREATE, and build lays out the tab control, buttons and first page in
// WM_CREATE. Pages become windows only when show first needs them, and hear of changes through
// tell. OK and Cancel merely mark the sheet as ended: PropertySheetA's loop, or the owner of a
// modeless sheet, destroys the window. Since a page can destroy the sheet during a call, gone is
// checked after such calls.
#define WC_PROPSHEETA "SorrelinPropertySheet"

// One page, also what an HPROPSHEETPAGE points to. It belongs to the caller until a sheet takes
// it, and then to the sheet's pages vector.
struct SorrelinPropSheetPage {
    std::vector<uint8_t> record; // the caller's PROPSHEETPAGEA, dwSize bytes
    std::vector<uint8_t> layout; // the template, made a child's
    SorrelinDialogInfo info{};
    HWND window = nullptr;
    bool taken = false; // by a sheet, which frees it

    // Points into record, and that address is handed to callbacks and to the page's dialog, so
    // record must not be resized once the page is made.
    PROPSHEETPAGEA& psp() { return *reinterpret_cast<PROPSHEETPAGEA*>(record.data()); }
};

namespace sorrelin_comctl {

namespace {

using Page = SorrelinPropSheetPage;

// Styles that would make the page a window of its own, or have it appear or be disabled too early.
// WS_VISIBLE goes so that a page stays hidden until show reveals it.
constexpr DWORD kPageStripped = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | WS_DISABLED |
                                DS_MODALFRAME | DS_CENTER;

// current is -1 until a page has been shown. ended means a result is set while the window may
// still exist; destroyed means the window is gone, though the object lives on for whoever holds
// it.
struct Sheet {
    HWND window = nullptr, tab = nullptr, apply = nullptr;
    std::vector<std::unique_ptr<Page>> pages;
    int current = -1;
    UINT start = 0;
    DWORD flags = 0;
    HINSTANCE instance = nullptr;
    PFNPROPSHEETCALLBACK callback = nullptr;
    HFONT font = nullptr;
    bool own_font = false, ended = false, destroyed = false;
    INT_PTR result = 0;
};

// Holds a reference for as long as the window exists. The map is never freed, so it stays usable
// while the process exits.
std::unordered_map<HWND, std::shared_ptr<Sheet>>& sheets() {
    static auto* all = new std::unordered_map<HWND, std::shared_ptr<Sheet>>;
    return *all;
}

// Runs the page's release callback only; the memory goes later with its owner. Call it once per
// page, while record is still there.
void release(Page& p) {
    PROPSHEETPAGEA& psp = p.psp();
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback) psp.pfnCallback(nullptr, PSPCB_RELEASE, &psp);
}

// A copy of record (in) whose template is read and made a child's: null
// when it is malformed or missing (ERROR_INVALID_DATA,
// ERROR_RESOURCE_NAME_NOT_FOUND) or memory runs out. Throws nothing.
std::unique_ptr<Page> make_page(LPCPROPSHEETPAGEA record) {
    // dwSize is checked first because that many bytes are copied below. A larger record is kept
    // whole, so data a caller appends after the structure survives.
    if (!record || record->dwSize < sizeof(PROPSHEETPAGEA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto p = std::make_unique<Page>();
        const auto* bytes = reinterpret_cast<const uint8_t*>(record);
        p->record.assign(bytes, bytes + record->dwSize);
        const PROPSHEETPAGEA& psp = p->psp();
        LPCDLGTEMPLATEA t = nullptr;
        // The length of a template given in memory is not known, so only one from a resource gets
        // a real limit.
        SIZE_T limit = SIZE_MAX;
        if (psp.dwFlags & PSP_DLGINDIRECT) {
            t = psp.pResource;
        } else if (HRSRC r = FindResourceA(psp.hInstance, psp.pszTemplate, RT_DIALOG)) {
            t = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(psp.hInstance, r)));
            limit = SizeofResource(psp.hInstance, r);
        }
        if (!t) return nullptr;
        if (!SorrelinDialogTemplateInfo(t, limit, &p->info)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        const auto* from = reinterpret_cast<const uint8_t*>(t);
        p->layout.assign(from, from + p->info.size);
        // A DLGTEMPLATE begins with its style, so the new one is written over the first four bytes
        // of the copy. The caller's template is not touched.
        const DWORD style = (p->info.style & ~kPageStripped) | WS_CHILD | DS_CONTROL;
        std::memcpy(p->layout.data(), &style, sizeof style);
        return p;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

bool gone(const std::shared_ptr<Sheet>& s) {
    return s->destroyed;
}

// Sends a notification straight to the page and returns its answer. A page that is out of range or
// has no window yields 0, which the callers read as consent.
LRESULT tell(Sheet& s, int index, UINT code, LPARAM lParam = 0) {
    if (index < 0 || index >= static_cast<int>(s.pages.size())) return 0;
    const HWND page = s.pages[static_cast<size_t>(index)]->window;
    if (!IsWindow(page)) return 0;
    PSHNOTIFY n{};
    n.hdr.hwndFrom = s.window;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lParam = lParam;
    return SendMessageA(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The part of the tab control that pages may cover, in the sheet's client coordinates. The screen
// corners are converted first, since TCM_ADJUSTRECT only insets the rectangle it is given.
RECT display_area(Sheet& s) {
    RECT r{};
    GetWindowRect(s.tab, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(s.window, &a);
    ScreenToClient(s.window, &b);
    r = RECT{a.x, a.y, b.x, b.y};
    SendMessageA(s.tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    return r;
}

bool create_page(const std::shared_ptr<Sheet>& s, int index) {
    Page* p = s->pages[static_cast<size_t>(index)].get();
    PROPSHEETPAGEA& psp = p->psp();
    // A callback that answers 0 keeps the page from being created.
    if ((psp.dwFlags & PSP_USECALLBACK) && psp.pfnCallback && !psp.pfnCallback(nullptr, PSPCB_CREATE, &psp))
        return false;
    // The callback and the dialog's own set-up run outside code that may close the sheet, so each
    // is followed by a check before the sheet is used again.
    if (gone(s)) return false;
    const HWND w = CreateDialogIndirectParamA(psp.hInstance, reinterpret_cast<LPCDLGTEMPLATEA>(p->layout.data()),
                                              s->window, psp.pfnDlgProc, reinterpret_cast<LPARAM>(&psp));
    if (gone(s)) return false;
    if (!w) return false;
    p->window = w;
    const RECT r = display_area(*s);
    // Placed above its siblings, as the tab control covers the same area and would otherwise hide
    // the page.
    SetWindowPos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
    return !gone(s) && IsWindow(w);
}

// Shows page index (in); with ask (in) the shown page may keep its place
// (PSN_KILLACTIVE). Whether index is the shown page afterwards.
bool show(const std::shared_ptr<Sheet>& s, int index, bool ask) {
    if (index < 0 || index >= static_cast<int>(s->pages.size())) return false;
    if (index == s->current) return true;
    const int old = s->current;
    // A nonzero answer means that the page wants to stay. Callers pass ask as false when the page
    // has already been asked or must not refuse.
    if (ask && old >= 0 && (tell(*s, old, PSN_KILLACTIVE) || gone(s))) return false;
    if (!IsWindow(s->pages[static_cast<size_t>(index)]->window) && !create_page(s, index)) {
        // The tab control may already have moved its selection, so it is put back on the page
        // still shown.
        if (!gone(s)) SendMessageA(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(old), 0);
        return false;
    }
    // Set before PSN_SETACTIVE, so that a page which switches to another one from there starts
    // from the right index. The check after the call notices such a switch and leaves the newer
    // page in front.
    s->current = index;
    SendMessageA(s->tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    tell(*s, index, PSN_SETACTIVE);
    if (gone(s) || s->current != index) return false;
    const HWND w = s->pages[static_cast<size_t>(index)]->window;
    if (old >= 0 && old != index) ShowWindow(s->pages[static_cast<size_t>(old)]->window, SW_HIDE);
    ShowWindow(w, SW_SHOW);
    return true;
}

// PSN_KILLACTIVE, then PSN_APPLY to every page made; false when a page
// refuses.
bool apply(const std::shared_ptr<Sheet>& s, bool ok) {
    if (s->current >= 0 && (tell(*s, s->current, PSN_KILLACTIVE) || gone(s))) return false;
    for (int i = 0; i < static_cast<int>(s->pages.size()); ++i) {
        // Pages never opened have no window and nothing to save, so they are not asked.
        if (!s->pages[static_cast<size_t>(i)]->window) continue;
        const LRESULT r = tell(*s, i, PSN_APPLY, ok);
        if (gone(s)) return false;
        // The page shown has already agreed to PSN_KILLACTIVE, so it is not asked again. Of three
        // open pages, if the second answers PSNRET_INVALID, the first has applied, the third is
        // not told and the second comes to the front.
        if (r == PSNRET_INVALID) show(s, i, false);
        if (r == PSNRET_INVALID || r == PSNRET_INVALID_NOCHANGEPAGE) return false;
    }
    if (s->apply) {
        // The focus leaves a button that is about to be disabled.
        if (GetFocus() == s->apply) SetFocus(GetDlgItem(s->window, IDOK));
        EnableWindow(s->apply, FALSE);
    }
    return !gone(s);
}

// Leaves the window alone. The modal loop stops on ended, and a modeless owner sees
// PSM_GETCURRENTPAGEHWND return 0 and can then destroy the sheet.
void end(Sheet& s, INT_PTR result) {
    s.ended = true;
    s.result = result;
}

// Tells every page that has a window to drop its changes; the answers are ignored, so a page
// cannot refuse.
void cancel(const std::shared_ptr<Sheet>& s) {
    for (int i = 0; i < static_cast<int>(s->pages.size()); ++i) {
        if (!s->pages[static_cast<size_t>(i)]->window) continue;
        tell(*s, i, PSN_RESET);
        if (gone(s)) return;
    }
    end(*s, 0);
}

HWND button(Sheet& s, const char* text, int id, DWORD style, const RECT& r) {
    const HWND b = CreateWindowExA(0, "button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, s.window,
                                   reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), s.instance, nullptr);
    if (b) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    return b;
}

// The tab row, the buttons and the first page; the sheet sized and centred.
bool build(const std::shared_ptr<Sheet>& s) {
    const SorrelinDialogInfo& first = s->pages.front()->info;
    if (first.points) {
        // Points to pixels at 96 per inch, rounded by the 36: 8 points give 804 / 72 = 11. The
        // minus sign asks for that character height without the internal leading.
        s->font = CreateFontA(-((first.points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                              0, first.face);
        // Only a font made here is deleted with the sheet; the stock font below must not be.
        s->own_font = s->font != nullptr;
    }
    if (!s->font) s->font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    s->tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, s->window,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(ID_PSTAB)), s->instance, nullptr);
    if (!s->tab || gone(s)) return false;
    SendMessageA(s->tab, WM_SETFONT, reinterpret_cast<WPARAM>(s->font), FALSE);
    LONG width = 0, height = 0;
    for (size_t i = 0; i < s->pages.size(); ++i) {
        Page& p = *s->pages[i];
        const PROPSHEETPAGEA& psp = p.psp();
        // The caption in the template serves as the tab's title unless the page brings its own, as
        // text or as a string resource.
        std::string title = p.info.caption;
        if (psp.dwFlags & PSP_USETITLE) {
            if (IS_INTRESOURCE(psp.pszTitle)) {
                char buffer[256] = {};
                LoadStringA(psp.hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(psp.pszTitle)), buffer,
                            sizeof buffer);
                title = buffer;
            } else {
                title = psp.pszTitle;
            }
        }
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        if (SendMessageA(s->tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)) < 0) return false;
        // The sheet fits its largest page, so the size does not change when the user switches.
        width = std::max(width, p.info.cx);
        height = std::max(height, p.info.cy);
    }
    const LONG bx = first.baseX, by = first.baseY;
    // Dialog units turned into pixels, 4 to baseX across and 8 to baseY down. With a base of 6 by
    // 13 the margins are 10 and 11, a button 75 by 22 and the gap 6.
    const LONG mx = 7 * bx / 4, my = 7 * by / 8, bw = 50 * bx / 4, bh = 14 * by / 8, gap = 4 * bx / 4;
    RECT tab{mx, my, mx + width, my + height};
    // Grows the page area to the whole tab control, tabs included. That moves the top left corner
    // outwards, so the rectangle is then shifted back to the margins.
    SendMessageA(s->tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
    OffsetRect(&tab, mx - tab.left, my - tab.top);
    const int buttons = (s->flags & PSH_NOAPPLYNOW) ? 2 : 3;
    // Wide enough for the tab control or the row of buttons, whichever needs more. With the sizes
    // above, three buttons need 20 + 225 + 12 = 257.
    const LONG cw = std::max(tab.right + mx, 2 * mx + buttons * bw + (buttons - 1) * gap);
    tab.right = cw - mx; // the tab row spans the sheet
    SetWindowPos(s->tab, nullptr, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const LONG ch = tab.bottom + 2 * my + bh;
    // Aligns the buttons to the right margin. At a width of 257 they start at 10, 91 and 172, and
    // the last one ends at 247.
    LONG x = cw - mx - buttons * bw - (buttons - 1) * gap;
    const LONG y = tab.bottom + my;
    // Returns the place for the next button and moves x on, so the order of the calls below is the
    // order on screen.
    const auto next = [&] {
        const RECT r{x, y, x + bw, y + bh};
        x += bw + gap;
        return r;
    };
    if (!button(*s, "OK", IDOK, BS_DEFPUSHBUTTON, next()) || gone(s)) return false;
    if (!button(*s, "Cancel", IDCANCEL, 0, next()) || gone(s)) return false;
    if (buttons == 3) {
        // Starts disabled; a page enables it with PSM_CHANGED.
        s->apply = button(*s, "&Apply", ID_APPLY_NOW, WS_DISABLED, next());
        if (!s->apply || gone(s)) return false;
    }
    // From the client size to the outer size, with the frame and caption the window really has.
    RECT outer{0, 0, cw, ch};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongA(s->window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(s->window, GWL_EXSTYLE)));
    const LONG ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (const HWND owner = GetWindow(s->window, GW_OWNER)) GetWindowRect(owner, &around);
    // Centred on the owner, or on the screen without one. An owner from 100 to 500 and a sheet 300
    // wide put the left edge at 150.
    SetWindowPos(s->window, nullptr, around.left + (around.right - around.left - ow) / 2,
                 around.top + (around.bottom - around.top - oh) / 2, ow, oh, SWP_NOZORDER | SWP_NOACTIVATE);
    if (gone(s)) return false;
    // A start index beyond the last page falls back to the first. If that page cannot be shown,
    // build fails and so does the window's creation.
    const int start = s->start < s->pages.size() ? static_cast<int>(s->start) : 0;
    return show(s, start, false);
}

LRESULT on_notify(const std::shared_ptr<Sheet>& s, const NMHDR* hdr) {
    if (hdr->hwndFrom != s->tab) return 0;
    // TRUE stops the tab control from changing its selection.
    if (hdr->code == TCN_SELCHANGING) return s->current >= 0 && tell(*s, s->current, PSN_KILLACTIVE) ? TRUE : FALSE;
    // The old page gave its consent in TCN_SELCHANGING, so show does not ask it a second time.
    if (hdr->code == TCN_SELCHANGE) show(s, static_cast<int>(SendMessageA(s->tab, TCM_GETCURSEL, 0, 0)), false);
    return 0;
}

LRESULT procedure(const std::shared_ptr<Sheet>& s, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = s->window;
    switch (message) {
    case WM_CREATE:
        return build(s) ? 0 : -1;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_NOTIFY:
        return lParam ? on_notify(s, reinterpret_cast<const NMHDR*>(lParam)) : 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            // The ended test keeps the first result: a second click before the window is destroyed
            // does nothing.
            if (!s->ended && apply(s, true) && !gone(s)) end(*s, 1);
            return 0;
        case IDCANCEL:
            if (!s->ended) cancel(s);
            return 0;
        case ID_APPLY_NOW:
            if (!s->ended) apply(s, false);
            return 0;
        default:
            return DefDlgProcA(h, message, wParam, lParam);
        }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        // A page handle in lParam wins over the index in wParam; a handle that is not in this
        // sheet leaves the index in force.
        if (lParam)
            for (size_t i = 0; i < s->pages.size(); ++i)
                if (reinterpret_cast<LPARAM>(s->pages[i].get()) == lParam) index = static_cast<int>(i);
        return show(s, index, true);
    }
    case PSM_CHANGED:
        if (s->apply) EnableWindow(s->apply, TRUE);
        return 0;
    case PSM_UNCHANGED:
        return 0;
    case PSM_GETTABCONTROL:
        return reinterpret_cast<LRESULT>(s->tab);
    case PSM_GETCURRENTPAGEHWND:
        // Returning 0 once the sheet has ended is the sign for a modeless owner to destroy it.
        return s->ended || s->current < 0 ? 0
                                          : reinterpret_cast<LRESULT>(s->pages[static_cast<size_t>(s->current)]->window);
    case PSM_GETRESULT:
        return s->result;
    case PSM_ISDIALOGMESSAGE: {
        auto* m = reinterpret_cast<MSG*>(lParam);
        if (!m) return FALSE;
        // Control with Tab switches pages. It must be caught before IsDialogMessageA, which would
        // take the Tab as a move of the focus.
        if (m->message == WM_KEYDOWN && m->wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) &&
            (m->hwnd == h || IsChild(h, m->hwnd))) {
            SendMessageA(s->tab, WM_KEYDOWN, VK_TAB, m->lParam);
            return TRUE;
        }
        return IsDialogMessageA(h, m);
    }
    case WM_DESTROY:
        // The release callbacks run here, while the records still exist; the pages themselves are
        // freed with the last reference to the sheet.
        for (auto& p : s->pages)
            release(*p);
        return DefDlgProcA(h, message, wParam, lParam);
    default:
        return DefDlgProcA(h, message, wParam, lParam);
    }
}

LRESULT CALLBACK sheet_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // Points to the shared pointer in create_sheet, which lives until CreateWindowExA returns.
        // The map takes its own copy.
        auto* s = cs ? static_cast<std::shared_ptr<Sheet>*>(cs->lpCreateParams) : nullptr;
        if (!s || !*s) return FALSE; // a window of the class made without a sheet behind it
        try {
            sheets()[window] = *s;
            (*s)->window = window;
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        return DefDlgProcA(window, message, wParam, lParam);
    }
    const auto at = sheets().find(window);
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no sheet and get the
    // default handling.
    if (at == sheets().end()) return DefDlgProcA(window, message, wParam, lParam);
    // A copy, not a reference into the map: a nested message may destroy the window and erase the
    // entry while this call still uses the sheet.
    const std::shared_ptr<Sheet> s = at->second;
    if (message == WM_NCDESTROY) {
        s->destroyed = true;
        if (s->own_font) DeleteObject(s->font);
        s->own_font = false;
        sheets().erase(window);
        return DefDlgProcA(window, message, wParam, lParam);
    }
    if (s->destroyed) return DefDlgProcA(window, message, wParam, lParam);
    try {
        return procedure(s, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        // For WM_CREATE, 0 would mean success, so -1 is needed to make the creation fail.
        return message == WM_CREATE ? -1 : 0; // out of memory: the message fails
    }
}

HWND create_sheet(LPCPROPSHEETHEADERA header) {
    // A start page given by name is not supported and is refused rather than ignored.
    if (!header || header->nPages == 0 || (header->dwFlags & PSH_USEPSTARTPAGE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Sheet> s;
    std::string caption;
    try {
        s = std::make_shared<Sheet>();
        s->flags = header->dwFlags;
        s->instance = header->hInstance;
        s->start = header->nStartPage;
        s->callback = (header->dwFlags & PSH_USECALLBACK) ? header->pfnCallback : nullptr;
        bool failed = false;
        for (UINT i = 0; i < header->nPages; ++i) {
            if (header->dwFlags & PSH_PROPSHEETPAGE) {
                const auto* at = reinterpret_cast<const uint8_t*>(header->ppsp);
                // Records lie dwSize bytes apart, as the first one states, and not sizeof: with a
                // dwSize of 100, the third starts at byte 200.
                const auto* record = header->ppsp ? reinterpret_cast<LPCPROPSHEETPAGEA>(
                                                        at + static_cast<size_t>(i) * header->ppsp->dwSize)
                                                  : nullptr;
                auto p = make_page(record);
                if (!p) failed = true;
                s->pages.push_back(std::move(p));
            } else {
                Page* p = header->phpage ? header->phpage[i] : nullptr;
                // The loop carries on after a failure so that the sheet takes every handle. The
                // caller thus loses all of them in either case and need not work out which ones
                // are left to free.
                if (!p) failed = true;
                if (p) p->taken = true;
                s->pages.push_back(std::unique_ptr<Page>(p));
            }
        }
        if (failed) {
            for (auto& p : s->pages)
                if (p) release(*p);
            return nullptr;
        }
        // A null caption also passes this test and gives an empty title.
        if (IS_INTRESOURCE(header->pszCaption)) {
            char buffer[256] = {};
            if (header->pszCaption)
                LoadStringA(header->hInstance, static_cast<UINT>(reinterpret_cast<uintptr_t>(header->pszCaption)),
                            buffer, sizeof buffer);
            caption = buffer;
        } else {
            caption = header->pszCaption;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The sheet's own class and the tab control's must exist before the window is created.
    InitCommonControls();
    // Created without a size, as build works it out in WM_CREATE, before this call returns.
    const HWND h = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, WC_PROPSHEETA, caption.c_str(),
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, header->hwndParent, nullptr,
                                   header->hInstance, &s);
    // Pages of a sheet that did get a window are released in its WM_DESTROY; doing it again here
    // would run their callbacks twice.
    if (!h) {
        // A sheet that never had a window still owns its pages.
        if (!s->window)
            for (auto& p : s->pages)
                release(*p);
        return nullptr;
    }
    if (s->callback) s->callback(h, PSCB_INITIALIZED, 0);
    // The callback may have destroyed the window, so the handle is tested once more.
    return IsWindow(h) ? h : nullptr;
}

} // namespace

} // namespace sorrelin_comctl

using namespace sorrelin_comctl;

void sorrelin_comctl_register_property_sheet() {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = sheet_procedure;
    // DefDlgProcA keeps its own data in these extra bytes.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    HMODULE self = nullptr;
    // Finds the module this code is in by an address inside it, so the class belongs to that
    // module and not to the program that calls it.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&PropertySheetA), &self);
    wc.hInstance = reinterpret_cast<HINSTANCE>(self);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = WC_PROPSHEETA;
    WNDCLASSA found;
    // InitCommonControls runs for every sheet, so the class is often there already.
    if (!GetClassInfoA(nullptr, WC_PROPSHEETA, &found)) RegisterClassA(&wc);
}

HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page) {
    // This release is the smart pointer's: it gives the page to the caller and runs no callback.
    // On failure the result is null.
    return make_page(page).release();
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page) {
    // A page taken by a sheet is freed by that sheet, so deleting it here would free it twice.
    if (!page || page->taken) return FALSE;
    release(*page);
    delete page;
    return TRUE;
}

INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header) {
    const HWND h = create_sheet(header);
    if (!h) return -1;
    if (header->dwFlags & PSH_MODELESS) {
        ShowWindow(h, SW_SHOW);
        return reinterpret_cast<INT_PTR>(h);
    }
    HWND owner = GetWindow(h, GW_OWNER);
    // Remembered so that an owner which was already disabled stays so afterwards.
    const bool disabled = owner && IsWindowEnabled(owner);
    if (disabled) EnableWindow(owner, FALSE);
    // Keeps the result readable even if the window is destroyed inside the loop.
    const std::shared_ptr<Sheet> s = sheets()[h];
    ShowWindow(h, SW_SHOWNORMAL);
    SetActiveWindow(h);
    while (!s->destroyed && !s->ended) {
        MSG m;
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(m.wParam)); // for the loops outside this one
            break;
        }
        if (got < 0) break;
        // GetMessageA can itself deliver a sent message that destroys the sheet; the message in
        // hand then goes out the normal way.
        if (s->destroyed || !SendMessageA(h, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&m))) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // A sheet destroyed without OK or Cancel counts as cancelled.
    const INT_PTR result = s->ended ? s->result : 0;
    // Enabled before the sheet is hidden, because a disabled owner could not take the activation
    // and another window would come to the front.
    if (disabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (!s->destroyed) {
        const bool was_active = GetActiveWindow() == h;
        ShowWindow(h, SW_HIDE);
        if (was_active && owner && IsWindow(owner)) SetActiveWindow(owner);
        DestroyWindow(h);
    }
    return result;
}
