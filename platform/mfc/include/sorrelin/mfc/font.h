// CFont: a C++ object over a GDI font, as the other GDI objects
// (gdi_objects.h): it owns the font it holds; FromHandle gives a temporary
// object freed at idle.
#pragma once

#include "gdi_objects.h"

class SORRELIN_MFC_API CFont : public CGdiObject {
    DECLARE_DYNCREATE(CFont)
  public:
    CFont();
    ~CFont() override;
    operator HFONT() const;
    // A temporary object for font (in; null for null). Throws
    // CMemoryException* when memory runs out.
    static CFont* PASCAL FromHandle(HFONT font);
    // Makes the font (FALSE when one is held already or GDI refuses).
    BOOL CreateFontIndirect(const LOGFONTA* font);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR face);
    // A font of tenths (in) of a point (96 dpi) of face (in); dc (in) is
    // not read.
    BOOL CreatePointFont(int tenths, LPCSTR face, CDC* dc = nullptr);
};
