// Bitmap resources on any bytes: the bytes are the only resource of a
// resource file (so that its end is the file's end and the sanitizer sees a
// read past it), loaded as the controls load them (LoadSysColorBitmap) and
// as the window system does (LoadBitmapA); then, as the GDI layer's packed
// DIB readers take them when a header promises no more than 1 MB: a DIB
// section, SetDIBits, CreateDIBitmap and StretchDIBits, with exactly the
// bytes the header promises. Nothing crashes, reads past its buffer or
// leaks a GDI object.
#include "fuzz_input.h"

#include "../control/src/bitmap_drawing.h"
#include "../platform/win32/src/resource_format.h"
#include "sorrelin/gdi/testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

uint32_t u32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The bytes a packed DIB's header promises (header, table, pixels), or 0
// when it promises none the readers would take.
uint64_t promised(const uint8_t* p, size_t size) {
    if (size < 40) return 0;
    const int64_t w = static_cast<int32_t>(u32(p + 4)), h = static_cast<int32_t>(u32(p + 8));
    const int bits = p[14] | p[15] << 8;
    const uint64_t rows = static_cast<uint64_t>(h < 0 ? -h : h);
    if (w <= 0 || w > 65536 || rows == 0 || rows > 65536 || bits > 32) return 0;
    const uint64_t used = u32(p + 32), full = bits <= 8 ? 1u << bits : 0;
    const uint64_t table = used ? (used > 256 ? 256 : used) : full;
    return u32(p) + 4 * table + (static_cast<uint64_t>(w) * bits + 31) / 32 * 4 * rows;
}

void read_as_dib(const uint8_t* data, size_t size) {
    const uint64_t need = promised(data, size);
    if (!need || need > (1u << 20) || u32(data) > 1024) return;
    std::vector<uint8_t> dib(data, data + std::min<uint64_t>(size, need));
    dib.resize(need, 0); // exactly what the header promises
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const uint64_t used = u32(data + 32), bits_count = data[14] | data[15] << 8;
    const uint64_t table = used ? std::min<uint64_t>(used, 256) : bits_count <= 8 ? 1u << bits_count : 0;
    const uint8_t* pixels = dib.data() + u32(data) + 4 * table;
    void* bits = nullptr;
    if (HBITMAP s = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0)) {
        SetDIBits(nullptr, s, 0, 1u << 16, pixels, info, DIB_RGB_COLORS);
        DeleteObject(s);
    }
    HDC screen = CreateCompatibleDC(nullptr);
    if (HBITMAP b = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS)) {
        const HGDIOBJ old = SelectObject(screen, b);
        StretchDIBits(screen, 0, 0, 64, 64, 0, 0, 64, 64, pixels, info, DIB_RGB_COLORS, SRCCOPY);
        SelectObject(screen, old);
        DeleteObject(b);
    }
    DeleteDC(screen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rf = sorrelin_win32::resfile;
    const int objects = SorrelinGdiObjectCount(0);
    rf::Resources res;
    res[{rf::Key(rf::kBitmap), rf::Key(1)}] = std::vector<uint8_t>(data, data + size);
    const auto bytes = rf::write(res);
    fuzzinput::MemoryFile in(bytes.data(), bytes.size());
    HMODULE m = LoadLibraryExA(in.path(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) std::abort();
    if (HBITMAP b = LoadSysColorBitmap(m, FindResourceA(m, MAKEINTRESOURCE(1), RT_BITMAP))) DeleteObject(b);
    if (HBITMAP b = LoadBitmapA(m, MAKEINTRESOURCE(1))) DeleteObject(b);
    FreeLibrary(m);
    read_as_dib(data, size);
    if (SorrelinGdiObjectCount(0) != objects) std::abort();
    return 0;
}
