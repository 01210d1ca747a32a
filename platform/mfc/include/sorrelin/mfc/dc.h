// CDC: a C++ object over a DC; CPaintDC paints a window between BeginPaint
// and EndPaint.
#pragma once

#include "object.h"

class CWnd;

class SORRELIN_MFC_API CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
  public:
    CDC();
    // Deletes a DC this object still holds.
    ~CDC() override;

    HDC m_hDC;
    HDC m_hAttribDC;
    operator HDC() const;
    HDC GetSafeHdc() const;
    BOOL Attach(HDC dc);
    HDC Detach();

    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // Fills rect (in) with colour (in).
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillRect(LPCRECT rect, HBRUSH brush);
    COLORREF GetPixel(int x, int y) const;
};

class SORRELIN_MFC_API CPaintDC : public CDC {
    DECLARE_DYNAMIC(CPaintDC)
  public:
    // BeginPaint of window (in); throws CMemoryException* when no DC can
    // be had.
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

  protected:
    HWND m_hWnd;
};
