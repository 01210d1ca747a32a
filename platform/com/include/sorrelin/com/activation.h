/* The task allocator, GUID texts, loading of in-process servers and their
 * class objects. */
#ifndef SORRELIN_COM_ACTIVATION_H
#define SORRELIN_COM_ACTIVATION_H

#include "api.h"
#include "objidl.h"

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

typedef struct _COSERVERINFO {
    DWORD dwReserved1;
    LPWSTR pwszName;
    void* pAuthInfo;
    DWORD dwReserved2;
} COSERVERINFO;

typedef void (*FARPROC)(void);

#ifdef __cplusplus
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;

inline constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IMalloc : IUnknown {
    virtual void* Alloc(SIZE_T size) = 0;
    virtual void* Realloc(void* block, SIZE_T size) = 0;
    virtual void Free(void* block) = 0;
    /* The size of block, (SIZE_T)-1 when unknown. */
    virtual SIZE_T GetSize(void* block) = 0;
    /* 1 when block came from this allocator, -1 when unknown. */
    virtual int DidAlloc(void* block) = 0;
    virtual void HeapMinimize() = 0;
};

SORRELIN_COM_BEGIN

/* The process's task allocator into malloc (out, AddRef-ed); context (in)
 * must be 1. Result: S_OK, E_INVALIDARG. */
SORRELIN_COM_API HRESULT CoGetMalloc(DWORD context, IMalloc** malloc);
/* Blocks of the task allocator; freeing null does nothing. */
SORRELIN_COM_API void* CoTaskMemAlloc(SIZE_T size);
SORRELIN_COM_API void CoTaskMemFree(void* block);

/* guid (in) as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case) into
 * text (out) of size (in) characters. Result: the characters written with
 * the terminator (39), 0 when size is too small. */
SORRELIN_COM_API int StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
/* The same text in a block of the task allocator (out). Result: S_OK,
 * E_INVALIDARG (null out), E_OUTOFMEMORY. */
SORRELIN_COM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);

/* Loads the shared object at path (in) with all its symbols bound; it is
 * never unloaded (autoFree, in, is accepted). Result: its module, or null. */
SORRELIN_COM_API HMODULE CoLoadLibrary(LPOLESTR path, BOOL autoFree);
/* The address of name (in) defined by module (in) itself, not by a library
 * it depends on; null otherwise. */
SORRELIN_COM_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);

/* The class object of clsid (in) asked for iid (in) into out (out), from
 * the in-process server named by the default value of
 * HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32; clsContext (in) must
 * include CLSCTX_INPROC_SERVER; serverInfo (in) is not used. Result: the
 * server's DllGetClassObject result, E_INVALIDARG (null out),
 * REGDB_E_CLASSNOTREG (no such key or no in-process context),
 * REGDB_E_READREGDB (no path), CO_E_DLLNOTFOUND (not loadable),
 * CO_E_ERRORINDLL (no DllGetClassObject of its own), E_OUTOFMEMORY. */
SORRELIN_COM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* serverInfo, REFIID iid,
                                          void** out);

SORRELIN_COM_END
#endif

#endif
