// Element records encoded by type into their stored form: the mirror of the
// decoders, field for field.
#include "writer.h"

#include <algorithm>

namespace dgnxfer::detail {

namespace {

// Being negative, it fails the minimum length test in encode_element, which turns it into
// DGNX_BADARG.
constexpr int kNoFit = -1;

// Stores into the zeroed write buffer and remembers how far they reached, so
// that a body cut by its element length is refused when it loses data.
struct Enc {
    // Offsets are bytes from the start of the element. The helpers do not check them against the
    // buffer, so an encoder must bound its counts before it stores anything that depends on them.
    uint8_t* b;
    int dim;
    int end = 0;

    // `end` is one past the furthest byte stored and never moves back. Bytes set straight through
    // `b` are not counted, so code that does this must call reach itself if the bytes could lie
    // past the returned length.
    void reach(int off) { end = std::max(end, off); }
    void word(int off, uint16_t v) {
        put_word_at(b, off, v);
        reach(off + 2);
    }
    void hilo(int off, int32_t v) {
        put_hilo_at(b, off, v);
        reach(off + 4);
    }
    // Copies bytes exactly as the record holds them, with no change of order. The decoders'
    // stored32_at is the counterpart for four bytes.
    void stored(int off, const void* p, int n) {
        if (n > 0) std::memcpy(b + off, p, size_t(n));
        reach(off + n);
    }
    void s32(int off, int32_t v) { stored(off, &v, 4); }
    void vaxd(int off, double d) {
        put_vaxd_at(b, off, d);
        reach(off + 8);
    }
    // Points keep two coordinates in a 2-D file; returns the offset after them.
    int points(int off, const int32_t (*p)[3], int n) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < (dim == 3 ? 3 : 2); ++k, off += 4)
                hilo(off, p[i][k]);
        return off;
    }
    int point(int off, const int32_t* p) { return points(off, reinterpret_cast<const int32_t(*)[3]>(p), 1); }
    // A 3-D file stores four values and a 2-D file only q[0], so the fields that follow start 12
    // bytes earlier in 2-D. Callers chain on the returned offset for this reason.
    int rotation(int off, const int32_t* q) {
        for (int i = 0; i < (dim == 3 ? 4 : 1); ++i, off += 4)
            hilo(off, q[i]);
        return off;
    }
    int vax_origin(int off, const double* o) {
        for (int i = 0; i < (dim == 3 ? 3 : 2); ++i, off += 8)
            vaxd(off, o[i]);
        return off;
    }
};

int words_to(int bytes) {
    return (bytes + 1) / 2;
}

// Length of the types whose length is the record's words to follow + 2.
int length_from_record(const DgnxElem& r) {
    // The first two words of an element are not part of its words to follow, hence the 2. For
    // these types the caller must set words_to_follow before encoding, as the body does not give
    // the length.
    return int(r.words_to_follow) + 2;
}

// Serves both type 5 level 9 and type 66 level 5. The caller sets `fits` to 1 beforehand, and it
// is cleared when the count is out of range; fields stored up to then stay in the buffer.
void encode_view_group(Enc& e, const DgnxViewGroupBody& g, int* fits) {
    e.stored(36, g.stored, 152);
    for (int i = 0; i < 3; ++i)
        e.hilo(188 + 4 * i, g.v94[i]);
    for (int i = 0; i < 10; ++i)
        e.vaxd(200 + 8 * i, g.d[i]);
    for (int i = 0; i < 3; ++i)
        e.hilo(280 + 4 * i, g.v140[i]);
    e.stored(292, g.stored2, 196);
    e.hilo(488, g.value);
    // 260 values from byte 494 end at 1534, and one more would pass the 1536-byte buffer.
    if (g.count < 0 || g.count > 260) {
        *fits = 0;
        return;
    }
    e.word(492, uint16_t(g.count));
    for (int i = 0; i < g.count; ++i)
        e.hilo(494 + 4 * i, g.values[i]);
}

int encode_type5(Enc& e, const DgnxElem& r, int level) {
    switch (level) {
    case 0: {
        const DgnxType5Level0Body& t = r.body.t5l0;
        e.s32(36, t.stored);
        e.word(40, uint16_t(t.value));
        e.vaxd(42, t.d[0]);
        e.vaxd(50, t.d[1]);
        e.hilo(58, t.v[0]);
        e.hilo(62, t.v[1]);
        // The test reads the word back from the buffer, so it sees the same bytes a reader will.
        // For any other value the element ends at byte 66, which is 33 words, and the block and
        // points are not stored.
        if (word_at(e.b, 36) != 1) return 33;
        e.stored(66, t.block, 20);
        e.points(86, t.points, 2);
        return e.dim == 3 ? 55 : 51;
    }
    case 1: {
        const DgnxColorTableBody& t = r.body.color_table;
        e.word(36, uint16_t(t.screen_flag));
        // The three colours are interleaved per entry, so entry 255 fills bytes 803 to 805 and the
        // next field starts at 806. The fixed length of 436 words covers the table and the name,
        // which ends at byte 872.
        for (int i = 0; i < 256; ++i) {
            e.b[38 + 3 * i] = t.table.red[i];
            e.b[39 + 3 * i] = t.table.green[i];
            e.b[40 + 3 * i] = t.table.blue[i];
        }
        e.word(806, uint16_t(t.value));
        e.stored(808, t.name, 64);
        return 436;
    }
    case 3: {
        const DgnxType5Level3Body& t = r.body.t5l3;
        e.stored(36, t.stored, 20);
        e.s32(56, t.stored2[0]);
        e.s32(60, t.stored2[1]);
        e.word(64, uint16_t(t.value));
        for (int i = 0; i < 6; ++i)
            e.hilo(66 + 4 * i, t.v[i]);
        for (int i = 0; i < 10; ++i)
            e.vaxd(90 + 8 * i, t.d[i]);
        e.hilo(170, t.last);
        return length_from_record(r);
    }
    case 4: {
        const DgnxType5Level4Body& t = r.body.t5l4;
        e.stored(36, t.stored, 24);
        e.s32(60, t.stored2);
        for (int i = 0; i < 42; ++i)
            e.vaxd(64 + 8 * i, t.d[i]);
        for (int i = 0; i < 7; ++i)
            e.word(400 + 2 * i, uint16_t(t.w200[i]));
        for (int i = 0; i < 4; ++i)
            e.s32(414 + 4 * i, t.stored3[i]);
        e.word(430, uint16_t(t.w215));
        for (int i = 0; i < 63; ++i)
            e.word(432 + 2 * i, uint16_t(t.w216[i]));
        e.word(558, uint16_t(t.w279));
        e.stored(560, t.tail, 768);
        return length_from_record(r);
    }
    case 9: {
        int fits = 1;
        encode_view_group(e, r.body.view_group, &fits);
        // Byte 103 repeats byte 102, whatever the record held at index 67 of `stored`. Type 66
        // level 5 shares the layout but leaves this byte as given.
        e.b[103] = e.b[102];
        return fits ? length_from_record(r) : kNoFit;
    }
    default:
        return kNoFit;
    }
}

// Type 5 level 10; its word 14 belongs to the body.
int encode_bundle(Enc& e, const DgnxElem& r) {
    const DgnxBundleBody& t = r.body.bundle;
    // The mode takes the top four bits and the value the lower twelve: mode 1 with value 5 gives
    // 0x1005. Combinations other than the two handled below store this word alone.
    e.word(28, uint16_t((t.value & 0x0FFF) | (t.mode << 12)));
    if (t.mode == 0) {
        const int n = t.u.raw.num_bytes;
        if (n < 0 || n > int(sizeof t.u.raw.bytes)) return kNoFit;
        e.stored(30, t.u.raw.bytes, n);
    } else if (t.mode == 1 && t.value == 0) {
        const int n = t.u.floats.count;
        // 376 floats of four bytes from byte 32 fill the buffer exactly to 1536.
        if (n < 0 || n > 376) return kNoFit;
        e.word(30, uint16_t(n));
        UTF32ToFVax(n, t.u.floats.values, e.b + 32);
        // The conversion writes into the buffer directly, so the reach has to be recorded by hand.
        e.reach(32 + 4 * n);
    }
    return length_from_record(r);
}

int encode_dimension(Enc& e, const DgnxElem& r) {
    const DgnxDimensionBody& d = r.body.dimension;
    e.vaxd(36, d.value);
    e.stored(44, d.stored, 92);
    // Both control bytes come from the stored header: index 5 is the number of 20-byte points, and
    // index 6 tells whether optional blocks follow. The limit of 50 points keeps the copy within
    // bounds.
    const int p = d.stored[5], q = d.stored[6];
    if (p > 50) return kNoFit;
    int off = 136;
    e.stored(off, d.points, 20 * p);
    off += 20 * p;
    if (q != 0) {
        // A slot is stored only if its second byte names the expected kind, and an absent one
        // leaves no gap. The file order is therefore the order of the calls below. Two slots are
        // shared by a long and a short form, so the 8-byte kind is tried first and then the 4-byte
        // one.
        auto block = [&](const uint8_t* slot, int kind, int size) {
            if (slot[1] != kind) return false;
            e.stored(off, slot, size);
            off += size;
            return true;
        };
        block(d.block11, 11, 8);
        if (!block(d.block4_6, 6, 8)) block(d.block4_6, 4, 4);
        if (!block(d.block3_5, 5, 8)) block(d.block3_5, 3, 4);
        block(d.block7, 7, 4);
        block(d.block8, 8, 8);
        block(d.block2, 2, 20);
        block(d.block1, 1, 32);
    }
    // Here words_to_follow only says how much of `rest` to add. With two points and no blocks
    // `off` is 176; 98 words to follow make `total` 200, so 24 bytes of `rest` are stored and the
    // length is 100 words. If `total` is not beyond `off`, the length comes from the fields alone.
    const int total = 2 * int(r.words_to_follow) + 4;
    if (p != 0 && total > off) {
        if (total - off > int(sizeof d.rest) || total > kElemBytes) return kNoFit;
        e.stored(off, d.rest, total - off);
        off = total;
    }
    return words_to(off);
}

// An association pattern in its stored form; returns the offset after it,
// or kNoFit when it would pass the element.
int store_assoc(Enc& e, int off, const DgnxAssocPattern& a, bool lead) {
    const unsigned flags = uint16_t(a.flags);
    static const unsigned dflags[6] = {0x01, 0x02, 0x04, 0x08, 0x40, 0x10};
    // The size is worked out in full before the first store, so a pattern that does not fit writes
    // nothing. It must count the same fields as the stores below: with a lead and flags 0x0801
    // that is 14 + 8 + 16 = 38 bytes.
    int size = (lead ? 4 : 0) + 4 + 2 + 4;
    for (unsigned f : dflags)
        size += (flags & f) ? 8 : 0;
    size += ((flags & 0x20) ? 4 : 0) + ((flags & 0x0800) ? 16 : 0) + ((flags & 0x1000) ? 8 : 0);
    if (off + size > kElemBytes) return kNoFit;
    if (lead) e.s32(off, a.lead), off += 4;
    e.word(off, uint16_t(a.flags));
    e.word(off + 2, uint16_t(a.value));
    off += 4;
    // The comma keeps the advance of `off` under the same condition as the store, so an absent
    // field takes no space.
    for (int k = 0; k < 6; ++k)
        if (flags & dflags[k]) e.vaxd(off, a.d[k]), off += 8;
    if (flags & 0x20) e.hilo(off, a.v20), off += 4;
    e.word(off, uint16_t(a.value2));
    off += 2;
    if (flags & 0x0800)
        for (int i = 0; i < 4; ++i, off += 4)
            e.s32(off, a.v0800[i]);
    e.s32(off, a.stored);
    off += 4;
    if (flags & 0x1000) {
        e.s32(off, a.v1000[0]);
        e.s32(off + 4, a.v1000[1]);
        off += 8;
    }
    return off;
}

int encode_multi_line(Enc& e, const DgnxElem& r) {
    const DgnxMultiLineBody& m = r.body.multi_line;
    e.vaxd(36, m.d[0]);
    e.vaxd(44, m.d[1]);
    e.stored(52, m.stored52, 12);
    e.hilo(64, m.v[0]);
    e.hilo(68, m.v[1]);
    e.stored(72, m.stored72, 12);
    e.hilo(84, m.value);
    e.stored(88, m.stored88, 20);
    // The counts are single bytes inside the stored block, and the one for the patterns, `d`,
    // comes before the one for the 12-byte items, `c`, although the items are stored first.
    const int a = m.stored52[3], b = m.stored52[4], d = m.stored52[5], c = m.stored52[6];
    if (a > 16 || b > 81 || c > 105 || d > 25) return kNoFit;
    int off = 108;
    // Each count can be within its own limit and the sum still be too large: the three maxima need
    // 2684 bytes. The patterns vary in size, so store_assoc checks those one by one.
    if (off + 8 * a + 16 * b + 12 * c > kElemBytes) return kNoFit;
    e.stored(off, m.items8, 8 * a);
    off += 8 * a;
    e.stored(off, m.points, 16 * b);
    off += 16 * b;
    for (int i = 0; i < c; ++i, off += 12)
        e.stored(off, m.items12[i], 12);
    for (int i = 0; i < d; ++i)
        if ((off = store_assoc(e, off, m.assoc[i], true)) == kNoFit) return kNoFit;
    return words_to(off);
}

int encode_attribute(Enc& e, const DgnxElem& r) {
    const DgnxAttributeBody& a = r.body.attribute;
    e.stored(36, a.stored, 48);
    e.vaxd(84, a.d[0]);
    e.vaxd(92, a.d[1]);
    e.stored(100, a.stored2, 48);
    e.stored(148, a.reserved, 2);
    if (a.value_len < 0 || a.value_len > 0xFFFF) return kNoFit;
    e.word(150, uint16_t(a.value_len)); // where the reader takes it
    // The type of the value is read from the stored block, at byte 74 of the element, and selects
    // the union member to use. The caller must keep the two in step; for other types no value is
    // stored.
    switch (word_at(a.stored, 38)) {
    case 1: {
        // value_len counts one more than the text bytes stored, so a length of 6 stores five bytes
        // from byte 154. A length of 0 or 1 stores none, and the text pointer may then be null.
        const int n = a.value_len - 1;
        if (n > 0) {
            if (!a.value.text || 154 + n > kElemBytes) return kNoFit;
            e.stored(154, a.value.text, n);
        }
        break;
    }
    case 2:
        e.word(154, uint16_t(a.value.i16));
        break;
    case 3:
        e.s32(154, a.value.i32);
        break;
    case 4:
        e.vaxd(154, a.value.d);
        break;
    default:
        break;
    }
    return length_from_record(r);
}

int encode_type66(Enc& e, const DgnxElem& r, int level) {
    switch (level) {
    case 5: {
        int fits = 1;
        encode_view_group(e, r.body.view_group, &fits);
        return fits ? length_from_record(r) : kNoFit;
    }
    case 6: {
        const DgnxViewItemsBody& t = r.body.view_items;
        e.s32(36, t.stored);
        // The mode is the second half of the field just stored, read back as a reader would see
        // it. It sets the item size: three items in mode 1 take 114 bytes from byte 42. Other
        // modes store the count but no items.
        const int mode = word_at(e.b, 38), size = mode == 0 ? 104 : (mode == 1 ? 38 : 0);
        if (t.count < 0 || t.count * size > int(sizeof t.items)) return kNoFit;
        e.word(40, uint16_t(t.count));
        e.stored(42, t.items, t.count * size);
        return length_from_record(r);
    }
    case 7: {
        const DgnxType66Level7Body& t = r.body.t66l7;
        e.stored(36, t.a, 72);
        e.stored(108, t.b, 160);
        e.stored(268, t.c, 332);
        return length_from_record(r);
    }
    case 9: {
        const DgnxViewInfoBody& t = r.body.view_info;
        e.vaxd(36, t.d[0]);
        e.vaxd(44, t.d[1]);
        for (int v = 0; v < 8; ++v) {
            // Each view takes 8 + 48 + 64 = 120 bytes, so the eight views end at byte 1012, where
            // the fixed fields begin.
            const int o = 52 + 120 * v;
            e.s32(o, t.views[v].stored[0]);
            e.s32(o + 4, t.views[v].stored[1]);
            for (int i = 0; i < 6; ++i)
                e.vaxd(o + 8 + 8 * i, t.views[v].d[i]);
            e.stored(o + 56, t.views[v].bytes, 64);
        }
        e.s32(1012, t.t0[0]);
        e.s32(1016, t.t0[1]);
        e.vaxd(1020, t.t1);
        e.s32(1028, t.t2);
        e.hilo(1032, t.t3);
        e.vaxd(1036, t.t4[0]);
        e.vaxd(1044, t.t4[1]);
        e.hilo(1052, t.t5);
        e.s32(1056, t.t6);
        e.vaxd(1060, t.t7);
        e.stored(1068, t.t8, 64);
        e.word(1132, uint16_t(t.t9));
        e.s32(1134, t.t10);
        e.word(1138, uint16_t(t.t11));
        e.vaxd(1140, t.t12);
        e.stored(1148, t.t13, 24);
        e.vaxd(1172, t.t14);
        e.stored(1180, t.t15, 20);
        return length_from_record(r);
    }
    default:
        return kNoFit;
    }
}

int encode_raster(Enc& e, const DgnxElem& r) {
    const DgnxRasterBody& t = r.body.raster;
    // `kind` selects the union member, so only the fields of that member may be read. Their
    // offsets overlap between kinds.
    switch (t.kind) {
    case 0:
        e.hilo(36, t.u.header.v18);
        e.stored(42, t.u.header.stored42, 64);
        e.word(106, uint16_t(t.u.header.w53));
        e.word(108, uint16_t(t.u.header.w54));
        e.hilo(110, t.u.header.w55);
        for (int i = 0; i < 5; ++i)
            e.vaxd(114 + 8 * i, t.u.header.d[i]);
        e.stored(154, t.u.header.stored154, 64);
        e.word(218, uint16_t(t.u.header.w109));
        e.word(220, uint16_t(t.u.header.w110));
        break;
    case 1:
        e.stored(38, t.u.k1.stored, 8);
        e.word(46, uint16_t(t.u.k1.w23));
        break;
    case 2:
        e.hilo(38, t.u.k2.value);
        e.word(42, uint16_t(t.u.k2.w21));
        break;
    case 3:
        e.s32(38, t.u.k3.stored);
        e.word(42, uint16_t(t.u.k3.w21));
        break;
    case 4: {
        const int n = t.u.k4.count;
        // Each count stands for a pair of longs. 187 pairs from byte 40 end at 1536, the size of
        // the buffer.
        if (n < 0 || n > 187) return kNoFit;
        e.word(38, uint16_t(n));
        for (int i = 0; i < 2 * n; ++i)
            e.hilo(40 + 4 * i, t.u.k4.values[i]);
        break;
    }
    default:
        return kNoFit;
    }
    // Last, so that the reader finds this sub-kind where the fields overlap it.
    e.word((r.level & 0x80) ? 36 : 40, uint16_t(t.kind));
    return length_from_record(r);
}

// Body of the record by type; returns its length in words before attribute
// data, or kNoFit.
int encode_body(Enc& e, const DgnxElem& r, int type, int level) {
    // The returned length is fixed, worked out from counts in the body, or taken from the record,
    // depending on the type. encode_element places the attribute data right after it, so a wrong
    // length here would also move the attributes. Fixed lengths are half the byte offset at which
    // the last field ends.
    const bool d3 = e.dim == 3;
    switch (type) {
    case 1:
        // The body of this type starts at byte 28, where other types keep header words. It ends at
        // byte 70, hence 35 words.
        e.stored(28, r.body.cell_def.stored, 40);
        e.word(68, uint16_t(r.body.cell_def.value));
        return 35;
    case 2: {
        const DgnxCellBody& c = r.body.cell;
        for (int i = 0; i < 4; ++i)
            e.s32(36 + 4 * i, c.stored[i]);
        if (d3) {
            // The loop runs through four neighbouring members as one array of 3 + 3 + 9 + 3 = 18
            // values, so their order and types in the struct must not change.
            const int32_t* v = c.range_low; // range_low .. origin are consecutive int32
            for (int i = 0; i < 18; ++i)
                e.hilo(52 + 4 * i, v[i]);
            return 62;
        }
        // A 2-D cell leaves out the third coordinate and keeps only matrix entries 0, 1, 3 and 4.
        // Ten longs from byte 52 end at 92, which is 46 words.
        const int32_t v[10] = {c.range_low[0], c.range_low[1], c.range_high[0], c.range_high[1], c.matrix[0],
                               c.matrix[1],    c.matrix[3],    c.matrix[4],     c.origin[0],     c.origin[1]};
        for (int i = 0; i < 10; ++i)
            e.hilo(52 + 4 * i, v[i]);
        return 46;
    }
    case 3:
        // The inner call returns the offset after the start point, where the end point goes. In
        // 3-D that is 36, 48 and then 60 bytes, or 30 words.
        e.point(e.point(36, r.body.line.start), r.body.line.end);
        return d3 ? 30 : 26;
    case 4:
    case 6:
    case 11:
    case 13:
    case 21: {
        const int n = r.body.points.num_points;
        if (n < 0 || n > DGNX_MAX_POINTS) return kNoFit;
        const int len = 19 + (d3 ? 6 : 4) * n;
        // Must come before the stores, because the point count alone may allow more than an
        // element holds. In 3-D, 124 points make 763 words and 125 would make 769, over the limit
        // of 768.
        if (len > DGNX_MAX_ELEM_WORDS) return kNoFit;
        e.word(36, uint16_t(n));
        e.points(38, r.body.points.points, n);
        return len;
    }
    case 5:
        return encode_type5(e, r, level);
    case 7: {
        const DgnxTextNodeBody& t = r.body.text_node;
        e.s32(36, t.stored);
        e.s32(40, t.node_number);
        e.word(44, uint16_t(t.value));
        for (int i = 0; i < 3; ++i)
            e.hilo(46 + 4 * i, t.v[i]);
        e.point(e.rotation(58, t.rotation), t.origin);
        return d3 ? 43 : 35;
    }
    case 12:
    case 14:
        e.word(36, uint16_t(r.body.complex.num_words));
        e.word(38, uint16_t(r.body.complex.num_elements));
        // A header is 24 words at least: without linkages of its own, words
        // 20-23 are zero attribute data, as real files have them (readers
        // refuse attribute data of no bytes under the attributes bit).
        return 20;
    case 15:
    case 16: {
        const DgnxArcBody& a = r.body.arc;
        int off = 36;
        if (type == 16) {
            e.hilo(36, a.start_angle);
            // The sweep is stored as sign and magnitude, not as two's complement: -65538 becomes
            // 0x8001 and 0x0002. The negation is done unsigned, since negating INT32_MIN as an int
            // would overflow.
            const uint32_t mag =
                (a.sweep_angle < 0 ? 0u - uint32_t(a.sweep_angle) : uint32_t(a.sweep_angle)) & 0x7FFFFFFFu;
            e.word(40, uint16_t((mag >> 16) | (a.sweep_angle < 0 ? 0x8000u : 0u)));
            e.word(42, uint16_t(mag));
            off = 44;
        }
        e.vaxd(off, a.primary_axis);
        e.vaxd(off + 8, a.secondary_axis);
        e.vax_origin(e.rotation(off + 16, a.rotation), a.origin);
        // An arc has two longs that an ellipse lacks, so each length differs by four words.
        return type == 16 ? (d3 ? 50 : 40) : (d3 ? 46 : 36);
    }
    case 17: {
        const DgnxTextBody& t = r.body.text;
        e.b[36] = t.font;
        e.b[37] = t.justification;
        e.hilo(38, t.length_mult);
        e.hilo(42, t.height_mult);
        const int counts = e.point(e.rotation(46, t.rotation), t.origin);
        // Each unit of num_enter adds three bytes after the characters, so `text` must hold all
        // `n` bytes.
        const int n = t.num_chars + 3 * t.num_enter;
        e.b[counts] = t.num_chars;
        e.b[counts + 1] = t.num_enter;
        e.stored(counts + 2, t.text, n);
        // The fixed part is 38 words in 3-D and 30 in 2-D, and the text is rounded up to whole
        // words. Five characters in 3-D give 38 + 3 = 41 words, with a zero byte after the text.
        return (d3 ? 40 : 32) + (n + 1) / 2 - 2;
    }
    case 23: {
        const DgnxConeBody& c = r.body.cone;
        e.word(36, uint16_t(c.value));
        for (int i = 0; i < 4; ++i)
            e.hilo(38 + 4 * i, c.quaternion[i]);
        for (int i = 0; i < 8; ++i)
            e.vaxd(54 + 8 * i, c.d[i]);
        return 59;
    }
    case 24: {
        const DgnxBsplineSurfaceBody& s = r.body.bsp_surface;
        e.hilo(36, s.num_words);
        const int16_t w[8] = {s.flags, s.u_poles, s.u_knots, s.w23, s.w24, s.v_poles, s.v_knots, s.w27};
        for (int i = 0; i < 8; ++i)
            e.word(40 + 2 * i, uint16_t(w[i]));
        e.word(56, uint16_t(s.num_boundaries));
        return 29;
    }
    case 25: {
        const DgnxSurfaceBoundaryBody& s = r.body.surf_boundary;
        if (s.num_pairs < 0 || s.num_pairs > DGNX_MAX_PAIRS) return kNoFit;
        e.word(36, uint16_t(s.number));
        e.word(38, uint16_t(s.num_pairs));
        for (int i = 0; i < s.num_pairs; ++i) {
            e.hilo(40 + 8 * i, s.pairs[i][0]);
            e.hilo(44 + 8 * i, s.pairs[i][1]);
        }
        return 20 + 4 * s.num_pairs;
    }
    case 26:
    case 28: {
        // The record's length includes the attribute data here, so that is taken off first. What
        // remains after the 18 header words holds two words per value: 30 words give six values.
        const int len = length_from_record(r) - words_to(r.attr_len);
        if (len < 18) return kNoFit;
        const int n = std::min((len - 18) / 2, int(DGNX_MAX_VALUES));
        for (int i = 0; i < n; ++i)
            e.hilo(36 + 4 * i, r.body.values.values[i]);
        return len;
    }
    case 27: {
        const DgnxBsplineCurveBody& c = r.body.bsp_curve;
        e.hilo(36, c.num_words);
        e.b[40] = c.flags;
        e.b[41] = c.value;
        e.word(42, uint16_t(c.num_poles));
        e.word(44, uint16_t(c.num_knots));
        return 23;
    }
    case 33:
        return encode_dimension(e, r);
    case 34:
    case 35: {
        const DgnxSharedCellBody& s = r.body.shared_cell;
        e.stored(36, s.stored, 40);
        for (int i = 0; i < 9; ++i)
            e.vaxd(76 + 8 * i, s.d[i]);
        e.stored(148, s.tail, 32);
        return 90;
    }
    case 36:
        return encode_multi_line(e, r);
    case 37:
        return encode_attribute(e, r);
    case 66:
        return encode_type66(e, r, level);
    case 90:
        return encode_raster(e, r);
    default:
        return kNoFit;
    }
}

} // namespace

int encode_element(DgnxElem* rec, int dim, bool raw, bool bundle, uint8_t* buf, int* bytes) {
    std::memset(buf, 0, kElemBytes);
    // `r` is a view of the caller's record, not a copy, so the attr_len cleared further down is
    // seen through it too.
    const DgnxElem& r = *rec;
    buf[0] = r.level;
    buf[1] = r.type;
    // Readers would take such an element for the end-of-file word.
    if (r.level == 0xFF && r.type == 0xFF) return DGNX_BADARG;
    // A raw element bypasses the type encoders and the range conversion: the words after the first
    // two are copied as they stand. Their number must leave room for those two words.
    if (raw) {
        const int wtf = r.words_to_follow;
        if (wtf > DGNX_MAX_ELEM_WORDS - 2) return DGNX_BADARG;
        put_word_at(buf, 2, uint16_t(wtf));
        std::memcpy(buf + 4, r.body.raw, size_t(2 * wtf));
        *bytes = 4 + 2 * wtf;
        return DGNX_OK;
    }
    const int type = bundle ? 5 : (r.type & 0x7F), level = bundle ? 10 : (r.level & 0x3F);
    // Words 14-17 of these belong to the body; they carry no attribute data.
    const bool body_header = type == 1 || type == 10 || (type == 5 && level == 10);
    if (body_header) rec->attr_len = 0;
    if (r.attr_len < 0 || r.attr_len > DGNX_MAX_ATTR_BYTES) return DGNX_BADARG;
    if (type == 9 || type == 10 || !has_decoder(type, level)) return DGNX_BADARG;

    Enc e{buf, dim};
    // The body is encoded first because its length is needed for the attribute index and the words
    // to follow. Headers written later do not overlap it, as bytes 28 to 35 are filled only for
    // types whose body starts at 36.
    const int len = type == 5 && level == 10 ? encode_bundle(e, r) : encode_body(e, r, type, level);
    const bool complex_header = type == 12 || type == 14;
    const int attr_words = complex_header ? std::max(words_to(r.attr_len), 4) : words_to(r.attr_len);
    // The minimum is the end of the header: 30 bytes for the types whose body starts early and 36
    // for the rest. `bytes` is set only on success, while the buffer may already be partly written
    // when this fails.
    if (len < (body_header ? 15 : 18) || len + attr_words > DGNX_MAX_ELEM_WORDS) return DGNX_BADARG;
    // Fields past the element's length are dropped only when they hold nothing.
    for (int i = 2 * len; i < e.end; ++i)
        if (buf[i]) return DGNX_BADARG;
    // Also clears bytes set directly through `b`, and leaves zeros behind an odd number of
    // attribute bytes.
    std::memset(buf + 2 * len, 0, size_t(kElemBytes - 2 * len));

    for (int i = 0; i < 6; ++i)
        put_hilo_at(buf, 4 + 4 * i, int32_t(uint32_t(r.range[i]) ^ 0x80000000u));
    if (!body_header) {
        uint16_t props = r.properties;
        // The bit is only added here; if the caller set it, it stays set even without attribute
        // data.
        if (r.attr_len > 0 || complex_header) props |= 0x0800;
        put_word_at(buf, 28, uint16_t(r.graphic_group));
        // This index and the words to follow are what attr_bytes subtracts. A 3-D line of 30 words
        // with three attribute bytes gets index 14 and 30 words to follow, and the reader finds
        // (30 - 14) x 2 - 28 = 4 bytes, so an odd length comes back rounded up.
        put_word_at(buf, 30, uint16_t(len - 16));
        put_word_at(buf, 32, props);
        put_word_at(buf, 34, r.symbology);
        std::memcpy(buf + 2 * len, r.attr_data, size_t(r.attr_len));
    }
    put_word_at(buf, 2, uint16_t(len + attr_words - 2));
    *bytes = 2 * (len + attr_words);
    return DGNX_OK;
}

} // namespace dgnxfer::detail
