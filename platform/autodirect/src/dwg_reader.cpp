// The AC1009 DWG reader: the header, the tables and the entity and block
// sections into the kit's drawing. Every address, size and count comes from
// the file and is checked against its length before it is followed.
#include "dwg_layout.h"
#include "model.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace adk::detail {
namespace {

using namespace dwg;

// Thrown by value to abandon the whole read from any depth. read_dwg turns it into a reason
// string, and block_name_at swallows it where a failed look-ahead may be ignored.
struct Fail {
    std::string why;
};
[[noreturn]] void fail(std::string why) {
    throw Fail{std::move(why)};
}

// The angles fields read here come in radians and are stored in degrees, so 1.5708 in the file
// becomes about 90.
constexpr double kDeg = 180.0 / M_PI;

// Bounded little-endian reads over one range of the file.
struct Cursor {
    // d is the whole file and pos and end are absolute offsets in it, so an error text can give
    // the real file position. what names the range for that text.
    std::string_view d;
    size_t pos, end;
    const char* what;

    // Relies on pos <= end, since the unsigned difference would wrap otherwise. It tests against
    // end alone, so whoever builds a Cursor must have checked end against the file's length.
    void need(size_t n) const {
        if (n > end - pos) fail(std::string("truncated ") + what + " at " + std::to_string(pos));
    }
    uint8_t u8() {
        need(1);
        return static_cast<uint8_t>(d[pos++]);
    }
    // Low byte first, then reinterpreted as signed: bytes 34 12 give 0x1234, and FF FF give -1.
    // Callers that want an unsigned count cast it back.
    int16_t s16() {
        need(2);
        uint16_t v =
            static_cast<uint8_t>(d[pos]) | static_cast<uint16_t>(static_cast<uint8_t>(d[pos + 1]) << 8);
        pos += 2;
        return static_cast<int16_t>(v);
    }
    uint32_t u32() {
        need(4);
        uint32_t v = 0;
        // Goes from the last byte to the first, so the first byte ends up lowest: 78 56 34 12
        // gives 0x12345678. The cast to uint8_t keeps a char of 0x80 or more from being
        // sign-extended.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(d[pos + i]);
        pos += 4;
        return v;
    }
    double f64() {
        need(8);
        double v;
        // Copied rather than dereferenced because pos has no particular alignment. The bytes are
        // not swapped, so this needs a little-endian host with 8-byte doubles.
        std::memcpy(&v, d.data() + pos, 8);
        pos += 8;
        return v;
    }
    // The view points into the file's bytes and holds no copy, so it is good only as long as the
    // data handed to the reader.
    std::string_view bytes(size_t n) {
        need(n);
        std::string_view s = d.substr(pos, n);
        pos += n;
        return s;
    }
    void skip(size_t n) { need(n), pos += n; }
};

// This and the two functions below do no bounds check. They serve the header and the table items,
// whose extent run, check_table and the minimum item sizes have settled beforehand; entity data
// goes through Cursor instead.
uint16_t le16(std::string_view d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint16_t>(static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t le32(std::string_view d, size_t at) {
    return le16(d, at) | static_cast<uint32_t>(le16(d, at + 2)) << 16;
}
double f64at(std::string_view d, size_t at) {
    double v;
    std::memcpy(&v, d.data() + at, 8);
    return v;
}

// A fixed-size text field: up to its first NUL.
void put(char* dst, size_t room, std::string_view s) {
    size_t n = s.find('\0');
    if (n == std::string_view::npos) n = s.size();
    // Longer text is cut to leave room for the terminator, so dst is a proper C string in either
    // case. room must be at least 1, or room - 1 wraps.
    n = std::min(n, room - 1);
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
}

// A table as the header places it.
struct TableAt {
    uint16_t itemsize, items;
    uint32_t begin;
};

// Holds the state of one read. The order in run matters: tables fills the name lists, then the
// block names follow, then header and section can resolve the numbers they meet. Results go
// straight into out, so a failure halfway leaves it partly filled until read_dwg resets it.
struct Reader {
    std::string_view d;
    Drawing& out;
    // Names in the order of the file's table entries. Layers, styles and so on are referred to by
    // number in the file, and that number is the index here, so an entry must not be dropped or
    // moved.
    std::vector<std::string> layers, styles, ltypes, dimstyles, blocknames;

    Reader(std::string_view data, Drawing& drawing) : d(data), out(drawing) {}

    // at is an offset in the file header, whose length run checks before the first call. The two
    // bytes at at + 4 are passed over.
    TableAt table_at(size_t at) const { return {le16(d, at), le16(d, at + 2), le32(d, at + 6)}; }

    // Checks that the table's items lie inside the file; the count is bounded
    // by the bytes it would take, so nothing is sized by it unchecked.
    void check_table(const TableAt& t, size_t minsize, const char* name) const {
        // An empty table is accepted whatever its item size and address say, as nothing will be
        // read from it.
        if (t.items == 0) return;
        // The 2 extra bytes are the checksum closing each item. A layer item reads fields up to
        // byte 39, so it must be at least 41 bytes long; larger items are fine.
        if (t.itemsize < minsize + 2) fail(std::string("bad item size of the ") + name + " table");
        // The start is tested first so that d.size() - t.begin cannot wrap. The product is taken
        // in 64 bits because two 16-bit factors would otherwise multiply as int, which 65535 *
        // 65535 overflows.
        if (t.begin > d.size() || static_cast<uint64_t>(t.itemsize) * t.items > d.size() - t.begin)
            fail(std::string("the ") + name + " table lies outside the file");
    }

    // The 16 bytes at at: before a section start when the sentinel given is a
    // begin sentinel, at its end for an end one.
    void sentinel(uint64_t at, const unsigned char* bytes, const char* what) const {
        // The kind is told by the pointer, not by the bytes: kEntities itself means the begin
        // sentinel, kEntities + 16 the end one that follows it in the same array. A copy of the
        // array passed here would be taken for an end sentinel.
        bool begin = bytes == kEntities || bytes == kBlockEntities || bytes == kExtraEntities;
        uint64_t from = begin ? at - 16 : at;
        // With at below 16 the subtraction above has wrapped, so that case is tested first and the
        // wrapped offset is not used.
        if ((begin && at < 16) || from + 16 > d.size() || std::memcmp(d.data() + from, bytes, 16) != 0)
            fail(std::string("the ") + what + " does not lie between its sentinels");
    }

    // Reads every table but the blocks', which run handles itself since their full names need the
    // block section. Each item is verified by its checksum before its fields are used.
    void tables() {
        static const struct {
            size_t at;
            int type;
            // The end of the last field that entry reads for this type. For a line type that is 93
            // + 12 * 8 = 189, for a layer 37 + 2 = 39. Reading a further field in entry means
            // raising this number too.
            size_t minsize;
            const char* name;
        } kTables[] = {
            {0x36, ADK_TBL_LAYER, 39, "layer"},        {0x40, ADK_TBL_STYLE, 196, "style"},
            {0x4a, ADK_TBL_LTYPE, 189, "line type"},   {0x54, ADK_TBL_VIEW, 151, "view"},
            {0x3ef, ADK_TBL_UCS, 107, "UCS"},          {0x500, ADK_TBL_VPORT, 251, "viewport"},
            {0x512, ADK_TBL_APPID, 35, "application"}, {0x522, ADK_TBL_DIMSTYLE, 305, "dimension style"},
        };
        // Line types first: layers name theirs by index.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& k : kTables) {
                // Pass 0 takes the line types alone and pass 1 the rest. entry looks up a layer's
                // line type in out.tables, which must be complete by then.
                if ((k.type == ADK_TBL_LTYPE) != (pass == 0)) continue;
                TableAt t = table_at(k.at);
                check_table(t, k.minsize, k.name);
                for (uint32_t i = 0; i < t.items; ++i) {
                    size_t at = t.begin + static_cast<size_t>(i) * t.itemsize;
                    // The checksum covers the item up to its own two bytes: for an item of 41
                    // bytes, the first 39 are summed and compared with the value at offset 39.
                    if (crc16(d.substr(at, t.itemsize - 2u)) != le16(d, at + t.itemsize - 2u))
                        fail(std::string("checksum of an entry of the ") + k.name + " table does not verify");
                    TableEntry te;
                    AdkTableEntry& r = te.rec;
                    r.tabletype = static_cast<int16_t>(k.type);
                    r.flags = static_cast<uint8_t>(d[at]);
                    put(r.name, ADK_NAME_SIZE, d.substr(at + 1, 32));
                    entry(k.type, at, r);
                    // Entries are kept whatever their flags say, so that an entry's position stays
                    // equal to the number by which the file refers to it.
                    out.tables[k.type].push_back(std::move(te));
                }
            }
        for (auto& e : out.tables[ADK_TBL_LAYER])
            layers.emplace_back(e.rec.name);
        for (auto& e : out.tables[ADK_TBL_STYLE])
            styles.emplace_back(e.rec.name);
        for (auto& e : out.tables[ADK_TBL_LTYPE])
            ltypes.emplace_back(e.rec.name);
        for (auto& e : out.tables[ADK_TBL_DIMSTYLE])
            dimstyles.emplace_back(e.rec.name);
    }

    // Fills the part of the union that belongs to type, from fields beginning at byte 35. at must
    // be the start of an item that check_table has accepted; there are no further bounds checks
    // here.
    void entry(int type, size_t at, AdkTableEntry& r) {
        switch (type) {
        case ADK_TBL_LAYER: {
            r.u.layer.color = static_cast<int16_t>(le16(d, at + 35));
            int16_t lt = static_cast<int16_t>(le16(d, at + 37));
            // The number is signed, so -1 is refused here rather than turned into a huge index.
            // Unlike an entity's line type, a layer's has no by-layer or by-block value.
            if (lt < 0 || static_cast<size_t>(lt) >= out.tables[ADK_TBL_LTYPE].size())
                fail("a layer's line type lies outside the line type table");
            put(r.u.layer.ltype, ADK_NAME_SIZE, out.tables[ADK_TBL_LTYPE][static_cast<size_t>(lt)].rec.name);
            break;
        }
        case ADK_TBL_STYLE: {
            AdkStyleEntry& s = r.u.style;
            s.height = f64at(d, at + 35), s.width = f64at(d, at + 43), s.oblique = f64at(d, at + 51) * kDeg;
            s.genflags = static_cast<uint8_t>(d[at + 59]), s.lastheight = f64at(d, at + 60);
            put(s.font, sizeof s.font, d.substr(at + 68, 64));
            put(s.bigfont, sizeof s.bigfont, d.substr(at + 132, 64));
            break;
        }
        case ADK_TBL_LTYPE: {
            AdkLtypeEntry& l = r.u.ltype;
            put(l.description, sizeof l.description, d.substr(at + 35, 48));
            l.alignment = static_cast<uint8_t>(d[at + 83]);
            // A stored count above 12 is cut to 12 instead of failing. That keeps the loop below
            // within the 189 bytes that the minimum item size guarantees.
            l.ndashes = std::min<int16_t>(static_cast<uint8_t>(d[at + 84]), 12);
            l.patternlen = f64at(d, at + 85);
            for (int q = 0; q < l.ndashes; ++q)
                l.dash[q] = f64at(d, at + 93 + 8 * q);
            break;
        }
        case ADK_TBL_VIEW: {
            AdkViewEntry& v = r.u.view;
            v.height = f64at(d, at + 35), pts(v.center, at + 43, 2), v.width = f64at(d, at + 59);
            pts(v.dir, at + 67, 3), pts(v.target, at + 93, 3),
                v.mode = static_cast<int16_t>(le16(d, at + 117));
            v.lens = f64at(d, at + 119), v.front = f64at(d, at + 127), v.back = f64at(d, at + 135);
            v.twist = f64at(d, at + 143) * kDeg;
            break;
        }
        case ADK_TBL_UCS:
            pts(r.u.ucs.origin, at + 35, 3), pts(r.u.ucs.xdir, at + 59, 3), pts(r.u.ucs.ydir, at + 83, 3);
            break;
        case ADK_TBL_VPORT: {
            AdkVportEntry& v = r.u.vport;
            pts(v.lowerleft, at + 35, 2), pts(v.upperright, at + 51, 2), pts(v.target, at + 67, 3);
            pts(v.dir, at + 91, 3), v.twist = f64at(d, at + 115) * kDeg, v.height = f64at(d, at + 123);
            pts(v.center, at + 131, 2), v.aspect = f64at(d, at + 147), v.lens = f64at(d, at + 155);
            v.front = f64at(d, at + 163), v.back = f64at(d, at + 171);
            // Eight consecutive 16-bit fields, in file order, from byte 179 to 194; the next field
            // starts at 179 + 2 * 8 = 195. Reordering this list would assign the values to the
            // wrong members.
            int16_t* shorts[] = {&v.mode,   &v.circlezoom, &v.fastzoom,  &v.ucsicon,
                                 &v.snapon, &v.gridon,     &v.snapstyle, &v.snapisopair};
            for (int q = 0; q < 8; ++q)
                *shorts[q] = static_cast<int16_t>(le16(d, at + 179 + 2 * q));
            v.snaprotation = f64at(d, at + 195) * kDeg;
            pts(v.snapbase, at + 203, 2), pts(v.snapspacing, at + 219, 2), pts(v.gridspacing, at + 235, 2);
            break;
        }
        case ADK_TBL_DIMSTYLE: {
            AdkDimstyleEntry& m = r.u.dimstyle;
            m.dimscale = f64at(d, at + 35), m.dimasz = f64at(d, at + 43), m.dimexo = f64at(d, at + 51);
            m.dimdli = f64at(d, at + 59), m.dimexe = f64at(d, at + 67), m.dimtxt = f64at(d, at + 107);
            m.dimcen = f64at(d, at + 115), m.dimtsz = f64at(d, at + 123);
            m.dimtih = static_cast<uint8_t>(d[at + 157]), m.dimtoh = static_cast<uint8_t>(d[at + 158]);
            m.dimtad = static_cast<uint8_t>(d[at + 161]);
            put(m.dimpost, ADK_NAME_SIZE, d.substr(at + 169, 16));
            put(m.dimblk, ADK_NAME_SIZE, d.substr(at + 201, 16));
            m.dimclrd = static_cast<int16_t>(le16(d, at + 299)),
            m.dimclre = static_cast<int16_t>(le16(d, at + 301));
            m.dimclrt = static_cast<int16_t>(le16(d, at + 303));
            break;
        }
        default:
            break;
        }
    }

    // Reads n doubles in a row and leaves the elements of p beyond n as they were.
    void pts(double* p, size_t at, int n) const {
        for (int q = 0; q < n; ++q)
            p[q] = f64at(d, at + 8 * q);
    }

    // The lenient lookup, giving an empty name for a number out of range. It serves the default
    // text style 0, which must not fail a drawing whose style table is empty.
    std::string name_of(const std::vector<std::string>& v, int idx) const {
        return idx >= 0 && static_cast<size_t>(idx) < v.size() ? v[idx] : std::string();
    }
    // The entry a number names; one past its table means a damaged file.
    const std::string& named(const std::vector<std::string>& v, int idx, const char* what) const {
        if (idx < 0 || static_cast<size_t>(idx) >= v.size()) fail(std::string(what));
        return v[static_cast<size_t>(idx)];
    }

    // Needs the name lists, so it can run only after tables. The offsets are fixed positions in
    // the header that run has already measured and checksummed.
    void header() {
        AdkHeaderVars& h = out.hdr;
        // Comes first, because several variables below are set only under a condition, and what
        // the file leaves out keeps its default.
        default_header(h);
        put(h.acadver, sizeof h.acadver, d.substr(0, 6));
        auto pt = [&](double* p, size_t at, int n) {
            for (int q = 0; q < n; ++q)
                p[q] = f64at(d, at + 8 * q);
        };
        auto s16 = [&](size_t at) { return static_cast<int16_t>(le16(d, at)); };
        pt(h.insbase, 0x5e, 3), pt(h.extmin, 0x78, 3), pt(h.extmax, 0x90, 3);
        pt(h.limmin, 0xa8, 2), pt(h.limmax, 0xb8, 2);
        h.orthomode = s16(0x128), h.fillmode = s16(0x12c);
        h.ltscale = f64at(d, 0x132), h.textsize = f64at(d, 0x13a), h.tracewid = f64at(d, 0x142);
        h.lunits = s16(0x164), h.luprec = s16(0x166), h.aunits = s16(0x18a), h.auprec = s16(0x18c);
        h.attmode = s16(0x192);
        h.cecolor = s16(0x31b);
        h.angbase = f64at(d, 0x353) * kDeg, h.angdir = s16(0x35b), h.pdmode = s16(0x35d);
        h.pdsize = f64at(d, 0x35f);
        h.handling = s16(0x4ec);
        std::memcpy(h.handseed, d.data() + 0x4ee, 8);
        h.tilemode = s16(0x631);
        put(h.clayer, ADK_NAME_SIZE,
            named(layers, s16(0x14a), "the current layer lies outside the layer table"));
        put(h.textstyle, ADK_NAME_SIZE,
            named(styles, s16(0x18e), "the current text style lies outside the style table"));
        // the real files keep the entities' numbers for by layer and by block here
        int16_t lt = s16(0x31d);
        // The four special values are tested before the lookup, so 256 gives BYLAYER, 255 gives
        // BYBLOCK and 3 gives the name of the fourth line type. Numbers 255 and 256 are therefore
        // not usable as table indices here.
        put(h.celtype, ADK_NAME_SIZE,
            lt == kByLayer || lt == 256 ? "BYLAYER"
            : lt == kByBlock || lt == 255
                ? "BYBLOCK"
                : named(ltypes, lt, "the current line type lies outside the line type table"));
        uint16_t cp = le16(d, 0x3f9);
        // A number past the end of the known list is no error: the code page set by default_header
        // stays.
        if (cp < kCodepageCount) put(h.codepage, sizeof h.codepage, kCodepages[cp]);
        // Any negative number leaves the default name in place, while one past the table's end
        // fails the read.
        if (s16(0x52c) >= 0) // -1: none
            put(h.dimstyle, ADK_NAME_SIZE,
                named(dimstyles, s16(0x52c),
                      "the current dimension style lies outside the dimension style table"));
    }

    // Extended data: its items, bounded by the length the entity gives.
    void xdata(Cursor& c, Work& w) {
        // The length is unsigned in effect: 40000 arrives as a negative int16_t and the cast
        // restores it.
        uint16_t len = static_cast<uint16_t>(c.s16());
        c.need(len);
        Cursor x{d, c.pos, c.pos + len, "extended data"};
        // The entity's cursor steps over the whole block at once, and the items are then read
        // through x. An item that runs past the stated length fails in x instead of eating into
        // the entity's next fields.
        c.pos += len;
        while (x.pos < x.end) {
            AdkXdataItem it{};
            uint8_t code = x.u8();
            // Text and binary chunks share a layout, a length byte and then that many bytes. Text
            // stops at its first NUL, while a chunk may hold zeros and so carries its length.
            if (code == 0 || code == 4) {
                it.code = code == 0 ? 1000 : 1004;
                uint8_t n = x.u8();
                std::string_view s = x.bytes(n);
                if (code == 0) {
                    put(it.value.text, sizeof it.value.text, s);
                } else {
                    it.length = n;
                    std::memcpy(it.value.bytes, s.data(), n);
                }
            } else if (code == 1) {
                it.code = 1001;
                // the application's index: names come from the APPID table
                int16_t ix = x.s16();
                const auto& apps = out.tables[ADK_TBL_APPID];
                if (ix < 0 || static_cast<size_t>(ix) >= apps.size())
                    fail("extended data of an application outside the application table");
                put(it.value.text, sizeof it.value.text, apps[static_cast<size_t>(ix)].rec.name);
            } else if (code == 2) {
                it.code = 1002;
                // A zero byte opens a group and any other closes it. The nesting is not checked
                // here.
                put(it.value.text, sizeof it.value.text, x.u8() ? "}" : "{");
            } else if (code == 3) {
                it.code = 1003;
                put(it.value.text, sizeof it.value.text,
                    named(layers, x.s16(), "extended data names a layer outside the layer table"));
            } else if (code == 5) {
                it.code = 1005;
                static const char* hex = "0123456789ABCDEF";
                // Eight bytes, highest first, become hex digits without leading zeros: 00 00 00 00
                // 00 00 01 2F gives "12F". All zeros give "0", not an empty string.
                std::string_view b = x.bytes(8);
                std::string s;
                for (char ch : b)
                    s += hex[static_cast<uint8_t>(ch) >> 4], s += hex[ch & 15];
                size_t nz = s.find_first_not_of('0');
                put(it.value.text, sizeof it.value.text, nz == std::string::npos ? "0" : s.substr(nz));
            } else if (code >= 10 && code <= 13) {
                // The stored code is the group code less 1000, so 10 becomes 1010 with three
                // reals, and 40 below becomes 1040 with one.
                it.code = static_cast<int16_t>(1000 + code);
                for (double& v : it.value.point)
                    v = x.f64();
            } else if (code >= 40 && code <= 42) {
                it.code = static_cast<int16_t>(1000 + code);
                it.value.real = x.f64();
            } else if (code == 70) {
                it.code = 1070, it.value.i16 = x.s16();
            } else if (code == 71) {
                it.code = 1071, it.value.i32 = static_cast<int32_t>(x.u32());
            } else {
                // An unknown code cannot be stepped over, because its size is not known and the
                // items after it could not be found.
                fail("unknown extended-data code " + std::to_string(code));
            }
            w.xdata.push_back(it);
        }
        // Set from the items actually read, so a block of length 0 leaves the flag alone.
        if (!w.xdata.empty()) w.hdr.xdata_flag = 1;
    }

    // One entity at c.pos; false for one the kit does not deliver.
    bool entity(Cursor& sec, Work& w, int& kind, uint32_t& jump) {
        size_t start = sec.pos;
        int8_t type = static_cast<int8_t>(sec.u8());
        uint8_t mode = sec.u8();
        int16_t size = sec.s16();
        // The size counts the entity's own 4-byte head and 2-byte checksum, hence at least 6. This
        // also ensures that sec moves forward with each entity.
        if (size < 6 || static_cast<size_t>(size) > sec.end - start) fail("bad entity size");
        // The section's cursor is put at the next entity before the data is looked at, so each
        // later return, with true or false, leaves it in the right place.
        sec.pos = start + static_cast<size_t>(size);
        if (crc16(d.substr(start, size - 2u)) != le16(d, start + size - 2u))
            fail("checksum of the entity at " + std::to_string(start) + " does not verify");
        // c covers only the data between head and checksum. For an entity of 40 bytes at 1000 it
        // runs from 1004 to 1038.
        Cursor c{d, start + 4, start + static_cast<size_t>(size) - 2, "entity"};
        kind = type < 0 ? 0 : type; // a negative type: deleted
        // A deleted jump has kind 0 by now and is not followed. Its checksum has still been
        // verified.
        if (kind == 18) {
            jump = c.u32();
            return false;
        }
        int16_t layer = c.s16();
        c.need(2);
        uint16_t f =
            static_cast<uint16_t>(static_cast<uint8_t>(d[c.pos]) << 8 | static_cast<uint8_t>(d[c.pos + 1]));
        c.pos += 2;
        auto bit = [&](int n) { return (f >> (16 - n)) & 1; }; // flag bits 1-16, first the high bit
        // Deleted entities stop here, before their layer number is looked up, as it need no longer
        // name an existing layer.
        if (type < 0) return false;
        AdkEntHeader& h = w.hdr;
        h.enttype = static_cast<int16_t>(kind);
        // 256 stands for by layer and holds unless the mode byte announces a colour of its own.
        h.color = 256;
        put(h.layer, ADK_NAME_SIZE, named(layers, layer, "an entity's layer lies outside the layer table"));
        double thickness = 0, elevation = 0;
        // For a LINE, POINT or FACE3D this flag means that z is left out and elevation stays 0. A
        // line then holds 4 reals, 32 bytes, instead of 6 reals, 48 bytes.
        bool haselev = mode & 0x04;
        // Kinds with points of their own z take the flag as "no z stored";
        // the others store their elevation.
        bool ownz = kind == ADK_LINE || kind == ADK_POINT || kind == ADK_FACE3D;
        // The common fields follow in a fixed order, each present only if its mode bit is set.
        // They must be read in this order, since a field read out of turn shifts all that come
        // after it.
        if (mode & 0x40) extra(c, w);
        if (mode & 0x01) h.color = c.u8(); // 0 by block, 1-255
        if (mode & 0x02) ltype(c.s16(), h);
        if ((mode & 0x04) && !ownz) elevation = c.f64();
        if (mode & 0x08) thickness = c.f64();
        if (mode & 0x20) {
            uint8_t n = c.u8();
            // Must come before the copy below, where 8 - n would wrap for a longer handle.
            if (n > 8) fail("handle longer than 8 bytes");
            std::string_view hb = c.bytes(n);
            // Right-aligned in the 8-byte field: a two-byte handle 01 2F fills h.handle[6] and
            // h.handle[7].
            std::memcpy(h.handle + 8 - n, hb.data(), n);
        }
        // an entity of paper space names its viewport (1 in the real files)
        if ((mode & 0x40) && viewport_) c.s16(), h.paperspace = 1;
        AdkEntBody& y = w.body;
        // For points stored with x and y only; z is the common elevation, or 0 when none was
        // given.
        auto p2 = [&](double* p) { p[0] = c.f64(), p[1] = c.f64(), p[2] = elevation; };
        // For points that may carry their own z. With the flag set, z is the elevation: 0 for the
        // kinds in ownz, and the stored common value for a VIEWPORT, which is not among them.
        auto p3 = [&](double* p) {
            p[0] = c.f64(), p[1] = c.f64();
            p[2] = haselev ? elevation : c.f64();
        };
        auto full3 = [&](double* p) {
            for (int q = 0; q < 3; ++q)
                p[q] = c.f64();
        };
        auto extrusion = [&] {
            full3(h.extrusion);
            h.extrusion_set = 1;
        };
        // The cursor passes the full stored length even when put cuts the text to fit dst, so the
        // fields after a long text are still found.
        auto text = [&](char* dst, size_t room) {
            int16_t n = c.s16();
            if (n < 0) fail("bad text length");
            put(dst, room, c.bytes(static_cast<size_t>(n)));
        };
        auto style = [&](char* dst) {
            put(dst, ADK_NAME_SIZE, named(styles, c.u8(), "a text's style lies outside the style table"));
        };
        // Within a kind the optional fields follow in the order bit 8 down to 1, then 16 down to
        // 9. New fields must be placed in that order, and a field the kit has no use for must
        // still be read, or the rest is misread.
        switch (kind) {
        case ADK_LINE:
            p3(y.line.start), p3(y.line.end), y.line.thickness = thickness;
            if (bit(8)) extrusion();
            break;
        case ADK_POINT:
            p3(y.point.pt), y.point.thickness = thickness;
            if (bit(8)) extrusion();
            if (bit(7)) y.point.xangle = c.f64() * kDeg;
            break;
        case ADK_CIRCLE:
            p2(y.circle.center), y.circle.radius = c.f64(), y.circle.thickness = thickness;
            if (bit(8)) extrusion();
            break;
        case ADK_ARC:
            p2(y.arc.center), y.arc.radius = c.f64();
            y.arc.startangle = c.f64() * kDeg, y.arc.endangle = c.f64() * kDeg, y.arc.thickness = thickness;
            if (bit(8)) extrusion();
            break;
        case ADK_SHAPE: {
            AdkShape& x = y.shape;
            p2(x.pt), x.size = c.f64();
            uint8_t item = c.u8();
            // Set before the flags are looked at, because a scale that is not stored means 1, not
            // 0.
            x.xscale = 1, x.thickness = thickness;
            if (bit(8)) x.rotation = c.f64() * kDeg;
            if (bit(7)) c.u8();
            if (bit(6)) x.xscale = c.f64();
            if (bit(5)) x.oblique = c.f64() * kDeg;
            // The file gives the shape by number, and the name field receives that number as
            // decimal digits, so item 65 becomes "65".
            put(x.name, ADK_NAME_SIZE, std::to_string(item));
            break;
        }
        case ADK_TEXT: {
            AdkText& x = y.text;
            p2(x.pt), x.height = c.f64();
            text(x.text, sizeof x.text);
            x.xscale = 1, x.thickness = thickness;
            // The style is stored only when bit 5 is set; otherwise the text uses the first entry
            // of the style table. name_of keeps an empty table from failing here.
            put(x.style, ADK_NAME_SIZE, name_of(styles, 0));
            if (bit(8)) x.rotation = c.f64() * kDeg;
            if (bit(7)) x.xscale = c.f64();
            if (bit(6)) x.oblique = c.f64() * kDeg;
            if (bit(5)) style(x.style);
            if (bit(4)) x.genflags = c.u8();
            if (bit(3)) x.halign = c.u8();
            if (bit(2)) p2(x.alignpt);
            if (bit(16)) x.valign = c.u8();
            break;
        }
        case ADK_ATTDEF:
        case ADK_ATTRIB: {
            // Shares the text body, but its optional fields sit one flag further on than those of
            // TEXT: rotation is bit 7 instead of 8, the alignment point bit 1 instead of 2, and
            // valign bit 15 instead of 16.
            AdkText& x = y.text;
            p2(x.pt), x.height = c.f64();
            text(x.text, sizeof x.text);
            // An ATTDEF has its prompt between the default text and the tag, and an ATTRIB goes
            // straight on to the tag.
            if (kind == ADK_ATTDEF) text(x.prompt, sizeof x.prompt);
            text(x.tag, ADK_NAME_SIZE);
            x.attflags = c.u8();
            x.xscale = 1, x.thickness = thickness;
            put(x.style, ADK_NAME_SIZE, name_of(styles, 0));
            if (bit(7)) x.rotation = c.f64() * kDeg;
            if (bit(6)) x.xscale = c.f64();
            if (bit(5)) x.oblique = c.f64() * kDeg;
            if (bit(4)) style(x.style);
            if (bit(3)) x.genflags = c.u8();
            if (bit(2)) x.halign = c.u8();
            if (bit(1)) p2(x.alignpt);
            if (bit(16)) extrusion();
            if (bit(15)) x.valign = c.u8();
            break;
        }
        case ADK_TRACE:
        case ADK_SOLID:
            for (int q = 0; q < 4; ++q)
                p2(y.face.corner[q]);
            y.face.thickness = thickness;
            if (bit(8)) extrusion();
            break;
        case ADK_FACE3D:
            for (int q = 0; q < 4; ++q)
                p3(y.face.corner[q]);
            if (bit(8)) y.face.invisible = c.s16();
            break;
        case ADK_BLOCK: {
            p2(y.block.base);
            if (bit(7)) {
                int16_t n = c.s16();
                if (n < 0) fail("bad text length");
                // A string the kit does not keep. Its length has to be honoured so that the name
                // after it is found.
                c.skip(static_cast<size_t>(n));
            }
            if (bit(6)) text(y.block.name, ADK_NAME_SIZE);
            break;
        }
        case ADK_ENDBLK:
            break;
        case ADK_SEQEND:
            c.skip(4); // the address of the entity the sequence belongs to
            break;
        case ADK_INSERT: {
            // the insert's own flags take the place of the common ones
            AdkInsert& x = y.insert;
            put(x.name, ADK_NAME_SIZE,
                named(blocknames, c.s16(), "an insert's block lies outside the block table"));
            x.pt[0] = c.f64(), x.pt[1] = c.f64(), x.pt[2] = elevation;
            // Scales and counts default to 1. A stored x scale is not carried over to y or z: with
            // only bit 8 set and a value of 2, the scale is 2, 1, 1.
            x.scale[0] = x.scale[1] = x.scale[2] = 1, x.cols = x.rows = 1;
            if (bit(8)) x.scale[0] = c.f64();
            if (bit(7)) x.scale[1] = c.f64();
            if (bit(6)) x.rotation = c.f64() * kDeg;
            if (bit(5)) x.scale[2] = c.f64();
            if (bit(4)) x.cols = c.s16();
            if (bit(3)) x.rows = c.s16();
            if (bit(2)) x.colspacing = c.f64();
            if (bit(1)) x.rowspacing = c.f64();
            if (bit(16)) extrusion();
            // Comes from the mode byte, not from the kind's flags, and takes up no data.
            x.attribsfollow = (mode & 0x80) != 0;
            break;
        }
        case ADK_POLYLINE: {
            AdkPolyline& x = y.polyline;
            x.thickness = thickness;
            if (bit(8)) x.flags = c.u8();
            if (bit(7)) x.startwidth = c.f64();
            if (bit(6)) x.endwidth = c.f64();
            if (bit(5)) extrusion();
            if (bit(4)) x.mcount = c.s16();
            if (bit(3)) x.ncount = c.s16();
            if (bit(2)) x.msmooth = c.s16();
            if (bit(1)) x.nsmooth = c.s16();
            if (bit(16)) x.curvetype = c.s16();
            // An elevation in the polyline's own fields wins over the common one.
            x.elevation[2] = bit(9) ? c.f64() : elevation;
            break;
        }
        case ADK_VERTEX: {
            AdkVertex& x = y.vertex;
            // This flag works the other way round: when set, no coordinates are stored and pt is
            // left untouched.
            if (!bit(10)) p2(x.pt);
            if (bit(8)) x.startwidth = c.f64();
            if (bit(7)) x.endwidth = c.f64();
            if (bit(6)) x.bulge = c.f64();
            if (bit(5)) x.flags = c.u8();
            if (bit(4)) x.tangent = c.f64() * kDeg;
            if (bit(3)) x.index[0] = c.s16();
            if (bit(2)) x.index[1] = c.s16();
            if (bit(1)) x.index[2] = c.s16();
            if (bit(16)) x.index[3] = c.s16();
            break;
        }
        case ADK_DIMENSION: {
            AdkDimension& x = y.dimension;
            put(x.block, ADK_NAME_SIZE,
                named(blocknames, c.s16(), "a dimension's block lies outside the block table"));
            full3(x.defpt), p2(x.textmid);
            if (bit(8)) p2(x.pt12);
            if (bit(7)) x.dimtype = c.u8();
            if (bit(6)) text(x.text, sizeof x.text);
            if (bit(5)) full3(x.pt13);
            if (bit(4)) full3(x.pt14);
            if (bit(3)) full3(x.pt15);
            if (bit(2)) p2(x.pt16);
            if (bit(1)) {
                x.leaderlen = c.f64();
                // Read only to move past it, as is the further real that follows when the
                // elevation flag is set. Without these reads the angle below would start at the
                // wrong byte.
                c.f64();
                if (haselev) c.f64();
            }
            if (bit(16)) x.angle = c.f64() * kDeg;
            if (bit(14)) x.textrotation = c.f64() * kDeg;
            if (bit(10)) extrusion();
            if (bit(9))
                put(x.style, ADK_NAME_SIZE,
                    named(dimstyles, c.s16(), "a dimension's style lies outside the dimension style table"));
            break;
        }
        case ADK_VIEWPORT:
            p3(y.viewport.center), y.viewport.width = c.f64(), y.viewport.height = c.f64();
            y.viewport.vpid = c.s16();
            break;
        default:
            // kind stays positive here, which makes section count the entity as skipped. sec
            // already stands behind it.
            return false;
        }
        // The flags must account for each byte of the data. A flag misread or a field of the wrong
        // width shows up here instead of passing as plausible values.
        if (c.pos != c.end) fail("entity of kind " + std::to_string(kind) + " does not fill its size");
        return true;
    }

    // The name of the BLOCK entity at at, or "" when none lies there.
    std::string block_name_at(size_t at, size_t end) {
        try {
            Cursor sec{d, at, end, "block section"};
            Work w;
            int kind = 0;
            uint32_t jump = 0;
            viewport_ = false;
            if (entity(sec, w, kind, jump) && kind == ADK_BLOCK) return w.body.block.name;
        } catch (const Fail&) {
            // the block section itself is checked when it is read
        }
        return {};
    }

    // Carries one flag from extra to the later point in entity where the viewport number stands.
    // It describes the current entity only.
    bool viewport_ = false;
    void extra(Cursor& c, Work& w) {
        // Bit 0x02 announces extended data, which follows this byte directly. Bit 0x04 announces a
        // viewport number, which comes later, after the handle.
        uint8_t x = c.u8();
        viewport_ = x & 0x04;
        if (x & 0x02) xdata(c, w);
    }
    // An entity's line type: an index, or 0x7FFE by block and 0x7FFF by
    // layer (the entities of a dimension's block are by block in colour
    // and line type so).
    void ltype(int16_t ix, AdkEntHeader& h) {
        if (ix == kByBlock)
            put(h.ltype, ADK_NAME_SIZE, "BYBLOCK");
        else if (ix != kByLayer)
            put(h.ltype, ADK_NAME_SIZE,
                named(ltypes, ix, "an entity's line type lies outside the line type table"));
    }

    // The entities from start to end, into a flat list. A jump continues the
    // reading in the extra entity section (address with the high bit) or
    // back in the section itself; each jump is taken once, so none loops.
    void section(size_t start, size_t end, std::vector<Entity>& list, const char* what, size_t xs,
                 size_t xn) {
        if (start > d.size() || end > d.size() || end < start) fail(std::string(what) + " outside the file");
        Cursor sec{d, start, end, what};
        // Keyed by the jump's own position in the file. The cursor otherwise only moves forward,
        // and each jump can be followed once, so the loop ends for any input.
        std::set<size_t> taken;
        while (sec.pos < sec.end) {
            Work w;
            int kind = 0;
            uint32_t jump = 0;
            size_t at = sec.pos;
            // Cleared for each entity, as extra runs only for those with the 0x40 mode bit.
            viewport_ = false;
            if (entity(sec, w, kind, jump)) {
                list.push_back(pack(std::move(w)));
            } else if (kind == 18) {
                if (!taken.insert(at).second) fail("entity jumps loop");
                // The low 24 bits are the place. In the extra section they count from its start:
                // 0x80000120 leads to xs + 0x120. Without the high bit they are an absolute file
                // address, which must lie from start up to, but not including, end.
                size_t to = jump & 0xffffff;
                if (jump & 0x80000000u) {
                    if (to >= xn) fail("jump outside the extra entity section");
                    // Reading now runs to the end of the extra section and does not come back by
                    // itself; only another jump returns it to the main section.
                    sec = Cursor{d, xs + to, xs + xn, "extra entity section"};
                } else {
                    if (to < start || to >= end) fail(std::string("jump outside the ") + what);
                    sec = Cursor{d, to, end, what};
                }
            } else if (kind > 0) {
                ++out.skipped;
            }
        }
    }

    void run() {
        // The version string decides first: a later file says so whatever follows.
        std::string version(d.substr(0, 6));
        // Tested before the header's length and checksum, so a file of another version is reported
        // as such and not as damaged.
        if (version != "AC1009") {
            // AC1.2 to AC2.22 and AC1001 to AC1006 came before it, AC1010 on after it
            bool numbered = version.size() == 6 && version.compare(0, 3, "AC1") == 0 &&
                            version.find('.') == std::string::npos;
            bool dotted = version.size() >= 4 &&
                          (version.compare(0, 4, "AC1.") == 0 || version.compare(0, 4, "AC2.") == 0);
            // Comparing as strings orders these correctly since both have six characters: "AC1015"
            // is after, "AC1006" before. "AC1.40" contains a dot, so it counts as dotted and
            // before.
            const char* when = numbered ? (version > "AC1009" ? " after" : " before")
                               : dotted ? " before"
                                        : "";
            fail("DWG version " + version + (*when ? when + std::string(" AC1009") : std::string()) +
                 " is not read");
        }
        if (d.size() < kHeaderEnd + 2) fail("truncated header");
        // The addresses below are taken from the header only once its checksum agrees.
        if (crc16(d.substr(0, kHeaderEnd)) != le16(d, kHeaderEnd))
            fail("checksum of the header does not verify");
        // The entity section is given by start and end, the other two by start and size. Only the
        // low 24 bits of those sizes count, hence the mask.
        uint32_t es = le32(d, 0x14), ee = le32(d, 0x18);
        uint32_t bs = le32(d, 0x1c), bn = le32(d, 0x20) & 0xffffff;
        uint32_t xs = le32(d, 0x24), xn = le32(d, 0x28) & 0xffffff;
        // Each section sits between its two sentinels, and the file ends with
        // the auxiliary header after the last one.
        sentinel(es, kEntities, "entity section");
        sentinel(ee, kEntities + 16, "entity section");
        sentinel(bs, kBlockEntities, "block section");
        // Widened to 64 bits before adding, so that a large start and size cannot wrap round to an
        // offset inside the file. The same goes for the extra section.
        sentinel(uint64_t(bs) + bn, kBlockEntities + 16, "block section");
        sentinel(xs, kExtraEntities, "extra entity section");
        sentinel(uint64_t(xs) + xn, kExtraEntities + 16, "extra entity section");
        if (uint64_t(xs) + xn + 16 + kAuxHeaderSize > d.size()) fail("truncated auxiliary header");
        size_t aux = xs + xn + 16;
        if (std::memcmp(d.data() + aux, kAuxHeader, 16) != 0 ||
            std::memcmp(d.data() + aux + kAuxHeaderSize - 16, kAuxHeader + 16, 16) != 0)
            fail("the auxiliary header does not lie between its sentinels");
        // The sum covers what lies between the two 16-byte sentinels, less its own 2 bytes: the
        // size less 16 + 16 + 2 = 34. The stored value sits just before the end sentinel, 16 + 2 =
        // 18 bytes from the end.
        if (crc16(d.substr(aux + 16, kAuxHeaderSize - 34)) != le16(d, aux + kAuxHeaderSize - 18))
            fail("checksum of the auxiliary header does not verify");
        // line types, layers and styles, then the header variables that name them
        tables();
        TableAt bt = table_at(0x2c);
        check_table(bt, 43, "block");
        // All entries are verified before any is used, since the loop below already follows their
        // addresses into the block section.
        for (uint32_t i = 0; i < bt.items; ++i) {
            size_t at = bt.begin + size_t(i) * bt.itemsize;
            if (crc16(d.substr(at, bt.itemsize - 2u)) != le16(d, at + bt.itemsize - 2u))
                fail("checksum of an entry of the block table does not verify");
        }
        for (uint32_t i = 0; i < bt.items; ++i) {
            size_t at = bt.begin + size_t(i) * bt.itemsize;
            std::string_view name = d.substr(at + 1, 32);
            // One name per entry, whatever its flags, because an INSERT or DIMENSION names its
            // block by the entry's number.
            blocknames.emplace_back(name.substr(0, name.find('\0')));
            // The table keeps an anonymous block's name without its number
            // ("*D" for "*D3"); the BLOCK entity it points at has it whole,
            // and the block is read under that name.
            size_t off = le32(d, at + 35) & 0xffffff;
            // The address counts from the start of the block section. Entries with flag 0x80, or
            // with an address past the section, keep the table's name.
            if (!(static_cast<uint8_t>(d[at]) & 0x80) && off < bn) {
                std::string whole = block_name_at(bs + off, bs + bn);
                if (!whole.empty()) blocknames.back() = whole;
            }
        }
        // Follows tables for the name lists. The sections come after the block names, which
        // inserts and dimensions look up.
        header();
        section(es, ee, out.entities, "entity section", xs, xn);
        if (static_cast<uint64_t>(bs) + bn > d.size()) fail("block section outside the file");
        std::vector<Entity> blk;
        section(bs, bs + bn, blk, "block section", xs, xn);
        // The flat list is cut into blocks here: cur is the open one, null between an ENDBLK and
        // the next BLOCK. BLOCK, LINE, ENDBLK gives one block holding two entities, as the BLOCK
        // itself becomes the header.
        Block* cur = nullptr;
        for (Entity& e : blk) {
            if (e.hdr.enttype == ADK_BLOCK) {
                out.blocks.emplace_back();
                // Taken anew after each emplace_back, which may move the blocks and make older
                // pointers to them invalid.
                cur = &out.blocks.back();
                AdkEntBody b;
                e.unpack(b);
                put(cur->hdr.name, ADK_NAME_SIZE, b.block.name);
                std::memcpy(cur->hdr.base, b.block.base, sizeof cur->hdr.base);
                put(cur->hdr.layer, ADK_NAME_SIZE, e.hdr.layer);
                continue;
            }
            if (!cur) fail("block entity outside a block");
            cur->entities.push_back(std::move(e));
            // The kind is read from the stored entity because e has been moved from. The ENDBLK is
            // kept in the list before the block is closed.
            if (cur->entities.back().hdr.enttype == ADK_ENDBLK) cur = nullptr;
        }
        if (cur) fail("block without ENDBLK");
        // The flags are only in the table, so entry and block are matched by name. This is why
        // blocknames needs the full name of an anonymous block: "*D" would not match "*D3". Among
        // entries of the same name the last one wins.
        for (Block& b : out.blocks)
            for (uint32_t i = 0; i < bt.items; ++i) {
                size_t at = bt.begin + size_t(i) * bt.itemsize;
                if (blocknames[i] == b.hdr.name) b.hdr.flags = static_cast<uint8_t>(d[at]);
            }
        number_entities(out);
    }
};

} // namespace

// Turns a Fail, or running out of memory, into false with a reason. On success reason is left as
// it was.
bool read_dwg(std::string_view data, Drawing& out, std::string& reason) {
    try {
        Reader(data, out).run();
        return true;
    } catch (const Fail& f) {
        reason = f.why;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    // The reader fills out as it goes, so a failed read is wiped to an empty drawing and the
    // caller does not see half of one.
    out = Drawing{};
    return false;
}

} // namespace adk::detail
