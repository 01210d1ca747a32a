// StdInterfaceMap: a hash table of 17 buckets over entries carved from YPlex
// blocks of 10, recycled through a free list.
#include "server_detail.h"

#include "groundwork_containers.h"
#include "com_object.h"
#include "sorrelin/com/hresults.h"

#include <cstdint>
#include <new>

namespace {

using classmill::detail::object_count;

// Maps interface pointers to an object and a value, holding a reference on each key and each
// non-null object. Storage is made on the first SetAt; every entry of a block is then either in
// one bucket chain or on the free list. RemoveKey puts an entry back on the free list, and only
// RemoveAll, which the destructor also runs, gives the blocks back. A walk starts with
// GetStartPosition and goes on through GetNextAssoc, whose position is the address of the next
// entry.
constexpr ULONG bucket_count = 17;
constexpr unsigned block_size = 10;

// next links the entry into its bucket chain or into the free list, never both. bucket lets
// GetNextAssoc go on to the following bucket without hashing the key again.
struct Entry {
    Entry* next;
    ULONG bucket;
    IUnknown* key;
    IUnknown* object;
    DWORD value;
};

// Drops the low four bits before the remainder: key 0x1230 gives 0x123, which is 291, and 291 % 17
// is bucket 2.
ULONG bucket_of(IUnknown* key) {
    return ULONG((uintptr_t(key) / 16) % bucket_count);
}

class StdInterfaceMap final : public classmill::detail::Counted<StdInterfaceMap, IStdInterfaceMap> {
    friend class classmill::detail::Counted<StdInterfaceMap, IStdInterfaceMap>;

  public:
    StdInterfaceMap() { ++object_count; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return answer(iid, out, {&IID_IStdInterfaceMap});
    }
    HRESULT GetCount(ULONG* out) override {
        if (!out) return E_INVALIDARG;
        *out = count_;
        return S_OK;
    }
    HRESULT IsEmpty() override { return count_ == 0 ? S_OK : S_FALSE; }
    HRESULT Lookup(IUnknown* key, IUnknown** object, DWORD* value) override {
        if (!object || !value) return E_INVALIDARG;
        // SetAt refuses a null key, so looking one up simply misses. A miss leaves both outputs
        // untouched.
        Entry* e = find(key);
        if (!e) return S_FALSE;
        *object = e->object;
        if (e->object) e->object->AddRef();
        *value = e->value;
        return S_OK;
    }
    HRESULT SetAt(IUnknown* key, IUnknown* object, DWORD value) override {
        if (!key) return E_INVALIDARG;
        Entry* e = find(key);
        if (e) {
            // The new references first: key or object may be the old ones.
            key->AddRef();
            if (object) object->AddRef();
            IUnknown *old_key = e->key, *old_object = e->object;
            e->key = key;
            e->object = object;
            e->value = value;
            old_key->Release();
            if (old_object) old_object->Release();
            return S_OK;
        }
        if (!buckets_) {
            // The parentheses zero the buckets, and a null bucket is what ends a chain.
            buckets_ = new (std::nothrow) Entry*[bucket_count]();
            if (!buckets_) return E_OUTOFMEMORY;
        }
        if (!free_) {
            YPlex* block = YPlex::Create(blocks_, block_size, sizeof(Entry));
            if (!block) return E_OUTOFMEMORY;
            auto* entries = reinterpret_cast<Entry*>(block + 1);
            // Runs backwards so that entries[0] ends up at the head and is handed out first; free_
            // is null here, so entries[9] ends the list.
            for (unsigned i = block_size; i-- > 0;) {
                entries[i].next = free_;
                free_ = &entries[i];
            }
        }
        e = free_;
        free_ = e->next;
        key->AddRef();
        if (object) object->AddRef();
        const ULONG b = bucket_of(key);
        *e = {buckets_[b], b, key, object, value};
        buckets_[b] = e;
        ++count_;
        return S_OK;
    }
    HRESULT RemoveKey(IUnknown* key) override {
        if (!buckets_) return E_UNEXPECTED;
        // link is the address of the pointer that leads to the entry, so the first of a chain is
        // unlinked like any other.
        for (Entry** link = &buckets_[bucket_of(key)]; *link; link = &(*link)->next) {
            Entry* e = *link;
            if (e->key != key) continue;
            *link = e->next;
            e->next = free_;
            free_ = e;
            --count_;
            // The references are dropped last, when chain, free list and count agree again,
            // because a Release may call back into the map.
            IUnknown *old_key = e->key, *old_object = e->object;
            e->key = e->object = nullptr;
            old_key->Release();
            if (old_object) old_object->Release();
            return S_OK;
        }
        return E_UNEXPECTED;
    }
    HRESULT RemoveAll() override {
        Entry** buckets = buckets_;
        YPlex* blocks = blocks_;
        // Detach first: a Release below may call back into the map.
        buckets_ = nullptr;
        blocks_ = nullptr;
        free_ = nullptr;
        count_ = 0;
        if (buckets)
            for (ULONG b = 0; b < bucket_count; ++b)
                for (Entry* e = buckets[b]; e; e = e->next) {
                    e->key->Release();
                    if (e->object) e->object->Release();
                }
        delete[] buckets;
        if (blocks) blocks->FreeDataChain();
        return S_OK;
    }
    HRESULT GetStartPosition(POSITION* out) override {
        if (!out) return E_INVALIDARG;
        *out = count_ ? POSITION_BEFORE_START : nullptr;
        return S_OK;
    }
    HRESULT GetNextAssoc(POSITION* position, IUnknown** key, IUnknown** object, DWORD* value) override {
        if (!position || !key || !object || !value) return E_INVALIDARG;
        Entry* e = reinterpret_cast<Entry*>(*position);
        if (*position == POSITION_BEFORE_START) e = first_from(0);
        if (!e) return E_UNEXPECTED;
        *key = e->key;
        e->key->AddRef();
        *object = e->object;
        if (e->object) e->object->AddRef();
        *value = e->value;
        // The position moves on before the caller sees the entry, so the returned key may be
        // removed during a walk, but not the one the position now names. After bucket 16 the
        // search starts at 17 and gives null, the end.
        Entry* next = e->next ? e->next : first_from(e->bucket + 1);
        *position = reinterpret_cast<POSITION>(next);
        return S_OK;
    }

  private:
    ~StdInterfaceMap() {
        RemoveAll();
        --object_count;
    }
    Entry* find(IUnknown* key) const {
        if (!buckets_) return nullptr;
        for (Entry* e = buckets_[bucket_of(key)]; e; e = e->next)
            if (e->key == key) return e;
        return nullptr;
    }
    Entry* first_from(ULONG bucket) const {
        if (!buckets_) return nullptr;
        for (ULONG b = bucket; b < bucket_count; ++b)
            if (buckets_[b]) return buckets_[b];
        return nullptr;
    }

    Entry** buckets_ = nullptr;
    ULONG count_ = 0;
    Entry* free_ = nullptr;
    YPlex* blocks_ = nullptr;
};

} // namespace

IUnknown* classmill::detail::make_interface_map() {
    return new (std::nothrow) StdInterfaceMap;
}
