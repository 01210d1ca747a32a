/* libclassmill as an in-process COM server of two classes: YEnumLPIID, an
   enumerator of IID pointers, and StdInterfaceMap, a map from interface
   pointers to (object, value) pairs. One apartment thread: reference counts
   and the server's object and lock counts are plain counters. */
#ifndef CLASSMILL_SERVER_H
#define CLASSMILL_SERVER_H

#include "classmill_api.h"
#include "sorrelin/com/classfactory.h"

/* A map position: an entry, null for none, POSITION_BEFORE_START before
   the first. */
typedef struct POSITION__* POSITION;
#define POSITION_BEFORE_START ((POSITION)(intptr_t)-1)

#ifdef __cplusplus
/* {68532AB0-B51E-11CD-8BA4-08003624FC01} */
inline constexpr CLSID CLSID_YEnumLPIID = {
    0x68532AB0, 0xB51E, 0x11CD, {0x8B, 0xA4, 0x08, 0x00, 0x36, 0x24, 0xFC, 0x01}};
/* {030DCD80-B501-11CD-8BA4-08003624FC01}: the enumerator with SetCount and SetAt */
inline constexpr IID IID_IYEnumLPIID = {
    0x030DCD80, 0xB501, 0x11CD, {0x8B, 0xA4, 0x08, 0x00, 0x36, 0x24, 0xFC, 0x01}};
/* {ADE3C250-B521-11CD-8BA4-08003624FC01}: the same object as a plain enumerator */
inline constexpr IID IID_IEnumLPIID = {
    0xADE3C250, 0xB521, 0x11CD, {0x8B, 0xA4, 0x08, 0x00, 0x36, 0x24, 0xFC, 0x01}};
/* {54336D60-144F-11CE-8BA4-08003624FC01} */
inline constexpr CLSID CLSID_StdInterfaceMap = {
    0x54336D60, 0x144F, 0x11CE, {0x8B, 0xA4, 0x08, 0x00, 0x36, 0x24, 0xFC, 0x01}};
/* {029F25F0-1107-11CE-996B-08003601C537} */
inline constexpr IID IID_IStdInterfaceMap = {
    0x029F25F0, 0x1107, 0x11CE, {0x99, 0x6B, 0x08, 0x00, 0x36, 0x01, 0xC5, 0x37}};

/* Entries are IID pointers, not counted references. */
struct IYEnumLPIID : IUnknown {
    /* Up to n (in) entries from the cursor into items (out); fetched (out,
       may be null when n is 1). S_OK for n entries, S_FALSE when the end
       came first, E_INVALIDARG for n > 1 without fetched. */
    virtual HRESULT Next(ULONG n, const IID** items, ULONG* fetched) = 0;
    /* Moves the cursor n (in) on: S_OK, or S_FALSE and the cursor at the
       end when fewer were left. */
    virtual HRESULT Skip(ULONG n) = 0;
    /* Cursor to the start; S_OK. */
    virtual HRESULT Reset() = 0;
    /* A new enumerator (out) with the same entries and cursor. */
    virtual HRESULT Clone(IYEnumLPIID** copy) = 0;
    /* Sets the number of entries (in); above 32 they are kept in a growable
       array. S_OK, E_OUTOFMEMORY (nothing changed). */
    virtual HRESULT SetCount(ULONG n) = 0;
    /* Stores entry (in) at index (in); E_INVALIDARG for index >= count. */
    virtual HRESULT SetAt(const IID* entry, ULONG index) = 0;
};

/* Keys and objects are held AddRef-ed (an object may be null). */
struct IStdInterfaceMap : IUnknown {
    /* The number of entries into count (out); S_OK. */
    virtual HRESULT GetCount(ULONG* count) = 0;
    /* S_OK when empty, else S_FALSE. */
    virtual HRESULT IsEmpty() = 0;
    /* The object (out, AddRef-ed when not null) and value (out) of key
       (in): S_OK, or S_FALSE when absent. */
    virtual HRESULT Lookup(IUnknown* key, IUnknown** object, DWORD* value) = 0;
    /* Maps key (in) to object (in, may be null) and value (in), replacing
       what the key had. S_OK, E_OUTOFMEMORY (nothing changed). */
    virtual HRESULT SetAt(IUnknown* key, IUnknown* object, DWORD value) = 0;
    /* Removes key (in), releasing it and its object: S_OK, or E_UNEXPECTED
       when absent. */
    virtual HRESULT RemoveKey(IUnknown* key) = 0;
    /* Removes every entry and frees the storage; S_OK. */
    virtual HRESULT RemoveAll() = 0;
    /* POSITION_BEFORE_START into position (out) when the map holds
       entries, null when empty; S_OK. */
    virtual HRESULT GetStartPosition(POSITION* position) = 0;
    /* The entry at position (in/out, from GetStartPosition or an earlier
       call; set to the next entry, null after the last): its key and object
       (out, AddRef-ed when not null) and value (out). E_UNEXPECTED for a
       null position or the start of an empty map. */
    virtual HRESULT GetNextAssoc(POSITION* position, IUnknown** key, IUnknown** object, DWORD* value) = 0;
};
#else
typedef struct IYEnumLPIID IYEnumLPIID;
#endif

CLASSMILL_BEGIN_DECLS

/* A new YEnumLPIID asked for interface iid (in, by address) into out (out,
   null on failure). Result: S_OK, E_NOINTERFACE, E_INVALIDARG (null out),
   E_OUTOFMEMORY. */
CLASSMILL_API HRESULT YCreateYEnumLPIID(const IID* iid, void** out);

/* The class object of clsid (in: CLSID_YEnumLPIID or
   CLSID_StdInterfaceMap) asked for iid (in: IID_IUnknown or
   IID_IClassFactory) into out (out). Result: S_OK, E_NOINTERFACE,
   CLASS_E_CLASSNOTAVAILABLE, E_INVALIDARG (null out), E_OUTOFMEMORY. */
CLASSMILL_API HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out);

/* S_FALSE while an object of the server lives or a LockServer lock is
   held, else S_OK. */
CLASSMILL_API HRESULT DllCanUnloadNow(void);

CLASSMILL_END_DECLS

#endif
