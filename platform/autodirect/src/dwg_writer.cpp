// The AC1009 DWG writer. The file's front holds the header with the
// addresses of what follows it, and the entity section comes before the
// tables that its entities name by index, so everything is gathered in
// memory and laid out at the close: header, entity section, the tables
// between their sentinels, the block entity section, an empty extra entity
// section and the auxiliary header, as the real files have them. The file
// is written to a temporary file renamed onto the path at a successful close.
#include "dwg_layout.h"
#include "model.h"
#include "write_common.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace adk::detail {

namespace {

using namespace dwg;

constexpr double kRad = M_PI / 180.0;

// Little-endian output.
struct Out {
    std::string s;
    void u8(unsigned v) { s += static_cast<char>(v & 0xff); }
    void s16(int v) { u8(v), u8(unsigned(v) >> 8); }
    void u32(uint32_t v) { s16(int(v & 0xffff)), s16(int(v >> 16)); }
    void f64(double v) {
        char b[8];
        std::memcpy(b, &v, 8);
        s.append(b, 8);
    }
    void pts(const double* p, int n) {
        for (int k = 0; k < n; ++k)
            f64(p[k]);
    }
    // A fixed field of n bytes: the text, then NULs.
    void field(const char* t, size_t n) {
        size_t len = strnlen(t, n);
        s.append(t, len);
        s.append(n - len, '\0');
    }
    void text(const char* t) {
        size_t n = std::strlen(t);
        s16(static_cast<int>(n));
        s.append(t, n);
    }
};

void put16(std::string& s, size_t at, int v) {
    s[at] = static_cast<char>(v & 0xff), s[at + 1] = static_cast<char>((unsigned(v) >> 8) & 0xff);
}
void put32(std::string& s, size_t at, uint32_t v) {
    put16(s, at, int(v & 0xffff)), put16(s, at + 2, int(v >> 16));
}
void putf(std::string& s, size_t at, double v) {
    std::memcpy(s.data() + at, &v, 8);
}
void putpts(std::string& s, size_t at, const double* p, int n) {
    for (int k = 0; k < n; ++k)
        putf(s, at + 8 * k, p[k]);
}

// A SEQEND of the block section names its sequence's first entity by its
// address in the file, known only when the file is laid out.
struct Fixup {
    size_t entity, size, field; // in the block section
    size_t target;
};

struct Writer {
    TempFile file;
    AdkHeaderVars hdr{};
    bool have_header = false;
    int32_t extents_flag = 0;
    std::vector<AdkTableEntry> tables[8];
    int table_type = -1;
    std::vector<AdkBlockHeader> blocks;
    std::vector<std::array<uint8_t, 8>> block_handles; // for their BLOCK entities
    std::vector<size_t> block_at;                      // of each block's BLOCK entity in the block section
    enum { kTables, kBlockHeaders, kBlocks, kEntities } stage = kTables;
    bool block_open = false;
    std::string ents, blks; // the entity sections as encoded
    std::vector<Fixup> fixups;
    size_t seq_owner = SIZE_MAX;        // of the open sequence's first entity, in its section
    std::string seq_layer, block_layer; // of the open sequence's first entity and of the open block
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

Writer& W(void* p) {
    return *static_cast<Writer*>(p);
}

// The position of the table entry named so (names match without case, as
// the program takes them), appended with its defaults when the table lacks
// it: a drawing names no layer, line type or style that its tables do not
// hold.
int index_of(Writer& w, int type, const char* name) {
    auto& t = w.tables[type];
    for (size_t k = 0; k < t.size(); ++k)
        if (strcasecmp(t[k].name, name) == 0) return static_cast<int>(k);
    AdkTableEntry e{};
    e.tabletype = static_cast<int16_t>(type);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    if (type == ADK_TBL_LAYER) e.u.layer.color = 7;
    if (type == ADK_TBL_STYLE)
        e.u.style.width = 1, std::snprintf(e.u.style.font, sizeof e.u.style.font, "txt");
    t.push_back(e);
    return static_cast<int>(t.size() - 1);
}

int block_index(const Writer& w, const char* name) {
    for (size_t k = 0; k < w.blocks.size(); ++k)
        if (strcasecmp(w.blocks[k].name, name) == 0) return static_cast<int>(k);
    return -1;
}

// A shape is stored by its number in its shape file.
int shape_number(const char* name) {
    char* end;
    long v = std::strtol(name, &end, 10);
    return *name && !*end && v >= 0 && v <= 255 ? static_cast<int>(v) : -1;
}

// ---- writer operations -------------------------------------------------------

void* create(const char* path, char* reason) {
    try {
        auto w = std::make_unique<Writer>();
        if (!w->file.create(path, reason)) return nullptr;
        return w.release();
    } catch (const std::bad_alloc&) {
        say(reason, "out of memory");
        return nullptr;
    }
}

int header(void* p, const AdkHeaderVars* hdr, int32_t flag, char* reason) {
    Writer& w = W(p);
    if (w.have_header || w.stage != Writer::kTables || !w.ents.empty())
        return say(reason, "header written twice or late"), -1;
    if (!finite(hdr->insbase, 20) || !terminated(hdr->clayer, sizeof hdr->clayer) ||
        !terminated(hdr->celtype, sizeof hdr->celtype) ||
        !terminated(hdr->textstyle, sizeof hdr->textstyle) ||
        !terminated(hdr->dimstyle, sizeof hdr->dimstyle) || !terminated(hdr->codepage, sizeof hdr->codepage))
        return say(reason, "bad header variables"), -1;
    w.hdr = *hdr;
    w.have_header = true;
    w.extents_flag = flag;
    return 0;
}

// A DWG file has no section markers.
int section(void*, const char*, char*) {
    return 0;
}
int end_section(void*, char*) {
    return 0;
}

int table_begin(void* p, int32_t type, int32_t, char* reason) {
    Writer& w = W(p);
    if (w.stage != Writer::kTables) return say(reason, "table after the blocks"), -1;
    w.table_type = type;
    return 0;
}

// What the fixed fields of the DWG entries cannot hold (a line type's
// description is cut to its field: it names nothing), or null.
const char* misfit(const AdkTableEntry& e) {
    const auto& u = e.u;
    switch (e.tabletype) {
    case ADK_TBL_STYLE:
        if (std::strlen(u.style.font) >= 64 || std::strlen(u.style.bigfont) >= 64)
            return "text style's font name longer than its DWG field";
        return nullptr;
    case ADK_TBL_DIMSTYLE:
        if (std::strlen(u.dimstyle.dimpost) >= 16 || std::strlen(u.dimstyle.dimblk) >= 16)
            return "dimension style's text or arrow block longer than its DWG field";
        return nullptr;
    default:
        return nullptr;
    }
}

int check_table_entry(void*, const AdkTableEntry* e, char* reason) {
    if (!table_entry_ok(e)) return say(reason, "bad table entry"), -1;
    if (const char* why = misfit(*e)) return say(reason, why), -1;
    return 0;
}

int table_entry(void* p, const AdkTableEntry* e, const uint8_t*, char* reason) {
    Writer& w = W(p);
    if (w.table_type < 0 || e->tabletype != w.table_type || w.stage != Writer::kTables)
        return say(reason, "entry outside its table"), -1;
    if (check_table_entry(p, e, reason) != 0) return -1;
    w.tables[e->tabletype].push_back(*e);
    return 0;
}

int table_end(void* p, char*) {
    W(p).table_type = -1;
    return 0;
}

int blocks_begin(void* p, char* reason) {
    Writer& w = W(p);
    if (w.stage != Writer::kTables) return say(reason, "blocks begun twice"), -1;
    w.stage = Writer::kBlockHeaders;
    return 0;
}

int block_header(void* p, const AdkBlockHeader* b, const uint8_t* h, char* reason) {
    Writer& w = W(p);
    if (w.stage != Writer::kBlockHeaders) return say(reason, "block header after the block headers"), -1;
    if (!terminated(b->name, sizeof b->name) || !b->name[0] || !terminated(b->layer, sizeof b->layer) ||
        !terminated(b->xrefpath, sizeof b->xrefpath) || !finite(b->base, 3))
        return say(reason, "bad block header"), -1;
    if (block_index(w, b->name) >= 0) return say(reason, "block named twice"), -1;
    w.blocks.push_back(*b);
    w.block_handles.emplace_back();
    std::memcpy(w.block_handles.back().data(), h, 8);
    return 0;
}

int block_headers_end(void* p, char* reason) {
    Writer& w = W(p);
    if (w.stage != Writer::kBlockHeaders) return say(reason, "block headers ended twice"), -1;
    w.stage = Writer::kBlocks;
    w.block_at.assign(w.blocks.size(), 0);
    return 0;
}

// ---- entities ----------------------------------------------------------------

// The common part of an entity and its kind's fields, put together by
// encode(). bit(n) sets flag n of the 16 the entity carries, 1 first.
struct Ent {
    int type = 0;
    const char* fault = nullptr; // what the entity's fields cannot hold
    unsigned mode = 0;
    uint16_t flags = 0;
    double elevation = 0, thickness = 0;
    Out body;
    void bit(int n) { flags |= static_cast<uint16_t>(1u << (16 - n)); }
    void elevate(double z) {
        if (z != 0) mode |= 0x04, elevation = z;
    }
};

bool put_xdata(Writer& w, const AdkXdataItem* x, int32_t n, Out& o, char* reason) {
    for (int32_t k = 0; k < n; ++k) {
        const AdkXdataItem& it = x[k];
        int c = it.code;
        if (c == 1000 || c == 1004) {
            size_t len = c == 1000 ? std::strlen(it.value.text) : static_cast<size_t>(it.length);
            if (len > 255) return say(reason, "extended-data string longer than 255 bytes"), false;
            o.u8(c - 1000), o.u8(static_cast<unsigned>(len));
            o.s.append(reinterpret_cast<const char*>(it.value.bytes), len);
        } else if (c == 1001) {
            o.u8(1), o.s16(index_of(w, ADK_TBL_APPID, it.value.text));
        } else if (c == 1002) {
            o.u8(2), o.u8(std::strcmp(it.value.text, "}") == 0 ? 1 : 0);
        } else if (c == 1003) {
            o.u8(3), o.s16(index_of(w, ADK_TBL_LAYER, it.value.text));
        } else if (c == 1005) {
            unsigned long long v = std::strtoull(it.value.text, nullptr, 16);
            o.u8(5);
            for (int b = 7; b >= 0; --b)
                o.u8(static_cast<unsigned>(v >> (8 * b)));
        } else if (c >= 1010 && c <= 1013) {
            o.u8(c - 1000), o.pts(it.value.point, 3);
        } else if (c >= 1040 && c <= 1042) {
            o.u8(c - 1000), o.f64(it.value.real);
        } else if (c == 1070) {
            o.u8(70), o.s16(it.value.i16);
        } else {
            o.u8(71), o.u32(static_cast<uint32_t>(it.value.i32));
        }
    }
    return true;
}

// The fields of a text, an attribute definition or an attribute.
void text_fields(Writer& w, Ent& e, const AdkText& t) {
    Out& o = e.body;
    bool att = e.type != ADK_TEXT;
    e.elevate(t.pt[2]);
    o.pts(t.pt, 2), o.f64(t.height), o.text(t.text);
    if (e.type == ADK_ATTDEF) o.text(t.prompt);
    if (att) o.text(t.tag), o.u8(static_cast<unsigned>(t.attflags));
    int sh = att ? 1 : 0; // an attribute's flags sit one place before a text's
    int style = t.style[0] ? index_of(w, ADK_TBL_STYLE, t.style) : 0;
    if (t.rotation != 0) e.bit(8 - sh), o.f64(t.rotation * kRad);
    if (t.xscale != 1) e.bit(7 - sh), o.f64(t.xscale);
    if (t.oblique != 0) e.bit(6 - sh), o.f64(t.oblique * kRad);
    if (style > 255) e.fault = "text style past the 256th";
    if (style != 0) e.bit(5 - sh), o.u8(static_cast<unsigned>(style));
    if (t.genflags) e.bit(4 - sh), o.u8(static_cast<unsigned>(t.genflags));
    if (t.halign) e.bit(3 - sh), o.u8(static_cast<unsigned>(t.halign));
    if (t.halign || t.valign) e.bit(2 - sh), o.pts(t.alignpt, 2);
}

void extrusion(const AdkEntHeader& h, Ent& e, int bit) {
    if (!h.extrusion_set) return;
    e.bit(bit);
    e.body.pts(h.extrusion, 3);
}

// LINE, POINT and 3DFACE keep the z of their points, or none when the
// elevation flag is set: so when every z is 0.
void own_z(Ent& e, const double* p, int n) {
    bool flat = true;
    for (int k = 0; k < n; ++k)
        flat = flat && p[3 * k + 2] == 0;
    if (flat) e.mode |= 0x04;
    for (int k = 0; k < n; ++k)
        e.body.pts(p + 3 * k, flat ? 2 : 3);
}

void kind_fields(Writer& w, const AdkEntHeader& h, const AdkEntBody& b, Ent& e) {
    Out& o = e.body;
    switch (h.enttype) {
    case ADK_LINE:
    case ADK_LINE3D: {
        double p[6] = {b.line.start[0], b.line.start[1], b.line.start[2],
                       b.line.end[0],   b.line.end[1],   b.line.end[2]};
        own_z(e, p, 2), e.thickness = b.line.thickness;
        extrusion(h, e, 8);
        break;
    }
    case ADK_POINT:
        own_z(e, b.point.pt, 1), e.thickness = b.point.thickness;
        extrusion(h, e, 8);
        if (b.point.xangle != 0) e.bit(7), o.f64(b.point.xangle * kRad);
        break;
    case ADK_CIRCLE:
        e.elevate(b.circle.center[2]), e.thickness = b.circle.thickness;
        o.pts(b.circle.center, 2), o.f64(b.circle.radius);
        extrusion(h, e, 8);
        break;
    case ADK_ARC:
        e.elevate(b.arc.center[2]), e.thickness = b.arc.thickness;
        o.pts(b.arc.center, 2), o.f64(b.arc.radius), o.f64(b.arc.startangle * kRad),
            o.f64(b.arc.endangle * kRad);
        extrusion(h, e, 8);
        break;
    case ADK_SHAPE: {
        const AdkShape& x = b.shape;
        e.elevate(x.pt[2]), e.thickness = x.thickness;
        o.pts(x.pt, 2), o.f64(x.size), o.u8(static_cast<unsigned>(shape_number(x.name)));
        if (x.rotation != 0) e.bit(8), o.f64(x.rotation * kRad);
        // its shape file: the first style that loads one
        for (size_t k = 0; k < w.tables[ADK_TBL_STYLE].size() && k < 256; ++k)
            if (w.tables[ADK_TBL_STYLE][k].flags & 1) {
                e.bit(7), o.u8(static_cast<unsigned>(k));
                break;
            }
        if (x.xscale != 1) e.bit(6), o.f64(x.xscale);
        if (x.oblique != 0) e.bit(5), o.f64(x.oblique * kRad);
        break;
    }
    case ADK_TEXT:
        e.thickness = b.text.thickness;
        text_fields(w, e, b.text);
        if (b.text.valign) e.bit(16), o.u8(static_cast<unsigned>(b.text.valign));
        break;
    case ADK_ATTDEF:
    case ADK_ATTRIB:
        e.thickness = b.text.thickness;
        text_fields(w, e, b.text);
        extrusion(h, e, 16);
        if (b.text.valign) e.bit(15), o.u8(static_cast<unsigned>(b.text.valign));
        break;
    case ADK_TRACE:
    case ADK_SOLID:
        e.elevate(b.face.corner[0][2]), e.thickness = b.face.thickness;
        for (const auto& c : b.face.corner)
            o.pts(c, 2);
        extrusion(h, e, 8);
        break;
    case ADK_FACE3D:
        own_z(e, &b.face.corner[0][0], 4);
        if (b.face.invisible) e.bit(8), o.s16(b.face.invisible);
        break;
    case ADK_INSERT: {
        const AdkInsert& x = b.insert;
        e.elevate(x.pt[2]);
        if (x.attribsfollow) e.mode |= 0x80;
        o.s16(block_index(w, x.name)), o.pts(x.pt, 2);
        if (x.scale[0] != 1) e.bit(8), o.f64(x.scale[0]);
        if (x.scale[1] != 1) e.bit(7), o.f64(x.scale[1]);
        if (x.rotation != 0) e.bit(6), o.f64(x.rotation * kRad);
        if (x.scale[2] != 1) e.bit(5), o.f64(x.scale[2]);
        if (x.cols > 1) e.bit(4), o.s16(x.cols);
        if (x.rows > 1) e.bit(3), o.s16(x.rows);
        if (x.colspacing != 0) e.bit(2), o.f64(x.colspacing);
        if (x.rowspacing != 0) e.bit(1), o.f64(x.rowspacing);
        extrusion(h, e, 16);
        break;
    }
    case ADK_POLYLINE: {
        const AdkPolyline& x = b.polyline;
        e.mode |= 0x80; // its vertices follow
        e.elevate(x.elevation[2]), e.thickness = x.thickness;
        if (x.flags) e.bit(8), o.u8(static_cast<unsigned>(x.flags));
        if (x.startwidth != 0) e.bit(7), o.f64(x.startwidth);
        if (x.endwidth != 0) e.bit(6), o.f64(x.endwidth);
        extrusion(h, e, 5);
        const int16_t* counts[] = {&x.mcount, &x.ncount, &x.msmooth, &x.nsmooth};
        for (int k = 0; k < 4; ++k)
            if (*counts[k]) e.bit(4 - k), o.s16(*counts[k]);
        if (x.curvetype) e.bit(16), o.s16(x.curvetype);
        break;
    }
    case ADK_VERTEX: {
        const AdkVertex& x = b.vertex;
        e.elevate(x.pt[2]);
        o.pts(x.pt, 2);
        if (x.startwidth != 0) e.bit(8), o.f64(x.startwidth);
        if (x.endwidth != 0) e.bit(7), o.f64(x.endwidth);
        if (x.bulge != 0) e.bit(6), o.f64(x.bulge);
        if (x.flags) e.bit(5), o.u8(static_cast<unsigned>(x.flags));
        if (x.tangent != 0) e.bit(4), o.f64(x.tangent * kRad);
        for (int k = 0; k < 4; ++k)
            if (x.index[k]) e.bit(k < 3 ? 3 - k : 16), o.s16(x.index[k]);
        break;
    }
    case ADK_DIMENSION: {
        const AdkDimension& x = b.dimension;
        e.elevate(x.textmid[2]);
        o.s16(block_index(w, x.block)), o.pts(x.defpt, 3), o.pts(x.textmid, 2);
        if (x.pt12[0] != 0 || x.pt12[1] != 0) e.bit(8), o.pts(x.pt12, 2);
        if (x.dimtype) e.bit(7), o.u8(static_cast<unsigned>(x.dimtype));
        if (x.text[0]) e.bit(6), o.text(x.text);
        const double* pts[] = {x.pt13, x.pt14, x.pt15};
        for (int k = 0; k < 3; ++k)
            if (pts[k][0] != 0 || pts[k][1] != 0 || pts[k][2] != 0) e.bit(5 - k), o.pts(pts[k], 3);
        if (x.pt16[0] != 0 || x.pt16[1] != 0) e.bit(2), o.pts(x.pt16, 2);
        if (x.leaderlen != 0) {
            e.bit(1), o.f64(x.leaderlen), o.f64(0);
            if (e.mode & 0x04) o.f64(0);
        }
        if (x.angle != 0) e.bit(16), o.f64(x.angle * kRad);
        if (x.textrotation != 0) e.bit(14), o.f64(x.textrotation * kRad);
        extrusion(h, e, 10);
        if (x.style[0]) e.bit(9), o.s16(index_of(w, ADK_TBL_DIMSTYLE, x.style));
        break;
    }
    case ADK_VIEWPORT:
        o.pts(b.viewport.center, 3), o.f64(b.viewport.width), o.f64(b.viewport.height),
            o.s16(b.viewport.vpid);
        break;
    default: // ENDBLK, SEQEND
        break;
    }
}

// The whole entity: its common part, its fields and its checksum.
bool encode(Writer& w, const AdkEntHeader& h, Ent& e, const AdkXdataItem* x, int32_t nx, std::string& out,
            char* reason) {
    Out eed;
    if (nx > 0 && !put_xdata(w, x, nx, eed, reason)) return false;
    if (e.fault) return say(reason, e.fault), false;
    // the tables' positions go into 16-bit fields
    for (int t = 0; t < 8; ++t)
        if (w.tables[t].size() > 0x7ffd) return say(reason, "table too large for DWG"), false;
    if (eed.s.size() > 0x7fff) return say(reason, "extended data too long for a DWG entity"), false;
    uint8_t handle[8];
    std::memcpy(handle, h.handle, 8);
    int hlen = 8;
    while (hlen > 0 && handle[8 - hlen] == 0)
        --hlen;
    bool ltype = h.ltype[0] && strcasecmp(h.ltype, "BYLAYER") != 0;
    e.mode |= (h.color != 256 ? 0x01 : 0) | (ltype ? 0x02 : 0) | (e.thickness != 0 ? 0x08 : 0) |
              (hlen ? 0x20 : 0) | (nx > 0 || h.paperspace ? 0x40 : 0);
    bool ownz = e.type == ADK_LINE || e.type == ADK_POINT || e.type == ADK_FACE3D;
    Out o;
    o.u8(static_cast<unsigned>(e.type)), o.u8(e.mode), o.s16(0);
    o.s16(index_of(w, ADK_TBL_LAYER, h.layer[0] ? h.layer : "0"));
    o.u8(e.flags >> 8u), o.u8(e.flags & 0xffu);
    // the extra flag: 2 extended data follows, 4 the entity lies in paper space
    if (e.mode & 0x40) o.u8((nx > 0 ? 0x02u : 0u) | (h.paperspace ? 0x04u : 0u));
    if (nx > 0) o.s16(static_cast<int>(eed.s.size())), o.s += eed.s;
    if (h.color != 256) o.u8(static_cast<unsigned>(h.color));
    if (ltype) o.s16(strcasecmp(h.ltype, "BYBLOCK") == 0 ? kByBlock : index_of(w, ADK_TBL_LTYPE, h.ltype));
    if ((e.mode & 0x04) && !ownz) o.f64(e.elevation);
    if (e.thickness != 0) o.f64(e.thickness);
    if (hlen)
        o.u8(static_cast<unsigned>(hlen)), o.s.append(reinterpret_cast<const char*>(handle) + 8 - hlen, hlen);
    if (h.paperspace) o.s16(1); // its viewport, as the real files name it
    o.s += e.body.s;
    if (o.s.size() + 2 > 0x7fff) return say(reason, "entity too long for DWG"), false;
    put16(o.s, 2, static_cast<int>(o.s.size() + 2));
    o.s16(crc16(o.s));
    out += o.s;
    return true;
}

// The BLOCK entity that opens block i.
int block_begin(void* p, int32_t index, char* reason) {
    Writer& w = W(p);
    if (w.stage != Writer::kBlocks || w.block_open || index < 0 ||
        static_cast<size_t>(index) >= w.blocks.size())
        return say(reason, "block outside the block section"), -1;
    const AdkBlockHeader& b = w.blocks[index];
    AdkEntHeader h{};
    h.enttype = ADK_BLOCK, h.color = 256;
    std::snprintf(h.layer, sizeof h.layer, "%s", b.layer[0] ? b.layer : "0");
    std::memcpy(h.handle, w.block_handles[index].data(), 8);
    Ent e;
    e.type = ADK_BLOCK;
    e.elevate(b.base[2]);
    e.body.pts(b.base, 2);
    if (b.xrefpath[0]) e.bit(7), e.body.text(b.xrefpath);
    e.bit(6), e.body.text(b.name);
    w.block_at[index] = w.blks.size();
    if (!encode(w, h, e, nullptr, 0, w.blks, reason)) return -1;
    w.block_open = true;
    w.seq_owner = SIZE_MAX, w.seq_layer.clear();
    w.block_layer = h.layer;
    return 0;
}

int entities_begin(void* p, char* reason) {
    Writer& w = W(p);
    if (w.block_open || w.stage == Writer::kEntities)
        return say(reason, "entities begun inside a block or twice"), -1;
    w.stage = Writer::kEntities;
    w.seq_owner = SIZE_MAX, w.seq_layer.clear();
    return 0;
}

int check_entity(void* p, const AdkEntHeader* h, const AdkEntBody* b, char* reason) {
    Writer& w = W(p);
    if (check_r12(h, b, "AC1009 DWG", reason) != 0) return -1;
    if (h->color < 0 || h->color > 256) return say(reason, "colour outside 0 to 256"), -1;
    if (h->enttype == ADK_SHAPE && shape_number(b->shape.name) < 0)
        return say(reason, "shape not named by its number"), -1;
    if (h->enttype == ADK_INSERT && block_index(w, b->insert.name) < 0)
        return say(reason, "insert of a block not written"), -1;
    if (h->enttype == ADK_DIMENSION && block_index(w, b->dimension.block) < 0)
        return say(reason, "dimension without a block written"), -1;
    return 0;
}

int entity(void* p, const AdkEntHeader* h, const AdkEntBody* b, const AdkXdataItem* x, int32_t nx,
           char* reason) {
    Writer& w = W(p);
    bool in_block = w.stage == Writer::kBlocks && w.block_open;
    if (!in_block && w.stage != Writer::kEntities)
        return say(reason, "entity outside the entities and blocks"), -1;
    if (h->enttype == ADK_ENDBLK && !in_block) return say(reason, "ENDBLK outside a block"), -1;
    if (!xdata_ok(x, nx)) return say(reason, "bad extended data"), -1;
    if (check_entity(p, h, b, reason) != 0) return -1;
    std::string& sec = in_block ? w.blks : w.ents;
    size_t at = sec.size();
    Ent e;
    e.type = h->enttype == ADK_LINE3D ? int(ADK_LINE) : int(h->enttype);
    kind_fields(w, *h, *b, e);
    // the closing entities as the real files have them: on the layer of what
    // they close, without colour or line type
    AdkEntHeader closing;
    if (h->enttype == ADK_ENDBLK || h->enttype == ADK_SEQEND) {
        closing = *h;
        closing.color = 256, closing.ltype[0] = 0;
        const std::string& layer = h->enttype == ADK_ENDBLK ? w.block_layer : w.seq_layer;
        if (!layer.empty()) std::snprintf(closing.layer, sizeof closing.layer, "%s", layer.c_str());
        h = &closing;
    }
    if (h->enttype == ADK_SEQEND) {
        // the address of the sequence's first entity
        size_t owner = w.seq_owner == SIZE_MAX ? at : w.seq_owner;
        e.body.u32(static_cast<uint32_t>(kEntitiesAt + owner));
    }
    if (!encode(w, *h, e, x, nx, sec, reason)) return -1;
    if (h->enttype == ADK_SEQEND && in_block)
        w.fixups.push_back({at, sec.size() - at, sec.size() - 6, w.seq_owner == SIZE_MAX ? at : w.seq_owner});
    if (h->enttype == ADK_POLYLINE || h->enttype == ADK_INSERT) w.seq_owner = at, w.seq_layer = h->layer;
    if (h->enttype == ADK_SEQEND) w.seq_owner = SIZE_MAX, w.seq_layer.clear();
    if (h->enttype == ADK_ENDBLK) w.block_open = false;
    if (!in_block) grow_extents(*h, *b, w.lo, w.hi);
    return 0;
}

// ---- the file ------------------------------------------------------------------

void fixed_entry(Out& o, const AdkTableEntry& e) {
    o.u8(static_cast<unsigned>(e.flags));
    o.field(e.name, 32);
    o.s16(-1); // as the real files have it
}

void table_item(Writer& w, int type, const AdkTableEntry& e, Out& o) {
    fixed_entry(o, e);
    const auto& u = e.u;
    switch (type) {
    case ADK_TBL_LAYER:
        o.s16(u.layer.color),
            o.s16(index_of(w, ADK_TBL_LTYPE, u.layer.ltype[0] ? u.layer.ltype : "CONTINUOUS"));
        break;
    case ADK_TBL_STYLE:
        o.f64(u.style.height), o.f64(u.style.width), o.f64(u.style.oblique * kRad);
        o.u8(static_cast<unsigned>(u.style.genflags)), o.f64(u.style.lastheight);
        o.field(u.style.font, 64), o.field(u.style.bigfont, 64);
        break;
    case ADK_TBL_LTYPE:
        o.field(u.ltype.description, 48);
        o.u8(u.ltype.alignment ? static_cast<unsigned>(u.ltype.alignment) : 'A');
        o.u8(static_cast<unsigned>(u.ltype.ndashes)), o.f64(u.ltype.patternlen), o.pts(u.ltype.dash, 12);
        break;
    case ADK_TBL_VIEW: {
        const AdkViewEntry& v = u.view;
        o.f64(v.height), o.pts(v.center, 2), o.f64(v.width), o.pts(v.dir, 3);
        o.s16(0); // no real file shows a view: its flag after the direction is left 0
        o.pts(v.target, 3), o.s16(v.mode), o.f64(v.lens), o.f64(v.front), o.f64(v.back),
            o.f64(v.twist * kRad);
        break;
    }
    case ADK_TBL_UCS:
        o.pts(u.ucs.origin, 3), o.pts(u.ucs.xdir, 3), o.pts(u.ucs.ydir, 3);
        break;
    case ADK_TBL_VPORT: {
        const AdkVportEntry& v = u.vport;
        o.pts(v.lowerleft, 2), o.pts(v.upperright, 2), o.pts(v.target, 3), o.pts(v.dir, 3);
        o.f64(v.twist * kRad), o.f64(v.height), o.pts(v.center, 2), o.f64(v.aspect), o.f64(v.lens);
        o.f64(v.front), o.f64(v.back);
        for (int16_t s :
             {v.mode, v.circlezoom, v.fastzoom, v.ucsicon, v.snapon, v.gridon, v.snapstyle, v.snapisopair})
            o.s16(s);
        o.f64(v.snaprotation * kRad), o.pts(v.snapbase, 2), o.pts(v.snapspacing, 2), o.pts(v.gridspacing, 2);
        break;
    }
    case ADK_TBL_DIMSTYLE: {
        const AdkDimstyleEntry& m = u.dimstyle;
        // what the kit does not hold: the values of the real files' STANDARD
        o.f64(m.dimscale), o.f64(m.dimasz), o.f64(m.dimexo), o.f64(m.dimdli), o.f64(m.dimexe);
        o.f64(0), o.f64(0), o.f64(0), o.f64(0); // DIMRND, DIMDLE, DIMTP, DIMTM
        o.f64(m.dimtxt), o.f64(m.dimcen), o.f64(m.dimtsz);
        o.f64(25.4), o.f64(1), o.f64(0); // DIMALTF, DIMLFAC, DIMTVP
        o.u8(0), o.u8(0);                // DIMTOL, DIMLIM
        o.u8(static_cast<unsigned>(m.dimtih)), o.u8(static_cast<unsigned>(m.dimtoh));
        o.u8(0), o.u8(0), o.u8(static_cast<unsigned>(m.dimtad)); // DIMSE1, DIMSE2, DIMTAD
        o.u8(0), o.u8(0), o.u8(2), o.u8(0), o.u8(0), o.u8(0),
            o.u8(0); // DIMZIN DIMALT DIMALTD DIMTOFL DIMSAH DIMTIX DIMSOXD
        o.field(m.dimpost, 16), o.field("", 16), o.field(m.dimblk, 16), o.field("", 16), o.field("", 66);
        o.s16(m.dimclrd), o.s16(m.dimclre), o.s16(m.dimclrt);
        o.u8(0), o.f64(1), o.f64(0.09); // DIMUPT, DIMTFAC, DIMGAP
        break;
    }
    default: // APPID
        break;
    }
}

// Julian day and milliseconds of the day, as the header keeps its dates.
void now(uint32_t& days, uint32_t& ms) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t sec = ts.tv_sec;
    days = static_cast<uint32_t>(2440588 + sec / 86400);
    ms = static_cast<uint32_t>((sec % 86400) * 1000 + ts.tv_nsec / 1000000);
}

// The header's variables: what the kit's header holds, the rest at the
// values of a new drawing of the real program.
void header_vars(Writer& w, std::string& s) {
    AdkHeaderVars& h = w.hdr;
    std::memcpy(s.data(), "AC1009", 6);
    // bytes 12-19: constant in every real file (the counts of the entity
    // sections, of the sections and of the header variables)
    s[0x0c] = 1, put16(s, 0x0d, 3), put16(s, 0x0f, 5), put16(s, 0x11, 205);
    putpts(s, 0x5e, h.insbase, 3), putpts(s, 0x78, h.extmin, 3), putpts(s, 0x90, h.extmax, 3);
    putpts(s, 0xa8, h.limmin, 2), putpts(s, 0xb8, h.limmax, 2);
    // the view: the drawing's extents when it has them, else the limits' of a new drawing
    const double aspect = 1.380722891566265;
    double ctr[3] = {6.213253012048193, 4.5, 0}, size = 9;
    if (h.extmin[0] <= h.extmax[0] && h.extmin[1] <= h.extmax[1]) {
        ctr[0] = (h.extmin[0] + h.extmax[0]) / 2, ctr[1] = (h.extmin[1] + h.extmax[1]) / 2;
        size = std::max({h.extmax[1] - h.extmin[1], (h.extmax[0] - h.extmin[0]) / aspect, 1e-6});
    }
    putpts(s, 0xc8, ctr, 3), putf(s, 0xe0, size);
    const double one[2] = {1, 1};
    putpts(s, 0xea, one, 2);
    put16(s, 0x128, h.orthomode), put16(s, 0x12a, 1), put16(s, 0x12c, h.fillmode), put16(s, 0x130, 2);
    putf(s, 0x132, h.ltscale), putf(s, 0x13a, h.textsize), putf(s, 0x142, h.tracewid);
    put16(s, 0x14a, index_of(w, ADK_TBL_LAYER, h.clayer[0] ? h.clayer : "0"));
    put32(s, 0x14c, 15);
    putf(s, 0x15c, aspect);
    put16(s, 0x164, h.lunits), put16(s, 0x166, h.luprec);
    putf(s, 0x17a, 0.1);
    put16(s, 0x18a, h.aunits), put16(s, 0x18c, h.auprec);
    // a current text style the file holds: the real files' STANDARD when none is named
    put16(s, 0x18e, index_of(w, ADK_TBL_STYLE, h.textstyle[0] ? h.textstyle : "STANDARD"));
    put16(s, 0x192, h.attmode);
    std::memcpy(s.data() + 0x194, "acad", 4);
    // the dimension variables: those of the current dimension style
    AdkDimstyleEntry dim{};
    dim.dimscale = 1, dim.dimasz = 0.18, dim.dimexo = 0.0625, dim.dimdli = 0.38, dim.dimexe = 0.18;
    dim.dimtxt = 0.18, dim.dimcen = 0.09, dim.dimtih = dim.dimtoh = 1;
    int dimix = -1;
    for (size_t k = 0; k < w.tables[ADK_TBL_DIMSTYLE].size(); ++k)
        if (strcasecmp(w.tables[ADK_TBL_DIMSTYLE][k].name, h.dimstyle[0] ? h.dimstyle : "STANDARD") == 0)
            dimix = static_cast<int>(k), dim = w.tables[ADK_TBL_DIMSTYLE][k].u.dimstyle;
    putf(s, 0x1a3, dim.dimscale), putf(s, 0x1ab, dim.dimasz), putf(s, 0x1b3, dim.dimexo);
    putf(s, 0x1bb, dim.dimdli), putf(s, 0x1c3, dim.dimexe), putf(s, 0x1db, dim.dimtxt);
    putf(s, 0x1e3, dim.dimcen), putf(s, 0x1eb, dim.dimtsz);
    s[0x1f5] = static_cast<char>(dim.dimtih), s[0x1f6] = static_cast<char>(dim.dimtoh);
    s[0x1f9] = static_cast<char>(dim.dimtad);
    putf(s, 0x239 + 16, 1.0); // VIEWDIR (0, 0, 1)
    put16(s, 0x2e3, 1), put16(s, 0x317, 100);
    put16(s, 0x31b, h.cecolor);
    int lt = kByLayer;
    if (strcasecmp(h.celtype, "BYBLOCK") == 0)
        lt = kByBlock;
    else if (h.celtype[0] && strcasecmp(h.celtype, "BYLAYER") != 0)
        lt = index_of(w, ADK_TBL_LTYPE, h.celtype);
    put16(s, 0x31d, lt);
    uint32_t days, ms;
    now(days, ms);
    put32(s, 0x31f, days), put32(s, 0x323, ms), put32(s, 0x327, days), put32(s, 0x32b, ms);
    put16(s, 0x33f, 1), put16(s, 0x341, 1);
    putf(s, 0x353, h.angbase * kRad), put16(s, 0x35b, h.angdir), put16(s, 0x35d, h.pdmode);
    putf(s, 0x35f, h.pdsize);
    s[0x3a2] = 2, s[0x3a3] = 1, s[0x3a4] = 1;
    putf(s, 0x3c5, 25.4), putf(s, 0x3cd, 1);
    put16(s, 0x3d5, 8), put16(s, 0x3d9, 1), put16(s, 0x3ed, 1);
    int cp = 0;
    for (size_t k = 0; k < kCodepageCount; ++k)
        if (strcasecmp(h.codepage, kCodepages[k]) == 0) cp = static_cast<int>(k);
    put16(s, 0x3f9, cp);
    putf(s, 0x413, 1), putf(s, 0x42b + 8, 1); // UCSXDIR, UCSYDIR
    putf(s, 0x45b, 50);
    put16(s, 0x4ec, 1), std::memcpy(s.data() + 0x4ee, h.handseed, 8);
    for (size_t at = 0x4f6; at <= 0x4fe; at += 2)
        put16(s, at, 6); // SURFU, SURFV, SURFTYPE, SURFTAB1, SURFTAB2
    put16(s, 0x50c, 6), put16(s, 0x50e, 1), put16(s, 0x510, -1);
    // 0x51e and 0x520, unknown: 5 and 1 in every real file
    put16(s, 0x51c, 1), put16(s, 0x51e, 5), put16(s, 0x520, 1);
    // the current dimension style's position, -1 without one; the three
    // unknown bytes after it are 0 in every real file
    put16(s, 0x52c, dimix);
    put16(s, 0x537, 3), put16(s, 0x539, 70);
    // 0x53f-0x55f, described as unit ratios and names: these bytes in every real file
    const unsigned char units[] = {0x00, 0x00, 0x1c, 0x00, 0x7e, 0xfd, 0x57, 0x42};
    std::memcpy(s.data() + 0x53f, units, sizeof units);
    putf(s, 0x547, 1), putf(s, 0x54f, 1), putf(s, 0x557, 1), s[0x55f] = 'm';
    putf(s, 0x5df, 1);
    putf(s, 0x5ff, 1), putf(s, 0x617 + 8, 1), put16(s, 0x62f, -1); // PUCSXDIR, PUCSYDIR, PUCSNAME
    put16(s, 0x631, h.tilemode);
    const double big[3] = {1e20, 1e20, 1e20}, small[3] = {-1e20, -1e20, -1e20}, plim[2] = {12, 9};
    putpts(s, 0x637, big, 3), putpts(s, 0x64f, small, 3), putpts(s, 0x677, plim, 2);
    put16(s, 0x6a9, 16), putf(s, 0x6ab, 0.09);
}

bool lay_out(Writer& w, const uint8_t* next, std::string& file, char* reason) {
    AdkHeaderVars& h = w.hdr;
    if (!w.have_header) default_header(h);
    if (w.extents_flag && w.lo[0] <= w.hi[0])
        for (int a = 0; a < 3; ++a)
            h.extmin[a] = w.lo[a], h.extmax[a] = w.hi[a];
    // a drawing without extents keeps them reversed at 1e20, as the real
    // files do, also when they come as a reader turned them
    if (h.extmin[0] <= -1e20 && h.extmax[0] >= 1e20)
        for (int a = 0; a < 3; ++a)
            h.extmin[a] = 1e20, h.extmax[a] = -1e20;
    // $HANDSEED ends above every handle given out, whatever the caller set
    if (std::memcmp(h.handseed, next, 8) < 0) std::memcpy(h.handseed, next, 8);
    std::string head(kHeaderEnd, '\0');
    header_vars(w, head); // before the tables are encoded: it may name entries they lack
    // the tables, each entry with its checksum; layers may add line types
    std::string tables[10];
    for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < 10; ++t) {
            int type = kTables[t].type;
            if ((type == ADK_TBL_LTYPE) != (pass == 1)) continue;
            Out o;
            if (type == kBlockTable) {
                for (size_t k = 0; k < w.blocks.size(); ++k) {
                    size_t from = o.s.size();
                    o.u8(static_cast<unsigned>(w.blocks[k].flags)), o.field(w.blocks[k].name, 32), o.s16(-1);
                    o.u32(0); // its BLOCK entity's address, filled in below
                    // the 4 bytes after it: ff in every real file
                    o.u32(0xffffffffu);
                    o.s16(crc16(std::string_view(o.s).substr(from)));
                }
            } else if (type >= 0) {
                for (const AdkTableEntry& e : w.tables[type]) {
                    size_t from = o.s.size();
                    table_item(w, type, e, o);
                    o.s16(crc16(std::string_view(o.s).substr(from)));
                }
            }
            tables[t] = std::move(o.s);
        }
    size_t ents_end = kEntitiesAt + w.ents.size();
    size_t at = ents_end + 16;
    size_t table_at[10];
    for (int t = 0; t < 10; ++t) {
        table_at[t] = at + 16;
        at += 32 + tables[t].size();
    }
    size_t blk_at = at + 16, xtra_at = blk_at + w.blks.size() + 32, aux_at = xtra_at + 16;
    for (int t = 0; t < 10; ++t)
        if (tables[t].size() / kTables[t].itemsize > 0xffff)
            return say(reason, "table too large for DWG"), false;
    if (w.blks.size() > 0xffffff || aux_at + kAuxHeaderSize > 0x7fffffff)
        return say(reason, "drawing too large for DWG"), false;
    for (size_t k = 0; k < w.blocks.size(); ++k) {
        std::string& bt = tables[0];
        size_t e = k * 45;
        put32(bt, e + 35, 0x40000000u | static_cast<uint32_t>(w.block_at[k]));
        put16(bt, e + 43, crc16(std::string_view(bt).substr(e, 43)));
    }
    for (const Fixup& f : w.fixups) {
        put32(w.blks, f.field, static_cast<uint32_t>(blk_at + f.target));
        put16(w.blks, f.entity + f.size - 2, crc16(std::string_view(w.blks).substr(f.entity, f.size - 2)));
    }
    put32(head, 0x14, kEntitiesAt), put32(head, 0x18, static_cast<uint32_t>(ents_end));
    put32(head, 0x1c, static_cast<uint32_t>(blk_at));
    // the high bytes of the block and extra section sizes: 0x40 and 0x80 in every real file
    put32(head, 0x20, 0x40000000u | static_cast<uint32_t>(w.blks.size()));
    put32(head, 0x24, static_cast<uint32_t>(xtra_at)), put32(head, 0x28, 0x80000000u);
    Out aux;
    aux.s.append(reinterpret_cast<const char*>(kAuxHeader), 16);
    // the auxiliary header's own counts: 16 and 138 in every real file
    aux.s16(16), aux.s16(138);
    aux.u32(kEntitiesAt), aux.u32(static_cast<uint32_t>(ents_end)), aux.u32(static_cast<uint32_t>(blk_at));
    aux.u32(static_cast<uint32_t>(xtra_at));
    aux.s16(1), aux.s.append(reinterpret_cast<const char*>(h.handseed), 8);
    aux.s16(10);
    for (int t = 0; t < 10; ++t) {
        uint16_t n = static_cast<uint16_t>(tables[t].size() / kTables[t].itemsize);
        // the table's descriptor in the header: size, count, 2 bytes 0 in every real file, address
        put16(head, kTables[t].at, kTables[t].itemsize), put16(head, kTables[t].at + 2, n);
        put32(head, kTables[t].at + 6, static_cast<uint32_t>(table_at[t]));
        aux.s16(kTables[t].auxnum), aux.s16(kTables[t].itemsize), aux.s16(n);
        aux.u32(static_cast<uint32_t>(table_at[t]));
    }
    aux.u32(static_cast<uint32_t>(aux_at));
    aux.s16(crc16(std::string_view(aux.s).substr(16)));
    aux.s.append(reinterpret_cast<const char*>(kAuxHeader) + 16, 16);
    Out all;
    all.s.reserve(aux_at + kAuxHeaderSize);
    all.s = head;
    all.s16(crc16(head));
    all.s.append(reinterpret_cast<const char*>(kEntities), 16);
    all.s += w.ents;
    all.s.append(reinterpret_cast<const char*>(kEntities) + 16, 16);
    for (int t = 0; t < 10; ++t) {
        all.s.append(reinterpret_cast<const char*>(kTables[t].sentinel), 16);
        all.s += tables[t];
        all.s.append(reinterpret_cast<const char*>(kTables[t].sentinel) + 16, 16);
    }
    for (const unsigned char* sen : {kBlockEntities, kExtraEntities}) {
        all.s.append(reinterpret_cast<const char*>(sen), 16);
        if (sen == kBlockEntities) all.s += w.blks;
        all.s.append(reinterpret_cast<const char*>(sen) + 16, 16);
    }
    all.s += aux.s;
    file = std::move(all.s);
    return true;
}

void drop(Writer* w) {
    w->file.drop();
    delete w;
}

int finish(void* p, const uint8_t* next, char* reason) {
    Writer* w = static_cast<Writer*>(p);
    if (w->block_open || w->stage == Writer::kBlockHeaders) {
        say(reason, "file closed inside a block");
        drop(w);
        return -1;
    }
    std::string file;
    if (!lay_out(*w, next, file, reason) || !w->file.commit({&file}, reason)) {
        drop(w);
        return -1;
    }
    delete w;
    return 0;
}

void abandon(void* p) {
    drop(static_cast<Writer*>(p));
}

const AdkWriterOps ops = {create,      header,           section,      end_section,  table_begin,
                          table_entry, table_end,        blocks_begin, block_header, block_headers_end,
                          block_begin, entities_begin,   check_entity, entity,       finish,
                          abandon,     check_table_entry};

} // namespace

const AdkWriterOps* dwg_writer_ops() {
    return &ops;
}

} // namespace adk::detail
