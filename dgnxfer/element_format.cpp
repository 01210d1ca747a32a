// Element header, the design-file header, linkages and type names.
#include "detail.h"

namespace dgnxfer::detail {

// The length comes from two header words: the words to follow at byte 2 and the attribute index at
// byte 30. With 28 words to follow and index 10 it is (28 - 10) x 2 - 28 = 8 bytes. Types that
// keep no attribute index there return 0 before the sum, and a negative result or one longer than
// the element also counts as none.
int attr_bytes(const ElemBytes& e) {
    const int type = e.b[1] & 0x7F, level = e.b[0] & 0x3F;
    if (type == 1 || type == 8 || type == 9 || type == 10 || (type == 5 && (level == 9 || level == 10)))
        return 0;
    const int len = (int(word_at(e.b, 2)) - int(word_at(e.b, 30))) * 2 - 28;
    return len >= 0 && len <= kElemBytes && len <= e.len ? len : 0;
}

void decode_header(const ElemBytes& e, DgnxElem* rec) {
    // Level and type keep their high bits here, so code that compares them masks with 0x3F and
    // 0x7F first.
    rec->level = e.b[0];
    rec->type = e.b[1];
    rec->words_to_follow = word_at(e.b, 2);
    // Range values are stored with the sign bit inverted, so stored 0x80000000 reads as 0 and
    // stored 0 reads as the lowest int32.
    for (int i = 0; i < 6; ++i)
        rec->range[i] = toggled_hilo_at(e.b, 4 + 4 * i);
    rec->graphic_group = int16_t(word_at(e.b, 28));
    rec->attr_index = int16_t(word_at(e.b, 30));
    rec->properties = word_at(e.b, 32);
    rec->symbology = word_at(e.b, 34);
    const int len = attr_bytes(e);
    rec->attr_len = len > DGNX_MAX_ATTR_BYTES ? DGNX_MAX_ATTR_BYTES : len;
    // Attribute data ends where the element ends, so its start is counted back from e.len;
    // attr_bytes has made sure that this is not negative. A block over the record's limit loses
    // its tail, not its head. With no attribute data the old contents of attr_data stay, and only
    // attr_len tells.
    if (len > 0) std::memcpy(rec->attr_data, e.b + e.len - len, size_t(rec->attr_len));
}

void decode_type9(const ElemBytes& e, DgnxType9Body* t) {
    const uint8_t* b = e.b;
    // The offsets are fixed and reach byte 1535 without a look at e.len, so `b` must be the full
    // element buffer with zeros after the element.
    t->uor_conversion = vaxd_at(b, 152);
    for (int i = 0; i < 3; ++i)
        t->scale[i] = hilo_at(b, 1108 + 4 * i);
    t->stored1120 = stored32_at(b, 1120);
    for (int i = 0; i < 6; ++i)
        t->range[i] = toggled_hilo_at(b, 1216 + 4 * i);
    for (int i = 0; i < 3; ++i)
        t->global_origin[i] = vaxd_at(b, 1240 + 8 * i);
    t->value1188 = int16_t(word_at(b, 1188));
    // The order of the positions is the order of the output slots, not of the file: slot 4 comes
    // from byte 1534 and slot 6 from byte 1535. Sorting the table would move values between slots.
    static const int byte_pos[7] = {1202, 1203, 1205, 1207, 1534, 1209, 1535};
    for (int i = 0; i < 7; ++i)
        t->bytes[i] = b[byte_pos[i]];
    for (int v = 0; v < 8; ++v) {
        // View records are 118 bytes each from byte 46, so view 1 starts at 164 and view 7 at 872.
        // The last field, at o + 114, is four bytes long and ends the record exactly.
        const int o = 46 + 118 * v;
        DgnxViewRecord& r = t->views[v];
        r.flags = int16_t(word_at(b, o));
        r.stored[0] = stored32_at(b, o + 2);
        r.stored[1] = stored32_at(b, o + 6);
        for (int i = 0; i < 3; ++i) {
            r.origin[i] = hilo_at(b, o + 10 + 4 * i);
            r.delta[i] = hilo_at(b, o + 22 + 4 * i);
        }
        for (int i = 0; i < 9; ++i)
            r.rotation[i] = vaxd_at(b, o + 34 + 8 * i);
        r.conversion = vaxd_at(b, o + 106);
        r.value = hilo_at(b, o + 114);
    }
}

// The flags decide which optional fields are present, and nothing marks a field that is left out,
// so the order of the steps is the format itself. A pattern with no flags and no lead takes 4 + 2
// + 4 = 10 bytes; flags 0x21 add a double and a long, which makes 22. Absent fields stay zero from
// the memset. After -1 the output may be partly filled.
int parse_assoc(const uint8_t* p, int avail, bool lead, DgnxAssocPattern* a) {
    std::memset(a, 0, sizeof *a);
    int off = 0;
    auto have = [&](int n) { return off + n <= avail; };
    if (lead) {
        if (!have(4)) return -1;
        a->lead = stored32_at(p, 0);
        off = 4;
    }
    if (!have(4)) return -1;
    a->flags = int16_t(word_at(p, off));
    a->value = int16_t(word_at(p, off + 2));
    off += 4;
    const unsigned flags = uint16_t(a->flags);
    // The doubles follow this order, with 0x40 ahead of 0x10. store_assoc uses the same table, and
    // both must change together.
    static const unsigned dflags[6] = {0x01, 0x02, 0x04, 0x08, 0x40, 0x10};
    for (int k = 0; k < 6; ++k)
        if (flags & dflags[k]) {
            if (!have(8)) return -1;
            a->d[k] = vaxd_at(p, off);
            off += 8;
        }
    if (flags & 0x20) {
        if (!have(4)) return -1;
        a->v20 = hilo_at(p, off);
        off += 4;
    }
    if (!have(2)) return -1;
    a->value2 = int16_t(word_at(p, off));
    off += 2;
    if (flags & 0x0800) {
        if (!have(16)) return -1;
        for (int i = 0; i < 4; ++i)
            a->v0800[i] = stored32_at(p, off + 4 * i);
        off += 16;
    }
    if (!have(4)) return -1;
    a->stored = stored32_at(p, off);
    off += 4;
    if (flags & 0x1000) {
        if (!have(8)) return -1;
        a->v1000[0] = stored32_at(p, off);
        a->v1000[1] = stored32_at(p, off + 4);
        off += 8;
    }
    return off;
}

} // namespace dgnxfer::detail

using namespace dgnxfer::detail;

namespace {

// The record comes from the caller, so its attr_len is brought into the range of attr_data before
// it bounds a read.
int attr_len_of(const DgnxElem* r) {
    return clamp_count(r->attr_len, 0, DGNX_MAX_ATTR_BYTES);
}

// Writes the low byte first on any host, which is the order word_at reads.
void put_words(uint8_t* p, const uint16_t* w, int n) {
    for (int i = 0; i < n; ++i) {
        p[2 * i] = uint8_t(w[i] & 0xFF);
        p[2 * i + 1] = uint8_t(w[i] >> 8);
    }
}

} // namespace

extern "C" {

int32_t DGNXcp_common_hdr(DgnxElem* record) {
    if (!record) return 0;
    State& s = state();
    // Works on the element that is now in the shared read buffer; the body of the record is left
    // as it was.
    decode_header(ElemBytes{s.rbuf, s.rlen}, record);
    return record->attr_len;
}

int DGNX_analyzeLinkage(const DgnxElem* record, int32_t kind, int32_t* pos) {
    if (!record || !pos) return 1;
    const int nw = attr_len_of(record) / 2;
    const uint8_t* a = record->attr_data;
    // Each word is tried as a possible start, without stepping by linkage lengths. An odd last
    // byte is ignored. On success `pos` is a byte offset into attr_data: a kind 3 linkage at the
    // very start gives 4, the place of its flags.
    for (int i = 0; i < nw; ++i) {
        const uint16_t w = word_at(a, 2 * i);
        const uint16_t next = i + 1 < nw ? word_at(a, 2 * i + 2) : 0;
        int data = -1, need = 0; // first data word and the words it must have
        switch (kind) {
        case 1:
            if (w == 0x1003 && next == 0x7D2F) data = i + 2, need = 2;
            break;
        case 2:
            if (w == 0x1007 && next == 0x0041) data = i + 4, need = 1;
            break;
        case 3:
            if ((w & 0xF000) == 0x1000 && next == 0x80D4) data = i + 2, need = 2;
            break;
        case 4:
            if (w == 0x7D28) data = i + 1, need = 1;
            break;
        case 5:
            if (w == 0x4F3E) data = i + 1, need = 1;
            break;
        default:
            return 1;
        }
        // A signature too near the end to hold its data words is passed over and the search goes
        // on, so callers may read `need` words at `pos` without a further check.
        if (data >= 0 && data + need <= nw) {
            *pos = 2 * data;
            return 0;
        }
    }
    return 1;
}

// The first int32 of the buffer is the count of attribute bytes used so far, and the bytes follow
// it. The new linkage goes after them and the count grows, so repeated calls build up a list. The
// caller must provide the room; a refused call changes nothing.
int DGNX_putLinkage(int32_t* buffer, int32_t kind, const void* data) {
    if (!buffer || !data) return 1;
    const int32_t count = *buffer;
    if (count < 0 || count > DGNX_MAX_ATTR_BYTES) return 1;
    uint16_t w[16] = {};
    int n = 0;
    if (kind == 2) {
        int16_t v;
        std::memcpy(&v, data, sizeof v);
        const uint16_t words[8] = {0x1007, 0x0041, 0x0802, 0x0001, uint16_t(v), 0, 0, 0};
        std::memcpy(w, words, sizeof words);
        n = 8;
    } else if (kind == 3) {
        const DgnxTextParam* p = static_cast<const DgnxTextParam*>(data);
        const int a = 2 + ((p->flags & 1) ? 2 : 0) + ((p->flags & 8) ? 2 : 0);
        // Padding brings the linkage to a multiple of four words, and the low bits of its first
        // word hold the words after it. With flag 1 alone, a = 4 and pad = 2, so the header is
        // 0x1007 and eight words are written.
        const int pad = (a + 2) % 4;
        w[n++] = uint16_t(0x1000 + a + pad + 1);
        w[n++] = 0x80D4;
        w[n++] = uint16_t(p->flags);
        w[n++] = 0;
        if (p->flags & 1) {
            // 1638400 is the inverse of the factor in DGNXparse_text_param. A scaled value of 1.5
            // gives 2457600, stored as 0x0025 and 0x8000, high word first. NaN is stored as 0 and
            // values out of range saturate.
            const uint32_t v = uint32_t(trunc_to_int32(p->scaled * 1638400.0));
            w[n++] = uint16_t(v >> 16);
            w[n++] = uint16_t(v);
        }
        if (p->flags & 8) {
            w[n++] = uint16_t(uint32_t(p->value) >> 16);
            w[n++] = uint16_t(p->value);
        }
        n += pad; // zero words
    } else {
        return 1;
    }
    if (count + 2 * n > DGNX_MAX_ATTR_BYTES) return 1;
    put_words(reinterpret_cast<uint8_t*>(buffer + 1) + count, w, n);
    *buffer = count + 2 * n;
    return 0;
}

int DGNXparse_text_param(const DgnxElem* record, DgnxTextParam* param) {
    if (!record || !param) return 1;
    const int type = record->type & 0x7F;
    if ((type != 7 && type != 17) || attr_len_of(record) <= 0) return 1;
    int32_t pos = 0;
    const int rc = DGNX_analyzeLinkage(record, 3, &pos);
    if (rc) return rc;
    const int len = attr_len_of(record);
    const uint8_t* a = record->attr_data;
    DgnxTextParam out = {};
    out.flags = int16_t(word_at(a, pos));
    // Skips the flags and the zero word that putLinkage writes after them. Optional values then
    // follow without gaps, so the second one moves up when the first is absent.
    int off = pos + 4;
    if (out.flags & 1) {
        if (off + 4 > len) return 1;
        out.scaled = hilo_at(a, off) * 6.103515625e-7;
        off += 4;
    }
    if (out.flags & 8) {
        if (off + 4 > len) return 1;
        out.value = hilo_at(a, off);
    }
    *param = out;
    return 0;
}

int DGNXparse_assoc_pattern(const DgnxElem* record, DgnxAssocPattern* pattern) {
    if (!record || !pattern || attr_len_of(record) <= 0) return 1;
    int32_t pos = 0;
    const int rc = DGNX_analyzeLinkage(record, 4, &pos);
    if (rc) return rc;
    // Parsed into a local copy, so a pattern that is cut short leaves the caller's struct
    // untouched.
    DgnxAssocPattern out;
    if (parse_assoc(record->attr_data + pos, attr_len_of(record) - pos, false, &out) < 0) return 1;
    *pattern = out;
    return 0;
}

int DGNXgetEntityTypeLiteral(const DgnxElem* record, char* name) {
    static const struct {
        int type;
        const char* name;
    } names[] = {{1, "DGNX_CELL_DEF"},   {2, "DGNX_CELL"},         {3, "DGNX_LINE"},
                 {4, "DGNX_LINESTRING"}, {5, "DGNX_TYPE5"},        {6, "DGNX_SHAPE"},
                 {7, "DGNX_TEXT_NODE"},  {8, "DGNX_TYPE8"},        {9, "DGNX_TYPE9"},
                 {10, "DGNX_TYPE10"},    {11, "DGNX_CURVE"},       {12, "DGNX_CPLXSTR"},
                 {13, "DGNX_CONIC"},     {14, "DGNX_CPLXSHAPE"},   {15, "DGNX_ELLIPSE"},
                 {16, "DGNX_ARC"},       {17, "DGNX_TEXT"},        {18, "DGNX_SURF"},
                 {19, "DGNX_SOLID"},     {21, "DGNX_POLE"},        {22, "DGNX_POINT_STRING"},
                 {23, "DGNX_CONE"},      {24, "DGNX_BSPSURHDR"},   {25, "DGNX_SURFBOU"},
                 {26, "DGNX_SURFKNO"},   {27, "DGNX_BSPCURHDR"},   {28, "DGNX_BSPWEI"},
                 {33, "DGNX_DIMENSION"}, {34, "DGNX_SHARCELLDEF"}, {35, "DGNX_SHARCELLINST"},
                 {36, "DGNX_MULTILINE"}, {37, "DGNX_ATTRIBUTE"},   {66, "DGNX_MICROSTATIONELM"},
                 {87, "DGNX_RASTERHDR"}, {88, "DGNX_RASTERCOMP"},  {90, "DGNX_RASTER"}};
    if (!name) return 1;
    // Emptied before the other checks, so `name` holds a valid string on failure too. The longest
    // name needs 21 bytes with its terminator.
    name[0] = '\0';
    if (!record) return 1;
    for (const auto& n : names)
        if (n.type == (record->type & 0x7F)) {
            std::strcpy(name, n.name);
            return 0;
        }
    return 1;
}

} // extern "C"
