// Caption bars: the active or inactive caption colour (as the window's
// default processing of WM_NCACTIVATE last heard) over the top of the
// frame's inside, a line of 3-D face below it, and the window's text in
// the bold 8-point face, from the left, centred in the bar's height.
#include "input_detail.h"
#include "sorrelin/gdi.h"

namespace sorrelin_user {

void draw_caption(Window* w, HDC dc, RECT& r) {
    const LONG bar = caption_height(w->ex_style); // tool windows: the small caption
    const bool active = w->caption_active;
    const RECT fill{r.left, r.top, r.right, r.top + bar - 1};
    FillRect(dc, &fill, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    const RECT line{r.left, r.top + bar - 1, r.right, r.top + bar};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    if (!w->text.empty()) {
        if (HFONT font = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif")) {
            // Deselected and deleted also when measuring the text runs out
            // of memory.
            struct Selected {
                HDC dc;
                HFONT font;
                HGDIOBJ old;
                ~Selected() {
                    SelectObject(dc, old);
                    DeleteObject(font);
                }
            } selected{dc, font, SelectObject(dc, font)};
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            RECT text{fill.left + 2, fill.top, fill.right - 2, fill.bottom};
            DrawTextA(dc, w->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    r.top += bar;
}

} // namespace sorrelin_user
