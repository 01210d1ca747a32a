// CFont and its temporary objects.
#include "sorrelin/mfc.h"

#include <new>
#include <typeinfo>

// Creates GDI fonts and ties them to CFont objects, or gives a temporary CFont for an existing
// font handle. An object that already holds a handle refuses a new font, so the old one is not
// lost. FromHandle leaves the lookup to AfxTemporaryGdiObject and supplies the factory and the
// type test.
IMPLEMENT_DYNCREATE(CFont, CGdiObject)

namespace {

CGdiObject* make_font() {
    return new CFont;
}

// The exact match on CFont is what makes the static_cast in FromHandle valid.
bool is_font(const CGdiObject* o) {
    return typeid(*o) == typeid(CFont);
}

} // namespace

CFont::CFont() = default;
CFont::~CFont() = default;

CFont::operator HFONT() const {
    return static_cast<HFONT>(m_hObject);
}

CFont* PASCAL CFont::FromHandle(HFONT font) {
    return static_cast<CFont*>(AfxTemporaryGdiObject(font, &make_font, &is_font));
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
    if (m_hObject) return FALSE;
    return Attach(::CreateFontIndirectA(font));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    if (m_hObject) return FALSE;
    return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int tenths, LPCSTR face, CDC*) {
    // Tenths of a point at 96 dpi, rounded: 80 gives 11 pixels.
    const long pixels = (static_cast<long>(tenths) * 96 + 360) / 720;
    // A negative height asks GDI for character height, not cell height: 120 tenths give 16 pixels,
    // passed as -16.
    return CreateFont(-static_cast<int>(pixels), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}
