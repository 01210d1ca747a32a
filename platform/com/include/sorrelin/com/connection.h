/* The connection-point interfaces of OLE, in the platform's method order.
 * In C the interfaces are incomplete types, usable through pointers only. */
#ifndef SORRELIN_COM_CONNECTION_H
#define SORRELIN_COM_CONNECTION_H

#include "objidl.h"

#ifdef __cplusplus
/* Declares how a client subscribes to an object's outgoing calls. The client asks the object's
   container for the connection point of an interface, hands that point a sink through Advise, and
   keeps the cookie it gets back to end the connection with Unadvise. The enumerators walk a
   container's points or a point's live connections. C code sees only opaque names, so it can pass
   these pointers along but not call through them. */
struct IUnknown;
#else
typedef struct IUnknown IUnknown;
#endif

/* One live connection as IEnumConnections::Next reports it: the sink and the cookie that Unadvise
   takes. */
typedef struct tagCONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

#ifdef __cplusplus
/* This IID and the next three differ only in the last digit of Data1, 4 to 7, so a slip there
   names another interface. */
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnectionPoints = {
    0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IEnumConnections = {
    0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

/* Declared ahead because the enumerators and connection points refer to each other in their
   signatures. */
struct IConnectionPoint;
struct IEnumConnections;

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};

/* Callers reach methods by vtable slot: IUnknown takes 0 to 2, so Advise is slot 5. Inserting or
   reordering methods breaks binaries already built against this layout. */
struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IEnumConnections : IUnknown {
    virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;
};
#else
typedef struct IConnectionPoint IConnectionPoint;
typedef struct IConnectionPointContainer IConnectionPointContainer;
typedef struct IEnumConnectionPoints IEnumConnectionPoints;
typedef struct IEnumConnections IEnumConnections;
#endif

/* Whether two GUIDs (in) are equal: by reference in C++, by address in C. */
#ifdef __cplusplus
inline bool IsEqualGUID(const GUID& a, const GUID& b) {
    return a == b;
}
#else
#include <string.h>
/* Comparing raw bytes works because a GUID has no padding: 4 + 2 + 2 + 8 = 16 bytes. */
#define IsEqualGUID(a, b) (memcmp((a), (b), sizeof(GUID)) == 0)
#endif

#endif
