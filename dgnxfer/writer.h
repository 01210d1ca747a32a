// Internals of the write side of libdgnxfer: stored-form stores into the
// write buffer, the element encoder, the write files and the one path
// through which every write, flush and close of a write file goes.
#ifndef DGNXFER_WRITER_H
#define DGNXFER_WRITER_H

#include "detail.h"

#include <string>

namespace dgnxfer::detail {

inline void put_word_at(uint8_t* b, int off, uint16_t v) {
    b[off] = uint8_t(v & 0xFF);
    b[off + 1] = uint8_t(v >> 8);
}
inline void put_hilo_at(uint8_t* b, int off, int32_t v) {
    put_word_at(b, off, uint16_t(uint32_t(v) >> 16));
    put_word_at(b, off + 2, uint16_t(uint32_t(v)));
}
inline void put_vaxd_at(uint8_t* b, int off, double d) {
    flt32_to_fltvax(1, &d, b + off);
}

// Encodes the record into buf (kElemBytes) in its stored form and sets
// *bytes to the element's length. `bundle` encodes the body as a type 5
// level 10 body whatever the record's type. Returns 0, or 1 when the type
// cannot be written or a count of the record does not fit its slots or the
// 768-word element (buf then holds nothing of use).
int encode_element(DgnxElem* rec, int dim, bool raw, bool bundle, uint8_t* buf, int* bytes);

// A file being written: created under a temporary name beside its target
// and renamed to the target only when it was closed without a failure.
struct WriteFile {
    FILE* f = nullptr;
    std::string target;
    std::string temp;
    bool failed = false; // a write, flush or seek-back failed: never reported good
};

// Creates the new file empty (mode 0666) under a temporary name beside its
// target and opens it for update. Returns false when it cannot.
bool create_temp(const char* target, WriteFile& w);
// Flushes, closes and renames the file to its target; the file is closed
// and w empty afterwards whatever happened. Returns 0; 6 for a file that
// failed before (removed); 7 when flushing, closing or renaming fails.
int finish(WriteFile& w);

// Every write, flush and close of a write file goes through these; they
// count the operations so that a test can make the N-th one fail.
bool write_out(WriteFile& w, const void* data, size_t n);
bool flush_out(WriteFile& w);
bool close_out(WriteFile& w);
// Test hook: counts the operations anew and makes the n-th from now on
// fail (0: none).
void fail_nth_write_op(long n);
// Writes, flushes and closes since the last fail_nth_write_op.
long write_ops_done();

// Appends the record to the current write file (the put-element path of
// every element writer). Returns 0, 1 (not writable, does not fit) or 6.
int put_element(DgnxElem* rec, int raw, bool bundle);

} // namespace dgnxfer::detail

#endif
