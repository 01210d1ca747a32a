// Whether a cell is a grouped hole: a solid shape followed by holes.
#include "complex.h"

#include <memory>

using namespace dgnxfer::detail;

namespace {

// The walk reads through the library's reader; what the client sees as the
// last element read and its locate criteria are put back afterwards.
class ReaderStateGuard {
  public:
    ReaderStateGuard() : s_(state()), criteria_(s_.rdata.criteria), rlen_(s_.rlen), roffset_(s_.roffset) {
        std::memcpy(rbuf_, s_.rbuf, sizeof rbuf_);
        s_.rdata.criteria = DgnxLocateCriteria{};
    }
    ~ReaderStateGuard() {
        s_.rdata.criteria = criteria_;
        std::memcpy(s_.rbuf, rbuf_, sizeof rbuf_);
        s_.rlen = rlen_;
        s_.roffset = roffset_;
    }
    ReaderStateGuard(const ReaderStateGuard&) = delete;
    ReaderStateGuard& operator=(const ReaderStateGuard&) = delete;

  private:
    State& s_;
    DgnxLocateCriteria criteria_;
    int rlen_;
    int32_t roffset_;
    uint8_t rbuf_[kElemBytes];
};

// Number of components of the cell's area if they form a grouped hole, else 0.
int32_t count_grouped_hole(int64_t start, int64_t end) {
    ReaderStateGuard guard;
    auto c = std::make_unique<DgnxElem>();
    const uint8_t* raw = c->body.raw; // element bytes from byte 4
    int32_t n = 0;
    for (int64_t off = start; off < end;) {
        if (off > INT32_MAX || DGNXat_offset_get_ele(int32_t(off), 1, c.get()) != DGNX_OK) return 0;
        const int64_t at = state().roffset; // deleted elements before it were skipped
        int64_t step = 0;
        switch (c->type & 0x7F) {
        case DGNX_SHAPE:
        case DGNX_ELLIPSE:
            step = 2 * int64_t(c->words_to_follow) + 4;
            break;
        case DGNX_CPLXSHAPE:
            step = 2 * int64_t(word_at(raw, 32)) + 38;
            break;
        case DGNX_BSPCURHDR:
            if (!(raw[36] & 0x80)) return 0;
            step = 2 * int64_t(hilo_at(raw, 32)) + 40;
            break;
        default:
            return 0;
        }
        const bool hole = (c->properties & 0x8000) != 0;
        if ((c->properties & 0x2000) || hole != (n > 0)) return 0;
        ++n;
        // A size from the file that does not move on would loop or walk back.
        if (at + step <= off) return 0;
        off = at + step;
    }
    return n;
}

} // namespace

extern "C" {

int DGNXcellIsGroupedHole(const DgnxElem* record, int32_t* count) {
    if (!record || (record->type & 0x7F) != DGNX_CELL || !(record->properties & 0x8000)) return 0;
    bool restore = false; // the walk's reads keep the read position themselves
    const long start = components_start(record, &restore);
    int32_t n = 0;
    if (start >= 0) {
        const uint16_t w18 = word_at(reinterpret_cast<const uint8_t*>(record->body.cell.stored), 0);
        const int64_t end = start + 2 * (int64_t(w18) - int64_t(record->words_to_follow) + 17);
        n = count_grouped_hole(start, end);
    }
    if (count) *count = n;
    return n > 0 ? 1 : 0;
}

} // extern "C"
