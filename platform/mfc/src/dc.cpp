// CDC and CPaintDC.
#include "sorrelin/mfc.h"

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}

CDC::~CDC() {
    if (m_hDC) DeleteDC(m_hDC);
}

CDC::operator HDC() const {
    return m_hDC;
}

HDC CDC::GetSafeHdc() const {
    return m_hDC;
}

BOOL CDC::Attach(HDC dc) {
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    const HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    return ::SetTextColor(m_hDC, colour);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    return ::SetBkColor(m_hDC, colour);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
    if (!rect) return;
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) AfxThrowMemoryException();
    ::FillRect(m_hDC, rect, brush);
    DeleteObject(brush);
}

void CDC::FillRect(LPCRECT rect, HBRUSH brush) {
    ::FillRect(m_hDC, rect, brush);
}

COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) {
    m_ps = PAINTSTRUCT{};
    if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowMemoryException();
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    Detach();
}
