// Standard connection points: container and point pairs, their
// enumerators, and the pool that recycles a point's connection enumerators.
#include "classmill_connect.h"

#include "com_object.h"
#include "sorrelin/com/hresults.h"

#include <cstring>
#include <new>

namespace {

// Extra slots added at each growth, so that adding entries one at a time does not reallocate every
// time.
constexpr ULONG spare = 16;

// Elements start zeroed. A count of 0 still allocates one element, so a null result can only mean
// that memory ran out.
template <class T> T* new_array(ULONG n) {
    return new (std::nothrow) T[n ? n : 1]();
}

// Moves cursor n entries on, at most to count; n is compared with what is
// left so that a large n cannot wrap.
HRESULT skip(ULONG& cursor, ULONG count, ULONG n) {
    // With count 5 and cursor 3, an n of 0xFFFFFFFF would wrap cursor + n round to 2; compared
    // with the 2 entries left, it stops at 5.
    cursor = n >= count - cursor ? count : cursor + n;
    return cursor == count ? S_FALSE : S_OK;
}

// Copies entries from cursor into items, AddRef-ing each through ref.
template <class Item, class Ref>
HRESULT next(ULONG n, Item* items, ULONG* fetched, ULONG& cursor, ULONG count, const Item* entries, Ref ref) {
    // Without fetched the caller learns the number of items from the return code alone, which is
    // enough for at most one item.
    if (!items || (n > 1 && !fetched)) return E_INVALIDARG;
    // Cleared up front, so the slots past the last entry delivered are null after a short read.
    for (ULONG i = 0; i < n; ++i)
        items[i] = Item{};
    ULONG got = 0;
    for (; got < n && cursor < count; ++got, ++cursor) {
        items[got] = entries[cursor];
        ref(items[got])->AddRef();
    }
    if (fetched) *fetched = got;
    // With 3 entries, cursor 2 and n = 2, one item is delivered, fetched becomes 1, the cursor
    // ends at 3 and the result is S_FALSE.
    return got == n ? S_OK : S_FALSE;
}

// ---- enumerator of connection points --------------------------------------

class StdEnumConnectionPoints final
    : public classmill::detail::Counted<StdEnumConnectionPoints, IEnumConnectionPoints> {
    // Counted::Release deletes the object, and the destructor is private.
    friend class classmill::detail::Counted<StdEnumConnectionPoints, IEnumConnectionPoints>;

  public:
    // Returns the object with a reference count of 0, so each caller has to AddRef it before
    // handing it out. The pointers are copied and AddRef-ed, which makes the enumerator
    // independent of the array passed in.
    static StdEnumConnectionPoints* make(ULONG count, IConnectionPoint* const* points, ULONG cursor) {
        auto* e = new (std::nothrow) StdEnumConnectionPoints;
        if (!e) return nullptr;
        e->points_ = new_array<IConnectionPoint*>(count);
        if (!e->points_) {
            // count_ is still 0 and points_ null here, so the destructor has nothing to release.
            delete e;
            return nullptr;
        }
        for (ULONG i = 0; i < count; ++i) {
            e->points_[i] = points[i];
            points[i]->AddRef();
        }
        e->count_ = count;
        e->cursor_ = cursor;
        return e;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return answer(iid, out, {&IID_IEnumConnectionPoints});
    }
    HRESULT Next(ULONG n, IConnectionPoint** items, ULONG* fetched) override {
        return next(n, items, fetched, cursor_, count_, points_, [](IConnectionPoint* p) { return p; });
    }
    HRESULT Skip(ULONG n) override { return skip(cursor_, count_, n); }
    HRESULT Reset() override {
        cursor_ = 0;
        return S_OK;
    }
    // The copy starts at this enumerator's current position and holds its own references; from
    // there the two cursors move separately.
    HRESULT Clone(IEnumConnectionPoints** out) override {
        if (!out) return E_INVALIDARG;
        *out = make(count_, points_, cursor_);
        if (!*out) return E_OUTOFMEMORY;
        (*out)->AddRef();
        return S_OK;
    }

  private:
    ~StdEnumConnectionPoints() {
        for (ULONG i = 0; i < count_; ++i)
            points_[i]->Release();
        delete[] points_;
    }
    ULONG cursor_ = 0;
    ULONG count_ = 0;
    IConnectionPoint** points_ = nullptr;
};

// ---- enumerator of connections --------------------------------------------

class StdConnectionPoint;

// Holds copies of connections, each with a reference on its sink. One made by a connection point
// goes back to that point's pool on its last Release; one without an owner is deleted.
class StdEnumConnections final : public classmill::detail::Counted<StdEnumConnections, IEnumConnections> {
    friend class classmill::detail::Counted<StdEnumConnections, IEnumConnections>;

  public:
    explicit StdEnumConnections(StdConnectionPoint* owner) : owner_(owner) {}

    // Room for count entries (grown to count + spare when short).
    bool reserve(ULONG count) {
        if (count <= capacity_) return true;
        auto* grown = new_array<CONNECTDATA>(count + spare);
        if (!grown) return false;
        // The old entries are dropped, not copied, so the enumerator must be empty when it grows.
        // If the allocation fails, the old array stays usable.
        delete[] data_;
        data_ = grown;
        capacity_ = count + spare;
        return true;
    }
    // Copies of count connections (sinks AddRef-ed), at cursor; reserve first.
    void load(ULONG count, const CONNECTDATA* data, ULONG cursor) {
        // Slots are overwritten without a Release, so whatever was loaded before must have gone
        // through empty().
        for (ULONG i = 0; i < count; ++i) {
            data_[i] = data[i];
            data_[i].pUnk->AddRef();
        }
        count_ = count;
        cursor_ = cursor;
    }
    void empty() {
        const ULONG n = count_;
        // Reset before the sinks are released: a Release can run foreign code, which then finds no
        // entries here.
        count_ = cursor_ = 0;
        for (ULONG i = 0; i < n; ++i)
            data_[i].pUnk->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return answer(iid, out, {&IID_IEnumConnections});
    }
    ULONG Release() override;
    HRESULT Next(ULONG n, CONNECTDATA* items, ULONG* fetched) override {
        return next(n, items, fetched, cursor_, count_, static_cast<const CONNECTDATA*>(data_),
                    [](const CONNECTDATA& c) { return c.pUnk; });
    }
    HRESULT Skip(ULONG n) override { return skip(cursor_, count_, n); }
    HRESULT Reset() override {
        cursor_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumConnections** out) override;

    ~StdEnumConnections() {
        empty();
        delete[] data_;
    }

    ULONG cursor_ = 0;
    ULONG capacity_ = 0;
    ULONG count_ = 0;
    CONNECTDATA* data_ = nullptr;
    // Null for an enumerator made without a point, and set to null when the point is destroyed or
    // cannot pool it; Release then deletes the object.
    StdConnectionPoint* owner_;
    // The owner's chain of every enumerator it made, idle or handed out.
    StdEnumConnections* prev_ = nullptr;
    StdEnumConnections* next_ = nullptr;
};

// Without an owner: a fresh enumerator over count connections.
StdEnumConnections* make_unowned(ULONG count, const CONNECTDATA* data, ULONG cursor) {
    auto* e = new (std::nothrow) StdEnumConnections(nullptr);
    if (!e) return nullptr;
    if (!e->reserve(count)) {
        delete e;
        return nullptr;
    }
    e->load(count, data, cursor);
    return e;
}

// ---- connection point -----------------------------------------------------

class StdConnectionPoint final : public IConnectionPoint {
  public:
    // Neither controlling nor container is AddRef-ed. A container holds references to its points,
    // so a counted pointer back could keep both alive for good; the container must therefore
    // outlive its use here.
    StdConnectionPoint(IUnknown* controlling, const IID& iid, IUnknown* container)
        : controlling_(controlling), iid_(iid), container_(container) {}

    ~StdConnectionPoint() {
        // Pooled enumerators go; those still handed out free themselves.
        for (StdEnumConnections* e = chain_; e;) {
            StdEnumConnections* next = e->next_;
            e->owner_ = nullptr;
            e->prev_ = e->next_ = nullptr;
            e = next;
        }
        for (ULONG i = 0; i < pool_count_; ++i)
            delete pool_[i];
        delete[] pool_;
        // The snapshot's entries hold no references of their own, so just the array is freed.
        delete[] snapshot_;
        for (ULONG i = 0; i < capacity_; ++i)
            if (IUnknown* sink = sinks_[i]) {
                // The slot is cleared first, so the table no longer shows the sink while its
                // Release runs.
                sinks_[i] = nullptr;
                sink->Release();
            }
        delete[] sinks_;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return controlling_->QueryInterface(iid, out); }
    // The point has no count of its own: references to it are counted by the controlling object,
    // which decides when both end.
    ULONG AddRef() override { return controlling_->AddRef(); }
    ULONG Release() override { return controlling_->Release(); }

    HRESULT GetConnectionInterface(IID* out) override {
        if (!out) return E_INVALIDARG;
        *out = iid_;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        return container_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
    }

    HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
        if (!sink || !cookie) return E_INVALIDARG;
        *cookie = 0;
        void* outgoing = nullptr;
        // The query only tests that the sink supports iid_. Its reference is returned at once, and
        // the table keeps the pointer that was passed in, with a separate AddRef.
        const HRESULT hr = sink->QueryInterface(iid_, &outgoing);
        if (FAILED(hr)) return hr;
        if (outgoing) static_cast<IUnknown*>(outgoing)->Release();
        // Slots 0 to live_ + free_count_ - 1 are the used range, holes included. With no holes the
        // live sinks fill the front of the table, so copying live_ entries below moves them all.
        // The first growth gives 0 + 1 + 16 = 17 slots.
        if (free_count_ == 0 && capacity_ <= live_) {
            const ULONG size = live_ + 1 + spare;
            auto* grown = new_array<IUnknown*>(size);
            if (!grown) return E_OUTOFMEMORY;
            for (ULONG i = 0; i < live_; ++i)
                grown[i] = sinks_[i];
            delete[] sinks_;
            sinks_ = grown;
            capacity_ = size;
        }
        ULONG slot;
        if (free_count_ > 0) {
            // Filling a hole leaves this sum as it is: live_ rises by one and free_count_ falls by
            // one.
            const ULONG extent = live_ + free_count_;
            slot = lowest_free_ < 0 ? 0 : ULONG(lowest_free_);
            // Ends inside the table, because free_count_ above 0 means that a hole exists.
            while (sinks_[slot])
                ++slot;
            --free_count_;
            lowest_free_ = -1;
            // The slot just filled was the lowest hole, so the search for the next starts above
            // it. With slots 1 and 3 free out of 5, slot 1 is taken and lowest_free_ becomes 3.
            if (free_count_ > 0)
                for (ULONG i = slot + 1; i < extent; ++i)
                    if (!sinks_[i]) {
                        lowest_free_ = long(i);
                        break;
                    }
        } else {
            slot = live_;
        }
        // The cookie is the slot number plus one, which leaves 0 to mean no connection. Since
        // holes are refilled, a cookie can be issued again after its Unadvise.
        sink->AddRef();
        sinks_[slot] = sink;
        *cookie = slot + 1;
        ++live_;
        return S_OK;
    }

    HRESULT Unadvise(DWORD cookie) override {
        // The range test comes first, as it keeps the index inside the table and also covers a
        // table not yet allocated, where capacity_ is 0.
        if (cookie == 0 || cookie > capacity_ || !sinks_[cookie - 1]) return E_INVALIDARG;
        const ULONG slot = cookie - 1;
        IUnknown* sink = sinks_[slot];
        sinks_[slot] = nullptr;
        ++free_count_;
        --live_;
        // An unknown lowest free slot (-1) counts as above every slot.
        if (lowest_free_ < 0 || long(slot) < lowest_free_) lowest_free_ = long(slot);
        // Released last, when the slot and counts are already right: this may destroy the sink,
        // whose code could call back into the point.
        sink->Release();
        return S_OK;
    }

    HRESULT EnumConnections(IEnumConnections** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (live_ > 0) {
            // The snapshot is scratch space kept between calls. It is refilled each time, so
            // growing it need not save the old contents.
            if (snapshot_capacity_ < live_) {
                auto* grown = new_array<CONNECTDATA>(live_ + spare);
                if (!grown) return E_OUTOFMEMORY;
                delete[] snapshot_;
                snapshot_ = grown;
                snapshot_capacity_ = live_ + spare;
            }
            ULONG n = 0;
            // Packs the live sinks together in slot order, each with its cookie. With slots 0 and
            // 2 in use, the entries carry cookies 1 and 3. References are added later, in load.
            for (ULONG i = 0; n < live_ && i < capacity_; ++i)
                if (sinks_[i]) snapshot_[n++] = {sinks_[i], DWORD(i + 1)};
        }
        StdEnumConnections* e = hand_out(live_, snapshot_, 0);
        if (!e) return E_OUTOFMEMORY;
        *out = e;
        // With no connections the caller still receives a valid, empty enumerator, which it has to
        // release.
        return live_ > 0 ? S_OK : S_FALSE;
    }

    // An enumerator over count connections at cursor, from the pool when one
    // is idle, with one reference; null when memory runs out.
    StdEnumConnections* hand_out(ULONG count, const CONNECTDATA* data, ULONG cursor) {
        StdEnumConnections* e = nullptr;
        if (pool_count_ > 0) {
            e = pool_[pool_count_ - 1];
            // Reserved while still counted in the pool, so a failure leaves the enumerator there
            // and nothing is lost.
            if (!e->reserve(count)) return nullptr;
            --pool_count_;
        } else {
            e = new (std::nothrow) StdEnumConnections(this);
            if (!e) return nullptr;
            if (!e->reserve(count)) {
                // Not yet in the chain or the pool, so a plain delete is enough.
                delete e;
                return nullptr;
            }
            // Only new enumerators are linked in; a pooled one never left the chain.
            e->next_ = chain_;
            if (chain_) chain_->prev_ = e;
            chain_ = e;
        }
        e->load(count, data, cursor);
        // Both a new and a pooled enumerator have a count of 0 at this point, so this is the
        // single reference the caller gets.
        e->AddRef();
        return e;
    }

    // A released enumerator, emptied, back into the pool; false when the
    // pool cannot grow (the enumerator is then the caller's to delete).
    bool take_back(StdEnumConnections* e) {
        // The sinks are released now, so an idle enumerator in the pool keeps none of them alive.
        e->empty();
        if (pool_count_ == pool_capacity_) {
            const ULONG size = pool_count_ + 1 + spare;
            auto* grown = new_array<StdEnumConnections*>(size);
            if (!grown) {
                // The caller will delete the enumerator, so the chain must not point to it any
                // longer.
                unchain(e);
                return false;
            }
            for (ULONG i = 0; i < pool_count_; ++i)
                grown[i] = pool_[i];
            delete[] pool_;
            pool_ = grown;
            pool_capacity_ = size;
        }
        // It stays in the chain while idle, with its array kept for the next hand_out.
        pool_[pool_count_++] = e;
        return true;
    }

    void unchain(StdEnumConnections* e) {
        if (e->prev_) e->prev_->next_ = e->next_;
        if (e->next_) e->next_->prev_ = e->prev_;
        // The head has no predecessor to update, so chain_ itself moves on to the next one.
        if (chain_ == e) chain_ = e->next_;
        e->prev_ = e->next_ = nullptr;
        e->owner_ = nullptr;
    }

    IUnknown* controlling_;

  private:
    IID iid_;
    IUnknown* container_;
    ULONG capacity_ = 0;
    ULONG free_count_ = 0;
    // Index of the lowest hole among the used slots, or -1 when none is known.
    long lowest_free_ = -1;
    ULONG live_ = 0;
    IUnknown** sinks_ = nullptr;
    ULONG snapshot_capacity_ = 0;
    CONNECTDATA* snapshot_ = nullptr;
    ULONG pool_count_ = 0;
    ULONG pool_capacity_ = 0;
    StdEnumConnections** pool_ = nullptr;
    StdEnumConnections* chain_ = nullptr;
};

// Replaces the inherited Release, which would delete at zero. Here the owner may take the object
// back for reuse, and it is deleted only without an owner or when take_back returns false.
ULONG StdEnumConnections::Release() {
    const ULONG left = --refs_;
    if (left != 0) return left;
    if (!owner_ || !owner_->take_back(this)) delete this;
    return 0;
}

HRESULT StdEnumConnections::Clone(IEnumConnections** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    StdEnumConnections* e = nullptr;
    if (owner_) {
        // hand_out already returns its enumerator with one reference; make_unowned does not, hence
        // the AddRef in the other branch.
        e = owner_->hand_out(count_, data_, cursor_);
    } else if ((e = make_unowned(count_, data_, cursor_))) {
        e->AddRef();
    }
    if (!e) return E_OUTOFMEMORY;
    *out = e;
    return S_OK;
}

// ---- outer objects --------------------------------------------------------

// The outer object of a pair: answers IUnknown itself and the inner
// object's interface through it; destroys the inner object at zero.
template <class Inner> class Outer final : public IUnknown {
  public:
    Outer(const IID& inner_iid) : inner_iid_(inner_iid) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == inner_iid_) {
            *out = inner;
            // Goes through the inner object to its controlling object, which is this one unless
            // the creator was given another.
            inner->AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            // The inner object has no count that could end it, so it is deleted here, together
            // with the outer one.
            delete inner;
            delete this;
        }
        return left;
    }
    // Set after construction, because the inner object may need this object's address as its
    // controlling one.
    Inner* inner = nullptr;

  private:
    ULONG refs_ = 0;
    IID inner_iid_;
};

class StdConnectionPointContainer final : public IConnectionPointContainer {
  public:
    explicit StdConnectionPointContainer(IUnknown* controlling) : controlling_(controlling) {}
    ~StdConnectionPointContainer() {
        for (ULONG i = 0; i < count_; ++i)
            points_[i]->Release();
        delete[] points_;
    }
    // To be called once, right after construction. count_ is set last, so after a failed
    // allocation the destructor finds no points to release.
    bool hold(ULONG count, IConnectionPoint** points) {
        points_ = new_array<IConnectionPoint*>(count);
        if (!points_) return false;
        for (ULONG i = 0; i < count; ++i) {
            points_[i] = points[i];
            points[i]->AddRef();
        }
        count_ = count;
        return true;
    }

    HRESULT QueryInterface(REFIID iid, void** out) override { return controlling_->QueryInterface(iid, out); }
    ULONG AddRef() override { return controlling_->AddRef(); }
    ULONG Release() override { return controlling_->Release(); }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        if (!out) return E_INVALIDARG;
        *out = StdEnumConnectionPoints::make(count_, points_, 0);
        if (!*out) return E_OUTOFMEMORY;
        (*out)->AddRef();
        return S_OK;
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        IConnectionPoint* found = nullptr;
        for (ULONG i = 0; i < count_; ++i) {
            IID its;
            const HRESULT hr = points_[i]->GetConnectionInterface(&its);
            if (FAILED(hr)) return hr;
            if (!(its == iid)) continue;
            // The loop goes on after a match to detect a second point for the same interface; such
            // a duplicate is reported as not found instead of picking one.
            if (found) return CONNECT_E_NOCONNECTION;
            found = points_[i];
        }
        if (!found) return CONNECT_E_NOCONNECTION;
        found->AddRef();
        *out = found;
        return S_OK;
    }

    IUnknown* controlling_;

  private:
    ULONG count_ = 0;
    IConnectionPoint** points_ = nullptr;
};

} // namespace

extern "C" HRESULT CreateStdConnectionPointContainer(IUnknown* controllingUnknown, ULONG count,
                                                     IConnectionPoint** points, IUnknown** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (count > 0 && !points) return E_INVALIDARG;
    // All points are checked before anything is allocated, so a bad array needs no undoing.
    for (ULONG i = 0; i < count; ++i)
        if (!points[i]) return E_INVALIDARG;
    auto* outer = new (std::nothrow) Outer<StdConnectionPointContainer>(IID_IConnectionPointContainer);
    if (!outer) return E_OUTOFMEMORY;
    // Without a controlling object from the caller, the outer object takes that role, which is why
    // it is created first.
    outer->inner =
        new (std::nothrow) StdConnectionPointContainer(controllingUnknown ? controllingUnknown : outer);
    if (!outer->inner || !outer->inner->hold(count, points)) {
        // Deleted directly, since no reference has been given out. Outer has no destructor that
        // would remove the inner object, so both are named.
        delete outer->inner;
        delete outer;
        return E_OUTOFMEMORY;
    }
    outer->AddRef();
    *out = outer;
    return S_OK;
}

extern "C" HRESULT CreateStdEnumConnectionPoints(ULONG count, IConnectionPoint** points,
                                                 IEnumConnectionPoints** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (count > 0 && !points) return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i)
        if (!points[i]) return E_INVALIDARG;
    *out = StdEnumConnectionPoints::make(count, points, 0);
    if (!*out) return E_OUTOFMEMORY;
    (*out)->AddRef();
    // S_FALSE still comes with a valid, empty enumerator that the caller has to release.
    return count == 0 ? S_FALSE : S_OK;
}

// The new point does not hold a reference to container; the caller has to keep it alive while the
// point can be asked for it.
extern "C" HRESULT CreateStdConnectionPoint(IUnknown* controllingUnknown, const IID* iid, IUnknown* container,
                                            IUnknown** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!container || !iid) return E_INVALIDARG;
    auto* outer = new (std::nothrow) Outer<StdConnectionPoint>(IID_IConnectionPoint);
    if (!outer) return E_OUTOFMEMORY;
    outer->inner = new (std::nothrow)
        StdConnectionPoint(controllingUnknown ? controllingUnknown : outer, *iid, container);
    if (!outer->inner) {
        delete outer;
        return E_OUTOFMEMORY;
    }
    outer->AddRef();
    *out = outer;
    return S_OK;
}

extern "C" HRESULT CreateStdEnumConnections(ULONG count, CONNECTDATA* data, IEnumConnections** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (count > 0 && !data) return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i)
        if (!data[i].pUnk) return E_INVALIDARG;
    // The entries are copied and their sinks AddRef-ed, so the caller keeps its own array and
    // references. Having no owner, the enumerator is deleted on its last Release instead of being
    // pooled.
    StdEnumConnections* e = make_unowned(count, data, 0);
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return count == 0 ? S_FALSE : S_OK;
}
