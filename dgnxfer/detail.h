// Internal helpers of libdgnxfer: stored-form access to element bytes and
// the process-wide state.
#ifndef DGNXFER_DETAIL_H
#define DGNXFER_DETAIL_H

#include "dgnxfer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dgnxfer::detail {

constexpr int kElemBytes = 2 * DGNX_MAX_ELEM_WORDS;

// Fixed-position reads go to a 1536-byte buffer whose bytes past the element
// are zero; counts taken from the element are clamped with `len`.
struct ElemBytes {
    const uint8_t* b;
    int len; // bytes of the element: (words to follow + 2) x 2
};

inline uint16_t word_at(const uint8_t* b, int off) {
    return uint16_t(b[off] | (b[off + 1] << 8));
}
inline int32_t hilo_at(const uint8_t* b, int off) {
    return int32_t((uint32_t(word_at(b, off)) << 16) | word_at(b, off + 2));
}
inline int32_t stored32_at(const uint8_t* b, int off) {
    int32_t v;
    std::memcpy(&v, b + off, 4);
    return v;
}
inline uint32_t le32_at(const uint8_t* b, int off) {
    return uint32_t(word_at(b, off)) | (uint32_t(word_at(b, off + 2)) << 16);
}
inline double vaxd_at(const uint8_t* b, int off) {
    double d;
    fltvax_to_flt32(1, b + off, &d);
    return d;
}
inline int32_t toggled_hilo_at(const uint8_t* b, int off) {
    return int32_t(uint32_t(hilo_at(b, off)) ^ 0x80000000u);
}

inline int32_t trunc_to_int32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

inline int clamp_count(int count, int lo, int hi) {
    return count < lo ? lo : (count > hi ? hi : count);
}

// Items of `size` bytes from `off` that the element holds whole.
inline int items_fitting(const ElemBytes& e, int off, int size) {
    return e.len > off ? (e.len - off) / size : 0;
}

// Reads up to `count` points at `off` (two coordinates each in 2-D),
// clamped to the element and to `slots`; returns the number read.
int read_points(const ElemBytes& e, int off, int count, int dim, int32_t (*out)[3], int slots);

// Decodes the body of the element in `e` by type; false when the type (or
// level) has no decoder.
bool decode_body(const ElemBytes& e, int dim, DgnxElem* rec);
void decode_type9(const ElemBytes& e, DgnxType9Body* body);
void decode_header(const ElemBytes& e, DgnxElem* rec);
bool has_decoder(int type, int level);
// Bytes of attribute data the element's header announces (0 when none or
// out of the element), before the record's 1500-byte cut.
int attr_bytes(const ElemBytes& e);
// Parses one association pattern in stored form from p (avail bytes); the
// leading 32-bit value is present in multi-line items. Returns the bytes
// used, or -1 when the pattern is cut short.
int parse_assoc(const uint8_t* p, int avail, bool lead, DgnxAssocPattern* out);

struct State {
    char color_path[256] = {};
    char color_w_path[256] = {};
    char seed_path[256] = {};
    FILE* rfile = nullptr;
    char rname[1024] = {};
    bool dim_from_type9 = false;
    std::vector<DgnxFileStatus> stack;
    alignas(8) uint8_t rbuf[kElemBytes] = {};
    int rlen = 0; // bytes of the element in rbuf
    int32_t roffset = 0;
    DgnxGlobalData rdata = {};
    DgnxGlobalData wdata = {};
    void* fonts = nullptr;
    int32_t num_fonts = 0;
};

State& state();

// Frees what a decoded record owns (the text value of an attribute element);
// for the library's own records wherever one is dropped or read into again.
void release_record(DgnxElem* rec);

// Closes and removes every write file that was not closed properly.
void discard_write_files();

} // namespace dgnxfer::detail

#endif
