// Library state, the read file with its pre-scan and index, and element reading.
#include "detail.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dgnxfer::detail {

// The one State is built at the first call and returned by each later one, so the open file, read
// buffer, global data and position stack carry over between the C entry points.
State& state() {
    static State s;
    return s;
}

// Frees the heap text of an attribute record. The word at byte 38 of stored is the value kind;
// only kind 1 has text, and freeing under another kind would hand number bytes to free. Nulling
// the pointer makes a second call harmless.
void release_record(DgnxElem* rec) {
    if ((rec->type & 0x7F) == DGNX_ATTRIBUTE && word_at(rec->body.attribute.stored, 38) == 1) {
        std::free(rec->body.attribute.value.text);
        rec->body.attribute.value.text = nullptr;
    }
}

} // namespace dgnxfer::detail

using namespace dgnxfer::detail;

namespace {

constexpr int kIndexFirst = 1000;

// Bits are numbered from the low end of each byte: n = 10 is bit 2 of byte 1. The caller keeps n
// inside the mask.
bool mask_bit(const uint8_t* mask, int n) {
    return (mask[n / 8] >> (n % 8)) & 1;
}

bool graphic_type(int t) {
    return t == 3 || t == 4 || t == 6 || (t >= 11 && t <= 19) || t == 21 || (t >= 23 && t <= 28) || t == 33 ||
           t == 35 || t == 36 || t == 58 || t == 59 || (t >= 87 && t <= 90);
}

// Frees the index and both lists but leaves num_elements and num_groups as they were, so callers
// reset the whole struct straight afterwards. Each next pointer is read before its node is freed.
void free_read_lists(DgnxGlobalData& d) {
    std::free(d.index);
    d.index = nullptr;
    d.index_capacity = 0;
    for (DgnxSharedCellNode* n = d.shared_cells; n;) {
        DgnxSharedCellNode* next = n->next;
        std::free(n);
        n = next;
    }
    d.shared_cells = nullptr;
    for (DgnxGroupNode* n = d.groups; n;) {
        DgnxGroupNode* next = n->next;
        std::free(n);
        n = next;
    }
    d.groups = nullptr;
}

// Reads the next usable element into buf, which must hold 2 * DGNX_MAX_ELEM_WORDS bytes. The
// second header word counts the words after the 4-byte header. Elements with the top bit of byte 1
// set, or too long for the buffer, are passed over. offset, if given, receives the start of the
// element returned, not of one skipped.
int read_one(uint8_t* buf, FILE* f, int32_t* offset) {
    for (;;) {
        const long pos = std::ftell(f);
        uint8_t hdr[4];
        const size_t got = std::fread(hdr, 1, 4, f);
        if (got < 4) {
            // The end marker may be the last two bytes of the file, where a 4-byte read comes up
            // short; the test below takes a marker with more bytes behind it.
            if (got == 2 && hdr[0] == 0xFF && hdr[1] == 0xFF) return DGNX_ENDOFDESIGN;
            return std::feof(f) ? DGNX_PREMATUREEOF : DGNX_READERR;
        }
        if (word_at(hdr, 0) == 0xFFFF) return DGNX_ENDOFDESIGN;
        const unsigned wtf = word_at(hdr, 2);
        if (!(hdr[1] & 0x80) && wtf <= DGNX_MAX_ELEM_WORDS - 2) {
            std::memcpy(buf, hdr, 4);
            if (std::fread(buf + 4, 1, 2 * wtf, f) < 2 * wtf)
                return std::feof(f) ? DGNX_PREMATUREEOF : DGNX_READERR;
            if (offset) *offset = int32_t(pos);
            return DGNX_OK;
        }
        // Seeking past the end of the file can succeed, so a skipped element that is cut short
        // shows up as DGNX_PREMATUREEOF at the next header read.
        if (std::fseek(f, long(2 * wtf), SEEK_CUR) != 0) return DGNX_READERR;
    }
}

// Types 33, 35 and 36 keep their id at a fixed byte; the default case looks for it in the
// attribute linkages, so decode_header must have run. 0 stands for no id, also when the field is
// not wholly inside the element: type 33 needs at least 120 bytes.
int32_t element_id(const ElemBytes& e, const DgnxElem* rec) {
    auto stored_id = [&](int off) { return off + 4 <= e.len ? int32_t(le32_at(e.b, off)) : 0; };
    switch (rec->type & 0x7F) {
    case 33:
        return stored_id(116);
    case 35:
        return stored_id(160);
    case 36:
        return stored_id(104);
    case 34:
    case 37:
        return 0;
    default: {
        int32_t pos = 0;
        return DGNX_analyzeLinkage(rec, 1, &pos) == 0 ? int32_t(le32_at(rec->attr_data, pos)) : 0;
    }
    }
}

// Ends of the pre-scan's lists and the group node of each group number, so
// that every element is taken up in constant time.
struct ScanLists {
    DgnxSharedCellNode** cell_tail = nullptr;
    DgnxGroupNode** group_tail = nullptr;
    DgnxGroupNode** by_group = nullptr; // 65536 entries, made at the first group
};
// Valid only between start_scan and end_scan. The tails point at the list heads inside the global
// data or at the next field of the last node, so that struct must not be reset or its lists freed
// in between.
ScanLists scan;

void start_scan(DgnxGlobalData& d) {
    std::free(scan.by_group);
    scan = ScanLists{&d.shared_cells, &d.groups, nullptr};
}

void end_scan() {
    std::free(scan.by_group);
    scan = ScanLists{};
}

// Counts one more element of a group, appending a node at the first sighting, so the list keeps
// the order of first appearance. The unsigned cast turns group -1 into slot 65535. False means
// that memory ran out.
bool count_group(DgnxGlobalData& d, int16_t group) {
    if (!scan.by_group) {
        scan.by_group = static_cast<DgnxGroupNode**>(std::calloc(65536, sizeof(DgnxGroupNode*)));
        if (!scan.by_group) return false;
    }
    DgnxGroupNode*& slot = scan.by_group[uint16_t(group)];
    if (slot) {
        ++slot->count;
        return true;
    }
    DgnxGroupNode* n = static_cast<DgnxGroupNode*>(std::calloc(1, sizeof(DgnxGroupNode)));
    if (!n) return false;
    n->group = group;
    n->count = 1;
    *scan.group_tail = slot = n;
    scan.group_tail = &n->next;
    ++d.num_groups;
    return true;
}

// Appends the element to the index in file order and updates the highest id, the design range and
// the group counts. It runs before the filter, so elements that are filtered out are indexed too.
bool index_element(DgnxGlobalData& d, const ElemBytes& e, const DgnxElem* rec, int32_t offset) {
    if (d.num_elements >= d.index_capacity) {
        // Geometric growth keeps the copying linear in the element count.
        const size_t cap = d.index_capacity ? std::min<size_t>(2 * size_t(d.index_capacity), INT32_MAX)
                                            : size_t(kIndexFirst);
        // Capacity goes 1000, 2000, 4000 and so on up to INT32_MAX; at that limit a full index
        // cannot grow and the element is refused.
        if (cap <= size_t(d.num_elements)) return false;
        // The result is held apart so that on failure d.index still owns the old block.
        void* grown = std::realloc(d.index, cap * sizeof(DgnxIndexEntry));
        if (!grown) return false;
        d.index = static_cast<DgnxIndexEntry*>(grown);
        d.index_capacity = int32_t(cap);
    }
    const int32_t id = element_id(e, rec);
    d.index[d.num_elements] = DgnxIndexEntry{id, offset, d.num_elements};
    ++d.num_elements;
    // Ids compare as unsigned, so one with the top bit set ranks above the rest instead of
    // counting as negative.
    if (uint32_t(id) > uint32_t(d.max_id)) d.max_id = id;
    if (graphic_type(rec->type & 0x7F)) {
        DGNXaccumulate_range(rec->range, d.design_range);
        if (rec->graphic_group != 0 && !count_group(d, rec->graphic_group)) return false;
    }
    return true;
}

// The set filter bits are combined with AND; a filter of 0 lets everything through.
bool passes(const DgnxLocateCriteria& c, const DgnxElem* rec) {
    if (c.filter == 0) return true;
    const int type = rec->type & 0x7F;
    // Types from 80 up fail a type filter whatever its mask says, so raster types 87 to 90 are
    // seen only without one.
    if ((c.filter & DGNX_LOCATE_TYPE) && (type >= 80 || !mask_bit(c.type_mask, type))) return false;
    if ((c.filter & DGNX_LOCATE_LEVEL) && !mask_bit(c.level_mask, rec->level & 0x3F)) return false;
    if ((c.filter & DGNX_LOCATE_CLASS) && !mask_bit(c.class_mask, rec->properties & 0xF)) return false;
    if ((c.filter & DGNX_LOCATE_RANGE) && !DGNXis_within_range(c.range, rec->range)) return false;
    return true;
}

// What the pre-scan takes from the elements its filter lets through.
void prescan_take(DgnxGlobalData& d, const DgnxElem* rec) {
    const int type = rec->type & 0x7F, level = rec->level & 0x3F;
    if (type == 5 && level == 1) {
        d.color_table = rec->body.color_table.table;
        d.color_table_present = 1;
    } else if (type == 10 && level == 0) {
        const DgnxLevelSymbologyBody& l = rec->body.level_symbology;
        // Levels run from 1 to 63; slot 0 keeps the zero it got at the reset.
        for (int i = 1; i < 64; ++i)
            d.level_symbology[i] = int16_t(l.symbology[i]);
        // Bit 0 works the other way round from bits 1 and 2: switches = 1 turns all three
        // overrides off, switches = 6 turns all three on.
        d.style_override = (l.switches & 1) ? 0 : 1;
        d.weight_override = (l.switches >> 1) & 1;
        d.color_override = (l.switches >> 2) & 1;
        d.level_symbology_present = 1;
    } else if (type == 66 && level == 9) {
        for (int v = 0; v < 8; ++v)
            d.view_fill[v] = rec->body.view_info.views[v].stored[0] & 1;
    } else if (type == 34) {
        DgnxSharedCellNode* n = static_cast<DgnxSharedCellNode*>(std::calloc(1, sizeof(DgnxSharedCellNode)));
        if (!n) return;
        // A name of 16 characters has no terminator among the copied bytes, so the lookup compares
        // at most 16.
        std::memcpy(n->name, rec->body.shared_cell.tail + 16, 16);
        // DGNXget_ele has just indexed this element, so its entry is the last one. This holds only
        // while the index is still unsorted.
        n->offset = d.index[d.num_elements - 1].offset;
        *scan.cell_tail = n;
        scan.cell_tail = &n->next;
    }
}

// Walks the whole file once through DGNXget_ele to build the index, the lists and the tables, then
// puts the file position back. The first element returned must be type 9, otherwise the result is
// DGNX_BADARG.
int prescan(State& s) {
    FILE* f = s.rfile;
    const long pos = std::ftell(f);
    std::rewind(f);
    DgnxGlobalData& d = s.rdata;
    // The lists must go before the struct is overwritten, or their pointers are lost; start_scan
    // comes after the reset because it takes addresses inside the struct.
    free_read_lists(d);
    d = DgnxGlobalData{};
    DGNXinit_range(d.design_range);
    start_scan(d);
    d.prescan_active = 1;
    auto rec = std::make_unique<DgnxElem>();
    int rc = DGNXget_ele(rec.get(), 0);
    const bool type9 = rc == DGNX_OK && (rec->type & 0x7F) == 9;
    if (rc == DGNX_OK && !type9) release_record(rec.get());
    if (type9) {
        // Relies on DgnxType9 having the same layout as the front of DgnxElem.
        std::memcpy(&d.type9, rec.get(), sizeof(DgnxType9));
        d.dimension = (rec->level >> 6) == 3 ? 3 : 0;
        d.criteria = DgnxLocateCriteria{};
        // From here only the four types that prescan_take uses are decoded. Type 34, for example,
        // is bit 2 of mask byte 4.
        d.criteria.filter = DGNX_LOCATE_TYPE;
        for (int t : {5, 10, 34, 66})
            d.criteria.type_mask[t / 8] |= uint8_t(1 << (t % 8));
        // Any nonzero code ends the walk, and what was indexed up to then is kept.
        while ((rc = DGNXget_ele(rec.get(), 0)) == DGNX_OK) {
            prescan_take(d, rec.get());
            release_record(rec.get());
        }
        if (!d.color_table_present && DGNXreadColorTableFile(s.color_path, &d.color_table) == DGNX_OK)
            d.color_table_present = 1;
        // The binary search in DGNXget_ele_from_id needs this unsigned order. Equal ids stay in
        // file order, so the search lands on the first of them.
        std::sort(d.index, d.index + d.num_elements, [](const DgnxIndexEntry& a, const DgnxIndexEntry& b) {
            return uint32_t(a.id) != uint32_t(b.id) ? uint32_t(a.id) < uint32_t(b.id)
                                                    : a.sequence < b.sequence;
        });
    } else { // a file without its header: nothing of it is kept
        free_read_lists(d);
        d = DgnxGlobalData{};
    }
    // Without these resets later reads would return only the four scanned types and would go on
    // adding to the index.
    d.criteria = DgnxLocateCriteria{};
    d.prescan_active = 0;
    end_scan();
    // A low above its high means that no element extended the range, which is then reported as all
    // zeros.
    for (int i = 0; i < 3; ++i)
        if (d.design_range[i] > d.design_range[3 + i]) {
            std::fill(d.design_range, d.design_range + 6, 0);
            break;
        }
    // The seek also clears the end-of-file flag left by the walk.
    if (std::fseek(f, pos, SEEK_SET) != 0) return DGNX_SEEKERR;
    return type9 ? DGNX_OK : DGNX_BADARG;
}

// Entries hold the FILE pointer itself, so they must not outlive the file: a later pop would bring
// back a closed one.
void drop_stack_entries(State& s, FILE* f) {
    std::erase_if(s.stack, [f](const DgnxFileStatus& e) { return e.file == f; });
}

} // namespace

extern "C" {

// dir is put in front of the file names without a separator, so it must end with one: "res/" gives
// "res/color.tbl". The length test uses the longest of the three names, which leaves dir at most
// 244 characters.
int DGNX_initialize(const char* dir) {
    if (!dir || std::strlen(dir) + std::strlen("color_w.tbl") > 255) return DGNX_BADARG;
    State& s = state();
    // Closing comes before the resets because it frees the lists through rdata.
    DGNXclose_dgnx_file();
    discard_write_files();
    DGNX_shutdown();
    s.stack.clear();
    s.rdata = DgnxGlobalData{};
    s.wdata = DgnxGlobalData{};
    s.rdata.dimension = 3;
    s.wdata.dimension = 3;
    s.dim_from_type9 = false;
    s.rlen = 0;
    std::snprintf(s.color_path, sizeof s.color_path, "%scolor.tbl", dir);
    std::snprintf(s.color_w_path, sizeof s.color_w_path, "%scolor_w.tbl", dir);
    std::snprintf(s.seed_path, sizeof s.seed_path, "%sseed3d.dgn", dir);
    return DGNX_OK;
}

void DGNX_shutdown(void) {
    State& s = state();
    std::free(s.fonts);
    s.fonts = nullptr;
    s.num_fonts = 0;
}

// The new file is opened before the old one is closed, so a path that fails leaves the current
// file in use. If the pre-scan fails, the new file stays open until the next close or open.
int DGNXopen_dgnx_file(const char* path) {
    if (!path || std::strlen(path) > 1023) return DGNX_BADARG;
    FILE* f = std::fopen(path, "rb");
    if (!f) return DGNX_OPENFAIL;
    State& s = state();
    DGNXclose_dgnx_file();
    s.rfile = f;
    std::strcpy(s.rname, path);
    s.dim_from_type9 = false;
    return prescan(s);
}

int DGNXclose_dgnx_file(void) {
    State& s = state();
    if (!s.rfile) return DGNX_OK;
    std::fflush(s.rfile);
    std::fclose(s.rfile);
    drop_stack_entries(s, s.rfile);
    free_read_lists(s.rdata);
    s.rdata = DgnxGlobalData{};
    s.rfile = nullptr;
    s.rname[0] = '\0';
    return DGNX_OK;
}

// Works on the caller's stream alone, without the index, the filter or the library state. buffer
// must hold 2 * DGNX_MAX_ELEM_WORDS bytes.
int DGNXread_one_ele(void* buffer, void* stream) {
    if (!buffer || !stream) return DGNX_BADARG;
    return read_one(static_cast<uint8_t*>(buffer), static_cast<FILE*>(stream), nullptr);
}

// Reads on until an element passes the criteria and, unless raw is set, has a decoder. The record
// is zeroed for each element tried, so the caller must free an attribute's text before reusing it.
int DGNXget_ele(DgnxElem* record, int32_t raw) {
    State& s = state();
    if (!record || !s.rfile) return DGNX_BADARG;
    DgnxGlobalData& d = s.rdata;
    for (;;) {
        int32_t offset = 0;
        const int rc = read_one(s.rbuf, s.rfile, &offset);
        if (rc) return rc;
        s.rlen = 2 * (word_at(s.rbuf, 2) + 2);
        // Clears what a longer element left behind, so that a decoder reading past the end sees
        // zeros.
        std::memset(s.rbuf + s.rlen, 0, sizeof s.rbuf - size_t(s.rlen));
        s.roffset = offset;
        std::memset(record, 0, sizeof *record);
        const ElemBytes e{s.rbuf, s.rlen};
        decode_header(e, record);
        if (d.prescan_active && !index_element(d, e, record, offset)) return DGNX_BADARG;
        if (!passes(d.criteria, record)) continue;
        if (raw) {
            std::memcpy(record->body.raw, s.rbuf + 4, size_t(s.rlen - 4));
            return DGNX_OK;
        }
        const int type = record->type & 0x7F;
        // Only the first header decoded after an open sets the dimension; a later type 9 element
        // leaves it alone.
        if (type == 9 && !s.dim_from_type9) {
            d.dimension = (record->level >> 6) == 3 ? 3 : 0;
            s.dim_from_type9 = true;
        }
        if (decode_body(e, d.dimension == 3 ? 3 : 2, record)) return DGNX_OK;
    }
}

void DGNXlocate_load(const DgnxLocateCriteria* criteria) {
    state().rdata.criteria = criteria ? *criteria : DgnxLocateCriteria{};
}

// offset must be the start of an element. The loaded criteria still apply, so if they turn that
// element away the read goes on to the next one that passes. The file position is restored
// afterwards.
int DGNXat_offset_get_ele(int32_t offset, int32_t raw, DgnxElem* record) {
    State& s = state();
    if (!record || offset < 0) return DGNX_BADARG;
    if (!s.rfile) return DGNX_SEEKERR;
    const long saved = std::ftell(s.rfile);
    if (saved < 0 || std::fseek(s.rfile, offset, SEEK_SET) != 0) return DGNX_SEEKERR;
    const int rc = DGNXget_ele(record, raw);
    if (std::fseek(s.rfile, saved, SEEK_SET) != 0) return DGNX_SEEKERR;
    return rc;
}

// key is an id or, when by_id is 0, the zero-based place in the file, where the header is 0.
int DGNXget_ele_from_id(int32_t key, int32_t by_id, int32_t /*unused*/, int32_t raw, DgnxElem* record) {
    const DgnxGlobalData& d = state().rdata;
    if (!record || d.num_elements <= 0) return DGNX_BADARG;
    const DgnxIndexEntry* begin = d.index;
    const DgnxIndexEntry* end = begin + d.num_elements;
    const DgnxIndexEntry* found = end;
    if (by_id) {
        const DgnxIndexEntry* it =
            std::lower_bound(begin, end, uint32_t(key),
                             [](const DgnxIndexEntry& e, uint32_t k) { return uint32_t(e.id) < k; });
        if (it != end && uint32_t(it->id) == uint32_t(key)) found = it;
    } else {
        // The index is sorted by id, so a sequence number has to be searched for one entry at a
        // time.
        found = std::find_if(begin, end, [key](const DgnxIndexEntry& e) { return e.sequence == key; });
    }
    if (found == end) return DGNX_BADARG;
    return DGNXat_offset_get_ele(found->offset, raw, record);
}

int DGNXpush_file_status(void) {
    State& s = state();
    if (!s.rfile) return DGNX_BADARG;
    DgnxFileStatus e = {};
    e.file = s.rfile;
    e.offset = int32_t(std::ftell(s.rfile));
    std::memcpy(e.name, s.rname, sizeof e.name);
    s.stack.push_back(e);
    return DGNX_OK;
}

// Closing a file drops its entries, so the pointer restored here belongs to a file that is still
// open.
int DGNXpop_file_status(void) {
    State& s = state();
    if (s.stack.empty()) return DGNX_BADARG;
    const DgnxFileStatus e = s.stack.back();
    s.stack.pop_back();
    s.rfile = static_cast<FILE*>(e.file);
    std::memcpy(s.rname, e.name, sizeof s.rname);
    return std::fseek(s.rfile, e.offset, SEEK_SET) != 0 ? DGNX_SEEKERR : DGNX_OK;
}

int32_t DGNXget_r_byte_offset(void) {
    FILE* f = state().rfile;
    return f ? int32_t(std::ftell(f)) : -1;
}

void DGNXfrewind_r(void) {
    if (FILE* f = state().rfile) std::rewind(f);
}

int DGNXfseek_r(int32_t offset) {
    FILE* f = state().rfile;
    return f ? std::fseek(f, offset, SEEK_SET) : -1;
}

void DGNXfreeDgnxElem(DgnxElem* /*record*/) {}

DgnxType9* DGNX_getReadType9(DgnxType9* dst) {
    if (dst) *dst = state().rdata.type9;
    return dst;
}

// The copy is shallow: its index and list pointers still belong to the library and dangle once the
// file is closed or another is opened.
DgnxGlobalData* DGNX_getReadGlobalData(DgnxGlobalData* dst) {
    if (dst) *dst = state().rdata;
    return dst;
}

int DGNX_getReadDgnRange(int32_t* range) {
    if (!range) return DGNX_BADARG;
    std::memcpy(range, state().rdata.design_range, sizeof state().rdata.design_range);
    return DGNX_OK;
}

int32_t DGNX_getReadFileDim(void) {
    return state().rdata.dimension == 3 ? 3 : 2;
}

int32_t DGNX_getReadNumElements(void) {
    return state().rdata.num_elements;
}

// The product is taken unsigned so that a large one wraps instead of overflowing; 12 and 1000 give
// 12000.
int32_t DGNX_getReadScaleFactor(void) {
    const int32_t* sc = state().rdata.type9.body.scale;
    return int32_t(uint32_t(sc[1]) * uint32_t(sc[2]));
}

int DGNX_getReadSharedCellOffset(const char* name, int32_t* offset) {
    if (!name || !offset || std::strlen(name) > 16) return DGNX_BADARG;
    for (const DgnxSharedCellNode* n = state().rdata.shared_cells; n; n = n->next)
        if (std::strncmp(n->name, name, 16) == 0) {
            *offset = n->offset;
            return DGNX_OK;
        }
    return DGNX_BADARG;
}

int32_t DGNXgetNumberOfGroups(void) {
    return state().rdata.num_groups;
}

// Both arrays need room for DGNXgetNumberOfGroups entries. A file without groups gives
// DGNX_BADARG.
int DGNXgetGroupInfo(int16_t* groups, int32_t* counts) {
    const DgnxGroupNode* n = state().rdata.groups;
    if (!groups || !counts || !n) return DGNX_BADARG;
    for (int i = 0; n; n = n->next, ++i) {
        groups[i] = n->group;
        counts[i] = n->count;
    }
    return DGNX_OK;
}

// Each call raises the stored maximum, so repeated calls give successive ids. Opening a file
// starts again from the highest id found in it.
int32_t DGNX_getReadNextAssocId(void) {
    DgnxGlobalData& d = state().rdata;
    d.max_id = int32_t(uint32_t(d.max_id) + 1);
    return d.max_id;
}

// Exactly one of ipts and dpts must be given, as packed x, y, z triples even for a 2-D file. Each
// coordinate becomes (p - origin) / scale: with origin 0 and scale 12000, 6000 gives 0.5. out may
// be the dpts array itself.
int DGNXtransformReadDatabasePtsToWorld(int32_t n, const int32_t* ipts, const double* dpts, double* out) {
    if (!ipts == !dpts || !out) return DGNX_BADARG;
    const int32_t sf = DGNX_getReadScaleFactor();
    if (sf == 0) return DGNX_BADARG;
    const double* o = state().rdata.type9.body.global_origin;
    const double inv = 1.0 / sf;
    // A 2-D file has no z: whatever z origin its header states (writers put
    // one there), its points lie at z = 0.
    const int axes = DGNX_getReadFileDim() == 3 ? 3 : 2;
    for (int32_t k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) {
            const double p = ipts ? double(ipts[3 * k + i]) : dpts[3 * k + i];
            out[3 * k + i] = i < axes ? (p - o[i]) * inv : 0.0;
        }
    return DGNX_OK;
}

} // extern "C"
