// YEnumLPIID: IID pointers, 32 inline, more in a YPtrArray.
#include "server_detail.h"

#include "groundwork_containers.h"
#include "com_object.h"
#include "sorrelin/com/hresults.h"

#include <new>

namespace {

using classmill::detail::object_count;

// Keeps a list of IID pointers that the client fills in and walks with a cursor. An enumerator
// from YCreateYEnumLPIID starts empty: SetCount fixes the length, SetAt fills the slots, and Next
// and Skip then move the cursor. The pointers are stored as given, so the IIDs must outlive the
// enumerator and its clones. Each object counts itself in object_count while it lives, and
// DllCanUnloadNow reads that.
constexpr ULONG inline_entries = 32;

class YEnumLPIID final : public classmill::detail::Counted<YEnumLPIID, IYEnumLPIID> {
    friend class classmill::detail::Counted<YEnumLPIID, IYEnumLPIID>;

  public:
    YEnumLPIID() { ++object_count; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        return answer(iid, out, {&IID_IEnumLPIID, &IID_IYEnumLPIID});
    }
    HRESULT Next(ULONG n, const IID** items, ULONG* fetched) override {
        // The end is tested before the arguments, and with >= because SetCount can lower count_
        // below the cursor.
        if (cursor_ >= count_) {
            if (fetched) *fetched = 0;
            return S_FALSE;
        }
        if (!items || (n > 1 && !fetched)) return E_INVALIDARG;
        ULONG got = 0;
        for (; got < n && cursor_ < count_; ++got, ++cursor_)
            items[got] = entry(cursor_);
        if (fetched) *fetched = got;
        return got == n ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG n) override {
        // n against what is left, so that a large n cannot wrap.
        if (cursor_ < count_ && n < count_ - cursor_) {
            cursor_ += n;
            return S_OK;
        }
        cursor_ = count_;
        return S_FALSE;
    }
    HRESULT Reset() override {
        cursor_ = 0;
        return S_OK;
    }
    HRESULT Clone(IYEnumLPIID** out) override {
        if (!out) return E_INVALIDARG;
        *out = nullptr;
        IYEnumLPIID* copy = nullptr;
        HRESULT hr = YCreateYEnumLPIID(&IID_IYEnumLPIID, reinterpret_cast<void**>(&copy));
        if (FAILED(hr)) return hr;
        hr = copy->SetCount(count_);
        for (ULONG i = 0; SUCCEEDED(hr) && i < count_; ++i)
            hr = copy->SetAt(entry(i), i);
        if (SUCCEEDED(hr)) {
            // The copy starts at 0, so this brings it to the same cursor. The result is not
            // needed: at the end Skip still leaves the cursor at count_.
            copy->Skip(cursor_);
            *out = copy;
            return S_OK;
        }
        copy->Release();
        return hr;
    }
    HRESULT SetCount(ULONG n) override {
        if (n > inline_entries) {
            // SetSize takes an int, which a larger n would turn negative. count_ changes only
            // after SetSize succeeds.
            if (n > ULONG(INT32_MAX)) return E_OUTOFMEMORY;
            try {
                more_.SetSize(int(n), -1);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
        }
        count_ = n;
        return S_OK;
    }
    HRESULT SetAt(const IID* item, ULONG index) override {
        if (index >= count_) return E_INVALIDARG;
        if (count_ > inline_entries)
            more_.m_pData[index] = const_cast<IID*>(item);
        else
            inline_[index] = item;
        return S_OK;
    }

  private:
    ~YEnumLPIID() { --object_count; }
    // The count and not i picks the storage: with 33 entries even entry 0 is in more_. Crossing 32
    // copies nothing between the two, so set the entries after the count.
    const IID* entry(ULONG i) const {
        return count_ > inline_entries ? static_cast<const IID*>(more_.m_pData[i]) : inline_[i];
    }

    ULONG cursor_ = 0;
    ULONG count_ = 0;
    const IID* inline_[inline_entries] = {};
    YPtrArray more_;
};

} // namespace

IUnknown* classmill::detail::make_iid_enumerator() {
    return new (std::nothrow) YEnumLPIID;
}

extern "C" HRESULT YCreateYEnumLPIID(const IID* iid, void** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!iid) return E_INVALIDARG;
    IUnknown* e = classmill::detail::make_iid_enumerator();
    if (!e) return E_OUTOFMEMORY;
    return classmill::detail::hand_over(e, *iid, out);
}
