// The tree-view control: items, messages, notifications, mouse, keys and
// label editing. A window's state lives in a shared object that each call
// into the procedure holds, so that a handler destroying the window leaves
// it readable until that call returns.
#include "treeview_detail.h"

#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace sorrelin_comctl {

namespace {

// Starts at 1, which leaves 0 free to mean "no item" in caret, drop, edit_item and press_item.
// insert advances it only once the new item is stored.
uintptr_t next_id = 1; // item handles of every tree: never reused

// Allocated once and never freed, so that a window message arriving during static destruction
// still finds a valid map.
std::unordered_map<HWND, std::shared_ptr<Tree>>& trees() {
    static auto* all = new std::unordered_map<HWND, std::shared_ptr<Tree>>;
    return *all;
}

// Returns a shared owner, not a plain pointer: the caller's copy keeps the Tree readable after
// WM_NCDESTROY has dropped the map's entry.
std::shared_ptr<Tree> tree_of(HWND window) {
    auto& all = trees();
    const auto at = all.find(window);
    return at == all.end() ? nullptr : at->second;
}

constexpr int kEditId = 1;
// In pixels and tested on each axis by itself: a move of 3 by 3 is still a click, a move of 4 on
// either axis starts a drag.
constexpr int kDragDistance = 4;

// Fills the header and sends it to the parent synchronously. The parent's handler may delete items
// or destroy this window before the call returns, so callers must check gone() and look items up
// again by id afterwards. Without a parent the answer is 0, which the callers read as "go on".
LRESULT notify(Tree& t, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = t.window;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(t.window));
    hdr.code = code;
    const HWND parent = GetParent(t.window);
    if (!parent) return 0;
    return SendMessageA(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// For a null item only the mask is set, so r must come in zeroed for the handle, state and param
// to read as none. The text is not passed; label editing adds it by itself.
void describe(TV_ITEMA& r, const Item* item) {
    r.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    if (!item) return;
    r.hItem = handle_of(item);
    r.state = item->state;
    r.lParam = item->param;
}

LRESULT notify_tree(Tree& t, UINT code, UINT action, const Item* before, const Item* after, POINT drag = {}) {
    NMTREEVIEWA n{};
    n.action = action;
    describe(n.itemOld, before);
    describe(n.itemNew, after);
    n.ptDrag = drag;
    return notify(t, n.hdr, code);
}

// To be asked after any call that can run foreign handlers. Once it is true the items have been
// cleared and the window handle must not be used.
bool gone(const std::shared_ptr<Tree>& t) {
    return t->destroyed;
}

// Passes FALSE for erasing, in step with WM_ERASEBKGND, which erases nothing.
void invalidate(Tree& t) {
    InvalidateRect(t.window, nullptr, FALSE);
}

// Takes item out of its parent's list, moving the parent's first or last when item stood at an
// end. The parent must not be null; top-level items have the root item as parent and so need no
// special case. item->parent is left as it was.
void unlink(Item* item) {
    Item* p = item->parent;
    (item->prev ? item->prev->next : p->first) = item->next;
    (item->next ? item->next->prev : p->last) = item->prev;
    item->prev = item->next = nullptr;
}

// Puts item behind after, or at the front when after is null; after must already be a child of
// parent. The item's own links are set first, because the last line overwrites the pointer that
// item->next is read from.
void link_after(Item* parent, Item* after, Item* item) {
    item->parent = parent;
    item->prev = after;
    item->next = after ? after->next : parent->first;
    (item->next ? item->next->prev : parent->last) = item;
    (after ? after->next : parent->first) = item;
}

// An item counts as within itself, so callers that mean only what lies below must also test for
// equality, as expand does.
bool within(const Item* item, const Item* ancestor) {
    for (; item; item = item->parent)
        if (item == ancestor) return true;
    return false;
}

// The ids of item (in) and all under it, children before their parents, in
// order; a loop, not recursion, however deep the tree.
void collect(Item* item, std::vector<uintptr_t>& ids) {
    Item* n = item;
    while (n->first)
        n = n->first;
    // For A with children B and C, and D under B: the walk starts at D, has no next and climbs to
    // B, steps to C, then climbs to A, giving D, B, C, A. The test for item comes before the step
    // to next, so that the siblings of item itself are not walked.
    for (;;) {
        ids.push_back(n->id);
        if (n == item) break;
        if (n->next) {
            n = n->next;
            while (n->first)
                n = n->first;
        } else {
            n = n->parent;
        }
    }
}

BOOL select(const std::shared_ptr<Tree>& t, uintptr_t id, UINT action, bool may_veto = true);

// Expands or collapses item (in) as code (in: TVE_ code) says, with
// TVN_ITEMEXPANDING (nonzero keeps it) and TVN_ITEMEXPANDED.
BOOL expand(const std::shared_ptr<Tree>& t, uintptr_t id, UINT code) {
    Item* item = find_id(*t, id);
    if (!item || item->deleting || !has_children(item)) return FALSE;
    const bool open = item->state & TVIS_EXPANDED;
    // The low two bits hold the action and the rest are flags: TVE_COLLAPSE with TVE_COLLAPSERESET
    // is 0x8001 and gives 1, a plain collapse. Removing the children for the reset is left to the
    // TVM_EXPAND case.
    UINT action = code & 3;
    if (action == TVE_TOGGLE) action = open ? TVE_COLLAPSE : TVE_EXPAND;
    // Asking for the state the item already has returns FALSE and sends no notification.
    if ((action == TVE_EXPAND && open) || (action == TVE_COLLAPSE && !open) || action == 0) return FALSE;
    if (notify_tree(*t, TVN_ITEMEXPANDING, action, nullptr, item) || gone(t)) return FALSE;
    // The handler may have deleted the item, so the pointer from before the notification is not
    // used again. The same lookup follows every later notification that is followed by use of the
    // item.
    item = find_id(*t, id);
    if (!item || item->deleting) return FALSE;
    if (action == TVE_EXPAND)
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else
        item->state &= ~TVIS_EXPANDED;
    update_scroll(*t);
    invalidate(*t);
    // A caret hidden by the collapse moves to the collapsed item.
    const Item* caret = find_id(*t, t->caret);
    if (action == TVE_COLLAPSE && caret && caret != item && within(caret, item)) {
        // The collapsed item is not being asked about: the caret can't stay on a hidden row, so
        // the handler's veto is ignored. The select can run handlers that delete the item or
        // destroy the window, hence the checks after it.
        select(t, id, TVC_UNKNOWN, false);
        if (gone(t)) return FALSE;
        item = find_id(*t, id);
        if (!item) return FALSE;
    }
    notify_tree(*t, TVN_ITEMEXPANDED, action, nullptr, item);
    return TRUE;
}

// Moves the caret to id (in; 0: none) with TVN_SELCHANGING (nonzero keeps
// the old one when may_veto) and TVN_SELCHANGED; the items above it are
// expanded and it is scrolled into view.
BOOL select(const std::shared_ptr<Tree>& t, uintptr_t id, UINT action, bool may_veto) {
    Item* item = find_id(*t, id);
    if (id && (!item || item->deleting)) return FALSE;
    // Selecting the current caret again only scrolls to it; neither selection notification is
    // sent. Id 0 on a tree without a caret also succeeds here.
    if (id == t->caret) {
        if (item) ensure_visible(*t, item);
        return TRUE;
    }
    const uintptr_t old = t->caret;
    // The notification stands first in the condition so that it is sent even when may_veto is
    // false; only its answer is then ignored.
    if (notify_tree(*t, TVN_SELCHANGING, action, find_id(*t, old), item) && may_veto) return FALSE;
    if (gone(t)) return FALSE;
    item = find_id(*t, id);
    if (id && (!item || item->deleting)) return FALSE;
    // The old caret is looked up afresh, since the TVN_SELCHANGING handler may have deleted it.
    if (Item* o = find_id(*t, old)) o->state &= ~(TVIS_SELECTED | TVIS_FOCUSED);
    t->caret = id;
    if (item) {
        item->state |= TVIS_SELECTED | (t->focused ? TVIS_FOCUSED : 0);
        // Ids are gathered instead of pointers, because each expand below runs handlers that may
        // delete items.
        std::vector<uintptr_t> above;
        for (Item* p = item->parent; p && p != &t->root; p = p->parent)
            if (!(p->state & TVIS_EXPANDED)) above.push_back(p->id);
        // The list was built from the inside out, so it is walked backwards to open the outermost
        // ancestor first. A handler can refuse an expansion; the caret then still moves, though
        // its item stays hidden.
        for (auto a = above.rbegin(); a != above.rend(); ++a) {
            expand(t, *a, TVE_EXPAND);
            if (gone(t)) return FALSE;
        }
        item = find_id(*t, id);
        if (item) ensure_visible(*t, item);
    }
    invalidate(*t);
    // Sent after the caret and state bits have changed, so a handler that queries the control sees
    // the new selection. Either item may be null by now.
    notify_tree(*t, TVN_SELCHANGED, action, find_id(*t, old), find_id(*t, id));
    return TRUE;
}

// Converts to UTF-16 first, so that a double-byte character is folded as one unit and not byte by
// byte. Empty input makes MultiByteToWideChar return 0, as does a failure, and the result is then
// an empty vector, which sorts before everything else.
std::vector<WCHAR> folded(const std::string& s) {
    std::vector<WCHAR> w(s.size() + 1);
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(static_cast<size_t>(std::max(n, 0)));
    for (WCHAR& c : w)
        c = crt16::towlower(c);
    return w;
}

// The order of TVI_SORT: the code page's characters without case.
int compare_text(const std::string& a, const std::string& b) {
    // Compares folded code units one by one, with no language rules; a text that is the start of
    // another comes first.
    const auto x = folded(a), y = folded(b);
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())   ? -1
           : std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end()) ? 1
                                                                                  : 0;
}

// Builds the item completely before touching the tree, so each failure returns null with the tree
// unchanged. A null parent or TVI_ROOT means the top level.
HTREEITEM insert(Tree& t, const TV_INSERTSTRUCTA* in) {
    if (!in) return nullptr;
    Item* parent = &t.root;
    if (in->hParent && in->hParent != TVI_ROOT) {
        parent = find(t, in->hParent);
        if (!parent || parent->deleting) return nullptr;
    }
    const TV_ITEMA& r = in->item;
    std::unique_ptr<Item> made;
    try {
        made = std::make_unique<Item>();
        if ((r.mask & TVIF_TEXT) && r.pszText) made->text = r.pszText;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Item* item = made.get();
    if (r.mask & TVIF_IMAGE) item->image = r.iImage;
    if (r.mask & TVIF_SELECTEDIMAGE) item->selected_image = r.iSelectedImage;
    if (r.mask & TVIF_PARAM) item->param = r.lParam;
    // Only bits named in stateMask are taken. Selection, focus and drop highlight are dropped even
    // then, since they must agree with the tree's caret and drop ids.
    if (r.mask & TVIF_STATE)
        item->state = r.state & r.stateMask & ~(TVIS_SELECTED | TVIS_FOCUSED | TVIS_DROPHILITED);
    if (r.mask & TVIF_CHILDREN) {
        item->children = r.cChildren;
        item->children_set = true;
    }
    Item* after = nullptr;
    const HTREEITEM where = in->hInsertAfter;
    // The TVI_ values are markers and not item handles, so they are compared before anything is
    // looked up.
    if (where == TVI_FIRST) {
        after = nullptr;
    } else if (where == TVI_SORT) {
        try {
            // Walks past every sibling that is not greater, so a new item lands behind its equals:
            // "BANANA" inserted into apple, Banana, cherry goes between Banana and cherry. The
            // scan stops at the first greater text and therefore relies on the siblings being in
            // order already.
            for (Item* c = parent->first; c && compare_text(c->text, item->text) <= 0; c = c->next)
                after = c;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    } else if (where == TVI_LAST || !where) {
        after = parent->last;
    } else {
        after = find(t, where);
        // The item to insert behind must be a child of the same parent; otherwise link_after would
        // join two different lists.
        if (!after || after->parent != parent || after->deleting) return nullptr;
    }
    item->id = next_id;
    try {
        // The map takes ownership, and item stays valid because moving the unique_ptr does not
        // move the object. This step can throw, so it comes before linking: a failure frees the
        // item while no sibling points to it.
        t.items.emplace(item->id, std::move(made));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    ++next_id;
    link_after(parent, after, item);
    try {
        update_scroll(t);
    } catch (const std::bad_alloc&) {
        // The item is in; the scroll bar catches up at the next change.
    }
    invalidate(t);
    return handle_of(item);
}

// Deletes item id (in) and what lies under it, or every item (0), each with
// TVN_DELETEITEM (children first); a caret among them moves to the next
// item, else the one before, else the parent.
BOOL remove(const std::shared_ptr<Tree>& t, uintptr_t id) {
    // The whole subtree is fixed as a list of ids up front. Handlers run later in the loop and may
    // delete items themselves, which ids survive and pointers would not.
    std::vector<uintptr_t> ids;
    uintptr_t successor = 0;
    bool caret_lost = false;
    if (!id) {
        for (Item* c = t->root.first; c; c = c->next)
            if (!c->deleting) collect(c, ids);
    } else {
        Item* item = find_id(*t, id);
        if (!item || item->deleting) return FALSE;
        collect(item, ids);
        const Item* caret = find_id(*t, t->caret);
        // The successor is worked out while the links are still intact, as unlink clears next and
        // prev.
        if (caret && within(caret, item)) {
            caret_lost = true;
            const Item* s = item->next ? item->next : item->prev ? item->prev : item->parent;
            successor = s && s != &t->root ? s->id : 0;
        }
    }
    // All are marked before the first handler runs, so that none of them can be selected,
    // expanded, edited or given new children while the deletion is under way.
    for (uintptr_t i : ids) {
        Item* item = find_id(*t, i);
        if (item) item->deleting = true;
    }
    // Unlinked first: the handlers see the tree without them.
    for (uintptr_t i : ids) {
        Item* item = find_id(*t, i);
        // Only the top of each deleted branch has a parent that stays; the items below keep their
        // links to one another and go with it.
        if (item && item->parent && !(item->parent->deleting)) unlink(item);
    }
    // When everything is deleted no successor is set, so the caret becomes 0 without selection
    // notifications.
    if (!id && find_id(*t, t->caret) && find_id(*t, t->caret)->deleting) caret_lost = true;
    if (caret_lost) t->caret = 0;
    if (Item* d = find_id(*t, t->drop); d && d->deleting) t->drop = 0;
    if (Item* e = find_id(*t, t->edit_item); e && e->deleting && t->edit) {
        // Cleared before the window goes, so that an end_edit started by the loss of focus finds
        // no item and sends no TVN_ENDLABELEDIT for one being deleted.
        t->edit_item = 0;
        DestroyWindow(t->edit);
    }
    for (uintptr_t i : ids) {
        if (gone(t)) return TRUE;
        Item* item = find_id(*t, i);
        // A handler's own call to remove can have erased this id already.
        if (!item) continue;
        notify_tree(*t, TVN_DELETEITEM, 0, item, nullptr);
        if (gone(t)) return TRUE;
        // Erased only after its notification, so the handler can still read the item through
        // TVM_GETITEMA by its handle.
        t->items.erase(i);
    }
    update_scroll(*t);
    invalidate(*t);
    // A handler may have deleted the successor meanwhile; select then returns FALSE and the tree
    // is left without a caret.
    if (caret_lost && successor) select(t, successor, TVC_UNKNOWN, false);
    return TRUE;
}

// Does not refuse items marked as deleting, unlike set_item, so that a TVN_DELETEITEM handler can
// still fetch text and param.
BOOL get_item(Tree& t, TV_ITEMA* r) {
    if (!r) return FALSE;
    const Item* item = find(t, r->hItem);
    if (!item) return FALSE;
    if ((r->mask & TVIF_TEXT) && r->pszText && r->cchTextMax > 0) {
        // One byte is kept for the terminator: "branch" into a buffer of 4 copies min(6, 3) = 3
        // bytes and gives "bra".
        const size_t n = std::min(item->text.size(), static_cast<size_t>(r->cchTextMax - 1));
        std::memcpy(r->pszText, item->text.data(), n);
        r->pszText[n] = 0;
    }
    if (r->mask & TVIF_IMAGE) r->iImage = item->image;
    if (r->mask & TVIF_SELECTEDIMAGE) r->iSelectedImage = item->selected_image;
    if (r->mask & TVIF_PARAM) r->lParam = item->param;
    if (r->mask & TVIF_STATE) r->state = item->state;
    // A count given by the application wins over the real one; without it the answer is 1 or 0 by
    // whether a child exists.
    if (r->mask & TVIF_CHILDREN) r->cChildren = item->children_set ? item->children : item->first ? 1 : 0;
    return TRUE;
}

BOOL set_item(Tree& t, const TV_ITEMA* r) {
    if (!r) return FALSE;
    Item* item = find(t, r->hItem);
    if (!item || item->deleting) return FALSE;
    // Handled first because it is the one assignment that can run out of memory; on failure no
    // other field has been changed. A null text sets an empty one.
    if (r->mask & TVIF_TEXT) {
        try {
            item->text = r->pszText ? r->pszText : "";
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }
    if (r->mask & TVIF_IMAGE) item->image = r->iImage;
    if (r->mask & TVIF_SELECTEDIMAGE) item->selected_image = r->iSelectedImage;
    if (r->mask & TVIF_PARAM) item->param = r->lParam;
    if (r->mask & TVIF_STATE) {
        // The caret and the drop highlight are the control's: set by
        // TVM_SELECTITEM only.
        const UINT own = TVIS_SELECTED | TVIS_FOCUSED | TVIS_DROPHILITED;
        const UINT m = r->stateMask & ~own;
        // With stateMask naming TVIS_SELECTED and TVIS_BOLD and state 0, m keeps only TVIS_BOLD:
        // the item loses its bold and stays selected.
        item->state = (item->state & ~m) | (r->state & m);
    }
    if (r->mask & TVIF_CHILDREN) {
        item->children = r->cChildren;
        item->children_set = true;
    }
    update_scroll(t);
    invalidate(t);
    return TRUE;
}

HTREEITEM next_item(Tree& t, HTREEITEM h, UINT code) {
    Item* item = h ? find(t, h) : nullptr;
    // The links of an item being deleted can point to children already erased, so they are never
    // handed out.
    if (item && item->deleting) return nullptr;
    switch (code) {
    case TVGN_ROOT:
        return handle_of(t.root.first);
    case TVGN_CARET:
        return handle_of(find_id(t, t.caret));
    case TVGN_DROPHILITE:
        return handle_of(find_id(t, t.drop));
    case TVGN_FIRSTVISIBLE: {
        // top is an index into this list of rows, and the result is the item at that row.
        const auto all = rows(t);
        return t.top < static_cast<int>(all.size()) ? handle_of(all[t.top]) : nullptr;
    }
    case TVGN_CHILD:
        // A null handle asks for the first top-level item; a handle that is not found gives null,
        // not the root's child.
        return h ? (item ? handle_of(item->first) : nullptr) : handle_of(t.root.first);
    default:
        break;
    }
    if (!item) return nullptr;
    switch (code) {
    case TVGN_NEXT:
        return handle_of(item->next);
    case TVGN_PREVIOUS:
        return handle_of(item->prev);
    case TVGN_PARENT:
        return item->parent == &t.root ? nullptr : handle_of(item->parent);
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const auto all = rows(t);
        // "Visible" here means having a row, not being within the window. An item that has no row
        // has no visible neighbours either.
        const auto at = std::find(all.begin(), all.end(), item);
        if (at == all.end()) return nullptr;
        if (code == TVGN_NEXTVISIBLE) return at + 1 == all.end() ? nullptr : handle_of(*(at + 1));
        return at == all.begin() ? nullptr : handle_of(*(at - 1));
    }
    default:
        return nullptr;
    }
}

// The three codes differ in effect: the caret goes through select with its notifications and veto,
// while the drop highlight and the first visible row change silently. A null handle clears the
// caret or highlight but is refused for the first visible row.
BOOL select_item(const std::shared_ptr<Tree>& t, UINT code, HTREEITEM h) {
    Item* item = h ? find(*t, h) : nullptr;
    if (h && (!item || item->deleting)) return FALSE;
    switch (code) {
    case TVGN_CARET:
        return select(t, item ? item->id : 0, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
        // At most one item carries the highlight, so the old one loses its bit before drop is
        // overwritten. Giving the same item twice clears the bit and sets it again.
        if (Item* o = find_id(*t, t->drop)) o->state &= ~TVIS_DROPHILITED;
        t->drop = item ? item->id : 0;
        if (item) item->state |= TVIS_DROPHILITED;
        invalidate(*t);
        return TRUE;
    case TVGN_FIRSTVISIBLE: {
        const int row = item ? row_of(*t, item) : -1;
        if (row < 0) return FALSE;
        t->top = row;
        update_scroll(*t);
        invalidate(*t);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL item_rect(Tree& t, WPARAM text_only, RECT* r) {
    if (!r) return FALSE;
    HTREEITEM h;
    std::memcpy(&h, r, sizeof h); // the item arrives in the rectangle's first field(s)
    Item* item = find(t, h);
    if (!item || item->deleting) return FALSE;
    const int row = row_of(t, item);
    if (row < 0) return FALSE;
    if (text_only) {
        *r = text_box(t, item, row - t.top);
        return TRUE;
    }
    RECT c{};
    GetClientRect(t.window, &c);
    // With rows 16 pixels high, top 3 and the item on row 5, the rectangle runs from y 32 to 48. A
    // row above top gives negative values; being scrolled out of view is not a failure, but having
    // no row is.
    const int h2 = item_height(t);
    *r = RECT{0, (row - t.top) * h2, c.right, (row - t.top + 1) * h2};
    return TRUE;
}

// Label editing.

void end_edit(const std::shared_ptr<Tree>& t, bool keep);

// The edit controls' own procedures, kept until their windows go.
std::unordered_map<HWND, WNDPROC>& edit_bases() {
    static auto* all = new std::unordered_map<HWND, WNDPROC>;
    return *all;
}

LRESULT CALLBACK edit_procedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto found = edit_bases().find(edit);
    if (found == edit_bases().end()) return DefWindowProcA(edit, message, wParam, lParam);
    // Copied out of the map because WM_NCDESTROY erases the entry before the message is passed on.
    const WNDPROC base = found->second;
    if (message == WM_NCDESTROY) {
        edit_bases().erase(found);
        return CallWindowProcA(base, edit, message, wParam, lParam);
    }
    auto t = tree_of(GetParent(edit));
    // end_edit clears t->edit before it destroys the window, so the messages of that destruction
    // go straight to the base procedure and cannot end the edit a second time.
    if (!t || t->edit != edit) return CallWindowProcA(base, edit, message, wParam, lParam);
    switch (message) {
    case WM_GETDLGCODE:
        // Asks for every key, so that in a dialog Enter and Escape come here instead of pressing
        // its default or cancel button.
        return CallWindowProcA(base, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            end_edit(t, wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_CHAR:
        // These keys have already been acted on as WM_KEYDOWN; the characters made from them are
        // dropped.
        if (wParam == '\r' || wParam == 0x1B) return 0;
        break;
    case WM_KILLFOCUS: {
        // The base procedure runs first, because end_edit destroys the window it works on. Losing
        // the focus keeps the text, as Enter does.
        const LRESULT r = CallWindowProcA(base, edit, message, wParam, lParam);
        end_edit(t, true);
        return r;
    }
    default:
        break;
    }
    return CallWindowProcA(base, edit, message, wParam, lParam);
}

HWND begin_edit(const std::shared_ptr<Tree>& t, HTREEITEM h) {
    if (t->edit) end_edit(t, true);
    // An edit is still open here when this call came from within end_edit, for example from a
    // TVN_ENDLABELEDIT handler; a second one is refused.
    if (gone(t) || t->edit) return nullptr;
    Item* item = find(*t, h);
    if (!item || item->deleting || row_of(*t, item) < 0) return nullptr;
    const uintptr_t id = item->id;
    SetFocus(t->window);
    if (gone(t)) return nullptr;
    ensure_visible(*t, item);
    std::string text;
    try {
        text = item->text;
        // The handler gets a copy of the text with room to spare, never the item's own string: a
        // 3-byte text gives 261 bytes, one of 300 gives 301. What it writes there is not read
        // back; the edit control starts from item->text.
        text.resize(std::max<size_t>(text.size(), 260) + 1, '\0');
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    TV_DISPINFOA d{};
    describe(d.item, item);
    d.item.mask |= TVIF_TEXT;
    d.item.pszText = text.data();
    d.item.cchTextMax = static_cast<int>(text.size());
    // A nonzero answer forbids the edit. The handler may also have opened an edit itself, which is
    // then left alone.
    if (notify(*t, d.hdr, TVN_BEGINLABELEDIT) || gone(t) || t->edit) return nullptr;
    item = find_id(*t, id);
    if (!item || item->deleting) return nullptr;
    const int row = row_of(*t, item);
    if (row < 0) return nullptr;
    const RECT box = text_box(*t, item, row - t->top);
    RECT c{};
    GetClientRect(t->window, &c);
    // The text's width plus 24, at least 64, but not past the client's right edge. For a box from
    // 40 to 90 in a client 200 wide, 50 + 24 = 74 is used; in one 100 wide the limit is 60. The
    // call below never goes under 8.
    const int width = std::min<int>(std::max<int>(box.right - box.left + 24, 64), c.right - box.left);
    HWND edit =
        CreateWindowExA(0, "edit", item->text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                        box.left, box.top, std::max(width, 8), box.bottom - box.top, t->window,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)),
                        reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(t->window, GWLP_HINSTANCE)), nullptr);
    if (!edit || gone(t)) return nullptr;
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font_of(*t)), FALSE);
    try {
        // The base procedure must be in the map before edit_procedure is installed: without an
        // entry, messages would go to DefWindowProcA and the control would not act as an edit.
        edit_bases()[edit] = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
    } catch (const std::bad_alloc&) {
        DestroyWindow(edit);
        return nullptr;
    }
    t->edit = edit;
    t->edit_item = id;
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&edit_procedure));
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    // Taking the focus runs handlers that can already have ended the edit, so the window is
    // checked before it is returned.
    return IsWindow(edit) ? edit : nullptr;
}

// Ends label editing with TVN_ENDLABELEDIT (the new text, or null when
// dropped); a nonzero reply to a kept text makes it the item's.
void end_edit(const std::shared_ptr<Tree>& t, bool keep) {
    if (!t->edit || t->ending_edit) return;
    // Guards against re-entry: the handler below or the focus change further down can bring
    // WM_KILLFOCUS back here. Without it, Escape would be followed by a nested call that keeps the
    // text.
    t->ending_edit = true;
    const HWND edit = t->edit;
    const uintptr_t id = t->edit_item;
    std::string text;
    try {
        // One byte more than the length, for the terminator. The text is read before the
        // notification, while the edit window surely still exists; if memory runs out, the edit
        // ends as if dropped.
        text.resize(static_cast<size_t>(std::max(GetWindowTextLengthA(edit), 0)) + 1);
        GetWindowTextA(edit, text.data(), static_cast<int>(text.size()));
    } catch (const std::bad_alloc&) {
        keep = false;
    }
    if (Item* item = find_id(*t, id); item && !item->deleting) {
        TV_DISPINFOA d{};
        describe(d.item, item);
        d.item.mask |= TVIF_TEXT;
        d.item.pszText = keep ? text.data() : nullptr;
        d.item.cchTextMax = keep ? static_cast<int>(text.size()) : 0;
        const LRESULT accepted = notify(*t, d.hdr, TVN_ENDLABELEDIT);
        if (gone(t)) return;
        item = find_id(*t, id);
        if (accepted && keep && item && !item->deleting) {
            try {
                // The handler was given this same buffer, so changes it made in place are stored
                // too. c_str() cuts the text at the first terminator.
                item->text = text.c_str();
            } catch (const std::bad_alloc&) {
            }
        }
    }
    // Done while ending_edit is still set, so that the WM_KILLFOCUS this causes returns at once.
    // The focus goes back to the tree only if the edit still had it.
    if (GetFocus() == edit) SetFocus(t->window);
    if (gone(t)) return;
    t->edit = nullptr;
    t->edit_item = 0;
    t->ending_edit = false;
    DestroyWindow(edit);
    update_scroll(*t);
    invalidate(*t);
}

// Mouse and keys.

void press(const std::shared_ptr<Tree>& t, LPARAM lParam) {
    // The open edit ends before the hit test, since its handler may change the items and so what
    // lies under the mouse.
    if (t->edit) end_edit(t, true);
    if (gone(t)) return;
    if (GetFocus() != t->window) SetFocus(t->window);
    if (gone(t)) return;
    TV_HITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0, nullptr};
    hit_test(*t, &hit);
    if (hit.flags & TVHT_ONITEMBUTTON) {
        // hItem is the item's id in the form of a handle, so it can be kept and passed on as a
        // number without being dereferenced. A click on the button toggles at once and neither
        // selects nor starts a drag.
        expand(t, reinterpret_cast<uintptr_t>(hit.hItem), TVE_TOGGLE);
        return;
    }
    t->pressed = true;
    t->press_point = hit.pt;
    // A press beside the items is remembered with 0: release still sends NM_CLICK for it but
    // selects nothing.
    t->press_item = (hit.flags & TVHT_ONITEM) ? reinterpret_cast<uintptr_t>(hit.hItem) : 0;
    SetCapture(t->window);
}

void move(const std::shared_ptr<Tree>& t, WPARAM wParam, LPARAM lParam) {
    if (!t->pressed || !t->press_item || !(wParam & MK_LBUTTON)) return;
    const int dx = GET_X_LPARAM(lParam) - t->press_point.x, dy = GET_Y_LPARAM(lParam) - t->press_point.y;
    if (std::abs(dx) < kDragDistance && std::abs(dy) < kDragDistance) return;
    const uintptr_t id = t->press_item;
    // The press is forgotten before ReleaseCapture, which sends WM_CAPTURECHANGED back to this
    // window, and so that the later button-up is not taken for a click.
    t->pressed = false;
    t->press_item = 0;
    ReleaseCapture();
    if (gone(t) || (GetWindowLongA(t->window, GWL_STYLE) & TVS_DISABLEDRAGDROP)) return;
    if (Item* item = find_id(*t, id); item && !item->deleting)
        notify_tree(*t, TVN_BEGINDRAG, 0, nullptr, item, t->press_point);
}

void release(const std::shared_ptr<Tree>& t) {
    if (!t->pressed) return;
    const uintptr_t id = t->press_item;
    t->pressed = false;
    t->press_item = 0;
    ReleaseCapture();
    if (gone(t)) return;
    NMHDR hdr{};
    // The caret moves on release and not on press, so a drag leaves it alone. A nonzero answer to
    // NM_CLICK stops the selection.
    if (notify(*t, hdr, NM_CLICK) || gone(t)) return;
    if (id) select(t, id, TVC_BYMOUSE);
}

// The second press of a double click arrives as this message in place of WM_LBUTTONDOWN, so the
// button has to toggle here too. pressed is not set, so the button-up that follows does nothing.
void double_click(const std::shared_ptr<Tree>& t, LPARAM lParam) {
    TV_HITTESTINFO hit{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0, nullptr};
    hit_test(*t, &hit);
    if (hit.flags & TVHT_ONITEMBUTTON) {
        expand(t, reinterpret_cast<uintptr_t>(hit.hItem), TVE_TOGGLE);
        return;
    }
    NMHDR hdr{};
    if (notify(*t, hdr, NM_DBLCLK) || gone(t)) return;
    if (hit.flags & TVHT_ONITEM) expand(t, reinterpret_cast<uintptr_t>(hit.hItem), TVE_TOGGLE);
}

void key_down(const std::shared_ptr<Tree>& t, WPARAM vk) {
    TV_KEYDOWN k{};
    k.wVKey = static_cast<WORD>(vk);
    notify(*t, k.hdr, TVN_KEYDOWN);
    if (gone(t)) return;
    // Fetched after the notification, because its handler may have changed the tree. Its answer is
    // not used.
    const auto all = rows(*t);
    if (all.empty()) return;
    Item* caret = find_id(*t, t->caret);
    const auto at = std::find(all.begin(), all.end(), caret);
    // The row is -1 without a caret or when the caret has no row; Up, Down and the page keys then
    // go to the first row.
    const int row = at == all.end() ? -1 : static_cast<int>(at - all.begin());
    const int last = static_cast<int>(all.size()) - 1;
    // One row less than fits, so that a row of the old page stays in view. With 10 visible rows
    // the step is 9: from row 12 of 40, page up goes to 3 and page down to 21.
    const int page = std::max(1, visible_count(*t) - 1);
    int to = -2;
    switch (vk) {
    case VK_UP:
        to = row < 0 ? 0 : std::max(row - 1, 0);
        break;
    case VK_DOWN:
        to = row < 0 ? 0 : std::min(row + 1, last);
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = last;
        break;
    case VK_PRIOR:
        to = row < 0 ? 0 : std::max(row - page, 0);
        break;
    case VK_NEXT:
        to = row < 0 ? 0 : std::min(row + page, last);
        break;
    case VK_LEFT:
        if (!caret) return;
        // Left closes an open item first and moves to the parent only on the next press; a closed
        // top-level item stays the caret.
        if ((caret->state & TVIS_EXPANDED) && has_children(caret))
            expand(t, caret->id, TVE_COLLAPSE);
        else if (caret->parent != &t->root)
            select(t, caret->parent->id, TVC_BYKEYBOARD);
        return;
    case VK_RIGHT:
        if (!caret || !has_children(caret)) return;
        if (!(caret->state & TVIS_EXPANDED))
            expand(t, caret->id, TVE_EXPAND);
        else if (caret->first)
            select(t, caret->first->id, TVC_BYKEYBOARD);
        return;
    case VK_ADD:
        if (caret) expand(t, caret->id, TVE_EXPAND);
        return;
    case VK_SUBTRACT:
        if (caret) expand(t, caret->id, TVE_COLLAPSE);
        return;
    default:
        return;
    }
    select(t, all[to]->id, TVC_BYKEYBOARD);
}

// top may leave the valid range here: a line up from 0 gives -1, and SB_BOTTOM sets it to the
// number of rows. update_scroll therefore has to run before the repaint.
void scroll(Tree& t, WPARAM wParam) {
    const int page = std::max(1, visible_count(t) - 1);
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        --t.top;
        break;
    case SB_LINEDOWN:
        ++t.top;
        break;
    case SB_PAGEUP:
        t.top -= page;
        break;
    case SB_PAGEDOWN:
        t.top += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        t.top = static_cast<short>(HIWORD(wParam));
        break;
    case SB_TOP:
        t.top = 0;
        break;
    case SB_BOTTOM:
        t.top = static_cast<int>(rows(t).size());
        break;
    default:
        return;
    }
    update_scroll(t);
    invalidate(t);
}

LRESULT procedure(const std::shared_ptr<Tree>& t, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = t->window;
    switch (message) {
    case TVM_INSERTITEMA:
        return reinterpret_cast<LRESULT>(insert(*t, reinterpret_cast<TV_INSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM: {
        const auto item = reinterpret_cast<HTREEITEM>(lParam);
        // Null and TVI_ROOT both mean every item, for which remove takes id 0. An unknown handle
        // must not end up there, so it returns FALSE instead.
        if (!item || item == TVI_ROOT) return remove(t, 0);
        Item* i = find(*t, item);
        return i ? remove(t, i->id) : FALSE;
    }
    case TVM_EXPAND: {
        Item* i = find(*t, reinterpret_cast<HTREEITEM>(lParam));
        if (!i || i->deleting) return FALSE;
        const uintptr_t id = i->id;
        BOOL r = expand(t, id, static_cast<UINT>(wParam));
        if (r && (wParam & TVE_COLLAPSERESET) && !gone(t)) {
            // The children's ids are copied first, as each remove changes the list being walked
            // and runs handlers that can delete more or destroy the window.
            std::vector<uintptr_t> kids;
            if (Item* it = find_id(*t, id))
                for (Item* c = it->first; c; c = c->next)
                    kids.push_back(c->id);
            for (uintptr_t k : kids)
                if (!gone(t)) remove(t, k);
            // With the children gone the item counts as never expanded.
            if (Item* it = find_id(*t, id)) it->state &= ~TVIS_EXPANDEDONCE;
        }
        return r;
    }
    case TVM_GETITEMRECT:
        return item_rect(*t, wParam, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(t->items.size());
    case TVM_GETINDENT:
        return t->indent;
    case TVM_SETINDENT:
        t->indent = std::clamp(static_cast<int>(wParam), 0, 32767);
        invalidate(*t);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE    ? t->state_images
                                         : wParam == TVSIL_NORMAL ? t->normal
                                                                  : nullptr);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_STATE    ? &t->state_images
                           : wParam == TVSIL_NORMAL ? &t->normal
                                                    : nullptr;
        if (!slot) return 0;
        // The previous list is handed back and not destroyed here; it remains the caller's to
        // free.
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        update_scroll(*t);
        invalidate(*t);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(
            next_item(*t, reinterpret_cast<HTREEITEM>(lParam), static_cast<UINT>(wParam)));
    case TVM_SELECTITEM:
        return select_item(t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETITEMA:
        return get_item(*t, reinterpret_cast<TV_ITEMA*>(lParam));
    case TVM_SETITEMA:
        return set_item(*t, reinterpret_cast<TV_ITEMA*>(lParam));
    case TVM_EDITLABELA:
        return reinterpret_cast<LRESULT>(begin_edit(t, reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(t->edit);
    case TVM_GETVISIBLECOUNT:
        return visible_count(*t);
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(hit_test(*t, reinterpret_cast<TV_HITTESTINFO*>(lParam)));
    case TVM_CREATEDRAGIMAGE: {
        Item* i = find(*t, reinterpret_cast<HTREEITEM>(lParam));
        return i && !i->deleting ? reinterpret_cast<LRESULT>(create_drag_image(*t, i)) : 0;
    }
    case WM_PAINT:
        paint(*t);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased without drawing anything, which leaves the whole client
        // area to paint.
        return 1;
    case WM_NCCALCSIZE: {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        RECT* c =
            wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // Room for the scroll bar is taken from the client area, as the control draws the bar
        // itself in WM_NCPAINT: a right edge of 200 with a bar 17 wide becomes 183. The limit
        // keeps a very narrow window from getting a negative width.
        if (c && t->scroll_bar) c->right = std::max(c->left, c->right - GetSystemMetrics(SM_CXVSCROLL));
        return r;
    }
    case WM_NCPAINT: {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        paint_scroll_bar(*t);
        return r;
    }
    case WM_SIZE:
        update_scroll(*t);
        invalidate(*t);
        return 0;
    case WM_SETFONT:
        t->font = reinterpret_cast<HFONT>(wParam);
        update_scroll(*t);
        if (LOWORD(lParam)) invalidate(*t);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = message == WM_SETFOCUS;
        // The focus bit follows the window's focus on the caret item only; select sets it the same
        // way for a new caret.
        if (Item* c = find_id(*t, t->caret))
            c->state = t->focused ? c->state | TVIS_FOCUSED : c->state & ~TVIS_FOCUSED;
        invalidate(*t);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
        press(t, lParam);
        return 0;
    case WM_MOUSEMOVE:
        move(t, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        release(t);
        return 0;
    case WM_LBUTTONDBLCLK:
        double_click(t, lParam);
        return 0;
    case WM_CANCELMODE:
    case WM_CAPTURECHANGED:
        // When capture passes to this same window the press goes on; in every other case it is
        // dropped without a click.
        if (message == WM_CANCELMODE || reinterpret_cast<HWND>(lParam) != h) {
            const bool had = t->pressed;
            // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back into this case and
            // must find nothing left to do.
            t->pressed = false;
            t->press_item = 0;
            if (had && GetCapture() == h) ReleaseCapture();
        }
        return DefWindowProcA(h, message, wParam, lParam);
    case WM_KEYDOWN:
        key_down(t, wParam);
        return 0;
    case WM_VSCROLL:
        scroll(*t, wParam);
        return 0;
    case WM_DESTROY:
        // An open edit is dropped first, then every item gets its TVN_DELETEITEM. Both happen here
        // and not in WM_NCDESTROY because the window and its children still exist, so handlers can
        // query it.
        if (t->edit) end_edit(t, false);
        remove(t, 0);
        return DefWindowProcA(h, message, wParam, lParam);
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace

// The handle is used as a key and never dereferenced. As ids are not reused, a handle kept after
// its item was deleted finds nothing, and not some newer item.
Item* find(Tree& t, HTREEITEM handle) {
    const auto at = t.items.find(reinterpret_cast<uintptr_t>(handle));
    return at == t.items.end() ? nullptr : at->second.get();
}

// An application can claim children it has not inserted yet; expand then accepts the item and its
// TVN_ITEMEXPANDING handler can add them.
bool has_children(const Item* item) {
    return item->first || (item->children_set && item->children != 0);
}

LRESULT CALLBACK tree_view_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        try {
            auto t = std::make_shared<Tree>();
            t->window = window;
            trees()[window] = t;
        } catch (const std::bad_alloc&) {
            // FALSE from WM_NCCREATE makes the window's creation fail, so no window is left
            // without its state.
            return FALSE;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // This copy holds the Tree for the length of the call, including nested calls made by
    // handlers.
    auto t = tree_of(window);
    if (!t) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // Set before the state is emptied, so that outer calls still on the stack see it when they
        // resume. The root is reset because its links point to the items just freed.
        t->destroyed = true;
        t->items.clear();
        t->root = Item{};
        trees().erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (t->destroyed) return DefWindowProcA(window, message, wParam, lParam);
    // No exception may pass through the system's window dispatch, so allocation failures not
    // caught deeper down end here.
    try {
        return procedure(t, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return 0; // out of memory: the message fails (null, 0 or FALSE)
    }
}

} // namespace sorrelin_comctl
