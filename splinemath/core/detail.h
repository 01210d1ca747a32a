// Internal helpers shared by every routine of the library.
#pragma once

#include "splinemath/bs_memory.h"
#include "splinemath/bs_tolerance.h"

#include <clocale>
#include <cstddef>
#include <locale.h>
#include <new>
#include <type_traits>

namespace splinemath::detail {

// Logs a failure once under the routine's own name when the scope ends with
// a non-zero code.
class RcLog {
  public:
    RcLog(int32_t* rc, const char* name) : rc_(rc), name_(name) {}
    RcLog(const RcLog&) = delete;
    RcLog& operator=(const RcLog&) = delete;
    ~RcLog() {
        if (rc_ && *rc_ != 0) BSdbgrc(*rc_, name_);
    }

  private:
    int32_t* rc_;
    const char* name_;
};

// Changes one tolerance for the length of a computation. The saved value is
// put back on every path through a second status, so a failure code that is
// already in rc is never overwritten; a failing restore is reported only when
// rc still says success.
class TolGuard {
  public:
    TolGuard(int32_t* rc, int32_t index, double value) : rc_(rc), index_(index) {
        if (index >= 0 && index < BSNUMTOLS) {
            saved_ = BSparameters[index];
            active_ = BSchangepar(rc, index, value) != 0;
        } else {
            BSchangepar(rc, index, value);
        }
    }
    TolGuard(const TolGuard&) = delete;
    TolGuard& operator=(const TolGuard&) = delete;
    ~TolGuard() {
        if (!active_) return;
        int32_t rc2 = 0;
        BSchangepar(&rc2, index_, saved_);
        if (rc2 != 0 && rc_ && *rc_ == 0) *rc_ = rc2;
    }
    bool ok() const { return active_; }

  private:
    int32_t* rc_;
    int32_t index_;
    double saved_ = 0.0;
    bool active_ = false;
};

// A working array of n elements: a local array of N entries, scratch memory
// (BSdbgsalloc) above that. ok() is false when the scratch allocation failed
// (the caller then reports 33). Alloc and Release name another allocator
// pair where a routine's arrays above the local size come from it.
template <class T, std::size_t N, void* (*Alloc)(int32_t) = BSdbgsalloc, void (*Release)(void*) = BSdbgsfree>
class WorkArray {
    static_assert(std::is_trivially_copyable_v<T>, "scratch holds plain data only");

  public:
    explicit WorkArray(std::size_t n) : size_(n) {
        if (n > N) {
            std::size_t bytes = n * sizeof(T);
            heap_ = bytes <= 0x7FFFFFFF ? static_cast<T*>(Alloc(static_cast<int32_t>(bytes))) : nullptr;
            data_ = heap_;
        } else {
            data_ = local_;
        }
    }
    WorkArray(const WorkArray&) = delete;
    WorkArray& operator=(const WorkArray&) = delete;
    ~WorkArray() {
        if (heap_) Release(heap_);
    }
    bool ok() const { return data_ != nullptr; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::size_t size() const { return size_; }

  private:
    T local_[N];
    T* heap_ = nullptr;
    T* data_ = nullptr;
    std::size_t size_;
};

// Makes number formatting and scanning use the "C" locale for the length of a
// scope, whatever locale the process set (another library of the system sets
// the user's default at load time).
class CLocaleScope {
  public:
    CLocaleScope() {
        if (c_locale()) old_ = uselocale(c_locale());
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope() {
        if (old_) uselocale(old_);
    }

  private:
    static locale_t c_locale() {
        static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return loc;
    }
    locale_t old_ = static_cast<locale_t>(0);
};

} // namespace splinemath::detail
