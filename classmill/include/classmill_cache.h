/* Class objects of in-process servers registered per application or
   shared under HKEY_LOCAL_MACHINE\Software\Orvendel\Applications, before
   the standard registration, and a process-wide cache of them. One thread
   at a time. */
#ifndef CLASSMILL_CACHE_H
#define CLASSMILL_CACHE_H

#include "classmill_api.h"
#include "sorrelin/com/activation.h"
#include "sorrelin/com/classfactory.h"
#include "sorrelin/win32/registry.h"

CLASSMILL_BEGIN_DECLS

/* Creates the cache and keeps applicationName (in; null as "", up to 1023
   characters) for the per-application keys; with a cache already there
   nothing changes. Result: S_OK, E_OUTOFMEMORY. */
CLASSMILL_API HRESULT InitializeCache(const char* applicationName);

/* Unlocks and releases every cached class object and removes the cache:
   S_OK. Without a cache: a message box "DestroyCache can be called only
   once" and E_FAIL. */
CLASSMILL_API HRESULT DestroyCache(void);

/* The class object of clsid (in) asked for iid (in) into out (out, null on
   failure): a cached one, else from the server file named by the
   application's key, the shared key, or the standard registration, in this
   order. clsContext (in) must include CLSCTX_INPROC_SERVER; reserved (in)
   goes to CoGetClassObject. cacheIt (in): keep the class object's
   IClassFactory, referenced and locked, for later calls. Result: S_OK,
   E_INVALIDARG, E_OUTOFMEMORY, E_FAIL (server path not readable),
   E_ACCESSDENIED (server not loadable), E_UNEXPECTED (no DllGetClassObject
   of its own), or the server's or CoGetClassObject's failure. */
CLASSMILL_API HRESULT YCoGetClassObject(const CLSID* clsid, DWORD clsContext, COSERVERINFO* reserved, const IID* iid,
                                        void** out, BOOL cacheIt);

/* A new object of clsid (in) asked for iid (in) into out (out, null on
   failure), aggregated by outer (in, may be null), through the
   IClassFactory of YCoGetClassObject (clsContext, cacheIt: in). Result:
   that of YCoGetClassObject or of CreateInstance. */
CLASSMILL_API HRESULT YCoCreateInstance(const CLSID* clsid, IUnknown* outer, DWORD clsContext, const IID* iid,
                                        void** out, BOOL cacheIt);

/* Opens for reading into key (out, untouched on failure) the first of the
   application's key, the shared key and HKEY_CLASSES_ROOT\CLSID of clsid
   (in). Result: ERROR_SUCCESS, the error of the last attempt, E_INVALIDARG
   (null key) or StringFromCLSID's failure. */
CLASSMILL_API HRESULT YGetCLSIDKey(const CLSID* clsid, HKEY* key);

CLASSMILL_END_DECLS

#endif
