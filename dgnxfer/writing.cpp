// The write design file and the write cell library: creation from seeds,
// element writes, positions, closing, and the queries of the write side.
#include "writer.h"

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace dgnxfer::detail {

namespace {

constexpr int kPadding = 5120;
// 1264 is the end of the three origin doubles that start at byte 1240 (1240 + 3 * 8); copy_seed
// refuses a shorter header.
constexpr int kPatchEnd = 1264; // the close patches header bytes up to here

// Drops a file without touching its target, since it is the temporary name that is unlinked. Works
// on an empty w and on one whose stream is already closed, and leaves w empty, so that a null f
// means no open file.
void discard(WriteFile& w) {
    if (w.f) std::fclose(w.f);
    if (!w.temp.empty()) ::unlink(w.temp.c_str());
    w = WriteFile{};
}

// One instance holds both files and the element buffer they share. Seed copying, encoding, dummies
// and the header patch use the same buf, so its content lasts only until the next of these.
struct WriteState {
    WriteFile design, cell;
    enum { kNone, kDesign, kCell } current = kNone;
    alignas(8) uint8_t buf[kElemBytes] = {};
    long ops = 0;     // writes, flushes and closes so far
    long fail_at = 0; // the operation that is made to fail (0: none)
    ~WriteState() {   // no file is left half-made at exit
        discard(design);
        discard(cell);
    }
};

WriteState& wstate() {
    static WriteState w;
    return w;
}

bool forced_failure() {
    WriteState& w = wstate();
    return ++w.ops == w.fail_at;
}

WriteFile* current_file() {
    WriteState& w = wstate();
    WriteFile* f = w.current == WriteState::kDesign ? &w.design
                   : w.current == WriteState::kCell ? &w.cell
                                                    : nullptr;
    return f && f->f ? f : nullptr;
}

// Compares device and inode, so a link or another spelling of the path is recognised too; a path
// that does not exist matches nothing.
bool same_file(const char* path, FILE* f) {
    struct stat a, b;
    return f && ::stat(path, &a) == 0 && ::fstat(::fileno(f), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// A new file may not replace what is being read or copied, nor the target of
// the other write file.
bool target_taken(const char* path, FILE* seed) {
    // Until it is closed a file being written has an inode of its own under the temporary name, so
    // its target has to be compared by name.
    const WriteState& w = wstate();
    return same_file(path, seed) || same_file(path, state().rfile) || w.design.target == path ||
           w.cell.target == path;
}

// The next stored element of a seed; a seed may end with its end-of-file
// word or at the end of its last element.
int read_seed_element(FILE* f, uint8_t* buf, int* len) {
    // Clears what a longer element left behind, as callers look at fixed offsets that may lie
    // beyond the end of a short one.
    std::memset(buf, 0, kElemBytes);
    // Looks one byte ahead to tell a file that ends between two elements, a normal end, from an
    // element cut short. When the end is found here, *len is left alone.
    const int c = std::fgetc(f);
    if (c == EOF) return std::feof(f) ? DGNX_ENDOFDESIGN : DGNX_READERR;
    std::ungetc(c, f);
    const int rc = DGNXread_one_ele(buf, f);
    *len = 4 + 2 * word_at(buf, 2);
    return rc;
}

// The types left out keep other data where the rest have their group number; a 900 in word 14 of a
// type 1 element must not push the next group to 901.
bool words_14_to_17_are_header(const uint8_t* b) {
    const int type = b[1] & 0x7F, level = b[0] & 0x3F;
    return type != 1 && type != 9 && type != 10 && !(type == 5 && level == 10);
}

// Copies the seed into the new file (creation steps 3 to 5) and fills the
// write block from it.
int copy_seed(FILE* seed, WriteFile& out, DgnxGlobalData& block) {
    uint8_t* buf = wstate().buf;
    int len = 0;
    int rc = read_seed_element(seed, buf, &len);
    if (rc) return rc;
    // With a shorter header the close would patch bytes of the element after it.
    if ((buf[1] & 0x7F) != 9 || len < kPatchEnd) return DGNX_SEEDNOTTYPE9;
    block = DgnxGlobalData{};
    auto rec = std::make_unique<DgnxElem>();
    decode_type9(ElemBytes{buf, len}, &rec->body.type9);
    std::memcpy(&block.type9, rec.get(), sizeof block.type9);
    // Both top bits of byte 0 set mark a three-dimensional header; the 0 stored otherwise is taken
    // as two dimensions by the rest of the write side.
    block.dimension = (buf[0] >> 6) == 3 ? 3 : 0;
    if (!write_out(out, buf, size_t(len))) return DGNX_WRITEERR;
    // k is the number of the element being sought, with the header as 1, so an end at k = 4 means
    // that three were found.
    for (int k = 2;; ++k) {
        rc = read_seed_element(seed, buf, &len);
        // the first four elements are copied as they stand: a seed has them
        if (rc == DGNX_ENDOFDESIGN) return k <= 4 ? DGNX_ENDOFDESIGN : DGNX_OK;
        if (rc) return rc;
        const int type = buf[1] & 0x7F, level = buf[0] & 0x3F;
        if (k > 4) {
            // The table is held back from the copy and appended at closing from the block, so
            // changes made to the block in between reach the file. With several tables in a seed
            // the last one counts.
            if (type == 5 && level == 1) {
                for (int i = 0; i < 256; ++i) {
                    block.color_table.red[i] = buf[38 + 3 * i];
                    block.color_table.green[i] = buf[39 + 3 * i];
                    block.color_table.blue[i] = buf[40 + 3 * i];
                }
                block.color_table_present = 1;
                continue;
            }
            if (type == 7) block.max_text_node = std::max(block.max_text_node, int16_t(word_at(buf, 40)));
            if (words_14_to_17_are_header(buf))
                block.max_group = std::max(block.max_group, int32_t(int16_t(word_at(buf, 28))));
        }
        if (!write_out(out, buf, size_t(len))) return DGNX_WRITEERR;
    }
}

// Number of colours in use: the table ends before the first two black
// entries in a row.
uint8_t colours_in_use(const DgnxColorTable& t) {
    auto black = [&](int i) { return t.red[i] == 0 && t.green[i] == 0 && t.blue[i] == 0; };
    // Runs from entry 1 to 254 so that i + 1 stays within the table. With entries 4 and 5 as the
    // first black pair the result is 3.
    for (int i = 1; i < 255; ++i)
        if (black(i) && black(i + 1)) return uint8_t(i - 1);
    return 255;
}

int put_at(int32_t offset, DgnxElem* rec, int raw, bool bundle) {
    WriteFile* w = current_file();
    if (!w) return DGNX_SEEKERR;
    // The position is restored even when the put fails, so that appending goes on where it was.
    const long saved = std::ftell(w->f);
    if (saved < 0 || offset < 0 || std::fseek(w->f, offset, SEEK_SET) != 0) return DGNX_SEEKERR;
    const int rc = put_element(rec, raw, bundle);
    if (std::fseek(w->f, saved, SEEK_SET) != 0) {
        w->failed = true; // later writes would land in the wrong place
        return DGNX_SEEKERR;
    }
    return rc;
}

bool name_fits(const char* path) {
    return path && *path && std::strlen(path) <= 1023;
}

} // namespace

// Creates the new file empty under a temporary name beside its target.
bool create_temp(const char* target, WriteFile& w) {
    // The serial grows with each attempt, so a name that is already in use is followed by a
    // different one; the process id keeps running programs apart.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp =
            std::string(target) + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++serial);
        // O_EXCL makes an existing name an error instead of opening that file. Read access is
        // needed because the close reads the header back to patch it.
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        w.f = ::fdopen(fd, "r+b");
        if (!w.f) {
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        w.target = target;
        w.temp = temp;
        return true;
    }
    return false;
}

// Flushes, closes and renames the file to its target; the file is gone
// afterwards whatever happened. Returns 0, 6 for a file that failed before,
// 7 when flushing, closing or renaming fails.
int finish(WriteFile& w) {
    if (w.failed) {
        discard(w);
        return DGNX_WRITEERR;
    }
    // The stream is closed even when flushing failed. close_out leaves f null, so the discard
    // below unlinks the file without closing it twice.
    const bool flushed = flush_out(w);
    const bool closed = close_out(w);
    // The rename puts the complete file in place in one step; up to here an existing target keeps
    // its content.
    if (!flushed || !closed || std::rename(w.temp.c_str(), w.target.c_str()) != 0) {
        discard(w);
        return DGNX_CLOSEERR;
    }
    w = WriteFile{};
    return DGNX_OK;
}

bool write_out(WriteFile& w, const void* data, size_t n) {
    // A failure sticks: later writes are refused without being counted, and finish then removes
    // the file.
    if (w.failed) return false;
    if (forced_failure() || (n > 0 && std::fwrite(data, 1, n, w.f) != n)) w.failed = true;
    return !w.failed;
}

bool flush_out(WriteFile& w) {
    if (forced_failure() || std::fflush(w.f) != 0) w.failed = true;
    return !w.failed;
}

bool close_out(WriteFile& w) {
    const bool forced = forced_failure();
    const bool ok = std::fclose(w.f) == 0 && !forced;
    w.f = nullptr;
    return ok;
}

void fail_nth_write_op(long n) {
    WriteState& w = wstate();
    w.ops = 0;
    w.fail_at = n;
}

long write_ops_done() {
    return wstate().ops;
}

int put_element(DgnxElem* rec, int raw, bool bundle) {
    if (!rec) return DGNX_BADARG;
    WriteState& ws = wstate();
    int bytes = 0;
    const int dim = state().wdata.dimension == 3 ? 3 : 2;
    if (encode_element(rec, dim, raw != 0, bundle, ws.buf, &bytes) != DGNX_OK) return DGNX_BADARG;
    WriteFile* w = current_file();
    if (!w || !write_out(*w, ws.buf, size_t(bytes))) return DGNX_WRITEERR;
    return DGNX_OK;
}

void discard_write_files() {
    WriteState& w = wstate();
    discard(w.design);
    discard(w.cell);
    w.current = WriteState::kNone;
}

} // namespace dgnxfer::detail

using namespace dgnxfer::detail;

extern "C" {

// The work is done in the local out and block, which are handed to the shared state after the last
// step that can fail. A failed call therefore leaves the previous block and selection as they
// were.
int DGNXcreate_dgnx_file(const char* seed_path, const char* new_path, DgnxType9* type9) {
    WriteState& ws = wstate();
    State& s = state();
    if (!name_fits(new_path) || ws.design.f) return DGNX_BADARG;
    FILE* seed = seed_path ? std::fopen(seed_path, "rb") : nullptr;
    if (!seed) seed = std::fopen(s.seed_path, "rb");
    if (!seed) return DGNX_OPENFAIL;
    WriteFile out;
    if (target_taken(new_path, seed) || !create_temp(new_path, out)) {
        std::fclose(seed);
        return DGNX_BADARG;
    }
    DgnxGlobalData block;
    const int rc = copy_seed(seed, out, block);
    std::fclose(seed);
    if (rc) {
        discard(out);
        return rc;
    }
    // A table in the seed wins over the one in the file, and a file that cannot be read just means
    // that the design gets no table.
    if (!block.color_table_present && DGNXreadColorTableFile(s.color_w_path, &block.color_table) == DGNX_OK)
        block.color_table_present = 1;
    if (block.color_table_present) block.color_table.count = colours_in_use(block.color_table);
    s.wdata = block;
    ws.design = std::move(out);
    ws.current = WriteState::kDesign;
    if (type9) *type9 = s.wdata.type9;
    return DGNX_OK;
}

int DGNXcreate_cell_lib(const char* seed_path, const char* new_path) {
    WriteState& ws = wstate();
    if (!seed_path || !name_fits(new_path) || ws.cell.f) return DGNX_BADARG;
    FILE* seed = std::fopen(seed_path, "rb");
    if (!seed) return DGNX_OPENFAIL;
    WriteFile out;
    if (target_taken(new_path, seed) || !create_temp(new_path, out)) {
        std::fclose(seed);
        return DGNX_BADARG;
    }
    int len = 0;
    // An end at this point means an empty library and is returned as an error; inside the loop the
    // same code means that the copy is complete.
    int rc = read_seed_element(seed, ws.buf, &len);
    if (rc == DGNX_OK && (ws.buf[1] & 0x5F) != 5) rc = DGNX_SEEDNOTCELLLIB;
    while (rc == DGNX_OK) {
        if (!write_out(out, ws.buf, size_t(len))) {
            rc = DGNX_WRITEERR;
            break;
        }
        rc = read_seed_element(seed, ws.buf, &len);
        if (rc == DGNX_ENDOFDESIGN) {
            rc = DGNX_OK;
            break;
        }
    }
    std::fclose(seed);
    if (rc) {
        discard(out);
        return rc;
    }
    ws.cell = std::move(out);
    return DGNX_OK;
}

void DGNXset_cur_w_file(const char* name) {
    WriteState& ws = wstate();
    if (!name) return;
    const WriteFile* cur = current_file();
    if (cur && cur->target == name) return;
    // Any other name means the library, whether or not one is open; with none open, current_file
    // then gives null.
    ws.current = ws.design.f && ws.design.target == name ? WriteState::kDesign : WriteState::kCell;
}

int DGNXput_ele(DgnxElem* record, int32_t raw) {
    return put_element(record, raw, false);
}

int DGNXat_offset_put_ele(DgnxElem* record, int32_t offset, int32_t raw) {
    return put_at(offset, record, raw, false);
}

int DGNXat_offset_put_bundle_ele(DgnxElem* record, int32_t offset) {
    return put_at(offset, record, 0, true);
}

int DGNXat_offset_wrt_buf(int32_t offset, const void* bytes, int32_t count) {
    if (count < 0 || (!bytes && count > 0)) return DGNX_BADARG;
    WriteFile* w = current_file();
    if (!w) return DGNX_SEEKERR;
    const long saved = std::ftell(w->f);
    if (saved < 0 || offset < 0 || std::fseek(w->f, offset, SEEK_SET) != 0) return DGNX_SEEKERR;
    const bool ok = write_out(*w, bytes, size_t(count));
    if (std::fseek(w->f, saved, SEEK_SET) != 0) {
        w->failed = true;
        return DGNX_SEEKERR;
    }
    return ok ? DGNX_OK : DGNX_WRITEERR;
}

int DGNXwrite_dummy(int32_t words) {
    if (words < 2 || words > DGNX_MAX_ELEM_WORDS) return DGNX_BADARG;
    WriteFile* w = current_file();
    if (!w) return DGNX_WRITEERR;
    uint8_t* buf = wstate().buf;
    std::memset(buf, 0, size_t(2 * words));
    buf[1] = 0x80;
    put_word_at(buf, 2, uint16_t(words - 2));
    return write_out(*w, buf, size_t(2 * words)) ? DGNX_OK : DGNX_WRITEERR;
}

int32_t DGNXget_w_byte_offset(void) {
    const WriteFile* w = current_file();
    return w ? int32_t(std::ftell(w->f)) : -1;
}

void DGNXfrewind_w(void) {
    if (WriteFile* w = current_file()) std::rewind(w->f);
}

int DGNXfseek_w(int32_t offset) {
    WriteFile* w = current_file();
    return w && offset >= 0 ? std::fseek(w->f, offset, SEEK_SET) : -1;
}

int DGNXwrtEofClose(const DgnxType9* type9) {
    WriteState& ws = wstate();
    WriteFile& w = ws.design;
    if (!w.f) return DGNX_WRITEERR;
    if (ws.current == WriteState::kDesign) ws.current = WriteState::kNone;
    const DgnxGlobalData& d = state().wdata;
    int rc = w.failed ? DGNX_WRITEERR : DGNX_OK;
    // Table, end-of-file word and padding go out at the current position, so a caller who moved it
    // must go back to the end first. The header comes last because patching it moves the position.
    if (rc == DGNX_OK && d.color_table_present) {
        auto ct = std::make_unique<DgnxElem>();
        ct->level = 1;
        ct->type = 5;
        for (int i = 0; i < 3; ++i) {
            ct->range[i] = INT32_MIN;
            ct->range[3 + i] = INT32_MAX;
        }
        ct->properties = 0xC000;
        ct->body.color_table.table = d.color_table;
        std::memset(ct->body.color_table.name, ' ', sizeof ct->body.color_table.name);
        int bytes = 0;
        encode_element(ct.get(), 3, false, false, ws.buf, &bytes);
        if (!write_out(w, ws.buf, size_t(bytes))) rc = DGNX_WRITEERR;
    }
    if (rc == DGNX_OK) {
        std::vector<uint8_t> tail(2 + kPadding, 0);
        tail[0] = tail[1] = 0xFF;
        if (!write_out(w, tail.data(), tail.size())) rc = DGNX_WRITEERR;
    }
    if (rc == DGNX_OK && type9) {
        uint8_t* h = ws.buf;
        // The seek is also what C requires between writing and reading the same stream. A full
        // buffer can be read even when the header is shorter, as the padding has just been
        // written.
        if (std::fseek(w.f, 0, SEEK_SET) != 0 || std::fread(h, 1, kElemBytes, w.f) != size_t(kElemBytes)) {
            rc = DGNX_READERR;
        } else {
            const DgnxType9Body& t = type9->body;
            // Stored with the high word first and each word low byte first: 300 becomes 00 00 2C
            // 01.
            for (int i = 0; i < 3; ++i)
                put_hilo_at(h, 1108 + 4 * i, t.scale[i]);
            std::memcpy(h + 1120, &t.stored1120, 4);
            // In a file that is not three-dimensional z is stored as 0 whatever the caller passed.
            for (int i = 0; i < 3; ++i)
                put_vaxd_at(h, 1240 + 8 * i, i == 2 && d.dimension != 3 ? 0.0 : t.global_origin[i]);
            if (std::fseek(w.f, 0, SEEK_SET) != 0 || !write_out(w, h, kElemBytes)) rc = DGNX_WRITEERR;
        }
    }
    if (rc != DGNX_OK) {
        discard(w);
        return rc;
    }
    return finish(w);
}

int DGNXclose_cell_lib(void) {
    WriteState& ws = wstate();
    WriteFile& w = ws.cell;
    if (ws.current == WriteState::kCell) ws.current = WriteState::kNone;
    if (!w.f) return DGNX_WRITEERR;
    // This word was left out when the seed was copied, so it is written once, after whatever was
    // added.
    static const uint8_t eof[2] = {0xFF, 0xFF};
    if (!write_out(w, eof, sizeof eof)) {
        discard(w);
        return DGNX_WRITEERR;
    }
    return finish(w);
}

int32_t DGNXgetNumWordsInTextString(const DgnxElem* record, int32_t dim) {
    if (!record) return 0;
    const DgnxTextBody& t = record->body.text;
    // Two characters fill a word and an odd one takes a whole word: in 3-D, num_chars 5 and
    // num_enter 1 give 40 + (5 + 3 + 1) / 2 = 44.
    return (dim == 3 ? 40 : 32) + (t.num_chars + 3 * t.num_enter + 1) / 2;
}

DgnxType9* DGNX_getWriteType9(DgnxType9* dst) {
    if (dst) *dst = state().wdata.type9;
    return dst;
}

DgnxGlobalData* DGNX_getWriteGlobalData(DgnxGlobalData* dst) {
    if (dst) *dst = state().wdata;
    return dst;
}

int DGNX_putWriteGlobalData(const DgnxGlobalData* src) {
    if (!src) return DGNX_BADARG;
    state().wdata = *src;
    return DGNX_OK;
}

int32_t DGNX_getWriteFileDim(void) {
    return state().wdata.dimension == 3 ? 3 : 2;
}

int32_t DGNX_getWriteScaleFactor(void) {
    const int32_t* sc = state().wdata.type9.body.scale;
    // Multiplied unsigned so that a large product wraps instead of overflowing a signed integer.
    return int32_t(uint32_t(sc[1]) * uint32_t(sc[2]));
}

int16_t DGNX_getWriteNextTextNodeNum(void) {
    DgnxGlobalData& d = state().wdata;
    d.max_text_node = int16_t(uint16_t(d.max_text_node) + 1);
    return d.max_text_node;
}

int32_t DGNX_getWriteNextGroupNum(void) {
    DgnxGlobalData& d = state().wdata;
    d.max_group = int32_t(uint32_t(d.max_group) + 1);
    return d.max_group;
}

int DGNXtransformWorldToWriteDatabasePts(int32_t n, const double* world, int32_t form, int32_t* ipts,
                                         double* dpts) {
    const bool doubles = (form & 0xFF) != 0;
    if (!world || (doubles ? !dpts : !ipts)) return DGNX_BADARG;
    const double sf = DGNX_getWriteScaleFactor();
    if (sf == 0) return DGNX_BADARG;
    const double* o = state().wdata.type9.body.global_origin;
    // The points are checked in a pass of their own before one is stored, so a refused call leaves
    // ipts unchanged.
    if (!doubles)
        for (int32_t k = 0; k < 3 * n; ++k) {
            const double v = std::trunc(world[k] * sf + o[k % 3]);
            // The negated form also catches NaN, for which both comparisons are false. Cutting
            // comes before the check, so 2147483647.5 is accepted as 2147483647.
            if (!(v >= -2147483648.0 && v <= 2147483647.0)) return DGNX_BADARG;
        }
    for (int32_t k = 0; k < 3 * n; ++k) {
        const double v = world[k] * sf + o[k % 3];
        if (doubles) {
            dpts[k] = v;
        } else {
            ipts[k] = int32_t(std::trunc(v));
        }
    }
    return DGNX_OK;
}

} // extern "C"
