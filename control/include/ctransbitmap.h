// CTransBitmap: a bitmap that can draw itself with one colour left
// transparent (white until SetTransparencyColor). Its size and its mask
// (1 where the bitmap has the transparency colour) are made when first
// needed and kept; DeleteObject forgets both, a new transparency colour the
// mask. Its runtime class is CBitmap's.
#pragma once

#include "control_api.h"

class CONTROL_API CTransBitmap : public CBitmap {
  public:
    CTransBitmap();
    // Deletes the mask (and, as a CBitmap, the bitmap it holds).
    ~CTransBitmap() override;

    // A temporary object over bitmap (in), as CBitmap::FromHandle's, in the
    // state after construction; null for null. Throws CMemoryException*.
    static CTransBitmap* PASCAL FromHandle(HBITMAP bitmap);

    // Deletes the mask, forgets the size, then deletes the bitmap as
    // CGdiObject::DeleteObject does and returns its result.
    int DeleteObject();

    // The bitmap's size, read from it when either is not yet known; 0
    // without a bitmap.
    int GetWidth();
    int GetHeight();

    // The colour (in) left transparent from now on.
    void SetTransparencyColor(COLORREF colour);

    // Draws the whole bitmap at x, y (in) of target (in), transparent (in)
    // nonzero: the transparency colour leaves the target as it is.
    void Draw(CDC* target, int x, int y, int transparent);
    // Draws the cx by cy (in) part at sx, sy (in) of the bitmap at x, y.
    void Draw(CDC* target, int x, int y, int cx, int cy, int sx, int sy, int transparent);
    // Transparent drawing straight on target (in) as Draw's second form;
    // target's text and background colours are kept.
    void DrawOnDC(CDC* target, int x, int y, int cx, int cy, int sx, int sy);

  protected:
    // A plain copy.
    void DrawBitmap(CDC* target, int x, int y, int cx, int cy, int sx, int sy);
    // Transparent through an off-screen bitmap of the target's format; draws
    // nothing when the mask or that bitmap cannot be made.
    void DrawTransBitmap(CDC* target, int x, int y, int cx, int cy, int sx, int sy);
    // The state after construction: no size, no mask, white transparent.
    void CommonConstruct();

  private:
    // A new mask through DCs like dc (in).
    void CreateMask(HDC dc);
    // Reads the size from the bitmap.
    void GetMetrics();

    int m_nWidth;
    int m_nHeight;
    HBITMAP m_hMask;
    COLORREF m_clrTransparent;
};
