// Bitmaps: device-dependent ones (a value a pixel), DIB sections (the
// caller's packed rows) and the packed DIBs read into and out of them.
#include "dib_format.h"
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace sorrelin_gdi {

// Built once, at the first call, and shared by every memory DC that has no other bitmap selected.
// The stock flag is what lets select_bitmap put it in several DCs at once and makes SetBitmapBits
// refuse to write it.
Bitmap* default_bitmap() {
    static Bitmap* b = [] {
        auto* n = new Bitmap; // kept for the process
        n->kind = OBJ_BITMAP;
        n->stock = true;
        n->surface.width = n->surface.height = 1;
        n->surface.bits = 1;
        n->surface.pixels.assign(1, 0);
        adopt(n);
        return n;
    }();
    return b;
}

namespace {

// Goes through Object* because a handle is the address of the Object part, the same form
// select_bitmap returns.
HBITMAP handle(Bitmap* b) {
    return reinterpret_cast<HBITMAP>(static_cast<Object*>(b));
}

// A new device-dependent bitmap, or null with the error set. Extents of 0
// give the stock bitmap.
HBITMAP make_ddb(int width, int height, int bits) {
    // Tested before the negative extents, so 0 by -5 also gives the stock bitmap and not an error.
    // Callers that write pixels must check for stock first.
    if (width == 0 || height == 0) return handle(default_bitmap());
    // Each extent can be within its limit while the product is not; the product is taken in 64
    // bits so that it cannot wrap before the comparison.
    if (width < 0 || height < 0 || width > kMaxExtent || height > kMaxExtent ||
        static_cast<long long>(width) * height > kMaxPixels) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* b = new (std::nothrow) Bitmap;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->kind = OBJ_BITMAP;
    b->surface.width = width;
    b->surface.height = height;
    b->surface.bits = bits;
    try {
        b->surface.pixels.assign(static_cast<size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return adopt(b) ? handle(b) : nullptr;
}

Bitmap* live_bitmap(HBITMAP h) {
    return static_cast<Bitmap*>(live(h, OBJ_BITMAP));
}

// From the table's separate bytes to the 0x00RRGGBB of surfaces: red 0x12, green 0x34, blue 0x56
// give 0x123456. A COLORREF would have red and blue the other way round.
uint32_t rgb_of_quad(const RGBQUAD& q) {
    return static_cast<uint32_t>(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue;
}

// A surface over the rows of a packed DIB (read only), first row first as
// the rows lie in memory; its colour table as its palette up to 8 bits.
Surface dib_view(const BITMAPINFO* info, const DibLayout& l, const void* bits, LONG rows) {
    // Needs a layout that check has accepted. The view owns no pixels, so bits must outlive it;
    // bits may be null when only format and palette are wanted, as in CreateDIBSection. rows may
    // be fewer than the DIB's height. Growing the palette can throw bad_alloc, which the callers
    // catch.
    Surface s;
    s.width = l.width;
    s.height = rows;
    s.bits = l.bits;
    s.dib = static_cast<uint8_t*>(const_cast<void*>(bits));
    s.dib_stride = static_cast<ptrdiff_t>(l.stride);
    if (l.bits <= 8) {
        s.palette.resize(l.colours);
        for (uint32_t i = 0; i < l.colours; ++i)
            s.palette[i] = rgb_of_quad(info->bmiColors[i]);
    }
    return s;
}

// The value of v (of surface from) on surface to.
uint32_t convert(const Surface& to, const Surface& from, uint32_t v) {
    // With equal palettes the index itself is kept. Going through the colour could change it when
    // two entries hold the same colour, and a copy between like surfaces should leave the indexes
    // as they are.
    if (from.indexed() && to.indexed() && from.bits == to.bits && from.palette == to.palette) return v;
    return pixel_of(to, colour_of(from, v));
}

// l is filled in only when the result is true; on false the error is already set and the caller
// just returns.
bool check(const BITMAPINFO* info, UINT usage, DibLayout& l) {
    if (!info || !dib_layout(&info->bmiHeader, usage, l)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Bytes of a row of bitmap bits: words for device bitmaps, double words
// for DIB sections, as GetObjectA's bmWidthBytes says.
size_t row_bytes(const Bitmap& b) {
    // A 1-bit row 9 pixels wide takes 2 bytes in a device bitmap, (9 + 15) / 16 * 2, but 4 in a
    // DIB section, (9 + 31) / 32 * 4.
    const size_t bitsPerRow = static_cast<size_t>(b.surface.width) * static_cast<size_t>(b.surface.bits);
    return b.section ? (bitsPerRow + 31) / 32 * 4 : (bitsPerRow + 15) / 16 * 2;
}

// Copies whole rows, top down, between b (1 or 32 bits) and bits, at most
// limit bytes; read: from b into bits. Result: the bytes copied.
size_t copy_bits(Bitmap& b, void* bits, size_t limit, bool read) {
    Surface& s = b.surface;
    const size_t row = row_bytes(b);
    // Keeps the division below from dividing by 0.
    if (row == 0) return 0;
    // A last partial row is dropped: with rows of 2 bytes and a limit of 5, two rows are copied
    // and the result is 4.
    const size_t rows = std::min(static_cast<size_t>(s.height), limit / row);
    auto* p = static_cast<uint8_t*>(bits);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* r = p + row * y;
        // Needed because 1-bit pixels are only ORed in below. It also makes the padding, and the
        // fourth byte of each 32-bit pixel, come out as 0.
        if (read) std::memset(r, 0, row);
        for (int x = 0; x < s.width; ++x) {
            const int yy = static_cast<int>(y);
            if (s.bits == 1) {
                // The leftmost pixel is the highest bit: x = 10 is byte 1, mask 0x80 >> 2 = 0x20.
                const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
                if (!read) s.put(x, yy, (r[x >> 3] & bit) ? 1u : 0u);
                else if (s.get(x, yy) & 1u) r[x >> 3] = static_cast<uint8_t>(r[x >> 3] | bit);
            } else if (!read) {
                // Bytes lie blue, green, red; the fourth is ignored, so the stored value has its
                // top byte clear.
                s.put(x, yy, r[4 * x] | r[4 * x + 1] << 8 | static_cast<uint32_t>(r[4 * x + 2]) << 16);
            } else {
                const uint32_t v = s.get(x, yy);
                r[4 * x] = static_cast<uint8_t>(v);
                r[4 * x + 1] = static_cast<uint8_t>(v >> 8);
                r[4 * x + 2] = static_cast<uint8_t>(v >> 16);
            }
        }
    }
    return rows * row;
}

} // namespace

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    const bool known = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                       bitsPerPixel == 24 || bitsPerPixel == 32;
    // The other depths are accepted only without initial bits, since copy_bits reads just 1-bit
    // and 32-bit rows.
    if (planes != 1 || !known || (bits && bitsPerPixel != 1 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only two depths are kept: a request for 4, 8, 16 or 24 bits gives a 32-bit bitmap, whose
    // GetBitmapBits rows are then 4 bytes a pixel.
    const int depth = bitsPerPixel == 1 ? 1 : 32;
    HBITMAP h = make_ddb(width, height, depth);
    Bitmap* b = h ? live_bitmap(h) : nullptr;
    // Extents of 0 gave the shared stock bitmap, which must not be written.
    if (!b || b->stock || !bits) return h;
    // There is no size to check against, so the caller must supply height rows of row_bytes each,
    // padded to words.
    copy_bits(*b, const_cast<void*>(bits), std::numeric_limits<size_t>::max(), false);
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // bmWidthBytes is not consulted: the rows at bmBits are taken to be padded to words, whatever
    // it says.
    return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
    Bitmap* b = live_bitmap(bitmap);
    // A negative size has to be refused here, as the cast to size_t below would turn it into a
    // huge limit. Sections of 4, 8 or 24 bits are refused because copy_bits has no case for them.
    if (!b || size < 0 || !bits || (b->surface.bits != 1 && b->surface.bits != 32)) {
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<LONG>(copy_bits(*b, bits, static_cast<size_t>(size), true));
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits) {
    Bitmap* b = live_bitmap(bitmap);
    // Unlike GetBitmapBits this also refuses the stock bitmap, whose one pixel all its users
    // share.
    if (!b || b->stock || !bits || (b->surface.bits != 1 && b->surface.bits != 32)) {
        SetLastError(b ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<LONG>(copy_bits(*b, const_cast<void*>(bits), size, false));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DC* d = live_dc(dc);
    if (!d) return nullptr;
    // The depth follows the bitmap selected now. A memory DC fresh from CreateCompatibleDC holds
    // the monochrome stock bitmap, so it yields a 1-bit bitmap; pass the DC it was made from to
    // get colour.
    return make_ddb(width, height, d->surface->mono() ? 1 : 32);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DC* d = dc ? live_dc(dc) : nullptr;
    if (dc && !d) return nullptr;
    DibLayout l;
    // info is looked at only with CBM_INIT, and only then is l meaningful.
    if ((init & CBM_INIT) && (!bits || !check(info, usage, l))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widened before negating, as the lowest LONG has no positive counterpart. The sign only tells
    // row order, so -20 and 20 both make a bitmap 20 high.
    const long long h = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
    // An extent of 0 is an error here; it does not reach make_ddb and its stock bitmap. The height
    // is bounded before it is cut down to int.
    if (header->biWidth <= 0 || h <= 0 || h > kMaxExtent) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without a DC the bitmap is monochrome. Its size comes from header, while the pixels follow
    // info; where the two differ, SetDIBits copies only what fits.
    HBITMAP b = make_ddb(header->biWidth, static_cast<int>(h), !d || d->surface->mono() ? 1 : 32);
    if (b && (init & CBM_INIT)) SetDIBits(dc, b, 0, static_cast<UINT>(l.height), bits, info, usage);
    return b;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared first, so that each failure below leaves the caller with null and not an old
    // pointer.
    if (bits) *bits = nullptr;
    DibLayout l;
    if (!check(info, usage, l)) return nullptr;
    auto* b = new (std::nothrow) Bitmap;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->kind = OBJ_BITMAP;
    b->section = true;
    try {
        // The bitmap owns these bytes. Both the surface and the caller's pointer lead into this
        // vector, so it must not be resized while the bitmap lives.
        b->dib_bits.assign(static_cast<size_t>(l.image_bytes), 0);
        // Supplies size, depth and palette only; the row pointer is set below, once the row order
        // is known.
        b->surface = dib_view(info, l, nullptr, l.height);
    } catch (const std::bad_alloc&) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Surface& s = b->surface;
    const auto stride = static_cast<ptrdiff_t>(l.stride);
    // Surface row 0 is the top one. Bottom-up it lies last in memory: with 3 rows of 8 bytes the
    // surface starts at byte 16 and steps by -8.
    s.dib = l.top_down ? b->dib_bits.data() : b->dib_bits.data() + stride * (l.height - 1);
    s.dib_stride = l.top_down ? stride : -stride;
    b->info = info->bmiHeader;
    // Only the 40-byte header is kept, so a larger size from the caller's header would no longer
    // be true.
    b->info.biSize = sizeof(BITMAPINFOHEADER);
    b->info.biSizeImage = static_cast<DWORD>(l.image_bytes);
    void* data = b->dib_bits.data();
    if (!adopt(b)) return nullptr;
    // The start of the memory, not surface row 0: for a bottom-up section this is the bottom row.
    if (bits) *bits = data;
    return handle(b);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    Bitmap* b = live_bitmap(bitmap);
    if (!b) return 0;
    DibLayout l;
    if (!check(info, usage, l)) return 0;
    // Also keeps height - start below from wrapping.
    if (!bits || start >= static_cast<UINT>(l.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LONG n = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(l.height) - start));
    Surface from;
    try {
        from = dib_view(info, l, bits, n);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Surface& to = b->surface;
    const LONG w = std::min(l.width, static_cast<LONG>(to.width));
    for (LONG i = 0; i < n; ++i) {
        const LONG line = static_cast<LONG>(start) + i;
        // In a bottom-up DIB 10 high with start 2, the first line given goes to row 10 - 1 - 2 =
        // 7.
        const LONG row = l.top_down ? line : l.height - 1 - line; // from the top
        // Skips and does not stop: bottom-up rows run from high to low, so later lines may still
        // fall inside. Skipped lines count in the result all the same.
        if (row >= to.height) continue;
        for (LONG x = 0; x < w; ++x)
            to.put(x, row, convert(to, from, from.get(x, i)));
    }
    return n;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
    Bitmap* b = live_bitmap(bitmap);
    if (!b) return 0;
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Surface& from = b->surface;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Null bits make this a query. With biBitCount 0 the header is filled in from the bitmap; with
    // a depth set, only biSizeImage is worked out for the format asked for. Neither query writes
    // the colour table.
    if (!bits && h.biBitCount == 0) {
        // The caller's biSize survives the clearing, so a larger header still says its own size.
        const DWORD size = h.biSize;
        h = BITMAPINFOHEADER{};
        h.biSize = size;
        h.biWidth = from.width;
        h.biHeight = from.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(from.bits);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>((from.width * from.bits + 31) / 32 * 4 * from.height);
        return from.height;
    }
    DibLayout l;
    if (!check(info, usage, l)) return 0;
    if (!bits) {
        h.biSizeImage = static_cast<DWORD>(l.image_bytes);
        return from.height;
    }
    // The palette written with up to 8 bits: the section's own, or black
    // and white.
    Surface to;
    to.bits = l.bits;
    if (l.bits <= 8) {
        // Indexes carry over only between equal depths. A colour bitmap asked for with 4 or 8 bits
        // fails, as no palette is made up for it.
        if (from.indexed() && from.bits == l.bits)
            to.palette = from.palette;
        else if (from.mono() || l.bits == 1)
            to.palette = {0x000000, 0xFFFFFF};
        else {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Exactly l.colours entries are written, so info must have room for them. A monochrome
        // bitmap read with 8 bits and biClrUsed 0 gets 256 entries: black, white and 254 more
        // black ones.
        to.palette.resize(l.colours, 0);
        for (uint32_t i = 0; i < l.colours; ++i)
            info->bmiColors[i] = RGBQUAD{static_cast<BYTE>(to.palette[i]), static_cast<BYTE>(to.palette[i] >> 8),
                                         static_cast<BYTE>(to.palette[i] >> 16), 0};
    }
    // By now the colour table has been written, even though no lines follow.
    if (start >= static_cast<UINT>(l.height)) return 0;
    const LONG n = static_cast<LONG>(std::min<UINT>(lines, static_cast<UINT>(l.height) - start));
    to.width = l.width;
    to.height = n;
    to.dib = static_cast<uint8_t*>(bits);
    to.dib_stride = static_cast<ptrdiff_t>(l.stride);
    // Row padding, and pixels of the DIB outside the bitmap, thus come out as 0.
    std::memset(bits, 0, l.stride * static_cast<size_t>(n));
    const LONG w = std::min(l.width, static_cast<LONG>(from.width));
    for (LONG i = 0; i < n; ++i) {
        const LONG line = static_cast<LONG>(start) + i;
        // The same mapping as in SetDIBits, with the bitmap now as the source: row i of bits is
        // scan line start + i.
        const LONG row = l.top_down ? line : l.height - 1 - line;
        if (row >= from.height) continue;
        for (LONG x = 0; x < w; ++x)
            to.put(x, i, convert(to, from, from.get(x, row)));
    }
    return n;
}

int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    DC* d = live_dc(dc);
    if (!d) return 0;
    DibLayout l;
    if (!check(info, usage, l)) return 0;
    // No scaling is done: a call whose source and destination sizes differ, or are not positive,
    // fails.
    if (!bits || width <= 0 || height <= 0 || width != srcWidth || height != srcHeight) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Surface whole;
    try {
        whole = dib_view(info, l, bits, l.height);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // Seen top down; a bottom-up DIB counts srcY from its bottom row.
    if (!l.top_down) {
        // Starts at the last row in memory and steps backwards, so that the blit sees row 0 at the
        // top whichever way the DIB is stored.
        whole.dib += whole.dib_stride * (l.height - 1);
        whole.dib_stride = -whole.dib_stride;
    }
    // For a bottom-up DIB 100 high, srcY 10 with srcHeight 20 means the rows from 100 - (10 + 20)
    // = 70 down.
    const LONG top = clamp_coordinate(l.top_down ? srcY : l.height - (static_cast<long long>(srcY) + srcHeight));
    // The raster operation's index is its third byte: SRCCOPY, 0x00CC0020, gives 0xCC.
    const auto code = static_cast<uint8_t>(rop >> 16);
    // From logical to surface coordinates. The sums are made in 64 bits and clamped, so extreme
    // arguments cannot overflow a LONG.
    const LONG left = clamp_coordinate(static_cast<long long>(x) + d->origin.x);
    const LONG upper = clamp_coordinate(static_cast<long long>(y) + d->origin.y);
    const RECT r{left, upper, clamp_coordinate(static_cast<long long>(left) + width),
                 clamp_coordinate(static_cast<long long>(upper) + height)};
    const Source src{&whole, srcX, top, nullptr};
    try {
        // An operation that does not use a source gets null, though bits and info had to be valid
        // all the same.
        blit(*d, r, code, rop_uses_source(code) ? &src : nullptr);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return height;
}
