// CDC: a C++ object over a DC (memory DCs made compatible with another);
// CPaintDC paints a window between BeginPaint and EndPaint, CClientDC draws
// on its client area. SelectObject gives the object selected before as a
// temporary object (null when the selection fails).
#pragma once

#include "gdi_objects.h"

class CFont;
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
    // A temporary object over dc (in), freed at idle; null for null.
    // Throws CMemoryException* when memory runs out.
    static CDC* PASCAL FromHandle(HDC dc);
    BOOL Attach(HDC dc);
    HDC Detach();
    // A memory DC like dc's (in; null: the screen); FALSE when it holds a
    // DC already or none can be made.
    BOOL CreateCompatibleDC(CDC* dc);
    // Deletes the DC it holds: FALSE without one.
    BOOL DeleteDC();

    CGdiObject* SelectObject(CGdiObject* object);
    CBitmap* SelectObject(CBitmap* bitmap);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    CGdiObject* SelectStockObject(int index);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF GetBkColor() const;
    // Moves the brush origin to x, y (in): the origin before.
    CPoint SetBrushOrg(int x, int y);
    int GetDeviceCaps(int index) const;
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY, DWORD rop);
    // Fills rect (in), or cx by cy at x, y (in), with colour (in).
    void FillSolidRect(LPCRECT rect, COLORREF colour);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF colour);
    // Inverts (PATINVERT) the frame of rect (in) size (in) thick with brush
    // (in; null: the halftone brush) after inverting back the frame of
    // last (in, may be null) lastSize (in) thick with lastBrush (in; null:
    // brush), so that each call erases the one before. A zero size draws
    // nothing.
    void DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE lastSize, CBrush* brush = nullptr,
                      CBrush* lastBrush = nullptr);
    // The framework's halftone brush: every other pixel, as a checkerboard
    // (a temporary object, made once a process).
    static CBrush* PASCAL GetHalftoneBrush();
    // The one-pixel edges of rect (in), or of cx by cy at x, y (in): top
    // and left (less their last pixel) in topLeft (in), right and bottom in
    // bottomRight (in).
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void FillRect(LPCRECT rect, HBRUSH brush);
    COLORREF GetPixel(int x, int y) const;
    // Lines and rectangles in the selected pen (and brush).
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    void DrawFocusRect(LPCRECT rect);
    COLORREF SetPixel(int x, int y, COLORREF colour);

    // Text (the GDI calls of the same names on this DC).
    int SetBkMode(int mode);
    // Selects font (in); the font selected before, as a temporary object.
    CFont* SelectObject(CFont* font);
    BOOL TextOut(int x, int y, LPCSTR text, int count);
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx);
    int DrawText(LPCSTR text, int count, LPRECT rect, UINT format);
    BOOL GetTextMetrics(LPTEXTMETRICA metrics) const;
    // The width and height of count (in) bytes of text (in).
    SIZE GetTextExtent(LPCSTR text, int count) const;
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

class SORRELIN_MFC_API CClientDC : public CDC {
    DECLARE_DYNAMIC(CClientDC)
  public:
    // A DC on window's (in; null: the screen) client area; throws
    // CResourceException* when none can be had.
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

  protected:
    HWND m_hWnd;
};
