// LoadSysColorBitmap, CreateDitherBitmap and ReplaceBitmapColor.
#include "bitmap_drawing.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// The colours a resource's greys become.
const struct {
    uint32_t resource; // the table entry as stored: blue, green, red, 0
    int system;
} kSystemGreys[] = {
    {0x000000, COLOR_BTNTEXT},
    {0x808080, COLOR_BTNSHADOW},
    {0xC0C0C0, COLOR_BTNFACE},
    {0xFFFFFF, COLOR_BTNHIGHLIGHT},
};

// Puts the bytes together lowest first, so a value may start at an odd address. The top byte is
// made unsigned before its shift because 0x80 or more would not fit a signed int.
uint32_t u32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The bytes of header and colour table of the packed DIB at p (size
// bytes), its table's entries in *colours; 0 when the DIB does not hold
// inside size bytes or is not one to draw.
size_t checked_header(const uint8_t* p, DWORD size, uint32_t* colours) {
    // The fixed fields read below end at byte 35, so nothing is read until 40 bytes are known to
    // be there.
    if (size < 40) return 0;
    const uint32_t header = u32(p);
    const auto width = static_cast<int32_t>(u32(p + 4)), height = static_cast<int32_t>(u32(p + 8));
    const int bits = p[14] | p[15] << 8;
    const uint32_t compression = u32(p + 16), used = u32(p + 32);
    // A header longer than 40 bytes is accepted, since the table is found from the header's own
    // size field.
    if (header < 40 || header > size || compression != BI_RGB) return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
    // A negative height marks rows stored top first. It is widened before the sign changes, as the
    // lowest 32-bit value has no positive counterpart.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // These limits also keep the size sum below far from 64-bit overflow: 65536 pixels of 32 bits
    // make 262144 bytes a row, times 65536 rows is 2^34.
    if (width <= 0 || width > 65536 || rows == 0 || rows > 65536) return 0;
    // The real table: biClrUsed entries, else 2^bits up to 8 bits, none
    // above.
    const uint32_t full = bits <= 8 ? 1u << bits : 0;
    if (bits <= 8 ? used > full : used > 256) return 0;
    *colours = used ? used : full;
    // Rows are padded to whole 4-byte units: 10 pixels of 4 bits are 40 bits, (40 + 31) / 32 = 2
    // units, so 8 bytes.
    const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    const uint64_t table = header + 4ull * *colours;
    if (table + stride * static_cast<uint64_t>(rows) > size) return 0;
    // This is also the offset of the pixels: a 40-byte header with 16 colours gives 40 + 64 = 104.
    return static_cast<size_t>(table);
}

} // namespace

HBITMAP LoadSysColorBitmap(HINSTANCE instance, HRSRC resource) {
    HGLOBAL data = LoadResource(instance, resource);
    const auto* p = static_cast<const uint8_t*>(LockResource(data));
    if (!p) return nullptr;
    uint32_t colours = 0;
    const size_t head = checked_header(p, SizeofResource(instance, resource), &colours);
    if (!head) {
        FreeResource(data);
        return nullptr;
    }
    // The header and table in a work buffer, the greys recoloured.
    std::vector<uint8_t> work;
    try {
        // Only the header and table are copied, because resource memory is not to be written; the
        // pixels are later read from the resource itself.
        work.assign(p, p + head);
    } catch (const std::bad_alloc&) {
        FreeResource(data);
        return nullptr;
    }
    const size_t table = u32(p);
    for (uint32_t i = 0; i < colours && i < 16; ++i) {
        uint8_t* entry = work.data() + table + 4 * i;
        for (const auto& g : kSystemGreys)
            if (u32(entry) == g.resource) {
                const COLORREF c = GetSysColor(g.system);
                // A COLORREF holds red in its low byte, while a table entry starts with blue,
                // hence the reversed order.
                entry[0] = GetBValue(c), entry[1] = GetGValue(c), entry[2] = GetRValue(c), entry[3] = 0;
                // One replacement per entry: if black became a system colour equal to 0x808080,
                // going on would turn it into the shadow colour as well.
                break;
            }
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(work.data());
    const LONG width = info->bmiHeader.biWidth;
    const LONG height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    HBITMAP bitmap = nullptr;
    if (HDC screen = GetDC(nullptr)) {
        // Made from the screen DC because a new memory DC holds a monochrome bitmap, and a bitmap
        // compatible with that would lose its colours.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
    }
    if (bitmap) {
        if (HDC glyph = CreateCompatibleDC(nullptr)) {
            const HGDIOBJ old = SelectObject(glyph, bitmap);
            // The header in the work buffer keeps the sign of its height, so rows stored top first
            // still come out upright; only the target size uses the positive value.
            const int lines =
                StretchDIBits(glyph, 0, 0, width, height, 0, 0, width, height, p + head, info, DIB_RGB_COLORS, SRCCOPY);
            // The bitmap must leave the DC before it is deleted or handed to the caller, who then
            // owns it.
            SelectObject(glyph, old);
            DeleteDC(glyph);
            if (!lines) { // a header the GDI layer refuses
                DeleteObject(bitmap);
                bitmap = nullptr;
            }
        } else {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    FreeResource(data);
    return bitmap;
}

HBITMAP CreateDitherBitmap() {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 8;
    info.header.biHeight = 8;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.header.biCompression = BI_RGB;
    const COLORREF face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    info.colours[0] = RGBQUAD{GetBValue(face), GetGValue(face), GetRValue(face), 0};
    info.colours[1] = RGBQUAD{GetBValue(highlight), GetGValue(highlight), GetRValue(highlight), 0};
    uint8_t rows[8][4] = {};
    // Rows are stored bottom first, so the top one is i = 7 with 0x55, binary 01010101: its
    // leftmost pixel is 0, the face colour.
    for (int i = 0; i < 8; ++i)
        rows[i][0] = i % 2 ? 0x55 : 0xAA;
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP b = CreateDIBitmap(screen, &info.header, CBM_INIT, rows, reinterpret_cast<const BITMAPINFO*>(&info),
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return b;
}

void ReplaceBitmapColor(HBITMAP bitmap, COLORREF from, COLORREF to, HPALETTE palette) {
    HDC screen = GetDC(nullptr);
    if (!screen) return;
    HDC image = CreateCompatibleDC(screen);
    // A bitmap already selected into another DC gives null here, and everything up to the clean-up
    // is skipped.
    const HGDIOBJ old_image = image ? SelectObject(image, bitmap) : nullptr;
    BITMAP bm{};
    if (old_image && GetObjectA(bitmap, sizeof bm, &bm)) {
        const HPALETTE old_palette = palette ? SelectPalette(image, palette, FALSE) : nullptr;
        if (palette) RealizePalette(image);
        if (!(bm.bmPlanes == 1 && bm.bmBitsPixel == 1)) {
            // The mask: 1 exactly where the bitmap has colour from.
            HDC mask_dc = CreateCompatibleDC(screen);
            HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
            HBRUSH brush = CreateSolidBrush(to);
            if (mask_dc && mask && brush) {
                const HGDIOBJ old_mask = SelectObject(mask_dc, mask);
                // Copying colour to monochrome sets a bit to 1 where the pixel equals the source
                // DC's background colour and to 0 elsewhere, which makes the mask.
                SetBkColor(image, from);
                BitBlt(mask_dc, 0, 0, bm.bmWidth, bm.bmHeight, image, 0, 0, SRCCOPY);
                const HGDIOBJ old_brush = SelectObject(image, brush);
                // Copying monochrome to colour turns 1 into the background colour and 0 into the
                // text colour. White and black give the all-ones and all-zeros source the raster
                // operation needs to choose between brush and old pixel.
                SetBkColor(image, RGB(255, 255, 255));
                SetTextColor(image, RGB(0, 0, 0));
                BitBlt(image, 0, 0, bm.bmWidth, bm.bmHeight, mask_dc, 0, 0, 0x00E20746); // brush where the mask is 1
                // The brush and mask are deselected first, as GDI objects must not be deleted
                // while a DC holds them.
                SelectObject(image, old_brush);
                SelectObject(mask_dc, old_mask);
            }
            if (brush) DeleteObject(brush);
            if (mask) DeleteObject(mask);
            if (mask_dc) DeleteDC(mask_dc);
        }
        if (old_palette) SelectPalette(image, old_palette, FALSE);
    }
    if (old_image) SelectObject(image, old_image);
    if (image) DeleteDC(image);
    ReleaseDC(nullptr, screen);
}
