// The vertical scroll bar that the list box and the tree view draw in
// their non-client area.
#include "user_detail.h"
#include "sorrelin/gdi.h"

#include <algorithm>

namespace {

// Draws the complete bar anew on each call, in window coordinates, from the number of rows, the
// number shown and the first one shown. Each piece is a filled box with its own short-lived brush,
// and later pieces cover earlier ones: groove, arrow buttons, arrow heads, thumb.
void fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const RECT box{l, t, r, b};
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

} // namespace

void SorrelinPaintVScrollBar(HWND window, int total, int shown, int top) {
    RECT wr{}, c{};
    if (!GetWindowRect(window, &wr) || !GetClientRect(window, &c)) return;
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    // The bar begins at the client's right edge. With the window at x 100, the client at 102 and
    // 80 wide, left is 82.
    const int left = origin.x - wr.left + c.right, y0 = origin.y - wr.top, bottom = y0 + c.bottom;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW), text = GetSysColor(COLOR_BTNTEXT);
    fill(dc, left, y0, left + cx, bottom, GetSysColor(COLOR_SCROLLBAR));
    // A raised box: light top and left, shadow bottom and right.
    const auto raised = [&](int a, int b) {
        fill(dc, left, a, left + cx, b, face);
        fill(dc, left, a, left + cx, a + 1, light);
        fill(dc, left, a, left + 1, b, light);
        fill(dc, left, b - 1, left + cx, b, shadow);
        fill(dc, left + cx - 1, a, left + cx, b, shadow);
    };
    // On a short bar the buttons share the height: 20 pixels with cx 16 gives 10 each.
    const int arrow = std::min(cx, (bottom - y0) / 2);
    raised(y0, y0 + arrow);
    raised(bottom - arrow, bottom);
    // Arrow heads: rows of 1, 3, 5, 7 pixels, centred; etched grey when
    // there is nothing to scroll.
    const int mx = left + cx / 2;
    const auto heads = [&](int d, COLORREF colour) {
        for (int i = 0; i < 4; ++i) {
            fill(dc, mx - i + d, y0 + arrow / 2 - 2 + i + d, mx + i + 1 + d, y0 + arrow / 2 - 1 + i + d, colour);
            fill(dc, mx - i + d, bottom - arrow / 2 + 1 - i + d, mx + i + 1 + d, bottom - arrow / 2 + 2 - i + d, colour);
        }
    };
    if (total > shown) {
        heads(0, text);
    } else {
        heads(1, light);
        heads(0, shadow);
    }
    const int track = bottom - y0 - 2 * arrow;
    if (track > 8 && total > shown) {
        // Track 100, total 50 and shown 10 give a thumb of 20. With top 20 it sits 80 * 20 / 40 =
        // 40 down; with top 40 it ends at the lower button.
        const int thumb = std::max(8, track * shown / total);
        const int at = y0 + arrow + (track - thumb) * top / std::max(1, total - shown);
        raised(at, at + thumb);
    }
    ReleaseDC(window, dc);
}
