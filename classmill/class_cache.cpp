// Class objects from the maker's registry keys and the process-wide cache.
#include "classmill_cache.h"

#include "groundwork_convert.h"
#include "sorrelin/com/classfactory.h"
#include "sorrelin/com/hresults.h"
#include "sorrelin/win32/messagebox.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr unsigned bucket_count = 100;

// Nodes come from malloc and go back with free, so no constructor or destructor runs for them;
// keep the members plain data.
struct ClassCacheEntry {
    CLSID clsid;
    // The cache's reference and LockServer lock; hits query it for their iid.
    IClassFactory* factory;
    ClassCacheEntry* next;
};

struct ClassCache {
    ClassCacheEntry* buckets[bucket_count];
};

// Null until InitializeCache succeeds and again after DestroyCache; this pointer is how the
// functions below tell whether a cache exists.
ClassCache* cache = nullptr;
char application_name[1024] = "";

// Data1 alone picks the bucket: a Data1 of 250 lands in bucket 250 % 100 = 50. The cache must
// exist before this or find is called.
ClassCacheEntry** bucket_of(const CLSID& clsid) { return &cache->buckets[clsid.Data1 % bucket_count]; }

ClassCacheEntry* find(const CLSID& clsid) {
    // Different classes can share a bucket, so the whole CLSID is compared, not just the part that
    // chose the bucket.
    for (ClassCacheEntry* e = *bucket_of(clsid); e; e = e->next)
        if (std::memcmp(&e->clsid, &clsid, sizeof(CLSID)) == 0) return e;
    return nullptr;
}

// The per-application key (order 1) and the shared key (order 2) of a class text.
std::string own_key(const char* clsid_text) {
    return std::string("Software\\Orvendel\\Applications\\") + application_name + "\\CLSID\\" + clsid_text;
}
std::string shared_key(const char* clsid_text) {
    return std::string("Software\\Orvendel\\Applications\\CLSID\\") + clsid_text;
}

using GetClassObjectFn = HRESULT (*)(const CLSID*, const IID*, void**);

// The class object from the server file that key's default value names.
HRESULT load_from_key(HKEY key, const CLSID& clsid, const IID& iid, void** out) {
    char path[512];
    // Goes in as the room in path and comes back as the number of bytes stored; a value too long
    // for the buffer makes the query fail.
    DWORD size = sizeof path;
    if (RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size) != ERROR_SUCCESS)
        return E_FAIL;
    // The stored value need not carry its terminator.
    if (size == 0 || path[size - 1] != '\0') {
        // A 20-byte value without a terminator gets its zero at path[20]; one that fills all 512
        // bytes leaves no room for it and is refused.
        if (size >= sizeof path) return E_FAIL;
        path[size] = '\0';
    }
    HMODULE module = CoLoadLibrary(reinterpret_cast<LPOLESTR>(WideString(path)), FALSE);
    if (!module) return E_ACCESSDENIED;
    auto get = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject"));
    if (!get) return E_UNEXPECTED;
    // The module is left loaded on success, because the code of the returned object lives in it.
    return get(&clsid, &iid, out);
}

HRESULT get_class_object(const CLSID& clsid, DWORD clsContext, COSERVERINFO* reserved, const IID& iid, void** out,
                         BOOL cacheIt) {
    if (!(clsContext & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
    // A caller that skipped InitializeCache gets a cache here, created without an application
    // name.
    if (!cache) {
        const HRESULT hr = InitializeCache(nullptr);
        if (FAILED(hr)) return hr;
    }
    // A hit ends the search: the factory's own answer for iid is returned, even a failure, and
    // neither the registry nor cacheIt is looked at.
    if (ClassCacheEntry* hit = find(clsid)) return hit->factory->QueryInterface(iid, out);

    // A GUID in text form takes 38 characters with braces and hyphens, plus the terminator.
    WCHAR text[39];
    StringFromGUID2(clsid, text, 39);
    const std::string clsid_text = AnsiString(text);
    HKEY key = nullptr;
    // The application's own key wins over the shared one; the second open is tried only when the
    // first fails.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (own_key(clsid_text.c_str()) + "\\InProcServer32").c_str(), 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS &&
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, (shared_key(clsid_text.c_str()) + "\\InProcServer32").c_str(), 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        key = nullptr;
    void* object = nullptr;
    // COM's normal lookup is used only when neither key opened. Once a key is found, a failure to
    // load its server is returned as it is.
    const HRESULT hr = key ? load_from_key(key, clsid, iid, &object)
                           : CoGetClassObject(clsid, clsContext, reserved, iid, &object);
    if (key) RegCloseKey(key);
    if (FAILED(hr)) return hr;

    if (cacheIt) {
        auto* entry = static_cast<ClassCacheEntry*>(std::malloc(sizeof(ClassCacheEntry)));
        if (!entry) {
            // The caller gets no object along with an error, so the reference just obtained is
            // given back first.
            static_cast<IUnknown*>(object)->Release();
            return E_OUTOFMEMORY;
        }
        entry->clsid = clsid;
        entry->factory = nullptr;
        // The server may have cached the class meanwhile, or give no factory:
        // then nothing is kept.
        if (!find(clsid) && SUCCEEDED(static_cast<IUnknown*>(object)->QueryInterface(
                                IID_IClassFactory, reinterpret_cast<void**>(&entry->factory))) &&
            entry->factory) {
            // Keeps the server running for as long as the entry exists; DestroyCache undoes it
            // with LockServer(FALSE).
            entry->factory->LockServer(TRUE);
            // The new entry becomes the head of its bucket's list. The caller's reference in
            // object is separate from the one the entry holds.
            ClassCacheEntry** bucket = bucket_of(clsid);
            entry->next = *bucket;
            *bucket = entry;
        } else {
            std::free(entry);
        }
    }
    *out = object;
    return S_OK;
}

} // namespace

// The name counts only when this call creates the cache. While a cache exists, further calls
// return S_OK and leave the earlier name in place.
extern "C" HRESULT InitializeCache(const char* applicationName) {
    if (cache) return S_OK;
    // The zeroed memory makes every bucket an empty list.
    cache = static_cast<ClassCache*>(std::calloc(1, sizeof(ClassCache)));
    if (!cache) return E_OUTOFMEMORY;
    const char* name = applicationName ? applicationName : "";
    // Names are cut to 1023 characters so that the terminator always fits.
    const size_t n = strnlen(name, sizeof application_name - 1);
    std::memcpy(application_name, name, n);
    application_name[n] = '\0';
    return S_OK;
}

extern "C" HRESULT DestroyCache(void) {
    if (!cache) {
        MessageBoxA(nullptr, "DestroyCache can be called only once", nullptr, MB_OK);
        return E_FAIL;
    }
    for (ClassCacheEntry*& bucket : cache->buckets)
        while (ClassCacheEntry* e = bucket) {
            // The entry is unlinked before its factory is called, so the list never leads to an
            // entry that is being torn down.
            bucket = e->next;
            // The lock goes before the reference, since the factory may not outlive its Release.
            e->factory->LockServer(FALSE);
            e->factory->Release();
            std::free(e);
        }
    std::free(cache);
    cache = nullptr;
    return S_OK;
}

extern "C" HRESULT YCoGetClassObject(const CLSID* clsid, DWORD clsContext, COSERVERINFO* reserved, const IID* iid,
                                     void** out, BOOL cacheIt) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!clsid || !iid) return E_INVALIDARG;
    // Building the key strings can throw, and no C++ exception may leave a function called through
    // a C interface.
    try {
        return get_class_object(*clsid, clsContext, reserved, *iid, out, cacheIt);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

extern "C" HRESULT YCoCreateInstance(const CLSID* clsid, IUnknown* outer, DWORD clsContext, const IID* iid,
                                     void** out, BOOL cacheIt) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!iid) return E_INVALIDARG;
    IClassFactory* factory = nullptr;
    // A null clsid is not checked here; YCoGetClassObject rejects it.
    HRESULT hr = YCoGetClassObject(clsid, clsContext, nullptr, &IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory), cacheIt);
    if (SUCCEEDED(hr)) {
        hr = factory->CreateInstance(outer, *iid, out);
        // The factory was needed just for this one creation; a cached one lives on through the
        // cache's own reference.
        factory->Release();
    }
    return hr;
}

// On success the caller owns the opened key and has to close it. When no path opens, key is not
// written.
extern "C" HRESULT YGetCLSIDKey(const CLSID* clsid, HKEY* key) {
    if (!clsid || !key) return E_INVALIDARG;
    LPOLESTR text = nullptr;
    HRESULT hr = StringFromCLSID(*clsid, &text);
    if (FAILED(hr)) return hr;
    try {
        const std::string clsid_text = AnsiString(text);
        // Tried in this order, each with the root at the same index below; the first that opens is
        // used.
        const std::string paths[] = {own_key(clsid_text.c_str()), shared_key(clsid_text.c_str()),
                                     "CLSID\\" + clsid_text};
        const HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT};
        for (int i = 0; i < 3; ++i) {
            HKEY opened = nullptr;
            hr = RegOpenKeyExA(roots[i], paths[i].c_str(), 0, KEY_READ, &opened);
            if (hr == ERROR_SUCCESS) {
                *key = opened;
                break;
            }
        }
    } catch (...) {
        hr = E_OUTOFMEMORY;
    }
    // StringFromCLSID allocates text with the COM task allocator, so it is freed there. This sits
    // after the catch so that both paths reach it.
    IMalloc* malloc = nullptr;
    if (SUCCEEDED(CoGetMalloc(1, &malloc))) {
        malloc->Free(text);
        malloc->Release();
    }
    return hr;
}
