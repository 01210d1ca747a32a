// Image lists: the images side by side in one 32-bit bitmap, their masks
// (1 transparent) in a monochrome one of the same size. Under the mask an
// image is kept black, so drawing through the mask is an AND of the mask
// and an OR of the image.
#include "sorrelin/comctl/imagelist.h"
#include "sorrelin/comctl/testing.h"

#include "sorrelin/user.h"

#include <algorithm>
#include <new>
#include <unordered_set>

struct SorrelinImageList {
    int cx = 0, cy = 0;
    UINT flags = 0;
    int count = 0, capacity = 0, grow = 1;
    HBITMAP image = nullptr, mask = nullptr;
};

namespace {

std::unordered_set<HIMAGELIST>& live() {
    static auto* lists = new std::unordered_set<HIMAGELIST>; // never freed: usable at exit
    return *lists;
}

bool valid(HIMAGELIST list) {
    return list && live().count(list);
}

bool has_mask(HIMAGELIST list) {
    return list->flags & ILC_MASK;
}

// A memory DC with bitmap (in) selected, freed with its selection undone.
class BitmapDC {
  public:
    explicit BitmapDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ && bitmap) old_ = SelectObject(dc_, bitmap);
        if (dc_ && bitmap && !old_) {
            DeleteDC(dc_);
            dc_ = nullptr;
        }
    }
    ~BitmapDC() {
        if (!dc_) return;
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

// Monochrome sources map 0 to black and 1 to white on dc (in) while this
// lives.
class MonoColours {
  public:
    explicit MonoColours(HDC dc)
        : dc_(dc), text_(SetTextColor(dc, RGB(0, 0, 0))), back_(SetBkColor(dc, RGB(255, 255, 255))) {}
    ~MonoColours() {
        SetTextColor(dc_, text_);
        SetBkColor(dc_, back_);
    }
    MonoColours(const MonoColours&) = delete;
    MonoColours& operator=(const MonoColours&) = delete;

  private:
    HDC dc_;
    COLORREF text_, back_;
};

constexpr DWORD kDestAndNotSource = 0x00220326; // DSna

struct Bitmaps {
    HBITMAP image = nullptr, mask = nullptr;
    void free() {
        if (image) DeleteObject(image);
        if (mask) DeleteObject(mask);
        image = mask = nullptr;
    }
};

// Bitmaps with room for capacity (in) images of list (in), the first keep
// (in) images copied over; both null on failure.
Bitmaps make_room(HIMAGELIST list, int capacity, int keep) {
    Bitmaps b;
    const int width = std::max(capacity, 1) * list->cx;
    b.image = CreateBitmap(width, list->cy, 1, 32, nullptr);
    if (b.image && has_mask(list)) b.mask = CreateBitmap(width, list->cy, 1, 1, nullptr);
    if (!b.image || (has_mask(list) && !b.mask)) {
        b.free();
        return b;
    }
    bool ok = true;
    if (keep > 0) {
        BitmapDC from(list->image), to(b.image);
        ok = from && to && BitBlt(to.get(), 0, 0, keep * list->cx, list->cy, from.get(), 0, 0, SRCCOPY);
        if (ok && has_mask(list)) {
            BitmapDC mfrom(list->mask), mto(b.mask);
            ok = mfrom && mto &&
                 BitBlt(mto.get(), 0, 0, keep * list->cx, list->cy, mfrom.get(), 0, 0, SRCCOPY);
        }
    }
    // Freed once out of the DCs: a bitmap still selected would not delete.
    if (!ok) b.free();
    return b;
}

// Makes room for more (in) images; false (the list unchanged) when memory
// runs out.
bool reserve(HIMAGELIST list, int more) {
    if (list->count + more <= list->capacity) return true;
    const int needed = list->count + more;
    const int capacity = std::max(needed, list->capacity + list->grow);
    Bitmaps b = make_room(list, capacity, list->count);
    if (!b.image) return false;
    if (list->image) DeleteObject(list->image);
    if (list->mask) DeleteObject(list->mask);
    list->image = b.image;
    list->mask = b.mask;
    list->capacity = capacity;
    return true;
}

int strip_images(HIMAGELIST list, HBITMAP strip, int* height) {
    BITMAP info{};
    if (!strip || GetObjectA(strip, sizeof info, &info) != sizeof info) return 0;
    *height = std::min<int>(info.bmHeight, list->cy);
    return info.bmWidth / list->cx;
}

// Copies k (in) images from strip (in) and their mask, either from mask
// (in) or, when it is null and keyed (in), from the pixels of colour key
// (in); the images go after the list's last.
int add(HIMAGELIST list, HBITMAP strip, HBITMAP mask, bool keyed, COLORREF key) {
    if (!valid(list)) return -1;
    int height = 0;
    const int k = strip_images(list, strip, &height);
    if (k <= 0 || !reserve(list, k)) return -1;
    const int first = list->count;
    const int x = first * list->cx, width = k * list->cx;
    // Everything is written past the last image: a failure leaves the
    // list as it was.
    BitmapDC source(strip), image(list->image);
    if (!source || !image) return -1;
    // A strip shorter than the images leaves black, opaque rows.
    bool ok = PatBlt(image.get(), x, 0, width, list->cy, BLACKNESS) &&
              BitBlt(image.get(), x, 0, width, height, source.get(), 0, 0, SRCCOPY);
    if (ok && has_mask(list)) {
        BitmapDC masks(list->mask);
        ok = masks && PatBlt(masks.get(), x, 0, width, list->cy, BLACKNESS);
        if (ok && mask) {
            BitmapDC given(mask);
            ok = given && BitBlt(masks.get(), x, 0, width, height, given.get(), 0, 0, SRCCOPY);
        } else if (ok && keyed) {
            const COLORREF back = SetBkColor(source.get(), key);
            ok = BitBlt(masks.get(), x, 0, width, height, source.get(), 0, 0, SRCCOPY);
            SetBkColor(source.get(), back);
        }
        if (ok) {
            MonoColours colours(image.get());
            ok = BitBlt(image.get(), x, 0, width, list->cy, masks.get(), x, 0, kDestAndNotSource);
        }
    }
    if (!ok) return -1;
    list->count += k;
    return first;
}

int live_count = 0;

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow) {
    if (cx < 1 || cy < 1 || cx > 32767 || cy > 32767 || initial < 0) return nullptr;
    auto* list = new (std::nothrow) SorrelinImageList;
    if (!list) return nullptr;
    list->cx = cx;
    list->cy = cy;
    list->flags = flags;
    list->grow = std::max(grow, 1);
    try {
        live().insert(list);
    } catch (const std::bad_alloc&) {
        delete list;
        return nullptr;
    }
    if (!reserve(list, std::max(initial, 1))) {
        live().erase(list);
        delete list;
        return nullptr;
    }
    ++live_count;
    return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!valid(list)) return FALSE;
    live().erase(list);
    if (list->image) DeleteObject(list->image);
    if (list->mask) DeleteObject(list->mask);
    delete list;
    --live_count;
    return TRUE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP strip, HBITMAP mask) {
    return add(list, strip, mask, false, 0);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP strip, COLORREF key) {
    return add(list, strip, nullptr, true, key);
}

BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC dc, int x, int y, int width, int height,
                      COLORREF background, COLORREF, UINT style) {
    if (!valid(list) || index < 0 || index >= list->count || !dc) return FALSE;
    const int w = width > 0 ? std::min(width, list->cx) : list->cx;
    const int h = height > 0 ? std::min(height, list->cy) : list->cy;
    const int from = index * list->cx;
    BitmapDC image(list->image);
    if (!image) return FALSE;
    if (style & ILD_MASK) {
        if (!has_mask(list)) return PatBlt(dc, x, y, w, h, BLACKNESS);
        BitmapDC masks(list->mask);
        MonoColours colours(dc);
        return masks && BitBlt(dc, x, y, w, h, masks.get(), from, 0, SRCCOPY);
    }
    if (!has_mask(list)) return BitBlt(dc, x, y, w, h, image.get(), from, 0, SRCCOPY);
    BitmapDC masks(list->mask);
    if (!masks) return FALSE;
    if (!(style & ILD_TRANSPARENT) && background != CLR_NONE && background != CLR_DEFAULT) {
        HBRUSH brush = CreateSolidBrush(background);
        const RECT r{x, y, x + w, y + h};
        if (brush) FillRect(dc, &r, brush);
        if (brush) DeleteObject(brush);
    }
    // Composed off the DC, so that running out of memory half way leaves
    // the DC as it was rather than with the mask's black in it.
    HDC work = CreateCompatibleDC(dc);
    HBITMAP composed = work ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    HGDIOBJ old = composed ? SelectObject(work, composed) : nullptr;
    bool drawn = false;
    if (old) {
        MonoColours colours(work);
        drawn = BitBlt(work, 0, 0, w, h, dc, x, y, SRCCOPY) &&
                BitBlt(work, 0, 0, w, h, masks.get(), from, 0, SRCAND) &&
                BitBlt(work, 0, 0, w, h, image.get(), from, 0, SRCPAINT) &&
                BitBlt(dc, x, y, w, h, work, 0, 0, SRCCOPY);
        SelectObject(work, old);
    }
    if (composed) DeleteObject(composed);
    if (work) DeleteDC(work);
    return drawn;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style) {
    return ImageList_DrawEx(list, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, style);
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return valid(list) ? list->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!valid(list) || !cx || !cy) return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST list, int index, IMAGEINFO* info) {
    if (!valid(list) || index < 0 || index >= list->count || !info) return FALSE;
    *info = IMAGEINFO{};
    info->hbmImage = list->image;
    info->hbmMask = list->mask;
    info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index) {
    if (!valid(list) || index < -1 || index >= list->count) return FALSE;
    if (index == -1) {
        list->count = 0;
        return TRUE;
    }
    const int after = list->count - index - 1;
    if (after > 0) {
        // The later images move left within their own bitmap (a blit
        // reads its whole source first).
        BitmapDC image(list->image);
        if (!image) return FALSE;
        BitBlt(image.get(), index * list->cx, 0, after * list->cx, list->cy, image.get(),
               (index + 1) * list->cx, 0, SRCCOPY);
        if (has_mask(list)) {
            BitmapDC masks(list->mask);
            if (!masks) return FALSE;
            BitBlt(masks.get(), index * list->cx, 0, after * list->cx, list->cy, masks.get(),
                   (index + 1) * list->cx, 0, SRCCOPY);
        }
    }
    --list->count;
    return TRUE;
}

int SorrelinImageListCount(void) {
    return live_count;
}
