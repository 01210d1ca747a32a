// Working arrays and records of the approximation and shape-modification
// routines: local up to a size, from an allocator above it, released at
// scope exit.
#pragma once

#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"

#include "core/detail.h"

#include <cstddef>

// Kept in a namespace of their own: other construction sources have
// helpers of the same names.
namespace splinemath::detail::work {

// n elements: a local array of N, BSdbgalloc above (the caller reports -13
// when ok() is false).
template <class T, std::size_t N> using DbgArray = WorkArray<T, N, BSdbgalloc, BSdbgfree>;

// A curve record whose arrays come from BSstallcvfl (scratch), released by
// BSstfrecvfl at scope exit.
class ScratchRecord {
  public:
    ScratchRecord() = default;
    ScratchRecord(const ScratchRecord&) = delete;
    ScratchRecord& operator=(const ScratchRecord&) = delete;
    ~ScratchRecord() { release(); }
    // Room for num_poles poles (and weights) and num_knots knots; 33 when
    // scratch memory runs out.
    int32_t make(int32_t num_poles, bool rational, int32_t num_knots) {
        release();
        int32_t rc = 0;
        cv_ = BScurve{};
        made_ = true;
        BSstallcvfl(num_poles, rational ? 1 : 0, num_knots, &cv_, &rc);
        saved_ = cv_;
        return rc;
    }
    // The arrays made are released whatever was written into the record
    // meanwhile.
    void release() {
        if (!made_) return;
        int32_t rc = 0;
        cv_ = saved_;
        BSstfrecvfl(&rc, &cv_);
        made_ = false;
    }
    BScurve* get() { return &cv_; }

  private:
    BScurve cv_{}, saved_{};
    bool made_ = false;
};

// A curve from BSalloccv, released by BSfreecv at scope exit unless taken.
class OwnedRecord {
  public:
    OwnedRecord() = default;
    OwnedRecord(const OwnedRecord&) = delete;
    OwnedRecord& operator=(const OwnedRecord&) = delete;
    ~OwnedRecord() { reset(nullptr); }
    BScurve** slot() { return &cv_; }
    BScurve* get() const { return cv_; }
    BScurve* take() {
        BScurve* c = cv_;
        cv_ = nullptr;
        return c;
    }
    void reset(BScurve* c) {
        if (cv_) {
            int32_t rc = 0;
            BSfreecv(&rc, cv_);
        }
        cv_ = c;
    }

  private:
    BScurve* cv_ = nullptr;
};

} // namespace splinemath::detail::work
