// Element bodies decoded by type into the record.
#include "detail.h"

#include <algorithm>
#include <cstdlib>

namespace dgnxfer::detail {

namespace {

// Copies without any range check. The caller has to limit n, and n must not be negative, since the
// cast would turn it into a huge size.
void copy_bytes(const ElemBytes& e, int off, void* dst, int n) {
    std::memcpy(dst, e.b + off, size_t(n));
}

// A stored point takes 12 bytes in 3D and 8 in 2D, where z is set to 0 so that callers can treat
// both alike.
void read_point(const uint8_t* b, int off, int dim, int32_t* p) {
    p[0] = hilo_at(b, off);
    p[1] = hilo_at(b, off + 4);
    p[2] = dim == 3 ? hilo_at(b, off + 8) : 0;
}

// Returns the offset after the rotation.
int read_rotation(const uint8_t* b, int off, int dim, int32_t* q) {
    // A 2D element stores a single angle in 4 bytes, and q[1] to q[3] are left as they were. In 3D
    // four values take 16 bytes, which is why callers continue from the returned offset instead of
    // a fixed one.
    if (dim != 3) {
        q[0] = hilo_at(b, off);
        return off + 4;
    }
    for (int i = 0; i < 4; ++i)
        q[i] = hilo_at(b, off + 4 * i);
    return off + 16;
}

// In 2D only x and y are stored and o[2] is not written.
void read_vax_origin(const uint8_t* b, int off, int dim, double* o) {
    for (int i = 0; i < (dim == 3 ? 3 : 2); ++i)
        o[i] = vaxd_at(b, off + 8 * i);
}

void decode_cell(const ElemBytes& e, int dim, DgnxCellBody* c) {
    for (int i = 0; i < 4; ++i)
        c->stored[i] = stored32_at(e.b, 36 + 4 * i);
    if (dim == 3) {
        // The 18 values are low and high range (3 each), the matrix (9) and the origin (3). The
        // single copy depends on those fields staying adjacent and in this order in DgnxCellBody.
        int32_t v[18];
        for (int i = 0; i < 18; ++i)
            v[i] = hilo_at(e.b, 52 + 4 * i);
        std::memcpy(c->range_low, v, sizeof v); // range_low .. origin are consecutive int32
        c->dimension = 3;
        return;
    }
    int32_t v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = hilo_at(e.b, 52 + 4 * i);
    // The 2D form has 10 values: two for each range corner, a 2 by 2 matrix and two for the
    // origin. The matrix terms go to slots 0, 1, 3 and 4, the upper left of the 3 by 3 layout, so
    // that 2D and 3D cells index alike.
    c->range_low[0] = v[0], c->range_low[1] = v[1];
    c->range_high[0] = v[2], c->range_high[1] = v[3];
    c->matrix[0] = v[4], c->matrix[1] = v[5];
    c->matrix[3] = v[6], c->matrix[4] = v[7];
    c->matrix[8] = 214748;
    c->origin[0] = v[8], c->origin[1] = v[9];
    // A 2D cell is marked with 0, not 2, so code that reads dimension should compare it with 3.
    c->dimension = 0;
}

// Serves both type 5 level 9 and type 66 level 5, which share one layout; a change here affects
// both.
void decode_view_group(const ElemBytes& e, DgnxViewGroupBody* g) {
    copy_bytes(e, 36, g->stored, 152);
    for (int i = 0; i < 3; ++i)
        g->v94[i] = hilo_at(e.b, 188 + 4 * i);
    for (int i = 0; i < 10; ++i)
        g->d[i] = vaxd_at(e.b, 200 + 8 * i);
    for (int i = 0; i < 3; ++i)
        g->v140[i] = hilo_at(e.b, 280 + 4 * i);
    copy_bytes(e, 292, g->stored2, 196);
    g->value = hilo_at(e.b, 488);
    // The stored count is limited by the bytes left in the element and by the 260 slots. The
    // limited count is what goes into the record, so it agrees with the values filled in below.
    const int n = clamp_count(word_at(e.b, 492), 0, std::min(items_fitting(e, 494, 4), 260));
    g->count = int16_t(n);
    for (int i = 0; i < n; ++i)
        g->values[i] = hilo_at(e.b, 494 + 4 * i);
}

// Returns false for a level without a layout. These levels have to match the type 5 list in
// has_decoder.
bool decode_type5(const ElemBytes& e, int level, DgnxElem* rec, int dim) {
    const uint8_t* b = e.b;
    switch (level) {
    case 0: {
        DgnxType5Level0Body& t = rec->body.t5l0;
        t.stored = stored32_at(b, 36);
        t.value = int16_t(word_at(b, 40));
        t.d[0] = vaxd_at(b, 42);
        t.d[1] = vaxd_at(b, 50);
        t.v[0] = hilo_at(b, 58);
        t.v[1] = hilo_at(b, 62);
        // The first word, also kept as part of stored, tells whether the block and the two points
        // follow. When it is not 1 they are left untouched.
        if (word_at(b, 36) == 1) {
            copy_bytes(e, 66, t.block, 20);
            read_points(e, 86, 2, dim, t.points, 2);
        }
        return true;
    }
    case 1: {
        DgnxColorTableBody& t = rec->body.color_table;
        t.screen_flag = int16_t(word_at(b, 36));
        t.table.count = 255;
        // The table is 256 interleaved red, green and blue bytes from byte 38. Entry 255 ends at
        // 38 + 3 * 255 + 2 = 805, directly before the word read at 806.
        for (int i = 0; i < 256; ++i) {
            t.table.red[i] = b[38 + 3 * i];
            t.table.green[i] = b[39 + 3 * i];
            t.table.blue[i] = b[40 + 3 * i];
        }
        t.value = int16_t(word_at(b, 806));
        copy_bytes(e, 808, t.name, 64);
        rec->symbology = 0;
        return true;
    }
    case 3: {
        DgnxType5Level3Body& t = rec->body.t5l3;
        copy_bytes(e, 36, t.stored, 20);
        t.stored2[0] = stored32_at(b, 56);
        t.stored2[1] = stored32_at(b, 60);
        t.value = int16_t(word_at(b, 64));
        for (int i = 0; i < 6; ++i)
            t.v[i] = hilo_at(b, 66 + 4 * i);
        for (int i = 0; i < 10; ++i)
            t.d[i] = vaxd_at(b, 90 + 8 * i);
        t.last = hilo_at(b, 170);
        rec->symbology = 0;
        return true;
    }
    case 4: {
        DgnxType5Level4Body& t = rec->body.t5l4;
        copy_bytes(e, 36, t.stored, 24);
        t.stored2 = stored32_at(b, 60);
        for (int i = 0; i < 42; ++i)
            t.d[i] = vaxd_at(b, 64 + 8 * i);
        for (int i = 0; i < 7; ++i)
            t.w200[i] = int16_t(word_at(b, 400 + 2 * i));
        for (int i = 0; i < 4; ++i)
            t.stored3[i] = stored32_at(b, 414 + 4 * i);
        t.w215 = int16_t(word_at(b, 430));
        for (int i = 0; i < 63; ++i)
            t.w216[i] = int16_t(word_at(b, 432 + 2 * i));
        t.w279 = int16_t(word_at(b, 558));
        copy_bytes(e, 560, t.tail, 768);
        return true;
    }
    case 9:
        decode_view_group(e, &rec->body.view_group);
        return true;
    case 10: {
        DgnxBundleBody& t = rec->body.bundle;
        // One word carries two fields: the low 12 bits are the value and the top 4 the mode. For
        // example 0x1000 gives mode 1 and value 0, the combination that selects the float list
        // below.
        const uint16_t w = word_at(b, 28);
        t.value = int16_t(w & 0x0FFF);
        t.mode = int16_t(w >> 12);
        if (t.mode == 0) {
            // The words to follow leave out the first two words, so the element has 2 * words + 4
            // bytes, of which 30 precede the data. With 100 words that is 204 - 30 = 174, the same
            // as 200 - 26. The bytes really present cap the result.
            const int n = clamp_count(int(rec->words_to_follow) * 2 - 26, 0, std::max(e.len - 30, 0));
            t.u.raw.num_bytes = n;
            copy_bytes(e, 30, t.u.raw.bytes, n);
        } else if (t.mode == 1 && t.value == 0) {
            const int n = clamp_count(word_at(b, 30), 0, std::min(items_fitting(e, 32, 4), 376));
            t.u.floats.count = int16_t(n);
            UTFVaxTo32(n, b + 32, t.u.floats.values);
        }
        // Other combinations of mode and value still count as decoded, but only value and mode are
        // set and the union is not.
        return true;
    }
    default:
        return false;
    }
}

// Types 15 and 16 share this tail: two axes, the rotation, then the origin. The origin's place
// depends on the size of the rotation, so the offset returned by read_rotation is used directly.
// From off = 36 the origin is at 68 in 3D and at 56 in 2D.
void decode_arc(const ElemBytes& e, int dim, int off, DgnxArcBody* a) {
    a->primary_axis = vaxd_at(e.b, off);
    a->secondary_axis = vaxd_at(e.b, off + 8);
    read_vax_origin(e.b, read_rotation(e.b, off + 16, dim, a->rotation), dim, a->origin);
}

void decode_text(const ElemBytes& e, int dim, DgnxTextBody* t) {
    const uint8_t* b = e.b;
    t->font = b[36];
    t->justification = b[37];
    t->length_mult = hilo_at(b, 38);
    t->height_mult = hilo_at(b, 42);
    const int o = read_rotation(b, 46, dim, t->rotation);
    read_point(b, o, dim, t->origin);
    // The character count and the field count are two single bytes right after the origin, and the
    // text starts behind them: at byte 76 in 3D and at byte 60 in 2D.
    const int counts = o + (dim == 3 ? 12 : 8), text = counts + 2;
    const int avail = std::max(e.len - text, 0);
    const int n = std::min<int>(b[counts], avail);
    // Characters take the available bytes first and the 3-byte fields share what is left. With 10
    // bytes available, 5 characters and 2 fields claimed, (10 - 5) / 3 keeps one whole field.
    const int fields = std::min<int>(b[counts + 1], (avail - n) / 3);
    t->num_chars = uint8_t(n);
    t->num_enter = uint8_t(fields);
    // The fields stay packed directly behind the characters, so the first one is at text +
    // num_chars. No terminator is added here.
    copy_bytes(e, text, t->text, n + 3 * fields);
}

void decode_dimension(const ElemBytes& e, DgnxDimensionBody* d) {
    d->value = vaxd_at(e.b, 36);
    copy_bytes(e, 44, d->stored, 92);
    // p is the number of 20-byte points the element claims and q the number of optional blocks
    // after them. Both bytes also lie inside the stored copy, as stored[5] and stored[6].
    const int p = e.b[49], q = e.b[50];
    const int kept = std::min({p, 50, items_fitting(e, 136, 20)});
    d->stored[5] = uint8_t(kept); // byte 49
    copy_bytes(e, 136, d->points, 20 * kept);
    // Steps over all p claimed points, not just the kept ones, since the blocks start after the
    // last point in the element. Capping at e.len keeps the later remaining length from going
    // negative.
    int off = std::min(136 + 20 * p, e.len);
    for (int i = 0; i < q && off + 2 <= e.len; ++i) {
        // Each block starts with a word holding its kind in the high byte and its length in words
        // in the low byte, header included in the copy. 0x0B04 is kind 11 with 8 bytes.
        const uint16_t w = word_at(e.b, off);
        const int kind = w >> 8, len = 2 * (w & 0xFF);
        uint8_t* slot = nullptr;
        int size = 0;
        switch (kind) {
        case 11:
            slot = d->block11, size = 8;
            break;
        case 4:
        // Kinds 4 and 6 share one slot, as do 3 and 5, so if both occur the later block overwrites
        // the earlier one.
        case 6:
            slot = d->block4_6, size = 8;
            break;
        case 3:
        case 5:
            slot = d->block3_5, size = 8;
            break;
        case 7:
            slot = d->block7, size = 4;
            break;
        case 8:
            slot = d->block8, size = 8;
            break;
        case 2:
            slot = d->block2, size = 20;
            break;
        case 1:
            slot = d->block1, size = 32;
            break;
        default:
            break;
        }
        // An unknown kind ends the scan without moving off, so that block and whatever follows it
        // go into rest.
        if (!slot) break;
        // The copy is held to the block's own length, the slot size and the bytes left, while off
        // moves on by the full block length so that the next header is found.
        copy_bytes(e, off, slot, std::min({len, size, e.len - off}));
        off = std::min(off + len, e.len);
    }
    if (p != 0) copy_bytes(e, off, d->rest, std::min(e.len - off, int(sizeof d->rest)));
}

// The number of items of each kind comes from bytes 55 to 58, which are also stored52[3] to
// stored52[6]. Those copies are then replaced by the numbers actually kept, so the raw copy of
// stored52 has to come first.
void decode_multi_line(const ElemBytes& e, DgnxMultiLineBody* m) {
    const uint8_t* b = e.b;
    m->d[0] = vaxd_at(b, 36);
    m->d[1] = vaxd_at(b, 44);
    copy_bytes(e, 52, m->stored52, 12);
    m->v[0] = hilo_at(b, 64);
    m->v[1] = hilo_at(b, 68);
    copy_bytes(e, 72, m->stored72, 12);
    m->value = hilo_at(b, 84);
    copy_bytes(e, 88, m->stored88, 20);
    int off = 108;
    // Items lie one kind after the other; a count beyond the slots still
    // moves the offset past what the element stores.
    auto items = [&](int count, int size, int slots, uint8_t* dst, int stride) {
        const int kept = std::min({count, slots, items_fitting(e, off, size)});
        for (int i = 0; i < kept; ++i)
            copy_bytes(e, off + i * size, dst + i * stride, size);
        off = std::min(off + count * size, e.len);
        return kept;
    };
    m->stored52[3] = uint8_t(items(b[55], 8, 16, &m->items8[0][0], 8));
    m->stored52[4] = uint8_t(items(b[56], 16, 81, &m->points[0][0], 16));
    // These items are 12 bytes in the element but 16 bytes apart in the record, hence the
    // different size and stride. Their count is byte 58, although they come before the
    // associations counted by byte 57.
    m->stored52[6] = uint8_t(items(b[58], 12, 105, &m->items12[0][0], 16));
    int kept = 0;
    for (; kept < std::min<int>(b[57], 25); ++kept) {
        // Associations vary in length, so each parse reports how many bytes it used. A negative
        // result means the next one cannot be located either; the half-filled slot is cleared and
        // the count stops at the last good one.
        const int used = parse_assoc(b + off, e.len - off, true, &m->assoc[kept]);
        if (used < 0) {
            std::memset(&m->assoc[kept], 0, sizeof m->assoc[kept]);
            break;
        }
        off += used;
    }
    m->stored52[5] = uint8_t(kept);
}

void decode_attribute(const ElemBytes& e, DgnxAttributeBody* a) {
    const uint8_t* b = e.b;
    copy_bytes(e, 36, a->stored, 48);
    a->d[0] = vaxd_at(b, 84);
    a->d[1] = vaxd_at(b, 92);
    copy_bytes(e, 100, a->stored2, 48);
    copy_bytes(e, 148, a->reserved, 4);
    // This word lies inside the four reserved bytes copied just above. The switch below depends on
    // the word at byte 74, which is likewise part of the stored block.
    const int len = word_at(b, 150);
    a->value_len = len;
    switch (word_at(b, 74)) {
    case 1: {
        // The stored length includes a terminator, so length 6 means 5 characters and 6 bytes
        // allocated. If only 3 bytes remain after byte 154, n becomes 3 and value_len 4. A length
        // of 0 yields an empty string with value_len 1.
        const int n = clamp_count(len - 1, 0, std::max(e.len - 154, 0));
        a->value_len = n + 1;
        // The text comes from malloc and belongs to the record, so it has to be released with
        // free, and copying the record's bytes does not copy the text.
        a->value.text = static_cast<char*>(std::malloc(size_t(n) + 1));
        if (!a->value.text) {
            std::fputs("Allocation Error ", stdout);
            break;
        }
        std::memcpy(a->value.text, b + 154, size_t(n));
        a->value.text[n] = '\0';
        break;
    }
    case 2:
        a->value.i16 = int16_t(word_at(b, 154));
        break;
    case 3:
        a->value.i32 = stored32_at(b, 154);
        break;
    case 4:
        a->value.d = vaxd_at(b, 154);
        break;
    default:
        break;
    }
}

bool decode_type66(const ElemBytes& e, int level, DgnxElem* rec) {
    const uint8_t* b = e.b;
    switch (level) {
    case 5:
        decode_view_group(e, &rec->body.view_group);
        return true;
    case 6: {
        DgnxViewItemsBody& t = rec->body.view_items;
        t.stored = stored32_at(b, 36);
        // The mode is the second half of the four bytes kept in stored. It selects the item size;
        // an unknown mode gives size 0, which yields no items and must not reach the divisions
        // below.
        const int mode = word_at(b, 38), size = mode == 0 ? 104 : (mode == 1 ? 38 : 0);
        const int n =
            size ? std::min({int(word_at(b, 40)), items_fitting(e, 42, size), int(sizeof t.items) / size})
                 : 0;
        t.count = int16_t(n);
        copy_bytes(e, 42, t.items, n * size);
        return true;
    }
    case 7: {
        DgnxType66Level7Body& t = rec->body.t66l7;
        copy_bytes(e, 36, t.a, 72);
        copy_bytes(e, 108, t.b, 160);
        copy_bytes(e, 268, t.c, 332);
        return true;
    }
    case 9: {
        DgnxViewInfoBody& t = rec->body.view_info;
        t.d[0] = vaxd_at(b, 36);
        t.d[1] = vaxd_at(b, 44);
        for (int v = 0; v < 8; ++v) {
            // The eight views are 120 bytes each: 8 stored bytes, six doubles (48) and 64 raw
            // bytes. They end at 52 + 8 * 120 = 1012, where the remaining fields begin.
            const int o = 52 + 120 * v;
            t.views[v].stored[0] = stored32_at(b, o);
            t.views[v].stored[1] = stored32_at(b, o + 4);
            for (int i = 0; i < 6; ++i)
                t.views[v].d[i] = vaxd_at(b, o + 8 + 8 * i);
            copy_bytes(e, o + 56, t.views[v].bytes, 64);
        }
        t.t0[0] = stored32_at(b, 1012);
        t.t0[1] = stored32_at(b, 1016);
        t.t1 = vaxd_at(b, 1020);
        t.t2 = stored32_at(b, 1028);
        t.t3 = hilo_at(b, 1032);
        t.t4[0] = vaxd_at(b, 1036);
        t.t4[1] = vaxd_at(b, 1044);
        t.t5 = hilo_at(b, 1052);
        t.t6 = stored32_at(b, 1056);
        t.t7 = vaxd_at(b, 1060);
        copy_bytes(e, 1068, t.t8, 64);
        t.t9 = int16_t(word_at(b, 1132));
        t.t10 = stored32_at(b, 1134);
        t.t11 = int16_t(word_at(b, 1138));
        t.t12 = vaxd_at(b, 1140);
        copy_bytes(e, 1148, t.t13, 24);
        t.t14 = vaxd_at(b, 1172);
        copy_bytes(e, 1180, t.t15, 20);
        return true;
    }
    default:
        return false;
    }
}

void decode_raster(const ElemBytes& e, int level, DgnxRasterBody* r) {
    const uint8_t* b = e.b;
    // Bit 7 of the level tells where the kind word is. At byte 36 it is followed directly by the
    // data of kinds 1 to 4; kind 0 has v18 at that place and its kind word belongs at byte 40.
    r->kind = int16_t(word_at(b, (level & 0x80) ? 36 : 40));
    switch (r->kind) {
    case 0:
        r->u.header.v18 = hilo_at(b, 36);
        copy_bytes(e, 42, r->u.header.stored42, 64);
        r->u.header.w53 = int16_t(word_at(b, 106));
        r->u.header.w54 = int16_t(word_at(b, 108));
        r->u.header.w55 = hilo_at(b, 110);
        for (int i = 0; i < 5; ++i)
            r->u.header.d[i] = vaxd_at(b, 114 + 8 * i);
        copy_bytes(e, 154, r->u.header.stored154, 64);
        r->u.header.w109 = int16_t(word_at(b, 218));
        r->u.header.w110 = int16_t(word_at(b, 220));
        break;
    case 1:
        copy_bytes(e, 38, r->u.k1.stored, 8);
        r->u.k1.w23 = int16_t(word_at(b, 46));
        break;
    case 2:
        r->u.k2.value = hilo_at(b, 38);
        r->u.k2.w21 = int16_t(word_at(b, 42));
        break;
    case 3:
        r->u.k3.stored = stored32_at(b, 38);
        r->u.k3.w21 = int16_t(word_at(b, 42));
        break;
    case 4: {
        // The count is in pairs of 4-byte values, so n pairs fill 2 * n values; at most 187 pairs
        // are kept.
        const int n = std::min({int(word_at(b, 38)), items_fitting(e, 40, 8), 187});
        r->u.k4.count = int16_t(n);
        for (int i = 0; i < 2 * n; ++i)
            r->u.k4.values[i] = hilo_at(b, 40 + 4 * i);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Reads no more points than count, the caller's slots and the element's length permit, and returns
// how many were read. If 60 bytes remain from off, that is five 3D points or seven 2D ones. A
// negative limit reads nothing and returns 0.
int read_points(const ElemBytes& e, int off, int count, int dim, int32_t (*out)[3], int slots) {
    const int n = std::min({count, slots, items_fitting(e, off, dim == 3 ? 12 : 8)});
    for (int i = 0; i < n; ++i)
        read_point(e.b, off + i * (dim == 3 ? 12 : 8), dim, out[i]);
    return n < 0 ? 0 : n;
}

// Must list the same types as the switch in decode_body, which asks here first: a case added only
// there is never reached. Types 5 and 66 also depend on the level, which is compared exactly and
// so has to be masked to 6 bits beforehand.
bool has_decoder(int type, int level) {
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 21:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 90:
        return true;
    case 5:
        return level == 0 || level == 1 || level == 3 || level == 4 || level == 9 || level == 10;
    case 66:
        return level == 5 || level == 6 || level == 7 || level == 9;
    default:
        return false;
    }
}

// The type, level and words_to_follow of rec must be set before the call, as they steer the
// decoding. A false result means that this type and level have no layout here and the body was not
// filled.
bool decode_body(const ElemBytes& e, int dim, DgnxElem* rec) {
    const uint8_t* b = e.b;
    // The higher bits do not take part in the choice, so type 0x83 is decoded like type 3.
    const int type = rec->type & 0x7F, level = rec->level & 0x3F;
    if (!has_decoder(type, level)) return false;
    switch (type) {
    case 1:
        copy_bytes(e, 28, rec->body.cell_def.stored, 40);
        rec->body.cell_def.value = int16_t(word_at(b, 68));
        break;
    case 2:
        decode_cell(e, dim, &rec->body.cell);
        break;
    case 3: {
        // Zeroed first, so that an end point missing from a short element comes out as 0, 0, 0.
        int32_t pts[2][3] = {};
        read_points(e, 36, 2, dim, pts, 2);
        std::memcpy(rec->body.line.start, pts[0], sizeof pts[0]);
        std::memcpy(rec->body.line.end, pts[1], sizeof pts[1]);
        break;
    }
    case 4:
    case 6:
    case 11:
    case 13:
    case 21:
        // Records the number of points read, which can be lower than the number claimed at byte
        // 36; linear_point in association.cpp relies on it as its vertex limit.
        rec->body.points.num_points =
            int16_t(read_points(e, 38, word_at(b, 36), dim, rec->body.points.points, DGNX_MAX_POINTS));
        break;
    case 5:
        return decode_type5(e, level, rec, dim);
    case 7: {
        DgnxTextNodeBody& t = rec->body.text_node;
        t.stored = stored32_at(b, 36);
        t.node_number = stored32_at(b, 40);
        t.value = int16_t(word_at(b, 44));
        for (int i = 0; i < 3; ++i)
            t.v[i] = hilo_at(b, 46 + 4 * i);
        read_point(b, read_rotation(b, 58, dim, t.rotation), dim, t.origin);
        break;
    }
    case 9:
        decode_type9(e, &rec->body.type9);
        break;
    case 10: {
        DgnxLevelSymbologyBody& t = rec->body.level_symbology;
        t.switches = b[24];
        // A short element ends the loop early, and the entries past its end keep their previous
        // contents.
        for (int i = 0; i < 64 && 28 + 2 * i + 2 <= e.len; ++i)
            t.symbology[i] = word_at(b, 28 + 2 * i);
        break;
    }
    case 12:
    case 14:
        rec->body.complex.num_words = int16_t(word_at(b, 36));
        rec->body.complex.num_elements = int16_t(word_at(b, 38));
        break;
    case 15:
        rec->body.arc.start_angle = 0;
        // A type 15 element stores no angles, so a full turn is filled in: 360 * 360000 =
        // 129600000. That lets the same arc body serve both types.
        rec->body.arc.sweep_angle = 129600000;
        decode_arc(e, dim, 36, &rec->body.arc);
        break;
    case 16: {
        rec->body.arc.start_angle = hilo_at(b, 36);
        // The sweep is stored as sign and magnitude, not two's complement, so hilo_at would
        // misread negative values. High word 0x8001 with low word 0 has magnitude 65536 and gives
        // -65536.
        const uint16_t hi = word_at(b, 40);
        const int32_t mag = int32_t((uint32_t(hi & 0x7FFF) << 16) | word_at(b, 42));
        rec->body.arc.sweep_angle = (hi & 0x8000) ? -mag : mag;
        decode_arc(e, dim, 44, &rec->body.arc);
        break;
    }
    case 17:
        decode_text(e, dim, &rec->body.text);
        break;
    case 18:
    case 19:
        rec->body.surface.num_words = int16_t(word_at(b, 36));
        rec->body.surface.num_components = int16_t(word_at(b, 38));
        rec->body.surface.surface_type = b[40];
        rec->body.surface.bounds_minus1 = b[41];
        break;
    case 23:
        rec->body.cone.value = int16_t(word_at(b, 36));
        for (int i = 0; i < 4; ++i)
            rec->body.cone.quaternion[i] = hilo_at(b, 38 + 4 * i);
        for (int i = 0; i < 8; ++i)
            rec->body.cone.d[i] = vaxd_at(b, 54 + 8 * i);
        break;
    case 24: {
        DgnxBsplineSurfaceBody& s = rec->body.bsp_surface;
        s.num_words = hilo_at(b, 36);
        // Eight consecutive words from byte 40 go to these fields in this order, so the order of
        // the pointers is the element's layout.
        int16_t* w[8] = {&s.flags, &s.u_poles, &s.u_knots, &s.w23, &s.w24, &s.v_poles, &s.v_knots, &s.w27};
        for (int i = 0; i < 8; ++i)
            *w[i] = int16_t(word_at(b, 40 + 2 * i));
        s.num_boundaries = int16_t(word_at(b, 56));
        break;
    }
    case 25: {
        DgnxSurfaceBoundaryBody& s = rec->body.surf_boundary;
        s.number = int16_t(word_at(b, 36));
        const int n = std::min({int(word_at(b, 38)), items_fitting(e, 40, 8), int(DGNX_MAX_PAIRS)});
        s.num_pairs = int16_t(n);
        for (int i = 0; i < n; ++i) {
            s.pairs[i][0] = hilo_at(b, 40 + 8 * i);
            s.pairs[i][1] = hilo_at(b, 44 + 8 * i);
        }
        break;
    }
    case 26:
    case 28: {
        // The values start at byte 36, which is word 18, and words_to_follow skips the first two
        // words, hence 16. Trailing attribute data is taken off as well. With 56 words and no
        // attributes, 40 words remain, which is 20 values; a negative result reads none.
        const int words = int(rec->words_to_follow) - 16 - attr_bytes(e) / 2;
        const int n = std::min({words / 2, items_fitting(e, 36, 4), int(DGNX_MAX_VALUES)});
        for (int i = 0; i < n; ++i)
            rec->body.values.values[i] = hilo_at(b, 36 + 4 * i);
        break;
    }
    case 27: {
        DgnxBsplineCurveBody& c = rec->body.bsp_curve;
        c.num_words = hilo_at(b, 36);
        c.flags = b[40];
        c.value = b[41];
        c.num_poles = int16_t(word_at(b, 42));
        c.num_knots = int16_t(word_at(b, 44));
        break;
    }
    case 33:
        decode_dimension(e, &rec->body.dimension);
        break;
    case 34:
    case 35: {
        DgnxSharedCellBody& s = rec->body.shared_cell;
        copy_bytes(e, 36, s.stored, 40);
        for (int i = 0; i < 9; ++i)
            s.d[i] = vaxd_at(b, 76 + 8 * i);
        copy_bytes(e, 148, s.tail, 32);
        // Type 34 shares the layout of type 35, but bytes 12 to 15 of its tail are cleared. The
        // first 12 bytes, which origin_point returns for type 35, are unaffected.
        if (type == 34) std::memset(s.tail + 12, 0, 4);
        break;
    }
    case 36:
        decode_multi_line(e, &rec->body.multi_line);
        break;
    case 37:
        decode_attribute(e, &rec->body.attribute);
        break;
    case 66:
        return decode_type66(e, level, rec);
    case 90:
        // Passes the unmasked level, because decode_raster tests bit 7 and the local level has
        // lost it.
        decode_raster(e, rec->level, &rec->body.raster);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace dgnxfer::detail
