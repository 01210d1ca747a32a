// CGdiObject, CBitmap and CBrush: C++ objects over GDI objects. An object
// owns the handle it holds (deleted with it); FromHandle gives a temporary
// object of the class that never owns its handle and is freed at idle
// (AfxDeleteTempMaps). The Create members fail (FALSE) when the object
// already holds a handle or the GDI call fails.
#pragma once

#include "exceptions.h"
#include "geometry.h"

class CDC;

class SORRELIN_MFC_API CGdiObject : public CObject {
    DECLARE_DYNCREATE(CGdiObject)
  public:
    CGdiObject();
    // Deletes the object it holds.
    ~CGdiObject() override;

    HGDIOBJ m_hObject;
    operator HGDIOBJ() const;
    HGDIOBJ GetSafeHandle() const;
    // A temporary object over object (in); null for null. Throws
    // CMemoryException* when memory runs out.
    static CGdiObject* PASCAL FromHandle(HGDIOBJ object);
    // Takes object (in) to hold: FALSE for null or when it holds one.
    BOOL Attach(HGDIOBJ object);
    // Gives up the handle: the one it held.
    HGDIOBJ Detach();
    // Deletes the handle it holds and forgets it: the GDI result, FALSE
    // without one.
    BOOL DeleteObject();
    // GetObjectA of the handle: count (in) bytes into buffer (out).
    int GetObject(int count, LPVOID buffer) const;
    UINT GetObjectType() const;
    // Holds stock object index (in).
    BOOL CreateStockObject(int index);
};

class SORRELIN_MFC_API CBitmap : public CGdiObject {
    DECLARE_DYNCREATE(CBitmap)
  public:
    CBitmap();
    ~CBitmap() override;
    operator HBITMAP() const;
    static CBitmap* PASCAL FromHandle(HBITMAP bitmap);
    // The bitmap resource name or id (in) of the framework's resource
    // handle (LoadBitmapA).
    BOOL LoadBitmap(LPCSTR name);
    BOOL LoadBitmap(UINT id);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // The bitmap's BITMAP into bitmap (out): its size, 0 for none.
    int GetBitmap(BITMAP* bitmap);
};

class SORRELIN_MFC_API CBrush : public CGdiObject {
    DECLARE_DYNCREATE(CBrush)
  public:
    CBrush();
    // A solid brush of colour (in); throws CResourceException* when it
    // cannot be made.
    explicit CBrush(COLORREF colour);
    ~CBrush() override;
    operator HBRUSH() const;
    static CBrush* PASCAL FromHandle(HBRUSH brush);
    BOOL CreateSolidBrush(COLORREF colour);
    // A pattern brush of bitmap's (in) pixels.
    BOOL CreatePatternBrush(CBitmap* bitmap);
};

class SORRELIN_MFC_API CPen : public CGdiObject {
    DECLARE_DYNCREATE(CPen)
  public:
    CPen();
    // A pen of style, width and colour (in); throws CResourceException*
    // when it cannot be made.
    CPen(int style, int width, COLORREF colour);
    ~CPen() override;
    operator HPEN() const;
    static CPen* PASCAL FromHandle(HPEN pen);
    BOOL CreatePen(int style, int width, COLORREF colour);
};

// The temporary object over object (in) for which is (in) holds, made by
// make (in) when there is none: the temporary-object map a class derived
// from one of these uses for its own FromHandle. Null for null; throws
// CMemoryException* when memory runs out.
SORRELIN_MFC_API CGdiObject* AFXAPI AfxTemporaryGdiObject(HGDIOBJ object, CGdiObject* (*make)(),
                                                          bool (*is)(const CGdiObject*));
