// CGdiObject and CFont, and the temporary objects of FromHandle.
#include "sorrelin/mfc.h"

#include <new>
#include <unordered_map>

// Wraps GDI handles in objects that delete them, and lends temporary CFont objects for font
// handles that belong to someone else. An object holds at most one handle, taken by Attach and
// given up by Detach. FromHandle keeps its objects in a table for the whole process, so the same
// handle yields the same pointer until AfxDeleteTempGdiObjects runs; after that the pointer is
// dead.
IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)

namespace {

std::unordered_map<HGDIOBJ, CFont*>& temporary_fonts() {
    static auto* m = new std::unordered_map<HGDIOBJ, CFont*>; // kept for the process
    return *m;
}

} // namespace

CGdiObject::CGdiObject() : m_hObject(nullptr) {}

CGdiObject::~CGdiObject() {
    DeleteObject();
}

CGdiObject::operator HGDIOBJ() const {
    return m_hObject;
}

HGDIOBJ CGdiObject::GetSafeHandle() const {
    return m_hObject;
}

// Refusing null lets the create methods return Attach's result directly: a failed GDI call becomes
// FALSE.
BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object || m_hObject) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    const HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

// Detach runs first, so the member is null even if GDI refuses the deletion, and the destructor
// will not try again.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

CFont::CFont() = default;

CFont::operator HFONT() const {
    return static_cast<HFONT>(m_hObject);
}

CFont* PASCAL CFont::FromHandle(HFONT font) {
    if (!font) return nullptr;
    auto& temp = temporary_fonts();
    const auto it = temp.find(font);
    if (it != temp.end()) return it->second;
    auto* f = new (std::nothrow) CFont;
    if (!f) AfxThrowMemoryException();
    try {
        temp.emplace(font, f);
    } catch (const std::bad_alloc&) {
        delete f;
        AfxThrowMemoryException();
    }
    // Set only after the table has accepted the object. Had it been set earlier, the delete in the
    // catch block would have destroyed the caller's font.
    f->m_hObject = font;
    return f;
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
    return CreateFont(-static_cast<int>(pixels), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

void AFXAPI AfxDeleteTempGdiObjects() {
    auto& temp = temporary_fonts();
    // The entries are moved out first, so the shared table is already empty while the objects are
    // being deleted.
    auto doomed = std::move(temp);
    temp.clear();
    for (auto& [h, f] : doomed) {
        f->m_hObject = nullptr; // a temporary object never owns its handle
        delete f;
    }
}
