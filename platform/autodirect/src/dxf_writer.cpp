// R12 (AC1009) ASCII DXF writer. The file is built in a temporary file beside
// the target and renamed onto it only when the close succeeds, so a failed
// write never leaves a partial drawing at the path. The header goes last into
// the file's front, since $HANDSEED must end above every handle given out.
#include "model.h"
#include "write_common.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace adk::detail {

namespace {

// Digits after the decimal point for writers created from now on. dxf_writer_ops sets it and
// create_file copies it into the new Writer, so a later change leaves a drawing already begun as
// it was.
int g_digits = 6;

// State of one drawing being written. The operations append groups to body, which goes to the file
// only when finish commits it, so the whole drawing is held in memory until then. The fields from
// section down record what is open; the operations test them first, so that groups come out in a
// valid nesting.
struct Writer {
    TempFile file;
    int digits = 6;
    std::string body; // everything after the header section
    AdkHeaderVars hdr{};
    // While this is false, header_section fills hdr with default_header, so a caller may leave the
    // header call out.
    bool have_header = false;
    int32_t extents_flag = 0;
    std::string section; // open section, "" none
    bool table_open = false;
    int table_type = -1;
    bool block_open = false, block_started = false;
    // The box starts inside out, with lo at plus infinity and hi at minus infinity. Until
    // something is added lo[0] stays above hi[0], and header_section uses that to tell an empty
    // drawing from one with extents.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

// ---- group output ----------------------------------------------------------

// Right-aligned in three columns, as AutoCAD writes them.
void code(Writer& w, int c) {
    char b[16];
    char* end = std::to_chars(b, b + sizeof b, c).ptr;
    size_t n = static_cast<size_t>(end - b);
    // 0 becomes "  0" and 70 becomes " 70", while 1070 stays as it is. The test is needed because
    // 3 - n is unsigned and would wrap round for a four-digit code.
    if (n < 3) w.body.append(3 - n, ' ');
    w.body.append(b, n);
    w.body += '\n';
}

// Texts in caret form: a control character or a caret can never end a value
// or start a group.
void text(Writer& w, int c, const char* s) {
    code(w, c);
    for (; *s; ++s) {
        unsigned char ch = static_cast<unsigned char>(*s);
        // A tab, 9, comes out as "^I" because 9 + 0x40 is 0x49, and a line feed as "^J". A raw
        // line feed would put every later pair of code and value out of step. Bytes from 0x80 up
        // pass through unchanged.
        if (ch < 0x20) {
            w.body += '^';
            w.body += static_cast<char>(ch + 0x40);
        } else if (ch == '^') {
            // The space keeps a literal caret apart from an escape: the two characters "^J" in a
            // text become "^ J", which does not read back as a line feed.
            w.body += "^ ";
        } else {
            w.body += static_cast<char>(ch);
        }
    }
    w.body += '\n';
}

void integer(Writer& w, int c, long v) {
    code(w, c);
    w.body += std::to_string(v);
    w.body += '\n';
}

void real(Writer& w, int c, double v) {
    code(w, c);
    // The largest double has 309 digits before the point. With a sign, the point and the 16
    // decimals that adk_install_dxf_writer allows at most, that makes 327 characters, so the
    // conversion fits. A higher limit there must be checked against this size.
    char b[400];
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, w.digits);
    std::string s(b, r.ptr);
    // At six digits -0.0000001 prints as "-0.000000"; nothing but sign, zeros and point is found,
    // so the sign goes. In "-0.500000" the 5 is found and the sign stays.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1); // no "-0.000000"
    w.body += s;
    w.body += '\n';
}

// The coordinates of a point lie ten codes apart: a point at 11 is written as 11, 21 and 31. With
// n = 2 the third is left out, as for view centres and drawing limits.
void point(Writer& w, int c, const double* p, int n = 3) {
    for (int a = 0; a < n; ++a)
        real(w, c + 10 * a, p[a]);
}

// The eight bytes are read with the most significant first, matching put_be in the kit. Leading
// zeros are dropped, so a handle ending in the bytes 01 2C is written as "12C".
void handle(Writer& w, const uint8_t* h, int group = 5) {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 8 | h[k];
    char b[24];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
    code(w, group);
    w.body += b;
    w.body += '\n';
}

// ---- writer operations ---------------------------------------------------------

// Every allocation comes before the temporary file exists, so that a failed
// one leaves nothing behind.
void* create_file(const char* path, char* reason) {
    // Until release the unique_ptr frees the Writer when the file cannot be created. After release
    // the caller owns it and must hand it back through finish or abandon, which delete it.
    auto w = std::make_unique<Writer>();
    w->digits = g_digits;
    if (!w->file.create(path, reason)) return nullptr;
    return w.release();
}

void* create(const char* path, char* reason) {
    try {
        return create_file(path, reason);
    } catch (const std::bad_alloc&) {
        say(reason, "out of memory");
        return nullptr;
    }
}

Writer& W(void* p) {
    return *static_cast<Writer*>(p);
}

// Stores the variables without writing them. header_section turns them into text at the end, when
// the extents and the last handle are known. The call is accepted once, and only before the first
// group is in body.
int header(void* p, const AdkHeaderVars* hdr, int32_t flag, char* reason) {
    Writer& w = W(p);
    // The comma expression fills in reason and then yields -1 as the result. The refusals in the
    // other operations use the same form.
    if (w.have_header || !w.body.empty()) return say(reason, "header written twice or late"), -1;
    // text reads up to the terminating zero, so each name must have one inside its own array
    // before the record is kept.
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

int section(void* p, const char* name, char* reason) {
    Writer& w = W(p);
    if (!w.section.empty()) return say(reason, "section inside a section"), -1;
    // strcmp gives nonzero for a difference, so the condition holds when the name matches none of
    // the three. HEADER is refused here because header_section produces that section itself.
    if (std::strcmp(name, "TABLES") && std::strcmp(name, "BLOCKS") && std::strcmp(name, "ENTITIES"))
        return say(reason, "unknown section"), -1;
    text(w, 0, "SECTION");
    text(w, 2, name);
    w.section = name;
    return 0;
}

int end_section(void* p, char* reason) {
    Writer& w = W(p);
    // An open table or block must be closed first; otherwise ENDSEC would land in the middle of
    // it.
    if (w.section.empty() || w.table_open || w.block_open) return say(reason, "no section to end"), -1;
    text(w, 0, "ENDSEC");
    w.section.clear();
    return 0;
}

// Indexed by table type, so the order must follow the ADK_TBL_ constants. adk_wrt_table_begin lets
// types 0 to 7 through, which matches the eight names; a new type needs a change in both places.
const char* const table_names[] = {"APPID", "DIMSTYLE", "LTYPE", "LAYER", "STYLE", "UCS", "VIEW", "VPORT"};
int table_begin(void* p, int32_t type, int32_t count, char* reason) {
    Writer& w = W(p);
    if (w.section != "TABLES" || w.table_open) return say(reason, "table outside the tables section"), -1;
    text(w, 0, "TABLE");
    text(w, 2, table_names[type]);
    // The count goes out ahead of the entries, so the caller has to know it when the table is
    // opened.
    integer(w, 70, count);
    w.table_open = true;
    w.table_type = type;
    return 0;
}

int check_table_entry(void*, const AdkTableEntry* e, char* reason) {
    return table_entry_ok(e) ? 0 : (say(reason, "bad table entry"), -1);
}

// The refusals come before the first group, so a refused entry leaves nothing half written in
// body. Where calls below are joined by commas, they run from left to right, and that is the order
// of the groups in the file.
int table_entry(void* p, const AdkTableEntry* e, const uint8_t* h, char* reason) {
    Writer& w = W(p);
    if (!w.table_open || e->tabletype != w.table_type) return say(reason, "entry outside its table"), -1;
    if (check_table_entry(p, e, reason) != 0) return -1;
    const auto& u = e->u;
    text(w, 0, table_names[e->tabletype]);
    handle(w, h, e->tabletype == ADK_TBL_DIMSTYLE ? 105 : 5); // 5 is DIMBLK there
    text(w, 2, e->name);
    integer(w, 70, e->flags);
    switch (e->tabletype) {
    case ADK_TBL_LTYPE:
        text(w, 3, u.ltype.description);
        // 65 is the character code of "A", the alignment an R12 linetype carries. A zero in the
        // record counts as not set and is replaced by it.
        integer(w, 72, u.ltype.alignment ? u.ltype.alignment : 65);
        // The number of dashes must precede them, since a reader takes that many groups of code 49
        // after it.
        integer(w, 73, u.ltype.ndashes);
        real(w, 40, u.ltype.patternlen);
        for (int k = 0; k < u.ltype.ndashes; ++k)
            real(w, 49, u.ltype.dash[k]);
        break;
    case ADK_TBL_LAYER:
        integer(w, 62, u.layer.color);
        // A layer has to name a linetype, so an empty name is written as the continuous one.
        text(w, 6, u.layer.ltype[0] ? u.layer.ltype : "CONTINUOUS");
        break;
    case ADK_TBL_STYLE:
        real(w, 40, u.style.height);
        real(w, 41, u.style.width);
        real(w, 50, u.style.oblique);
        integer(w, 71, u.style.genflags);
        real(w, 42, u.style.lastheight);
        text(w, 3, u.style.font);
        text(w, 4, u.style.bigfont);
        break;
    case ADK_TBL_UCS:
        point(w, 10, u.ucs.origin), point(w, 11, u.ucs.xdir), point(w, 12, u.ucs.ydir);
        break;
    case ADK_TBL_VIEW: {
        const AdkViewEntry& v = u.view;
        real(w, 40, v.height), point(w, 10, v.center, 2), real(w, 41, v.width);
        point(w, 11, v.dir), point(w, 12, v.target);
        real(w, 42, v.lens), real(w, 43, v.front), real(w, 44, v.back), real(w, 50, v.twist);
        integer(w, 71, v.mode);
        break;
    }
    case ADK_TBL_VPORT: {
        const AdkVportEntry& v = u.vport;
        point(w, 10, v.lowerleft, 2), point(w, 11, v.upperright, 2), point(w, 12, v.center, 2);
        point(w, 13, v.snapbase, 2), point(w, 14, v.snapspacing, 2), point(w, 15, v.gridspacing, 2);
        point(w, 16, v.dir), point(w, 17, v.target);
        real(w, 40, v.height), real(w, 41, v.aspect), real(w, 42, v.lens), real(w, 43, v.front);
        real(w, 44, v.back), real(w, 50, v.snaprotation), real(w, 51, v.twist);
        integer(w, 71, v.mode), integer(w, 72, v.circlezoom), integer(w, 73, v.fastzoom);
        integer(w, 74, v.ucsicon), integer(w, 75, v.snapon), integer(w, 76, v.gridon);
        integer(w, 77, v.snapstyle), integer(w, 78, v.snapisopair);
        break;
    }
    case ADK_TBL_DIMSTYLE: {
        const AdkDimstyleEntry& s = u.dimstyle;
        text(w, 3, s.dimpost);
        if (s.dimblk[0]) text(w, 5, s.dimblk);
        real(w, 40, s.dimscale), real(w, 41, s.dimasz), real(w, 42, s.dimexo), real(w, 43, s.dimdli);
        real(w, 44, s.dimexe), real(w, 140, s.dimtxt), real(w, 141, s.dimcen), real(w, 142, s.dimtsz);
        integer(w, 73, s.dimtih), integer(w, 74, s.dimtoh), integer(w, 77, s.dimtad);
        integer(w, 176, s.dimclrd), integer(w, 177, s.dimclre), integer(w, 178, s.dimclrt);
        break;
    }
    default:
        break;
    }
    return 0;
}

int table_end(void* p, char* reason) {
    Writer& w = W(p);
    if (!w.table_open) return say(reason, "no table to end"), -1;
    text(w, 0, "ENDTAB");
    w.table_open = false;
    return 0;
}

int blocks_begin(void* p, char* reason) {
    return section(p, "BLOCKS", reason);
}

// Writes nothing and only arms block_header. A block takes the calls block_begin, block_header,
// its entities and then an ENDBLK entity. The index is not needed here, because blocks appear in
// the file in the order of the calls.
int block_begin(void* p, int32_t, char* reason) {
    Writer& w = W(p);
    if (w.section != "BLOCKS" || w.block_open) return say(reason, "block outside the blocks section"), -1;
    w.block_started = true;
    return 0;
}

int block_header(void* p, const AdkBlockHeader* b, const uint8_t* h, char* reason) {
    Writer& w = W(p);
    if (!w.block_started) return say(reason, "block header before its block"), -1;
    if (!terminated(b->name, sizeof b->name) || !b->name[0] || !terminated(b->layer, sizeof b->layer) ||
        !terminated(b->xrefpath, sizeof b->xrefpath) || !finite(b->base, 3))
        return say(reason, "bad block header"), -1;
    text(w, 0, "BLOCK");
    handle(w, h);
    // An empty layer name stands for layer "0"; entity does the same.
    text(w, 8, b->layer[0] ? b->layer : "0");
    text(w, 2, b->name);
    integer(w, 70, b->flags);
    point(w, 10, b->base);
    text(w, 3, b->name);
    if (b->xrefpath[0]) text(w, 1, b->xrefpath);
    // The block passes from announced to open. From here entity accepts contents for it, and the
    // ENDBLK entity clears block_open again.
    w.block_started = false;
    w.block_open = true;
    return 0;
}

// A DXF file has its block headers in the blocks themselves.
int block_headers_end(void*, char*) {
    return 0;
}

int entities_begin(void* p, char* reason) {
    return section(p, "ENTITIES", reason);
}

// Looks at the entity alone and not at the writer's state, so adk_wrt_entity can call it first and
// refuse an entity before a group of it is written.
int check_entity(void*, const AdkEntHeader* h, const AdkEntBody* b, char* reason) {
    return check_r12(h, b, "R12 DXF", reason);
}

// The group code decides which member of value is read: bytes for 1004, a point for 1010 to 1013,
// a real for 1040 to 1042 and integers for 1070 and 1071. Other codes are written as text.
void xdata(Writer& w, const AdkXdataItem* x, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const AdkXdataItem& it = x[k];
        int c = it.code;
        if (c == 1004) {
            code(w, c);
            char b[3];
            // Each byte becomes two hex digits, so 0A FF gives "0AFF". The limit of 127 bytes
            // keeps the line at 254 characters, and b holds the two digits and their terminating
            // zero.
            for (int32_t q = 0; q < it.length && q < 127; ++q)
                std::snprintf(b, sizeof b, "%02X", it.value.bytes[q]), w.body += b;
            w.body += '\n';
        } else if (c >= 1010 && c <= 1013)
            point(w, c, it.value.point);
        else if (c >= 1040 && c <= 1042)
            real(w, c, it.value.real);
        else if (c == 1070)
            integer(w, c, it.value.i16);
        else if (c == 1071)
            integer(w, c, it.value.i32);
        else
            text(w, c, it.value.text);
    }
}

// An R12 viewport keeps its view in the extended data of the application
// ACAD, led by "MVIEW"; readers of R12 files need it there.
bool has_view_data(const AdkXdataItem* x, int32_t n) {
    // k + 1 < n keeps the pair inside the array and lets an empty list fall through to false. The
    // code is compared before value.text is read, since other codes use another member.
    for (int32_t k = 0; k + 1 < n; ++k)
        if (x[k].code == 1001 && std::strcmp(x[k].value.text, "ACAD") == 0 && x[k + 1].code == 1000 &&
            std::strcmp(x[k + 1].value.text, "MVIEW") == 0)
            return true;
    return false;
}

// The view data of a viewport that came without it: the view onto its own
// centre at its own height, the rest as a new viewport has it.
void view_data(Writer& w, const AdkViewport& v) {
    text(w, 1001, "ACAD");
    text(w, 1000, "MVIEW");
    text(w, 1002, "{");
    integer(w, 1070, 16); // version of the data
    const double target[3] = {0, 0, 0}, direction[3] = {0, 0, 1};
    point(w, 1010, target), point(w, 1010, direction);
    real(w, 1040, 0); // twist
    // A viewport 5 high centred at (6, 4) gets 5, 6, 4 here. Its view is as high as the viewport
    // itself, so model and paper are shown at the same scale.
    real(w, 1040, v.height), real(w, 1040, v.center[0]), real(w, 1040, v.center[1]);
    real(w, 1040, 50), real(w, 1040, 0), real(w, 1040, 0); // lens, front and back clip
    // view mode, circle zoom, fast zoom, UCS icon, snap, grid, snap style, isometric pair
    for (int f : {0, 100, 1, 0, 0, 0, 0, 0})
        integer(w, 1070, f);
    real(w, 1040, 0), real(w, 1040, 0), real(w, 1040, 0); // snap angle and base
    for (int k = 0; k < 4; ++k)
        real(w, 1040, 1); // snap and grid spacing
    integer(w, 1070, 0);  // hidden lines when plotted
    // This pair is nested in the one opened after "MVIEW", so two closing braces follow. Readers
    // expect the braces to balance.
    text(w, 1002, "{");   // the layers frozen in it: none
    text(w, 1002, "}");
    text(w, 1002, "}");
}

// Shared by TEXT, ATTDEF and ATTRIB. Values equal to the DXF default, such as rotation 0 or x
// scale 1, are left out, and a reader supplies them.
void text_fields(Writer& w, int type, const AdkText& t) {
    point(w, 10, t.pt);
    real(w, 40, t.height);
    text(w, 1, t.text);
    if (type == ADK_ATTDEF) text(w, 3, t.prompt);
    if (type != ADK_TEXT) text(w, 2, t.tag), integer(w, 70, t.attflags);
    if (type != ADK_TEXT && t.fieldlen) integer(w, 73, t.fieldlen);
    if (t.rotation != 0) real(w, 50, t.rotation);
    if (t.xscale != 1) real(w, 41, t.xscale);
    if (t.oblique != 0) real(w, 51, t.oblique);
    if (t.style[0]) text(w, 7, t.style);
    if (t.genflags) integer(w, 71, t.genflags);
    if (t.halign) integer(w, 72, t.halign);
    // The second point has a meaning only for text that is aligned in some way; plain left,
    // baseline text is placed by its first point alone.
    if (t.halign || t.valign) point(w, 11, t.alignpt);
    // Attributes already use 73 for the field length, so their vertical alignment goes to 74,
    // while TEXT has it at 73.
    if (t.valign) integer(w, type == ADK_TEXT ? 73 : 74, t.valign);
}

// Writes the groups common to entities, then those of the kind, then extrusion and extended data.
// The handle is taken from the header as the caller set it, unlike those of table entries and
// blocks, which the kit hands in.
int entity(void* p, const AdkEntHeader* h, const AdkEntBody* b, const AdkXdataItem* x, int32_t nx,
           char* reason) {
    Writer& w = W(p);
    int t = h->enttype;
    bool in_block = w.section == "BLOCKS" && w.block_open;
    if (!in_block && w.section != "ENTITIES")
        return say(reason, "entity outside the entities and blocks"), -1;
    if (t == ADK_ENDBLK && !in_block) return say(reason, "ENDBLK outside a block"), -1;
    if (!xdata_ok(x, nx)) return say(reason, "bad extended data"), -1;
    // Indexed by entity type; both line kinds come out as LINE. The gaps have no name and text
    // cannot take a null pointer, so check_entity must have accepted the entity before this point.
    static const char* const names[] = {
        nullptr, "LINE",     "POINT",  "CIRCLE", "SHAPE",  nullptr,     nullptr,   "TEXT",   "ARC",
        "TRACE", nullptr,    "SOLID",  nullptr,  "ENDBLK", "INSERT",    "ATTDEF",  "ATTRIB", "SEQEND",
        nullptr, "POLYLINE", "VERTEX", "LINE",   "3DFACE", "DIMENSION", "VIEWPORT"};
    // Entities inside a block are left out, because their coordinates are relative to the block
    // and not to the drawing.
    if (w.section == "ENTITIES") grow_extents(*h, *b, w.lo, w.hi);
    text(w, 0, names[t]);
    handle(w, h->handle);
    text(w, 8, h->layer[0] ? h->layer : "0");
    // An end of block carries just its handle and layer. Clearing block_open lets the next
    // block_begin or end_section through.
    if (t == ADK_ENDBLK) {
        w.block_open = false;
        return 0;
    }
    if (h->ltype[0]) text(w, 6, h->ltype);
    // 256 is the colour BYLAYER, which a reader assumes when the group is missing. 0, for BYBLOCK,
    // is written out.
    if (h->color != 256) integer(w, 62, h->color);
    if (h->paperspace) integer(w, 67, 1);
    auto thick = [&](double v) {
        if (v != 0) real(w, 39, v);
    };
    switch (t) {
    case ADK_LINE:
    case ADK_LINE3D:
        thick(b->line.thickness), point(w, 10, b->line.start), point(w, 11, b->line.end);
        break;
    case ADK_POINT:
        thick(b->point.thickness), point(w, 10, b->point.pt);
        if (b->point.xangle != 0) real(w, 50, b->point.xangle);
        break;
    case ADK_CIRCLE:
        thick(b->circle.thickness), point(w, 10, b->circle.center), real(w, 40, b->circle.radius);
        break;
    case ADK_ARC:
        thick(b->arc.thickness), point(w, 10, b->arc.center), real(w, 40, b->arc.radius);
        real(w, 50, b->arc.startangle), real(w, 51, b->arc.endangle);
        break;
    case ADK_SHAPE:
        thick(b->shape.thickness), point(w, 10, b->shape.pt), real(w, 40, b->shape.size);
        text(w, 2, b->shape.name);
        if (b->shape.rotation != 0) real(w, 50, b->shape.rotation);
        if (b->shape.xscale != 1) real(w, 41, b->shape.xscale);
        if (b->shape.oblique != 0) real(w, 51, b->shape.oblique);
        break;
    case ADK_TEXT:
    case ADK_ATTDEF:
    case ADK_ATTRIB:
        thick(b->text.thickness);
        text_fields(w, t, b->text);
        break;
    case ADK_TRACE:
    case ADK_SOLID:
    case ADK_FACE3D:
        if (t != ADK_FACE3D) thick(b->face.thickness);
        // The corners take the codes 10 to 13 for x, with y and z 10 and 20 above, so the third
        // corner is 12, 22, 32.
        for (int q = 0; q < 4; ++q)
            point(w, 10 + q, b->face.corner[q]);
        if (t == ADK_FACE3D && b->face.invisible) integer(w, 70, b->face.invisible);
        break;
    case ADK_INSERT: {
        const AdkInsert& i = b->insert;
        if (i.attribsfollow) integer(w, 66, 1);
        text(w, 2, i.name);
        point(w, 10, i.pt);
        if (i.scale[0] != 1) real(w, 41, i.scale[0]);
        if (i.scale[1] != 1) real(w, 42, i.scale[1]);
        if (i.scale[2] != 1) real(w, 43, i.scale[2]);
        if (i.rotation != 0) real(w, 50, i.rotation);
        // Counts of 0 and 1 both mean a single column, so the count and its spacing are written
        // together from 2 up. Rows work alike.
        if (i.cols > 1) integer(w, 70, i.cols), real(w, 44, i.colspacing);
        if (i.rows > 1) integer(w, 71, i.rows), real(w, 45, i.rowspacing);
        break;
    }
    case ADK_SEQEND:
        break;
    case ADK_POLYLINE: {
        const AdkPolyline& l = b->polyline;
        // Tells the reader that vertices follow. They and the closing SEQEND reach this function
        // as entities of their own, and the caller must send them in that order.
        integer(w, 66, 1);
        // The point of a polyline is a dummy apart from its z, which holds the elevation, so x and
        // y are written as zero.
        double at[3] = {0, 0, l.elevation[2]};
        point(w, 10, at);
        thick(l.thickness);
        integer(w, 70, l.flags);
        if (l.startwidth != 0) real(w, 40, l.startwidth);
        if (l.endwidth != 0) real(w, 41, l.endwidth);
        if (l.mcount) integer(w, 71, l.mcount);
        if (l.ncount) integer(w, 72, l.ncount);
        if (l.msmooth) integer(w, 73, l.msmooth);
        if (l.nsmooth) integer(w, 74, l.nsmooth);
        if (l.curvetype) integer(w, 75, l.curvetype);
        break;
    }
    case ADK_VERTEX: {
        const AdkVertex& v = b->vertex;
        point(w, 10, v.pt);
        if (v.startwidth != 0) real(w, 40, v.startwidth);
        if (v.endwidth != 0) real(w, 41, v.endwidth);
        if (v.bulge != 0) real(w, 42, v.bulge);
        if (v.tangent != 0) real(w, 50, v.tangent);
        integer(w, 70, v.flags);
        // Zero means no vertex in that place: indices 1, 2, 3, 0 give the groups 71, 72 and 73 and
        // no 74, a face with three corners.
        for (int q = 0; q < 4; ++q)
            if (v.index[q]) integer(w, 71 + q, v.index[q]);
        break;
    }
    case ADK_DIMENSION: {
        const AdkDimension& d = b->dimension;
        if (d.block[0]) text(w, 2, d.block);
        if (d.style[0]) text(w, 3, d.style);
        point(w, 10, d.defpt), point(w, 11, d.textmid), point(w, 12, d.pt12);
        integer(w, 70, d.dimtype);
        text(w, 1, d.text);
        point(w, 13, d.pt13), point(w, 14, d.pt14), point(w, 15, d.pt15), point(w, 16, d.pt16);
        if (d.leaderlen != 0) real(w, 40, d.leaderlen);
        if (d.angle != 0) real(w, 50, d.angle);
        if (d.extrotation != 0) real(w, 52, d.extrotation);
        if (d.textrotation != 0) real(w, 53, d.textrotation);
        break;
    }
    case ADK_VIEWPORT:
        point(w, 10, b->viewport.center), real(w, 40, b->viewport.width), real(w, 41, b->viewport.height);
        integer(w, 68, b->viewport.status), integer(w, 69, b->viewport.vpid);
        break;
    default:
        return say(reason, "kind not held by R12 DXF"), -1;
    }
    // Extended data ends an entity in DXF, so the extrusion has to come before it.
    if (h->extrusion_set) point(w, 210, h->extrusion);
    if (t == ADK_VIEWPORT && !has_view_data(x, nx)) view_data(w, b->viewport);
    xdata(w, x, nx);
    return 0;
}

// Builds the header as text in a second Writer, so that the group functions serve here too; its
// own file is not used. The digits are copied so that header and body agree in precision.
std::string header_section(Writer& w, const uint8_t* next) {
    Writer hw;
    hw.digits = w.digits;
    AdkHeaderVars& h = w.hdr;
    if (!w.have_header) default_header(h);
    // The measured box replaces the caller's extents when the flag asks for it and at least one
    // entity has widened it. Otherwise extmin and extmax stay as given.
    if (w.extents_flag && w.lo[0] <= w.hi[0])
        for (int a = 0; a < 3; ++a)
            h.extmin[a] = w.lo[a], h.extmax[a] = w.hi[a];
    // $HANDSEED ends above every handle given out, whatever the caller set
    uint64_t seed = 0, nx = 0;
    for (int k = 0; k < 8; ++k)
        seed = seed << 8 | h.handseed[k], nx = nx << 8 | next[k];
    // next is the first handle not yet given out. With a caller's seed of 10 hex and next at 25
    // hex, 25 is written; a seed of 100 hex is higher and stays.
    if (seed < nx) std::memcpy(h.handseed, next, 8);
    auto var = [&](const char* name) { text(hw, 9, name); };
    text(hw, 0, "SECTION");
    text(hw, 2, "HEADER");
    var("$ACADVER"), text(hw, 1, "AC1009");
    if (h.codepage[0]) var("$DWGCODEPAGE"), text(hw, 3, h.codepage);
    var("$INSBASE"), point(hw, 10, h.insbase);
    var("$EXTMIN"), point(hw, 10, h.extmin);
    var("$EXTMAX"), point(hw, 10, h.extmax);
    var("$LIMMIN"), point(hw, 10, h.limmin, 2);
    var("$LIMMAX"), point(hw, 10, h.limmax, 2);
    var("$ORTHOMODE"), integer(hw, 70, h.orthomode);
    var("$FILLMODE"), integer(hw, 70, h.fillmode);
    var("$LTSCALE"), real(hw, 40, h.ltscale);
    var("$ATTMODE"), integer(hw, 70, h.attmode);
    var("$TEXTSIZE"), real(hw, 40, h.textsize);
    var("$TRACEWID"), real(hw, 40, h.tracewid);
    var("$TEXTSTYLE"), text(hw, 7, h.textstyle[0] ? h.textstyle : "STANDARD");
    var("$CLAYER"), text(hw, 8, h.clayer[0] ? h.clayer : "0");
    var("$CELTYPE"), text(hw, 6, h.celtype[0] ? h.celtype : "BYLAYER");
    var("$CECOLOR"), integer(hw, 62, h.cecolor);
    var("$DIMSTYLE"), text(hw, 2, h.dimstyle[0] ? h.dimstyle : "STANDARD");
    var("$LUNITS"), integer(hw, 70, h.lunits);
    var("$LUPREC"), integer(hw, 70, h.luprec);
    var("$AUNITS"), integer(hw, 70, h.aunits);
    var("$AUPREC"), integer(hw, 70, h.auprec);
    var("$ANGBASE"), real(hw, 50, h.angbase);
    var("$ANGDIR"), integer(hw, 70, h.angdir);
    var("$PDMODE"), integer(hw, 70, h.pdmode);
    var("$PDSIZE"), real(hw, 40, h.pdsize);
    var("$TILEMODE"), integer(hw, 70, h.tilemode);
    var("$HANDLING"), integer(hw, 70, 1);
    uint64_t hs = 0;
    for (int k = 0; k < 8; ++k)
        hs = hs << 8 | h.handseed[k];
    char b[24];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(hs));
    var("$HANDSEED"), text(hw, 5, b);
    text(hw, 0, "ENDSEC");
    return hw.body;
}

void drop(Writer* w) {
    w->file.drop();
    delete w;
}

// Whether it succeeds or fails, a return from here has deleted the writer, so the caller must not
// abandon it afterwards. If memory runs out and an exception leaves instead, the writer still
// exists and the caller has to abandon it.
int finish(void* p, const uint8_t* next, char* reason) {
    Writer* w = static_cast<Writer*>(p);
    if (w->table_open || w->block_open || w->block_started ||
        (!w->section.empty() && w->section != "ENTITIES")) {
        say(reason, "file closed inside a table, block or section");
        drop(w);
        return -1;
    }
    // The entity section may be left open by the caller and is closed here. A table or blocks
    // section left open is refused above.
    if (w->section == "ENTITIES") text(*w, 0, "ENDSEC");
    text(*w, 0, "EOF");
    std::string head = header_section(*w, next);
    // The header text stands first in the list and so comes ahead of the sections that were
    // written before it was built.
    if (!w->file.commit({&head, &w->body}, reason)) {
        drop(w);
        return -1;
    }
    delete w;
    return 0;
}

void abandon(void* p) {
    drop(static_cast<Writer*>(p));
}

// The entries are matched to the members of AdkWriterOps by position, so their order must follow
// that declaration.
const AdkWriterOps ops = {create,      header,           section,      end_section,  table_begin,
                          table_entry, table_end,        blocks_begin, block_header, block_headers_end,
                          block_begin, entities_begin,   check_entity, entity,       finish,
                          abandon,     check_table_entry};

} // namespace

// The digits pass through a global, so adk_wrt_create calls this just before create for each new
// DXF file.
const AdkWriterOps* dxf_writer_ops(int digits) {
    g_digits = digits;
    return &ops;
}

} // namespace adk::detail
