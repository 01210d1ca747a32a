/* Class objects of in-process servers: IClassFactory, and the lock that
 * keeps an object alive for outside clients. */
#ifndef SORRELIN_COM_CLASSFACTORY_H
#define SORRELIN_COM_CLASSFACTORY_H

#include "api.h"
#include "objidl.h"

#ifdef __cplusplus
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};
#else
typedef struct IUnknown IUnknown;
#endif

SORRELIN_COM_BEGIN

/* Locks object (in) for outside clients by an AddRef (lock TRUE), or unlocks
 * it by a Release (lock FALSE). lastUnlockReleases (in): accepted; the
 * Release is the only reference an unlock gives back. Result: S_OK,
 * E_INVALIDARG for a null object. */
SORRELIN_COM_API HRESULT CoLockObjectExternal(IUnknown* object, BOOL lock, BOOL lastUnlockReleases);

SORRELIN_COM_END

#endif
