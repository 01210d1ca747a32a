// The caret: drawn by inverting the screen through its owner's DC, so
// drawing it twice takes it away. It is taken away before any window
// paints or moves and put back after, so that it never inverts pixels it
// did not draw on.
#include "input_detail.h"
#include "sorrelin/gdi.h"

namespace sorrelin_user {

namespace {

struct Caret {
    HWND owner = nullptr;
    bool grey = false;
    int width = 1, height = 1;
    POINT at{0, 0};
    int hidden = 1;   // shown at 0
    bool drawn = false;
    int off = 0;      // painting or moving under way
};

Caret& caret() {
    static Caret c;
    return c;
}

void invert() {
    Caret& c = caret();
    if (HDC dc = GetDC(c.owner)) {
        PatBlt(dc, c.at.x, c.at.y, c.width, c.height, DSTINVERT);
        ReleaseDC(c.owner, dc);
    }
    c.drawn = !c.drawn;
}

void update() {
    Caret& c = caret();
    const bool want = c.owner && IsWindow(c.owner) && c.hidden == 0 && c.off == 0 && IsWindowVisible(c.owner);
    if (want != c.drawn) invert();
}

} // namespace

void caret_off() {
    Caret& c = caret();
    ++c.off;
    if (c.drawn) invert();
}

void caret_on() {
    Caret& c = caret();
    if (c.off > 0) --c.off;
    update();
}

void caret_forget(HWND owner) {
    Caret& c = caret();
    if (owner && c.owner != owner) return;
    c.owner = nullptr;
    c.drawn = false;
    c.hidden = 1;
    if (!owner) c.off = 0;
}

void caret_forget_within(const Window* w) {
    Caret& c = caret();
    for (Window* a = c.owner ? live(c.owner) : nullptr; a; a = a->parent)
        if (a == w) {
            caret_forget(c.owner);
            return;
        }
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
    if (!IsWindow(window)) return FALSE;
    DestroyCaret();
    Caret& c = caret();
    c.owner = window;
    c.grey = bitmap == reinterpret_cast<HBITMAP>(1);
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.at = POINT{0, 0};
    c.hidden = 1;
    c.drawn = false;
    return TRUE;
}

BOOL DestroyCaret(void) {
    Caret& c = caret();
    if (!c.owner) return FALSE;
    if (c.drawn && IsWindow(c.owner)) invert();
    c.owner = nullptr;
    c.drawn = false;
    return TRUE;
}

BOOL ShowCaret(HWND window) {
    Caret& c = caret();
    if (!c.owner || (window && window != c.owner)) return FALSE;
    if (c.hidden > 0) --c.hidden;
    update();
    return TRUE;
}

BOOL HideCaret(HWND window) {
    Caret& c = caret();
    if (!c.owner || (window && window != c.owner)) return FALSE;
    ++c.hidden;
    update();
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = caret();
    if (!c.owner) return FALSE;
    if (c.drawn) invert();
    c.at = POINT{x, y};
    update();
    return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
    Caret& c = caret();
    if (!c.owner || !point) return FALSE;
    *point = c.at;
    return TRUE;
}
