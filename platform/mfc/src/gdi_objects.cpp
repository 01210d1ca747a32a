// CGdiObject, CBitmap, CBrush and their temporary objects.
#include "handle_map.h"

#include <new>
#include <typeinfo>

// Wraps bitmaps, brushes and pens in objects that own their handles, and keeps the temporary
// objects that the FromHandle methods return. Creation ends in Attach, which accepts a handle only
// while the object is empty, and the base destructor deletes whatever is still held. FromHandle
// goes through AfxTemporaryGdiObject, which files temporaries by handle and then by exact type.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNCREATE(CBitmap, CGdiObject)
IMPLEMENT_DYNCREATE(CBrush, CGdiObject)
IMPLEMENT_DYNCREATE(CPen, CGdiObject)

CGdiObject* AFXAPI AfxTemporaryGdiObject(HGDIOBJ object, CGdiObject* (*make)(), bool (*is)(const CGdiObject*)) {
    if (!object) return nullptr;
    auto& map = sorrelin_mfc::window_maps().gdi;
    std::vector<CGdiObject*>* list = nullptr;
    try {
        // One handle can have several temporaries, one for each wrapper type requested, so the
        // entry is a list. The lookup creates an empty list for a new handle.
        list = &map[object];
        for (CGdiObject* o : *list)
            if (is(o)) return o;
        // Room is reserved before the object exists, so the push_back below cannot throw and leak
        // it.
        list->reserve(list->size() + 1);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    CGdiObject* o = nullptr;
    try {
        o = make();
    } catch (const std::bad_alloc&) {
    }
    if (!o) AfxThrowMemoryException();
    // From here the temporary's destructor would delete the caller's handle, so code that discards
    // the object must detach it first.
    o->m_hObject = object;
    list->push_back(o); // reserved
    return o;
}

namespace {
template <class T> CGdiObject* make() {
    return new T;
}
template <class T> bool is(const CGdiObject* o) {
    // An exact match, not a base-class test: a CBrush temporary does not answer a request for a
    // plain CGdiObject.
    return typeid(*o) == typeid(T);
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

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ object) {
    return AfxTemporaryGdiObject(object, &make<CGdiObject>, &is<CGdiObject>);
}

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

// The handle is detached before GDI is called, so a second call, or the destructor, finds nothing
// to delete.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int count, LPVOID buffer) const {
    return ::GetObjectA(m_hObject, count, buffer);
}

UINT CGdiObject::GetObjectType() const {
    return ::GetObjectType(m_hObject);
}

BOOL CGdiObject::CreateStockObject(int index) {
    // Stock objects belong to the system, and Windows allows DeleteObject on them, so the
    // destructor needs no special case.
    return Attach(::GetStockObject(index));
}

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

CBitmap::operator HBITMAP() const {
    return static_cast<HBITMAP>(m_hObject);
}

CBitmap* PASCAL CBitmap::FromHandle(HBITMAP bitmap) {
    return static_cast<CBitmap*>(AfxTemporaryGdiObject(bitmap, &make<CBitmap>, &is<CBitmap>));
}

namespace {
// Holds made (in), or deletes it when the object cannot.
BOOL take(CGdiObject& o, HGDIOBJ made) {
    if (!made) return FALSE;
    if (o.Attach(made)) return TRUE;
    ::DeleteObject(made);
    return FALSE;
}
} // namespace

BOOL CBitmap::LoadBitmap(LPCSTR name) {
    // Checked before loading, so that no bitmap is made just to be thrown away.
    if (m_hObject) return FALSE;
    return take(*this, ::LoadBitmapA(AfxGetResourceHandle(), name));
}

BOOL CBitmap::LoadBitmap(UINT id) {
    // Packs the numeric id into the name pointer, the form Windows accepts for resources
    // identified by number.
    return LoadBitmap(MAKEINTRESOURCEA(id));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (m_hObject) return FALSE;
    return take(*this, ::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    // A null device context is refused here because its m_hDC is read on the next line.
    if (m_hObject || !dc) return FALSE;
    return take(*this, ::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

int CBitmap::GetBitmap(BITMAP* bitmap) {
    return ::GetObjectA(m_hObject, sizeof(BITMAP), bitmap);
}

CBrush::CBrush() = default;

CBrush::CBrush(COLORREF colour) {
    // A constructor cannot return FALSE, so failure is thrown; the default constructor with
    // CreateSolidBrush reports it as a result instead.
    if (!CreateSolidBrush(colour)) AfxThrowResourceException();
}

CBrush::~CBrush() = default;

CBrush::operator HBRUSH() const {
    return static_cast<HBRUSH>(m_hObject);
}

CBrush* PASCAL CBrush::FromHandle(HBRUSH brush) {
    return static_cast<CBrush*>(AfxTemporaryGdiObject(brush, &make<CBrush>, &is<CBrush>));
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    if (m_hObject) return FALSE;
    return take(*this, ::CreateSolidBrush(colour));
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
    if (m_hObject || !bitmap) return FALSE;
    return take(*this, ::CreatePatternBrush(static_cast<HBITMAP>(bitmap->m_hObject)));
}

CPen::CPen() = default;

CPen::CPen(int style, int width, COLORREF colour) {
    // As with the brush, a failed creation leaves by exception, so a constructed pen holds a
    // handle.
    if (!CreatePen(style, width, colour)) AfxThrowResourceException();
}

CPen::~CPen() = default;

CPen::operator HPEN() const {
    return static_cast<HPEN>(m_hObject);
}

CPen* PASCAL CPen::FromHandle(HPEN pen) {
    return static_cast<CPen*>(AfxTemporaryGdiObject(pen, &make<CPen>, &is<CPen>));
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    return Attach(::CreatePen(style, width, colour));
}
