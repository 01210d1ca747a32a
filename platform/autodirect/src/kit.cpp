// The kit's state: open files, the current entity buffers, the installed
// codecs, the handle counters and the test hooks.
#include "sorrelin/autodirect.h"
#include "sorrelin/autodirect/testing.h"
#include "model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <map>
#include <memory>

namespace adk::detail {

namespace {

// One open drawing, parsed whole into d, with the reader's cursors over it. entry and cur point
// into d, so they hold as long as d is left unchanged and the file stays open. The xdata, mline
// and solid cursors belong to cur and start again with each entity delivered.
struct ReadFile {
    Drawing d;
    int table = -1;
    size_t table_pos = 0;
    const TableEntry* entry = nullptr;
    size_t element_pos = 0;
    size_t block_pos = 0;
    long block = -1; // block read last
    long list = -2;  // entity list positioned at: a block's index, -1 the entity section, -2 none
    size_t pos = 0;
    const Entity* cur = nullptr;
    size_t xdata_pos = 0, mlvertex_pos = 0, mlparams_left = 0, solid_pos = 0;
    std::vector<int64_t>
        first_ids; // of each block's entities, then of the entity section, then past the last

    // Gives the list that entity reading is positioned at, or null when there is none, which
    // adk_rd_entity_next reports as the end.
    const std::vector<Entity>* entities() const {
        if (list == -1) return &d.entities;
        if (list >= 0 && static_cast<size_t>(list) < d.blocks.size()) return &d.blocks[list].entities;
        return nullptr;
    }
};

// One file being written. w belongs to the writer behind ops, and destroying this struct does not
// free it; finish or abandon must. Once failed is set, write_call refuses further calls, and
// adk_wrt_close discards the file.
struct WriteFile {
    const AdkWriterOps* ops = nullptr;
    void* w = nullptr;
    uint64_t next_handle = 0;
    bool failed = false;
    // Extended data gathered for the next entity; adk_wrt_entity empties it whether that entity is
    // written or not.
    std::vector<AdkXdataItem> xdata;
};

struct Kit {
    bool running = false;
    bool dxf_reader = false, dwg_reader = false;
    // Both writers may be installed, yet adk_wrt_create accepts just the format chosen last.
    bool writer_dxf = true; // the writer chosen last
    bool dxf_writer = false, dwg_writer = false;
    int digits = 6;
    const AdkWriterOps* dwg_ops = dwg_writer_ops();
    std::map<int32_t, std::unique_ptr<ReadFile>> reads;
    std::map<int32_t, std::unique_ptr<WriteFile>> writes;
    int32_t next_file = 1;
    // A single header and body serve the whole kit. Reading fills them and adk_wrt_entity writes
    // from them, so an entity can go from one file to another without being copied by the caller.
    // Reading from a second file overwrites what the first one delivered.
    AdkEntHeader hdr{};
    AdkEntBody body = zero_body();
    std::string error;
    int32_t fail_write = 0, fail_read = 0;
};

Kit& kit() {
    static Kit* k = new Kit; // outlives static destructors of callers
    return *k;
}

ReadFile* rfile(int32_t file) {
    auto it = kit().reads.find(file);
    return it == kit().reads.end() ? nullptr : it->second.get();
}

WriteFile* wfile(int32_t file) {
    auto it = kit().writes.find(file);
    return it == kit().writes.end() ? nullptr : it->second.get();
}

// Read and write files share one range of numbers, so a number names a single open file. 0 is not
// given out, because the open and create calls return it for failure.
int32_t new_handle() {
    Kit& k = kit();
    while (k.next_file <= 0 || k.reads.count(k.next_file) || k.writes.count(k.next_file))
        k.next_file = k.next_file <= 0 ? 1 : k.next_file + 1;
    return k.next_file++;
}

// Stores the most significant byte first: 0x20 becomes seven zero bytes and then 20.
void put_be(uint8_t* out, uint64_t v) {
    for (int k = 7; k >= 0; --k, v >>= 8)
        out[k] = static_cast<uint8_t>(v & 0xFF);
}

// With n = 3 two calls pass and the third returns true. n is then 0, which switches the hook off
// until it is set again.
bool countdown(int32_t& n) {
    return n > 0 && --n == 0;
}

void set_error(const std::string& why) {
    kit().error = why;
}

// Makes en the current entity and copies its header and body into the kit's shared buffers.
// Resetting the cursors matters: positions left from the entity before would skip or misplace the
// parts of this one.
void deliver(ReadFile& f, const Entity& en) {
    f.cur = &en;
    f.xdata_pos = f.mlvertex_pos = f.mlparams_left = f.solid_pos = 0;
    kit().hdr = en.hdr;
    en.unpack(kit().body);
}

// "ANSI_1252" becomes "CP1252". A name without that prefix, or with nothing after it, falls back
// to CP1252.
std::string iconv_name(std::string_view cp) {
    if (cp.size() > 5 && (cp.substr(0, 5) == "ANSI_" || cp.substr(0, 5) == "ansi_"))
        return "CP" + std::string(cp.substr(5));
    return "CP1252";
}

// Writes one write call through the writer, with the file's failure state.
template <class F> int write_call(int32_t file, F&& call) {
    WriteFile* f = wfile(file);
    if (!f) {
        set_error("unknown write file");
        return -1;
    }
    // The error text is left alone, so adk_last_error still tells why the file first failed,
    // unless another call has set it since.
    if (f->failed) return -1;
    if (countdown(kit().fail_write)) {
        f->failed = true;
        set_error("write failed (test hook)");
        return -1;
    }
    char reason[ADK_REASON_SIZE] = "";
    int rc;
    try {
        rc = call(*f, reason);
    } catch (const std::bad_alloc&) {
        rc = -1;
        std::snprintf(reason, sizeof reason, "out of memory");
    }
    if (rc != 0) {
        f->failed = true;
        set_error(reason[0] ? reason : "write failed");
        return -1;
    }
    return 0;
}

// Runs a call of the kit's interface: no exception leaves it.
template <class R, class F> R guarded(R on_failure, F&& call) {
    try {
        return call();
    } catch (const std::bad_alloc&) {
        set_error("out of memory");
        return on_failure;
    }
}

} // namespace

// Converts one character at a time, so that a character missing from the code page can be replaced
// by an escape without losing the text around it.
std::string utf8_to_codepage(std::string_view s, std::string_view codepage) {
    static auto& converters = *new std::map<std::string, iconv_t>; // kept for the process
    std::string name = iconv_name(codepage);
    auto it = converters.find(name);
    if (it == converters.end()) {
        iconv_t cd = iconv_open(name.c_str(), "UTF-32LE");
        // An unknown code page falls back to CP1252. If that cannot be opened either, the failed
        // value is cached too, and characters outside ASCII are written as escapes.
        if (cd == reinterpret_cast<iconv_t>(-1)) cd = iconv_open("CP1252", "UTF-32LE");
        it = converters.emplace(name, cd).first;
    }
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // n is the number of bytes that follow the lead byte. C3 A9 gives n = 1 and the bits 3,
        // and the loop makes 3 << 6 | 0x29 = 0xE9, an e with acute accent. A stray continuation
        // byte gives -1 and counts as malformed.
        int n = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        uint32_t cp = n == 3 ? c & 7 : n == 2 ? c & 15 : c & 31;
        bool ok = n > 0;
        for (int k = 1; ok && k <= n; ++k) {
            // The length test comes first, so a sequence cut off at the end of the text is not
            // read past it.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Malformed input becomes the replacement character and uses up one byte, so decoding
        // starts again at the very next byte and a valid character there is kept.
        if (!ok) {
            cp = 0xFFFD;
            n = 0;
        }
        i += static_cast<size_t>(n) + 1;
        char buf[8];
        size_t produced = 0;
        if (it->second != reinterpret_cast<iconv_t>(-1)) {
            // The bytes are laid out by hand in little-endian order to match "UTF-32LE" on any
            // machine; naming the order also means that no byte order mark is expected.
            uint8_t in[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), uint8_t(cp >> 24)};
            char* ip = reinterpret_cast<char*>(in);
            size_t il = 4, ol = sizeof buf;
            char* op = buf;
            // The converter is kept between calls, so its state is reset before each character; a
            // failed conversion could otherwise affect the next one.
            iconv(it->second, nullptr, nullptr, nullptr, nullptr);
            if (iconv(it->second, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0)
                produced = sizeof buf - ol;
        }
        if (produced) {
            out.append(buf, produced);
        } else {
            char esc[16];
            // Four is the least number of digits, not the most: U+4E2D under CP1252 gives \U+4E2D,
            // and U+1F600 gives \U+1F600.
            std::snprintf(esc, sizeof esc, "\\U+%04X", static_cast<unsigned>(cp));
            out += esc;
        }
    }
    return out;
}

// Everything not set below is zero. The memcpy lengths include the terminating zero, such as 7 for
// "AC1009", and must change with the text.
void default_header(AdkHeaderVars& h) {
    h = AdkHeaderVars{};
    std::memcpy(h.acadver, "AC1009", 7);
    std::memcpy(h.codepage, "ANSI_1252", 10);
    for (int a = 0; a < 3; ++a)
        h.extmin[a] = 1e20, h.extmax[a] = -1e20;
    h.limmax[0] = 12, h.limmax[1] = 9;
    h.ltscale = 1, h.textsize = 0.2, h.tracewid = 0.05;
    h.handling = 1;
    h.cecolor = 256, h.fillmode = 1, h.lunits = 2, h.luprec = 4, h.tilemode = 1, h.attmode = 1;
    std::memcpy(h.clayer, "0", 2);
    std::memcpy(h.celtype, "BYLAYER", 8);
    std::memcpy(h.textstyle, "STANDARD", 9);
    std::memcpy(h.dimstyle, "STANDARD", 9);
}

} // namespace adk::detail

using namespace adk::detail;

extern "C" {

// A second start without adk_stop in between fails and leaves the running kit as it is.
int adk_start(int32_t nbuffers, int32_t textroom, int32_t handles, int32_t filebuffer) {
    Kit& k = kit();
    if (k.running || nbuffers <= 0 || textroom <= 0 || handles <= 0 || filebuffer <= 0) return -1;
    k.running = true;
    return 0;
}

// Files still being written are abandoned, not finished. That must come before the map is cleared,
// since the map frees the WriteFile but not the writer state it points to. The installed readers
// and writers are forgotten and have to be installed again after the next start.
void adk_stop(void) {
    Kit& k = kit();
    for (auto& [h, f] : k.writes)
        f->ops->abandon(f->w);
    k.writes.clear();
    k.reads.clear();
    k.running = false;
    k.dxf_reader = k.dwg_reader = k.dxf_writer = k.dwg_writer = false;
}

int adk_running(void) {
    return kit().running ? 1 : 0;
}

void adk_install_dwg_reader(void) {
    kit().dwg_reader = true;
}
void adk_install_dxf_reader(void) {
    kit().dxf_reader = true;
}

// Also makes DXF the chosen format, so adk_wrt_create refuses DWG until adk_install_dwg_writer is
// called again. The limit of 16 digits is what the number buffer in the DXF writer is sized for.
int adk_install_dxf_writer(int32_t binary, int32_t digits, int32_t handles) {
    Kit& k = kit();
    if (binary != 0 || digits < 0 || digits > 16 || handles != 1) {
        set_error("DXF writer options not supported");
        return -1;
    }
    k.dxf_writer = true;
    k.writer_dxf = true;
    k.digits = digits;
    return 0;
}

int adk_install_dwg_writer(void) {
    Kit& k = kit();
    if (!k.dwg_ops) {
        set_error("no DWG writer");
        return -1;
    }
    k.writer_dxf = false;
    k.dwg_writer = true;
    return 0;
}

// A null pointer brings the built-in writer back. The table is kept by pointer and must outlive
// the files made with it; files already open keep the table they were created with.
void adk_register_dwg_writer(const AdkWriterOps* ops) {
    kit().dwg_ops = ops ? ops : dwg_writer_ops();
}

// The text belongs to the kit. The pointer is good only until a later call changes the error, so
// copy the text to keep it.
const char* adk_last_error(void) {
    return kit().error.c_str();
}

AdkEntHeader* adk_cur_header(void) {
    return &kit().hdr;
}
AdkEntBody* adk_cur_body(void) {
    return &kit().body;
}

void adk_testing_fail_write(int32_t n) {
    kit().fail_write = n;
}
void adk_testing_fail_read(int32_t n) {
    kit().fail_read = n;
}

// ---- reading -------------------------------------------------------------

int32_t adk_rd_open(const char* path, AdkHeaderVars* hdr) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        Kit& k = kit();
        if (!k.running) {
            set_error("kit not started");
            return 0;
        }
        if (!path) {
            set_error("no path");
            return 0;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            set_error(std::string("cannot open ") + path);
            return 0;
        }
        std::string data;
        try {
            data.assign(std::istreambuf_iterator<char>(in), {});
        } catch (const std::bad_alloc&) {
            set_error("out of memory");
            return 0;
        }
        if (in.bad()) {
            set_error(std::string("cannot read ") + path);
            return 0;
        }
        // The format is judged by the content and not by the name of the file, and the matching
        // reader must have been installed.
        bool dwg = looks_like_dwg(data);
        if (dwg ? !k.dwg_reader : !k.dxf_reader) {
            set_error(dwg ? "no DWG reader installed" : "no DXF reader installed");
            return 0;
        }
        auto f = std::make_unique<ReadFile>();
        std::string reason;
        if (!(dwg ? read_dwg(data, f->d, reason) : read_dxf(data, f->d, reason))) {
            set_error(reason);
            return 0;
        }
        if (hdr) *hdr = f->d.hdr;
        int32_t h = new_handle();
        k.reads.emplace(h, std::move(f));
        set_error("");
        return h;
    });
}

int adk_rd_close(int32_t file) {
    return kit().reads.erase(file) ? 0 : -1;
}

int32_t adk_rd_skipped(int32_t file) {
    ReadFile* f = rfile(file);
    return f ? f->d.skipped : 0;
}

// Starting a table clears entry, so adk_rd_mlstyle_element fails until adk_rd_table_next has
// delivered one.
int adk_rd_table_begin(int32_t file, int32_t type, int32_t* count) {
    ReadFile* f = rfile(file);
    if (!f || type < 0 || type >= ADK_TBL_COUNT) return -1;
    f->table = type;
    f->table_pos = 0;
    f->entry = nullptr;
    if (count) *count = static_cast<int32_t>(f->d.tables[type].size());
    return 0;
}

// Returns 0 with an entry, 1 at the end and -1 on misuse, as the other stepping calls for reading
// do. The elements of the new entry are read from the first one on.
int adk_rd_table_next(int32_t file, AdkTableEntry* entry) {
    ReadFile* f = rfile(file);
    if (!f || f->table < 0 || !entry) return -1;
    const auto& tb = f->d.tables[f->table];
    if (f->table_pos >= tb.size()) return 1;
    f->entry = &tb[f->table_pos++];
    f->element_pos = 0;
    *entry = f->entry->rec;
    return 0;
}

int adk_rd_mlstyle_element(int32_t file, AdkMlstyleElement* element) {
    ReadFile* f = rfile(file);
    if (!f || !f->entry || !element) return -1;
    if (f->element_pos >= f->entry->elements.size()) return 1;
    *element = f->entry->elements[f->element_pos++];
    return 0;
}

int32_t adk_rd_block_count(int32_t file) {
    ReadFile* f = rfile(file);
    return f ? static_cast<int32_t>(f->d.blocks.size()) : 0;
}

int adk_rd_blocks_begin(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f) return -1;
    f->block_pos = 0;
    f->block = -1;
    return 0;
}

// Delivers the header alone and does not move the entity position. Call adk_rd_block_entities next
// to read what the block holds.
int adk_rd_block_next(int32_t file, AdkBlockHeader* block) {
    ReadFile* f = rfile(file);
    if (!f || !block) return -1;
    if (f->block_pos >= f->d.blocks.size()) return 1;
    f->block = static_cast<long>(f->block_pos++);
    *block = f->d.blocks[f->block].hdr;
    return 0;
}

int adk_rd_block_entities(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f || f->block < 0) return -1;
    f->list = f->block;
    f->pos = 0;
    return 0;
}

int adk_rd_block_end(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f) return -1;
    // The entity section, at -1, is left alone, so ending a block does not disturb a reading that
    // has already moved on to it.
    if (f->list >= 0) f->list = -2;
    return 0;
}

int adk_rd_entities_begin(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f) return -1;
    f->list = -1;
    f->pos = 0;
    return 0;
}

int adk_rd_entity_next(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f) return -1;
    if (countdown(kit().fail_read)) {
        set_error("read failed (test hook)");
        return -1;
    }
    const std::vector<Entity>* l = f->entities();
    if (!l || f->pos >= l->size()) return 1;
    deliver(*f, (*l)[f->pos++]);
    return 0;
}

// Packs the list into the upper half and the index into the lower. The 2 added makes the list
// nonnegative, which leaves -1 free for errors: no list gives 0, the entity section at index 0
// gives 1 << 32, and block 3 at index 5 gives (5 << 32) | 5.
int64_t adk_rd_tell(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f) return -1;
    return (static_cast<int64_t>(f->list + 2) << 32) | static_cast<int64_t>(f->pos & 0xFFFFFFFFu);
}

// Takes a value from adk_rd_tell apart again. The index is not compared with the length of the
// list; past the end, adk_rd_entity_next simply returns 1. The current entity stays until the next
// one is delivered.
int adk_rd_seek(int32_t file, int64_t position) {
    ReadFile* f = rfile(file);
    if (!f || position < 0) return -1;
    long list = static_cast<long>(position >> 32) - 2;
    size_t pos = static_cast<size_t>(position & 0xFFFFFFFF);
    if (list < -2 || (list >= 0 && static_cast<size_t>(list) >= f->d.blocks.size())) return -1;
    f->list = list;
    f->pos = pos;
    return 0;
}

// Delivers an entity by its number, counted from 1, and leaves the position just behind it, so
// adk_rd_entity_next goes on with the one that follows.
int adk_rd_entity_by_id(int32_t file, int64_t id) {
    return guarded<int>(-1, [&]() -> int {
        ReadFile* f = rfile(file);
        if (!f) return -1;
        if (countdown(kit().fail_read)) {
            set_error("read failed (test hook)");
            return -1;
        }
        // ids run through the blocks, then the entity section: the first id of
        // each list, searched by halves
        auto& firsts = f->first_ids;
        // Built at the first search and kept, which relies on the lists not changing after the
        // file is read.
        if (firsts.empty()) {
            int64_t next = 1;
            for (const Block& b : f->d.blocks)
                firsts.push_back(next), next += static_cast<int64_t>(b.entities.size());
            firsts.push_back(next);
            firsts.push_back(next + static_cast<int64_t>(f->d.entities.size()));
        }
        if (id >= 1 && id < firsts.back()) {
            // With blocks of 2 and 0 entities and 3 in the section, firsts is 1, 3, 3, 6. For id 3
            // upper_bound stops at the 6, so b is 2, the entity section, and pos is 0. Taking the
            // last of equal firsts is what steps over the empty block.
            size_t b =
                static_cast<size_t>(std::upper_bound(firsts.begin(), firsts.end(), id) - firsts.begin()) - 1;
            const std::vector<Entity>& l = b < f->d.blocks.size() ? f->d.blocks[b].entities : f->d.entities;
            size_t pos = static_cast<size_t>(id - firsts[b]);
            f->list = b < f->d.blocks.size() ? static_cast<long>(b) : -1;
            f->pos = pos + 1;
            deliver(*f, l[pos]);
            return 0;
        }
        set_error("no entity with that id");
        return -1;
    });
}

int adk_rd_xdata_next(int32_t file, AdkXdataItem* item) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur || !item) return -1;
    if (f->xdata_pos >= f->cur->more().xdata.size()) return 1;
    *item = f->cur->more().xdata[f->xdata_pos++];
    return 0;
}

// Reads one value of the current entity by index: which is 0 for knots, 1 for weights, 2 for
// control points and otherwise fit points. For points, out must have room for three doubles.
static int spline_value(int32_t file, int32_t i, double* out, int which) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur || !out || i < 0) return -1;
    const Extras& en = f->cur->more();
    size_t k = static_cast<size_t>(i);
    switch (which) {
    case 0:
        if (k >= en.knots.size()) return -1;
        *out = en.knots[k];
        return 0;
    case 1:
        if (k >= en.weights.size()) return -1;
        *out = en.weights[k];
        return 0;
    case 2:
        if (k >= en.ctrl.size()) return -1;
        std::memcpy(out, en.ctrl[k].data(), 3 * sizeof(double));
        return 0;
    default:
        if (k >= en.fit.size()) return -1;
        std::memcpy(out, en.fit[k].data(), 3 * sizeof(double));
        return 0;
    }
}

int adk_rd_spline_knot(int32_t file, int32_t i, double* v) {
    return spline_value(file, i, v, 0);
}
int adk_rd_spline_weight(int32_t file, int32_t i, double* v) {
    return spline_value(file, i, v, 1);
}
int adk_rd_spline_ctrl(int32_t file, int32_t i, double* p) {
    return spline_value(file, i, p, 2);
}
int adk_rd_spline_fit(int32_t file, int32_t i, double* p) {
    return spline_value(file, i, p, 3);
}

// Refused while parameters of the vertex before are unread, so the caller has to take them all
// with adk_rd_mline_params before moving on.
int adk_rd_mline_vertex(int32_t file, AdkMlineVertex* vertex) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur || !vertex || f->mlparams_left) return -1;
    if (f->mlvertex_pos >= f->cur->more().mlvertices.size()) return 1;
    *vertex = f->cur->more().mlvertices[f->mlvertex_pos];
    f->mlparams_left = f->cur->more().mlparams[f->mlvertex_pos].size();
    ++f->mlvertex_pos;
    return 0;
}

int adk_rd_mline_params(int32_t file, AdkMlineParams* params) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur || !params || f->mlvertex_pos == 0) return -1;
    if (!f->mlparams_left) return 1;
    const auto& lines = f->cur->more().mlparams[f->mlvertex_pos - 1];
    *params = lines[lines.size() - f->mlparams_left--];
    return 0;
}

int adk_rd_solid_rewind(int32_t file) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur) return -1;
    f->solid_pos = 0;
    return 0;
}

int adk_rd_solid_line(int32_t file, char* line, size_t size) {
    ReadFile* f = rfile(file);
    if (!f || !f->cur || !line || size == 0) return -1;
    if (f->solid_pos >= f->cur->more().solidlines.size()) return 1;
    const std::string& s = f->cur->more().solidlines[f->solid_pos];
    // The terminating zero needs room as well, so a line of 10 characters takes a buffer of 11.
    // The position does not move on this failure, and the caller can ask for the same line again
    // with a larger buffer.
    if (s.size() >= size) return -1;
    std::memcpy(line, s.c_str(), s.size() + 1);
    ++f->solid_pos;
    return 0;
}

// ---- writing -------------------------------------------------------------

int32_t adk_wrt_create(const char* path, int32_t version, int32_t dxf, AdkHeaderVars* hdr) {
    return guarded<int32_t>(0, [&]() -> int32_t {
        Kit& k = kit();
        if (!k.running) {
            set_error("kit not started");
            return 0;
        }
        if (!path || version != 4) {
            set_error(path ? "version not written" : "no path");
            return 0;
        }
        const AdkWriterOps* ops = nullptr;
        // The format asked for must be installed and also be the one chosen last; otherwise ops
        // stays null and the call is refused.
        if (dxf && k.dxf_writer && k.writer_dxf) ops = dxf_writer_ops(k.digits);
        if (!dxf && k.dwg_writer && !k.writer_dxf) ops = k.dwg_ops;
        if (!ops) {
            set_error(dxf ? "no DXF writer installed" : "no DWG writer installed");
            return 0;
        }
        if (countdown(k.fail_write)) {
            set_error("write failed (test hook)");
            return 0;
        }
        // every allocation before the file, so that no file is left when one fails
        int32_t h = new_handle();
        auto slot = k.writes.emplace(h, std::make_unique<WriteFile>()).first;
        WriteFile& f = *slot->second;
        char reason[ADK_REASON_SIZE] = "";
        void* w = nullptr;
        try {
            f.xdata.reserve(16);
            w = ops->create(path, reason);
        } catch (...) {
            // The entry has no writer yet, and adk_stop would call abandon through its null ops,
            // so it is removed before the exception goes on to guarded.
            k.writes.erase(slot);
            throw;
        }
        if (!w) {
            k.writes.erase(slot);
            set_error(reason[0] ? reason : "cannot create the file");
            return 0;
        }
        f.ops = ops;
        f.w = w;
        f.next_handle = 0x20;
        if (hdr) default_header(*hdr);
        k.error.clear();
        return h;
    });
}

void adk_wrt_default_header(AdkHeaderVars* hdr) {
    if (hdr) default_header(*hdr);
}

// Shows the next handle without using it up: on a new file it gives 20 hex as often as it is
// asked. adk_wrt_take_handle gives 20, then 21.
int adk_wrt_initial_handle(int32_t file, uint8_t* handle) {
    WriteFile* f = wfile(file);
    if (!f || !handle) return -1;
    put_be(handle, f->next_handle);
    return 0;
}

// Entities are written with the handle found in their header, so the caller takes one here and
// puts it there. Table entries and block headers get theirs from the same counter by themselves.
int adk_wrt_take_handle(int32_t file, uint8_t* handle) {
    WriteFile* f = wfile(file);
    if (!f || !handle) return -1;
    put_be(handle, f->next_handle++);
    return 0;
}

int adk_wrt_header(int32_t file, const AdkHeaderVars* hdr, int32_t flag) {
    if (!hdr) return -1;
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->header(f.w, hdr, flag, r); });
}

int adk_wrt_section(int32_t file, const char* name) {
    if (!name) return -1;
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->section(f.w, name, r); });
}

int adk_wrt_end_section(int32_t file) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->end_section(f.w, r); });
}

int adk_wrt_table_begin(int32_t file, int32_t type, int32_t count) {
    if (type < 0 || type > 7 || count < 0) return -1;
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->table_begin(f.w, type, count, r); });
}

int adk_wrt_table_entry(int32_t file, const AdkTableEntry* entry) {
    if (!entry) return -1;
    WriteFile* wf = wfile(file);
    // Checked outside write_call, so a refusal neither marks the file as failed nor uses up a
    // handle. A writer may leave this check out, hence the test for null.
    if (wf && !wf->failed && wf->ops->check_table_entry) {
        char reason[ADK_REASON_SIZE] = "";
        if (wf->ops->check_table_entry(wf->w, entry, reason) != 0) {
            set_error(reason[0] ? reason : "table entry refused");
            return -1; // refused: the file stays sound
        }
    }
    return write_call(file, [&](WriteFile& f, char* r) {
        uint8_t h[8];
        put_be(h, f.next_handle++);
        return f.ops->table_entry(f.w, entry, h, r);
    });
}

int adk_wrt_table_end(int32_t file) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->table_end(f.w, r); });
}

int adk_wrt_blocks_begin(int32_t file) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->blocks_begin(f.w, r); });
}

int adk_wrt_block_header(int32_t file, const AdkBlockHeader* block) {
    if (!block) return -1;
    return write_call(file, [&](WriteFile& f, char* r) {
        uint8_t h[8];
        put_be(h, f.next_handle++);
        return f.ops->block_header(f.w, block, h, r);
    });
}

int adk_wrt_block_headers_end(int32_t file) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->block_headers_end(f.w, r); });
}

int adk_wrt_block_begin(int32_t file, int32_t index) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->block_begin(f.w, index, r); });
}

int adk_wrt_entities_begin(int32_t file) {
    return write_call(file, [&](WriteFile& f, char* r) { return f.ops->entities_begin(f.w, r); });
}

int adk_wrt_xdata_begin(int32_t file) {
    return write_call(file, [&](WriteFile& f, char*) {
        f.xdata.clear();
        return 0;
    });
}

int adk_wrt_xdata_item(int32_t file, const AdkXdataItem* item) {
    if (!item) return -1;
    return write_call(file, [&](WriteFile& f, char*) {
        f.xdata.push_back(*item);
        return 0;
    });
}

int adk_wrt_check_entity(int32_t file, const AdkEntHeader* header, const AdkEntBody* body) {
    WriteFile* f = wfile(file);
    if (!f || !header || !body) return -1;
    char reason[ADK_REASON_SIZE] = "";
    if (f->ops->check_entity(f->w, header, body, reason) != 0) {
        set_error(reason[0] ? reason : "entity refused");
        return -1;
    }
    return 0;
}

// Writes the entity in the kit's shared buffers together with the extended data gathered since the
// last one. The data is cleared on each way out, so it cannot attach itself to the following
// entity.
int adk_wrt_entity(int32_t file) {
    Kit& k = kit();
    WriteFile* f = wfile(file);
    if (f && !f->failed && adk_wrt_check_entity(file, &k.hdr, &k.body) != 0) {
        f->xdata.clear();
        return -1; // refused: the file stays sound
    }
    int rc = write_call(file, [&](WriteFile& wf, char* r) {
        return wf.ops->entity(wf.w, &k.hdr, &k.body, wf.xdata.data(), static_cast<int32_t>(wf.xdata.size()),
                              r);
    });
    if (f) f->xdata.clear();
    return rc;
}

int adk_wrt_close(int32_t file) {
    Kit& k = kit();
    auto it = k.writes.find(file);
    if (it == k.writes.end()) {
        set_error("unknown write file");
        return -1;
    }
    // The file leaves the map before anything else can fail, so its number is invalid after this
    // call whatever the result.
    std::unique_ptr<WriteFile> f = std::move(it->second);
    k.writes.erase(it);
    if (!f->failed && countdown(k.fail_write)) {
        f->failed = true;
        set_error("write failed (test hook)");
    }
    // A file that failed earlier is discarded here, and the error text from that failure is left
    // for the caller. Closing is still needed after a failure, as it frees the writer.
    if (f->failed) {
        f->ops->abandon(f->w);
        return -1;
    }
    uint8_t next[8];
    // The first unused handle, from which the DXF writer makes sure that $HANDSEED lies above
    // those given out.
    put_be(next, f->next_handle);
    char reason[ADK_REASON_SIZE] = "";
    int rc;
    try {
        rc = f->ops->finish(f->w, next, reason);
    } catch (const std::bad_alloc&) {
        f->ops->abandon(f->w); // the writer frees its state only once it has written all
        std::snprintf(reason, sizeof reason, "out of memory");
        rc = -1;
    }
    // finish has already released the writer when it returns a failure, so there is no abandon
    // here, unlike after the exception above.
    if (rc != 0) {
        set_error(reason[0] ? reason : "close failed");
        return -1;
    }
    return 0;
}

} // extern "C"
