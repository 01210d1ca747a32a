// Bitmap resources: packed DIBs, checked against their resource's size
// before the GDI layer reads them.
#include "user_detail.h"
#include "dib_format.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/resources.h"

#include <cstring>
#include <new>

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
    HRSRC r = FindResourceA(module, name, RT_BITMAP);
    if (!r) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
    const DWORD size = SizeofResource(module, r);
    sorrelin_gdi::DibLayout l;
    BITMAPINFOHEADER h{};
    if (bytes && size >= sizeof h) std::memcpy(&h, bytes, sizeof h);
    if (!bytes || size < sizeof h || !sorrelin_gdi::dib_layout(&h, DIB_RGB_COLORS, l) || l.total() > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header and table copied out: a resource's bytes need not be
    // aligned for the header's fields.
    std::vector<uint8_t> info;
    try {
        info.assign(bytes, bytes + l.header_bytes + 4 * static_cast<size_t>(l.colours));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
    HDC screen = GetDC(nullptr);
    if (!screen) return nullptr;
    HBITMAP b = CreateDIBitmap(screen, &bmi->bmiHeader, CBM_INIT, bytes + info.size(), bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return b;
}
