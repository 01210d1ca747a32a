// A scratch block that lives for one scope.
#pragma once

#include "splinemath/bs_memory.h"

namespace splinemath::detail {

// n elements from BSdbgsalloc, released at scope exit; get() is null when the
// request does not fit one allocation or the allocator refused (code 33 for
// the caller).
template <class T> class ScratchArray {
  public:
    explicit ScratchArray(long n) {
        const long bytes = n * static_cast<long>(sizeof(T));
        if (n > 0 && bytes <= 0x7FFFFFFF) p_ = static_cast<T*>(BSdbgsalloc(static_cast<int32_t>(bytes)));
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;
    ~ScratchArray() {
        if (p_) BSdbgsfree(p_);
    }
    T* get() const { return p_; }

  private:
    T* p_ = nullptr;
};

} // namespace splinemath::detail
