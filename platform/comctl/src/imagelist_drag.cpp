// The drag image: a copy of one image drawn straight on the screen. What
// it covers is kept in a bitmap of its size and put back before it moves
// or hides, so the screen comes back as it was without any window
// repainting.
#include "sorrelin/comctl/imagelist.h"

#include "sorrelin/user.h"

namespace {

struct Drag {
    HIMAGELIST image = nullptr; // the copy, one image
    int cx = 0, cy = 0;
    POINT hot{};
    HWND window = nullptr;   // positions are relative to its window rectangle
    POINT origin{};          // that rectangle's top left when last known
    POINT at{};              // the hot spot, relative to origin
    bool shown = false;
    HBITMAP under = nullptr; // the screen under the shown image
    POINT drawn{};           // where it was drawn (screen)
};

Drag drag;

// The screen position of the relative point p (in).
POINT on_screen(POINT p) {
    if (drag.window && IsWindow(drag.window)) {
        RECT r{};
        GetWindowRect(drag.window, &r);
        drag.origin = POINT{r.left, r.top};
    }
    return POINT{drag.origin.x + p.x - drag.hot.x, drag.origin.y + p.y - drag.hot.y};
}

// Copies cx by cy pixels between the screen at x, y (in) and bitmap (in),
// toScreen (in) saying which way.
bool copy_screen(HBITMAP bitmap, int x, int y, bool toScreen) {
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HGDIOBJ old = memory ? SelectObject(memory, bitmap) : nullptr;
    bool ok = false;
    if (old) {
        ok = toScreen ? BitBlt(screen, x, y, drag.cx, drag.cy, memory, 0, 0, SRCCOPY)
                      : BitBlt(memory, 0, 0, drag.cx, drag.cy, screen, x, y, SRCCOPY);
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    return ok;
}

void hide() {
    if (!drag.shown) return;
    drag.shown = false;
    copy_screen(drag.under, drag.drawn.x, drag.drawn.y, true);
}

// Draws the image at its hot spot, keeping what it covers first; without
// a copy of the screen nothing is drawn (it could not be taken away).
void show() {
    if (drag.shown) return;
    const POINT p = on_screen(drag.at);
    if (!copy_screen(drag.under, p.x, p.y, false)) return;
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    ImageList_Draw(drag.image, 0, screen, p.x, p.y, ILD_TRANSPARENT);
    ReleaseDC(nullptr, screen);
    drag.drawn = p;
    drag.shown = true;
}

// A one-image copy of image index (in) of list (in), or null.
HIMAGELIST copy_image(HIMAGELIST list, int index) {
    IMAGEINFO info{};
    int cx = 0, cy = 0;
    if (!ImageList_GetImageInfo(list, index, &info) || !ImageList_GetIconSize(list, &cx, &cy)) return nullptr;
    HIMAGELIST copy = ImageList_Create(cx, cy, info.hbmMask ? ILC_COLOR32 | ILC_MASK : ILC_COLOR32, 1, 1);
    HBITMAP image = copy ? CreateBitmap(cx, cy, 1, 32, nullptr) : nullptr;
    HBITMAP mask = image && info.hbmMask ? CreateBitmap(cx, cy, 1, 1, nullptr) : nullptr;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    bool ok = copy && image && (mask || !info.hbmMask) && from && to;
    const HBITMAP pairs[2][2] = {{info.hbmImage, image}, {info.hbmMask, mask}};
    for (const auto& pair : pairs) {
        if (!ok || !pair[0]) continue;
        HGDIOBJ oldFrom = SelectObject(from, pair[0]);
        HGDIOBJ oldTo = oldFrom ? SelectObject(to, pair[1]) : nullptr;
        ok = oldTo && BitBlt(to, 0, 0, cx, cy, from, info.rcImage.left, info.rcImage.top, SRCCOPY);
        if (oldTo) SelectObject(to, oldTo);
        if (oldFrom) SelectObject(from, oldFrom);
    }
    if (from) DeleteDC(from);
    if (to) DeleteDC(to);
    ok = ok && ImageList_Add(copy, image, mask) == 0;
    if (image) DeleteObject(image);
    if (mask) DeleteObject(mask);
    if (!ok && copy) {
        ImageList_Destroy(copy);
        copy = nullptr;
    }
    return copy;
}

} // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dx, int dy) {
    ImageList_EndDrag();
    HIMAGELIST copy = copy_image(list, index);
    if (!copy) return FALSE;
    int cx = 0, cy = 0;
    ImageList_GetIconSize(copy, &cx, &cy);
    HBITMAP under = CreateBitmap(cx, cy, 1, 32, nullptr);
    if (!under) {
        ImageList_Destroy(copy);
        return FALSE;
    }
    drag = Drag{};
    drag.image = copy;
    drag.under = under;
    drag.cx = cx;
    drag.cy = cy;
    drag.hot = POINT{dx, dy};
    return TRUE;
}

BOOL ImageList_DragEnter(HWND window, int x, int y) {
    if (!drag.image || (window && !IsWindow(window))) return FALSE;
    hide();
    drag.window = window;
    drag.origin = POINT{0, 0};
    drag.at = POINT{x, y};
    show();
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y) {
    if (!drag.image) return FALSE;
    const bool was = drag.shown;
    hide();
    drag.at = POINT{x, y};
    if (was) show();
    return TRUE;
}

BOOL ImageList_DragLeave(HWND) {
    if (!drag.image) return FALSE;
    hide();
    return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL visible) {
    if (!drag.image) return FALSE;
    if (visible) show();
    else hide();
    return TRUE;
}

void ImageList_EndDrag(void) {
    if (!drag.image) return;
    hide();
    ImageList_Destroy(drag.image);
    DeleteObject(drag.under);
    drag = Drag{};
}
