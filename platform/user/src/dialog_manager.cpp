// The dialog manager: keyboard navigation (IsDialogMessageA), the default
// push button, the focus a dialog keeps over its deactivation, its font,
// and modal dialogs (DialogBoxParamA, EndDialog).
#include "input_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/messagebox.h"
#include "sorrelin/win32/resources.h"

#include <new>
#include <unordered_map>

namespace sorrelin_user {

namespace {

// What the manager remembers about one dialog. info makes the record on demand and dialog_forget
// erases it at WM_NCDESTROY; EndDialog writes ended and result, which the loop in
// DialogBoxIndirectParamA reads.
struct DialogInfo {
    WORD defid = 0;     // set by DM_SETDEFID, 0 for none
    HWND focus = nullptr; // given back at activation
    // Owned by the record: dialog_forget deletes it.
    HFONT font = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

std::unordered_map<HWND, DialogInfo>& dialogs() {
    static auto* d = new std::unordered_map<HWND, DialogInfo>; // kept for the process
    return *d;
}

// The dialog's record, made at first need; null when memory runs out.
DialogInfo* info(HWND dialog) {
    // The lookup inserts a missing record, so code that must not create one uses find on dialogs()
    // instead. The pointer stays valid while other dialogs come and go, until this dialog's record
    // is erased.
    try {
        return &dialogs()[dialog];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Asks the control which keys it wants and what kind it is. With msg the control can answer for
// that very key; without it the question is general. Each call runs the control's window
// procedure.
UINT dlg_code(HWND control, const MSG* msg = nullptr) {
    return static_cast<UINT>(SendMessageA(control, WM_GETDLGCODE, msg ? msg->wParam : 0,
                                          reinterpret_cast<LPARAM>(msg)));
}

// Looks at the control's own style bits only, not at those of its parents.
bool usable(const Window* c) {
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

bool is_push_button(HWND control) {
    return dlg_code(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
}

// The low word is an id only when the high word is DC_HASDEFID; any other answer falls back to
// IDOK.
WORD default_id(HWND dialog) {
    const LRESULT r = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    return HIWORD(r) == DC_HASDEFID ? LOWORD(r) : static_cast<WORD>(IDOK);
}

// The push buttons of the dialog show the focused one, else the dialog's
// default one, as the default.
void follow_default(HWND dialog, HWND focus) {
    Window* d = live(dialog);
    if (!d) return;
    // The template's default button stays the dialog's default while the
    // focus lends the look to others.
    if (DialogInfo* i = info(dialog); i && !i->defid) i->defid = default_id(dialog);
    HWND chosen = focus && IsChild(dialog, focus) && is_push_button(focus) ? focus : nullptr;
    if (!chosen) chosen = GetDlgItem(dialog, default_id(dialog));
    // The handles are copied first, because the messages sent below run window procedures that may
    // change the list of children or destroy some of them.
    std::vector<HWND> kids;
    for (Window* c : d->children)
        kids.push_back(c->handle());
    for (HWND k : kids) {
        if (!IsWindow(k)) continue;
        const UINT code = dlg_code(k);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) continue;
        const bool want = k == chosen;
        // Only a button whose look has to change gets BM_SETSTYLE, which spares the others a
        // repaint. When the focus moves from OK to Cancel, OK loses the look and Cancel gains it;
        // when it goes on to an edit control, OK gets it back.
        if (want != static_cast<bool>(code & DLGC_DEFPUSHBUTTON))
            SendMessageA(k, BM_SETSTYLE, want ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// The controls of dialog in tab order: its children, those of a child
// with WS_EX_CONTROLPARENT (a page of a property sheet) in its place.
void flatten(Window* parent, std::vector<Window*>& out) {
    for (Window* c : parent->children) {
        // A hidden or disabled container is listed itself instead of being opened. next_item then
        // skips it as unusable, and its children are never reached.
        if ((c->ex_style & WS_EX_CONTROLPARENT) && usable(c))
            flatten(c, out);
        else
            out.push_back(c);
    }
}

// The search behind Tab (group false: the whole dialog, WS_TABSTOP needed) and the arrow keys
// (group true: the control's group only, no tab stop needed). It wraps around at the ends and
// skips hidden and disabled controls. When nothing fits it returns the listed control it started
// from, or null without one.
HWND next_item(HWND dialog, HWND control, bool previous, bool group) {
    Window* d = live(dialog);
    if (!d || d->children.empty()) return nullptr;
    std::vector<Window*> kids;
    flatten(d, kids);
    if (kids.empty()) return nullptr;
    const int n = static_cast<int>(kids.size());
    Window* from = nullptr;
    int at = -1;
    // Climbs from control to the first ancestor in the list, so a window nested inside a control,
    // such as the edit part of a combo box, counts as that control.
    for (Window* c = control ? live(control) : nullptr; c && at < 0 && c != d; c = c->parent)
        for (int i = 0; i < n; ++i)
            if (kids[static_cast<size_t>(i)] == c) {
                at = i;
                from = c;
            }
    int lo = 0, hi = n - 1; // the span searched
    // A group runs from a control with WS_GROUP up to the one before the next WS_GROUP. With that
    // style on items 1 and 4 and the start at 2, lo becomes 1 and hi 3. The search for hi begins
    // after the start, so a group's first control does not end its own group.
    if (group && at >= 0) {
        lo = at;
        while (lo > 0 && !(kids[static_cast<size_t>(lo)]->style & WS_GROUP))
            --lo;
        hi = at + 1;
        while (hi < n && !(kids[static_cast<size_t>(hi)]->style & WS_GROUP))
            ++hi;
        --hi;
    }
    const int span = hi - lo + 1;
    // Without a known start the search begins just outside the span, so the first step lands on
    // the first item, or on the last one going back.
    if (at < 0) at = previous ? hi + 1 : lo - 1;
    for (int step = 1; step <= span; ++step) {
        // The remainder of a negative number is negative in C++, so span is added and the
        // remainder taken again. With lo 1, span 3 and the start at 1, one step back gives -1,
        // then 2, hence item 3. The last step returns to the start itself.
        const int i = lo + (((at - lo) + (previous ? -step : step)) % span + span) % span;
        Window* c = kids[static_cast<size_t>(i)];
        if (!usable(c) || !(group || (c->style & WS_TABSTOP))) continue;
        // Arrows pass over group boxes and labels.
        if (group && (dlg_code(c->handle()) & DLGC_STATIC)) continue;
        return c->handle();
    }
    return from ? from->handle() : nullptr;
}

// Tab leaves a group of radio buttons whole: it starts from the group's
// first control going back, from its last going on.
HWND tab_from(HWND control, bool previous) {
    if (!control || !(dlg_code(control) & DLGC_RADIOBUTTON)) return control;
    if (previous) {
        // Stops at the control with WS_GROUP, or at the first sibling if none has it.
        while (!(GetWindowLongA(control, GWL_STYLE) & WS_GROUP))
            if (HWND before = GetWindow(control, GW_HWNDPREV)) control = before;
            else break;
        return control;
    }
    // For radio buttons A (with WS_GROUP), B and C followed by OK (with WS_GROUP), Tab from B
    // starts at C and so goes on to OK instead of stopping at C.
    while (HWND after = GetWindow(control, GW_HWNDNEXT)) {
        if (GetWindowLongA(after, GWL_STYLE) & WS_GROUP) break;
        control = after;
    }
    return control;
}

// Tab enters a group of radio buttons at its checked one.
HWND checked_radio(HWND dialog, HWND control) {
    if (!(dlg_code(control) & DLGC_RADIOBUTTON)) return control;
    HWND c = control;
    // next_item wraps around within the group, so the walk ends when it is back at control. If no
    // button is checked, Tab stays with the control it reached.
    do {
        if ((dlg_code(c) & DLGC_RADIOBUTTON) && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) return c;
        c = next_item(dialog, c, false, true);
    } while (c && c != control);
    return control;
}

void press_default(HWND dialog, const MSG* msg) {
    HWND focus = GetFocus();
    WORD id;
    HWND button;
    // A focused button that calls itself the default is pressed in place of the dialog's stored
    // default. The key message goes along so that the control can answer for it.
    if (focus && IsChild(dialog, focus) && (dlg_code(focus, msg) & DLGC_DEFPUSHBUTTON)) {
        id = static_cast<WORD>(GetDlgCtrlID(focus));
        button = focus;
    } else {
        id = default_id(dialog);
        button = GetDlgItem(dialog, id);
    }
    // A disabled default button swallows the key with a beep. A missing one does not: the command
    // is still sent with a null handle, so a dialog without an OK button receives IDOK.
    if (button && !IsWindowEnabled(button)) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void give_focus_back(HWND dialog) {
    DialogInfo* i = info(dialog);
    // The remembered control may have been destroyed since, so it is used only while it is still
    // inside the dialog; otherwise the first tab stop is taken.
    HWND to = i && i->focus && IsChild(dialog, i->focus) ? i->focus : nullptr;
    if (!to) to = next_item(dialog, nullptr, false, false);
    if (to) dialog_set_focus(dialog, to);
}

} // namespace

// Moves the focus the way the keyboard does: a control that reports DLGC_HASSETSEL gets all its
// text selected first, and the default button's look follows afterwards.
void dialog_set_focus(HWND dialog, HWND control) {
    if (!IsWindow(control)) return;
    if (dlg_code(control) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    // Asks for the focus again instead of using control, since a focus handler may have moved it
    // elsewhere.
    follow_default(dialog, GetFocus());
}

// Stores the control even while the dialog is inactive, so that the next activation gives it the
// focus; in an active dialog the focus moves at once. Null clears the memory.
void dialog_remember_focus(HWND dialog, HWND control) {
    if (DialogInfo* i = info(dialog)) i->focus = control;
    if (control && GetActiveWindow() == dialog) dialog_set_focus(dialog, control);
}

void dialog_forget(HWND dialog) {
    const auto it = dialogs().find(dialog);
    if (it == dialogs().end()) return;
    if (it->second.font) DeleteObject(it->second.font);
    dialogs().erase(it);
}

// Takes ownership of font: the record keeps it until dialog_forget, and without a record it is
// deleted here.
void dialog_keep_font(HWND dialog, HFONT font) {
    if (DialogInfo* i = info(dialog)) i->font = font;
    else DeleteObject(font);
}

// Handles the messages that all dialogs share. True means result is the answer; false leaves the
// message to further processing.
bool dialog_manager(Window* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const HWND h = w->handle();
    switch (message) {
    case DM_GETDEFID: {
        // Uses find, so that merely asking does not create a record.
        const auto it = dialogs().find(h);
        if (it != dialogs().end() && it->second.defid) {
            result = MAKELRESULT(it->second.defid, DC_HASDEFID);
            return true;
        }
        result = 0;
        // With no id stored, the first child that calls itself the default button supplies it. A
        // result of 0 makes default_id choose IDOK.
        for (Window* c : w->children)
            if (dlg_code(c->handle()) & DLGC_DEFPUSHBUTTON) {
                result = MAKELRESULT(static_cast<WORD>(c->child_id), DC_HASDEFID);
                break;
            }
        return true;
    }
    case DM_SETDEFID:
        if (DialogInfo* i = info(h)) i->defid = static_cast<WORD>(wParam);
        follow_default(h, GetFocus());
        result = TRUE;
        return true;
    case WM_NEXTDLGCTL: {
        // A nonzero low word of lParam means that wParam is the control's handle; otherwise a
        // nonzero wParam means the previous tab stop and 0 the next one.
        HWND to = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam) : next_item(h, GetFocus(), wParam != 0, false);
        if (to) dialog_set_focus(h, to);
        result = 0;
        return true;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND f = GetFocus();
            // A focus outside the dialog is not recorded, so the control remembered earlier is
            // kept.
            if (f && IsChild(h, f))
                if (DialogInfo* i = info(h)) i->focus = f;
        } else {
            give_focus_back(h);
        }
        result = 0;
        return true;
    case WM_SETFOCUS:
        // The dialog window does not keep the focus itself but passes it to a control.
        give_focus_back(h);
        result = 0;
        return true;
    case WM_GETFONT: {
        // The template's font, so that controls can measure in it while the
        // dialog makes them.
        const DialogInfo* i = info(h);
        result = reinterpret_cast<LRESULT>(i ? i->font : nullptr);
        return true;
    }
    // The record goes away with the window, so a later window that reuses the handle starts
    // afresh. False lets the rest of the processing of this message go on.
    case WM_NCDESTROY: dialog_forget(h); return false;
    default: return false;
    }
}

} // namespace sorrelin_user

using namespace sorrelin_user;

// TRUE means the message was dealt with here, either as a navigation key or by being dispatched,
// so the caller must not dispatch it again. FALSE means it was not for this dialog.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (!msg || !IsWindow(dialog) || !msg->hwnd) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message == WM_KEYDOWN) {
        const UINT code = dlg_code(msg->hwnd, msg);
        // A control that wants all keys, or this one, gets it through the dispatch at the end. The
        // breaks in the switch below lead there too.
        if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
            switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB) break;
                // Three steps: tab_from leaves a radio group, next_item finds the next tab stop,
                // and checked_radio moves on to the checked button if that stop is a radio button.
                if (HWND next = next_item(dialog, tab_from(GetFocus() ? GetFocus() : msg->hwnd, shift), shift, false))
                    dialog_set_focus(dialog, checked_radio(dialog, next));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN:
                if (code & DLGC_WANTARROWS) break;
                if (HWND next = next_item(dialog, GetFocus() ? GetFocus() : msg->hwnd,
                                          msg->wParam == VK_LEFT || msg->wParam == VK_UP, true)) {
                    dialog_set_focus(dialog, next);
                    // Arrow keys also check the radio button they reach. Setting the focus may
                    // have destroyed it, hence the test.
                    if (IsWindow(next) && (dlg_code(next) & DLGC_RADIOBUTTON)) SendMessageA(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            case VK_RETURN:
            case VK_EXECUTE: press_default(dialog, msg); return TRUE;
            case VK_ESCAPE:
            case VK_CANCEL:
                // Sent even if the dialog has no Cancel button; lParam is null then.
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
                return TRUE;
            default: break;
            }
        }
    }
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    return next_item(dialog, control, previous, false);
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    return next_item(dialog, control, previous, true);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND c = GetDlgItem(dialog, id);
    // 0 also stands for a missing control and cannot be told from a control's own answer of 0.
    return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    HWND c = GetDlgItem(dialog, id);
    return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    HWND c = GetDlgItem(dialog, id);
    if (!c) {
        // Leaves an empty string in the buffer, so the caller does not read old contents.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

// Only marks the dialog as ended, stores the result and hides it. The window stays alive until the
// modal loop sees the mark and destroys it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* w = live(dialog);
    if (!w) return FALSE;
    if (DialogInfo* i = info(dialog)) {
        i->ended = true;
        i->result = result;
    }
    // Both values are read before the calls below, which run handlers that may destroy the dialog
    // and change the active window.
    const HWND owner = w->owner ? w->owner->handle() : nullptr;
    const bool was_active = GetActiveWindow() == dialog;
    // The owner is enabled before the dialog is hidden: while it is disabled, hiding the active
    // dialog could pass activation to some unrelated window.
    if (owner) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) ShowWindow(dialog, SW_HIDE);
    if (was_active && owner && IsWindow(owner)) SetActiveWindow(owner);
    return TRUE;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param) {
    const HWND d = CreateDialogIndirectParamA(module, dialogTemplate, owner, procedure, param);
    if (!d) return -1;
    Window* dw = live(d);
    // The owner comes from the window itself, as it may differ from the handle passed in.
    const HWND real_owner = dw && dw->owner ? dw->owner->handle() : nullptr;
    // Remembers whether this call does the disabling; only then does the code after the loop
    // enable the owner again.
    const bool disabled = real_owner && IsWindowEnabled(real_owner);
    if (disabled) EnableWindow(real_owner, FALSE);
    // Looks the record up anew each time, because it disappears if a handler destroys the dialog.
    auto ended = [d] {
        const auto it = dialogs().find(d);
        return !IsWindow(d) || (it != dialogs().end() && it->second.ended);
    };
    // EndDialog may already have been called during creation, in WM_INITDIALOG; the dialog is then
    // never shown and the loop does not run.
    if (!ended()) {
        ShowWindow(d, SW_SHOWNORMAL);
        SetActiveWindow(d);
    }
    INT_PTR result = 0;
    while (!ended()) {
        MSG m;
        // Before a wait on an empty queue the owner is told that the dialog is idle. PM_NOREMOVE
        // leaves a waiting message for GetMessageA.
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && real_owner)
            SendMessageA(real_owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(d));
        const BOOL got = GetMessageA(&m, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(m.wParam)); // for the loops outside this one
            break;
        }
        if (got < 0) break;
        // Messages for other windows of the thread are dispatched here, so those windows keep
        // working while the dialog is open.
        if (!IsDialogMessageA(d, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    const auto it = dialogs().find(d);
    // Read before DestroyWindow below, which erases the record. The result stays 0 if the loop
    // ended through WM_QUIT or the dialog was destroyed without EndDialog.
    if (it != dialogs().end() && it->second.ended) result = it->second.result;
    // After EndDialog the owner is enabled already; this serves the other ways out of the loop.
    if (disabled && IsWindow(real_owner)) EnableWindow(real_owner, TRUE);
    if (IsWindow(d)) {
        const bool was_active = GetActiveWindow() == d;
        ShowWindow(d, SW_HIDE);
        if (was_active && real_owner && IsWindow(real_owner)) SetActiveWindow(real_owner);
        DestroyWindow(d);
    }
    return result;
}

INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure, LPARAM param) {
    HRSRC r = FindResourceA(module, name, RT_DIALOG);
    if (!r) return -1;
    // The locked bytes belong to the loaded module and are not freed.
    const void* bytes = LockResource(LoadResource(module, r));
    if (!bytes) return -1;
    return DialogBoxIndirectParamA(module, static_cast<LPCDLGTEMPLATEA>(bytes), owner, procedure, param);
}
