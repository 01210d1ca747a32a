// Windows and their tree: creation, destruction, handles. A handle is a
// number never given twice; a destroyed window's memory stays until the
// last call into it returns, so handlers may destroy their own window.
#include "user_detail.h"
#include "hooks.h"
#include "input_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>

namespace sorrelin_user {

State& state() {
    static auto* s = new State; // kept for the process: usable from static destructors
    return *s;
}

// A destroyed window is out of the table, so its handle fails here like one never given. Look the
// handle up again after any message sent without a CallGuard held, because the procedure may have
// destroyed the window and freed its memory.
Window* live(HWND h) {
    auto& all = state().windows;
    const auto it = all.find(reinterpret_cast<uintptr_t>(h));
    if (it == all.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return it->second;
}

// The count drops before release looks at it, so the outermost guard of a dead window frees it:
// with two calls running, the inner guard leaves 1 and the window stays, the outer leaves 0 and it
// goes.
CallGuard::~CallGuard() {
    --w_->calls;
    release(w_);
}

// Both conditions matter: a live window often has no call running, and a dead one may still have
// handlers on the stack. Nothing may touch w after this unless another guard holds it.
void release(Window* w) {
    if (w->dead && w->calls == 0) delete w;
}

// The answer follows w->parent, so a caller that moves a window must take the old list before it
// changes the parent.
std::vector<Window*>& siblings(Window* w) {
    return w->parent ? w->parent->children : state().top_level;
}

namespace {

// Takes w out of the tree and the handle table; its memory goes with the
// last call into it.
void kill(Window* w) {
    auto& sib = siblings(w);
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    // Owned windows can outlive their owner's memory; without this GetParent and GetWindow would
    // follow a dangling pointer.
    for (Window* t : state().top_level)
        if (t->owner == w) t->owner = nullptr;
    state().windows.erase(w->id);
    auto& q = state().posted;
    // Messages still queued for the window go with it, so none is left naming a handle that live
    // no longer finds.
    q.erase(std::remove_if(q.begin(), q.end(), [w](const MSG& m) { return m.hwnd == w->handle(); }), q.end());
    // Balances the count raised in CreateWindowExA; the test on dead keeps a second pass from
    // lowering it again.
    if (!w->dead) --w->cls->windows;
    forget_input(w);
    forget_timers(w);
    w->dead = true;
}

// Marks the whole subtree before any message goes out. A handler that then calls DestroyWindow on
// one of these windows gets TRUE while destroy returns at once, and the destruction under way
// finishes the job.
void mark_destroying(Window* w) {
    w->destroying = true;
    for (Window* c : w->children)
        mark_destroying(c);
}

// The handles of a list of windows, kept while their procedures change it.
// Up to 64 need no memory, so that destroying a window mostly cannot run out
// of it.
class Handles {
  public:
    // 64 windows still fit in small_; with 65 all of them go to big_ and small_ stays unused.
    explicit Handles(const std::vector<Window*>& list) : n_(list.size()) {
        if (n_ > std::size(small_)) big_.reserve(n_);
        for (Window* w : list)
            if (n_ > std::size(small_)) big_.push_back(w->handle());
        for (size_t i = 0; i < n_ && n_ <= std::size(small_); ++i)
            small_[i] = list[i]->handle();
    }
    // The storage is chosen from n_ at each call rather than kept as a pointer, so a copied
    // Handles points into its own array.
    const HWND* begin() const { return n_ > std::size(small_) ? big_.data() : small_; }
    const HWND* end() const { return begin() + n_; }

  private:
    size_t n_;
    HWND small_[64];
    std::vector<HWND> big_;
};

Handles handles(const std::vector<Window*>& list) {
    return Handles(list);
}

// WM_DESTROY goes to the parent first and then down to its children, which still exist while the
// parent handles it.
void send_destroy(Window* w) {
    CallGuard g(w);
    if (!w->destroy_sent) {
        // Set before the delivery, so a nested pass during the handler does not send the message
        // twice.
        w->destroy_sent = true;
        deliver(w, WM_DESTROY, 0, 0);
    }
    // Handlers may remove siblings on the way, so each handle is looked up again and the vanished
    // ones are skipped.
    for (HWND h : handles(w->children))
        if (Window* c = live(h)) send_destroy(c);
}

// Runs bottom up, the reverse of send_destroy: a parent P with child C sees WM_DESTROY at P, C and
// then WM_NCDESTROY at C, P. The guard keeps w readable after kill and frees it on return.
void send_ncdestroy(Window* w) {
    CallGuard g(w);
    for (HWND h : handles(w->children))
        if (Window* c = live(h)) send_ncdestroy(c);
    if (w->dead) return;
    const HWND h = w->handle();
    deliver(w, WM_NCDESTROY, 0, 0);
    dialog_forget(h);
    kill(w);
}

// WM_PARENTNOTIFY of event (WM_CREATE or WM_DESTROY) of child to its
// ancestors, each while the window below it lets it through.
void notify_parents(HWND child, UINT event) {
    const Window* c = live(child);
    if (!c) return;
    // The event is the low word and the child's id the high word: id 5 being created (WM_CREATE is
    // 1) gives 0x00050001.
    const WPARAM what = MAKEWPARAM(event, static_cast<WORD>(c->child_id));
    // Climbs by handle, not pointer, since each parent's procedure may destroy windows; the climb
    // ends when the next one is gone. The message names the original child at every level.
    for (HWND h = child; Window* w = live(h);) {
        if (!(w->style & WS_CHILD) || (w->ex_style & WS_EX_NOPARENTNOTIFY) || !w->parent) return;
        const HWND parent = w->parent->handle();
        SendMessageA(parent, WM_PARENTNOTIFY, what, reinterpret_cast<LPARAM>(child));
        h = parent;
    }
}

// Owned windows go first, then the subtree is marked, taken off the screen and sent its last
// messages. With created false, WM_DESTROY is left out and only WM_NCDESTROY is sent.
void destroy(Window* w, bool created) {
    if (w->destroying) return;
    CallGuard g(w);
    // The owned windows one at a time, found afresh after each: no list to
    // allocate, and procedures may change the windows meanwhile.
    for (;;) {
        // The search restarts from the top after each owned window; it ends because a destroyed
        // one has left the list and one being destroyed is passed over.
        Window* owned = nullptr;
        for (Window* t : state().top_level)
            if (t->owner == w && !t->dead && !t->destroying) {
                owned = t;
                break;
            }
        if (!owned) break;
        destroy(owned, true);
    }
    // The procedures of the owned windows may have destroyed w in the meantime.
    if (w->dead || w->destroying) return;
    mark_destroying(w);
    input_before_destroy(w);
    call_cbt_hooks(HCBT_DESTROYWND, reinterpret_cast<WPARAM>(w->handle()), 0);
    if (visible_chain(w)) {
        Region area;
        try {
            // Worked out while the window still has WS_VISIBLE; the style is cleared before expose
            // is given the area.
            area = visible_region(w, false);
        } catch (const std::bad_alloc&) {
            // what it covered keeps its pixels
        }
        w->style &= ~WS_VISIBLE;
        expose(area, w);
    }
    if (created) send_destroy(w);
    send_ncdestroy(w);
}

// Owners are top-level windows: naming a child as the parent of a popup makes the child's
// outermost ancestor the owner.
Window* top_level_of(Window* w) {
    while (w->parent)
        w = w->parent;
    return w;
}

} // namespace

} // namespace sorrelin_user

using namespace sorrelin_user;

// Registers the window first, then runs the hook and the creation messages. Any of these may
// destroy the window, so w->dead is tested after each one before w is used further.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    std::shared_ptr<WindowClass> cls;
    try {
        cls = find_class(instance, className);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parent_w = nullptr;
    Window* owner = nullptr;
    if (parent) {
        Window* p = live(parent);
        if (!p) return nullptr;
        if (style & WS_CHILD)
            parent_w = p;
        else
            owner = top_level_of(p);
    } else if (style & WS_CHILD) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // The default in x also replaces y, and the one in width also replaces height. This comes
    // before clamping, which could change the marker value. On a 1024 by 768 screen a top-level
    // window gets 768 by 576.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
        width = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = (style & WS_CHILD) ? 0 : GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    x = clamp_position(x);
    y = clamp_position(y);
    width = clamp_extent(width);
    height = clamp_extent(height);

    auto* w = new (std::nothrow) Window;
    if (!w) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    State& st = state();
    // next_id is raised before it is read, so each window gets a new id, 2 above the last.
    w->id = st.next_id += 2;
    try {
        w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
        st.windows.emplace(w->id, w);
        try {
            (parent_w ? parent_w->children : st.top_level).push_back(w);
        } catch (...) {
            // If the list cannot grow, the table entry must go too, or it would point at the
            // window deleted below.
            st.windows.erase(w->id);
            throw;
        }
    } catch (const std::bad_alloc&) {
        delete w;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // push_back left w at the end, where a child stays. A top-level window moves to the front, and
    // the only step that can run out of memory is already past.
    if (!parent_w) {
        // Top-level windows go above the others.
        st.top_level.pop_back();
        st.top_level.insert(st.top_level.begin(), w); // capacity is there already
    }
    w->cls = cls;
    ++cls->windows;
    w->parent = parent_w;
    w->owner = owner;
    // The window counts as hidden until its creation messages are done; WS_VISIBLE is put back
    // near the end.
    w->style = style & ~WS_VISIBLE;
    w->ex_style = exStyle;
    w->proc = cls->proc;
    w->instance = instance;
    w->child_id = (style & WS_CHILD) ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w->rect = RECT{x, y, x + width, y + height};
    w->client = RECT{0, 0, width, height};
    const HWND h = w->handle();

    CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                     windowName, className, exStyle};
    CBT_CREATEWNDA cbt{&cs, HWND_TOP};
    // Without this guard a handler that destroys the window would free it, and the tests of
    // w->dead would read freed memory.
    CallGuard g(w);
    // A nonzero answer refuses the window. It has not seen WM_CREATE, so it is destroyed without
    // WM_DESTROY; if the hook already destroyed it, destroy returns at once.
    if (call_cbt_hooks(HCBT_CREATEWND, reinterpret_cast<WPARAM>(h), reinterpret_cast<LPARAM>(&cbt))) {
        destroy(w, false);
        return nullptr;
    }
    if (w->dead) return nullptr;
    if (!(style & WS_CHILD)) {
        MINMAXINFO mmi{};
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        mmi.ptMaxSize = POINT{sw, sh};
        mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        deliver(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        if (w->dead) return nullptr;
    }
    if (!deliver(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (!w->dead) destroy(w, false);
        return nullptr;
    }
    if (w->dead) return nullptr;
    RECT r = w->rect;
    deliver(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (w->dead) return nullptr;
    // The client area is kept relative to the window's corner. A window at (100, 50, 300, 200)
    // whose procedure answers (104, 74, 296, 196) gets (4, 24, 196, 146).
    w->client = RECT{r.left - w->rect.left, r.top - w->rect.top, r.right - w->rect.left, r.bottom - w->rect.top};
    // A frame larger than the window leaves an empty client area, not a negative size.
    if (w->client.right < w->client.left) w->client.right = w->client.left;
    if (w->client.bottom < w->client.top) w->client.bottom = w->client.top;
    if (deliver(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (!w->dead) destroy(w, true);
        return nullptr;
    }
    if (w->dead) return nullptr;
    // From here on DestroyWindow notifies the parents and sends WM_DESTROY.
    w->created = true;
    deliver(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    if (w->dead) return nullptr;
    // WM_MOVE carries the client area's corner, not the window's: (104, 74) in the example above.
    const POINT o{w->rect.left + w->client.left, w->rect.top + w->client.top};
    deliver(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
    if (w->dead) return nullptr;
    if (style & WS_VISIBLE) {
        w->style |= WS_VISIBLE;
        invalidate_all(w);
    }
    notify_parents(h, WM_CREATE);
    // The parents' procedures have run since the last test, so the handle is checked once more.
    return IsWindow(h) ? h : nullptr;
}

BOOL DestroyWindow(HWND window) {
    Window* w = live(window);
    if (!w) return FALSE;
    if (w->created && !w->destroying) {
        // Only the window named here tells its parents, not its children.
        CallGuard g(w);
        notify_parents(window, WM_DESTROY);
        // A parent's procedure destroyed it while being told; the caller's wish is met, so this is
        // a success.
        if (w->dead) return TRUE;
    }
    {
        // The inner scope ends caret before input_after_destroy runs.
        CaretOff caret;
        destroy(w, w->created);
    }
    input_after_destroy();
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return state().windows.count(reinterpret_cast<uintptr_t>(window)) ? TRUE : FALSE;
}

// A top-level window without an owner gives null without setting an error, as opposed to a bad
// handle.
HWND GetParent(HWND window) {
    Window* w = live(window);
    if (!w) return nullptr;
    if ((w->style & WS_CHILD) && w->parent) return w->parent->handle();
    return w->owner ? w->owner->handle() : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
    Window* w = live(window);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->handle();
    if (relation == GW_OWNER) return w->owner ? w->owner->handle() : nullptr;
    auto& sib = siblings(w);
    // w is in its own sibling list, so the list is not empty and front and back are valid. The
    // front is the topmost window.
    const auto at = std::find(sib.begin(), sib.end(), w);
    switch (relation) {
    case GW_HWNDFIRST: return sib.front()->handle();
    case GW_HWNDLAST: return sib.back()->handle();
    case GW_HWNDNEXT: return at + 1 < sib.end() ? (*(at + 1))->handle() : nullptr;
    case GW_HWNDPREV: return at > sib.begin() ? (*(at - 1))->handle() : nullptr;
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
}

// Looks through all ancestors, so grandchildren count too; a window is not its own child.
BOOL IsChild(HWND parent, HWND child) {
    Window* p = live(parent);
    Window* c = live(child);
    if (!p || !c) return FALSE;
    for (Window* a = c->parent; a; a = a->parent)
        if (a == p) return TRUE;
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = live(dialog);
    if (!d) return nullptr;
    // Looks at direct children only; if several share an id, the frontmost is returned.
    for (Window* c : d->children)
        if (c->child_id == id) return c->handle();
    return nullptr;
}

int GetDlgCtrlID(HWND window) {
    Window* w = live(window);
    return w && (w->style & WS_CHILD) ? static_cast<int>(w->child_id) : 0;
}

HWND SetParent(HWND window, HWND parent) {
    Window* w = live(window);
    if (!w) return nullptr;
    Window* p = parent && parent != desktop_handle() ? live(parent) : nullptr;
    if (parent && parent != desktop_handle() && !p) return nullptr;
    for (const Window* a = p; a; a = a->parent)
        if (a == w) {
            SetLastError(ERROR_INVALID_PARAMETER); // a window cannot hold itself
            return nullptr;
        }
    Window* old = w->parent;
    auto& to = p ? p->children : state().top_level;
    Region area;
    try {
        // Everything that can fail comes before the first change. With the room reserved, the
        // insert below cannot fail after w has left its old list.
        to.reserve(to.size() + 1);
        if (visible_chain(w)) area = visible_region(w, false);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Must be read before w->parent changes, or it would name the new list.
    auto& from = siblings(w);
    from.erase(std::find(from.begin(), from.end(), w));
    // On top of its new siblings, at the same numbers in its new parent.
    to.insert(to.begin(), w);
    w->parent = p;
    // area was taken at the old place, so what the window covered there is exposed, and then the
    // window itself is repainted.
    expose(area, w);
    invalidate_all(w);
    return old ? old->handle() : desktop_handle();
}
