// CGdiObject and CFont: C++ objects over GDI handles. FromHandle of a
// handle gives a temporary object, freed at idle (AfxDeleteTempMaps).
#pragma once

#include "object.h"

class SORRELIN_MFC_API CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
  public:
    CGdiObject();
    // Deletes the object it still holds.
    ~CGdiObject() override;
    HGDIOBJ m_hObject;
    operator HGDIOBJ() const;
    HGDIOBJ GetSafeHandle() const;
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    // Deletes the held object (FALSE when none or GDI refuses).
    BOOL DeleteObject();
};

class SORRELIN_MFC_API CFont : public CGdiObject {
    DECLARE_DYNAMIC(CFont)
  public:
    CFont();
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
    BOOL CreatePointFont(int tenths, LPCSTR face, class CDC* dc = nullptr);
};

// Frees the temporary GDI objects (AfxDeleteTempMaps calls it).
SORRELIN_MFC_API void AFXAPI AfxDeleteTempGdiObjects();
