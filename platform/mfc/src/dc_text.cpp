// CDC's text calls.
#include "sorrelin/mfc.h"

// Passes text drawing and measuring to GDI's ANSI functions: output goes to m_hDC, while metrics
// and extents are read from m_hAttribDC, which Attach sets to the same handle.
int CDC::SetBkMode(int mode) {
    return ::SetBkMode(m_hDC, mode);
}

CFont* CDC::SelectObject(CFont* font) {
    if (!font) return nullptr;
    return CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, font->m_hObject)));
}

BOOL CDC::TextOut(int x, int y, LPCSTR text, int count) {
    return ::TextOutA(m_hDC, x, y, text, count);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx) {
    return ::ExtTextOutA(m_hDC, x, y, options, rect, text, count, dx);
}

int CDC::DrawText(LPCSTR text, int count, LPRECT rect, UINT format) {
    return ::DrawTextA(m_hDC, text, count, rect, format);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRICA metrics) const {
    return ::GetTextMetricsA(m_hAttribDC, metrics);
}

SIZE CDC::GetTextExtent(LPCSTR text, int count) const {
    // Zeroed so that a failed measurement gives an empty size.
    SIZE s{0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, text, count, &s);
    return s;
}
