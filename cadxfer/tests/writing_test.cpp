// Drawings written through cadxfer read back in ezdxf (with its audit) and in
// GDAL as they were written; ezdxf's own R12 files survive a read and a write;
// the same drawings written as DWG read back in cadxfer and in the
// independent DWG reader as written, and as ezdxf reads their DXF twins.
#include "build.h"
#include "dwg_oracle.h"

#include <filesystem>

using namespace cadtest;

namespace {

// Six decimals: a value comes back within half a unit of the last digit.
constexpr double kSixDecimals = 5e-7;

using DxfWriting = ReadWrite;
using DwgAsWritten = ReadWrite;

// Holds chain heads only: records hung on a head with chain() are not added here, because freeing
// the head releases its followers too. Adding a follower as well would free it twice.
struct Chains {
    std::vector<AdEntRec*> list;
    ~Chains() {
        for (AdEntRec* r : list)
            ad_genFreeEntLst(r);
    }
    AdEntRec* add(AdEntRec* r) {
        list.push_back(r);
        return r;
    }
};

// Returns the heads in writing order. The pointers are borrowed from keep, so keep has to outlive
// every use of the result.
std::vector<AdEntRec*> every_r12_kind(Chains& keep) {
    std::vector<AdEntRec*> out;
    auto add = [&](AdEntRec* r) { return out.push_back(keep.add(r)), r; };
    // Seven-decimal coordinates test the rounding in DXF: 10.0000004 is written as 10.000000 and
    // 3.9999996 as 4.000000, both off by 4e-7 and so within kSixDecimals.
    AdEntRec* l = add(line({1.23456789, -2.5, 0.125}, {10.0000004, 3.9999996, -1}, "WALLS"));
    l->hdr.color = 3;
    auto* xd = static_cast<AdXdataItem*>(std::calloc(4, sizeof(AdXdataItem)));
    xd[0].code = 1001, std::strcpy(xd[0].value.text, "SORRELIN");
    // The tab is there for the caret form: 0x09 + 0x40 is 'I', so a DXF file holds "wall^Ione".
    xd[1].code = 1000, std::strcpy(xd[1].value.text, "wall\tone");
    xd[2].code = 1040, xd[2].value.real = 2.718281828;
    xd[3].code = 1070, xd[3].value.i16 = -42;
    // The count and the flag are set separately because the writer uses both: put_record sends as
    // many items as xdata_count says, while take_header copies xdata_flag as it stands.
    l->xdata = xd, l->xdata_count = 4, l->hdr.xdata_flag = 1;
    AdEntRec* p = add(rec(ADK_POINT, "0", 2));
    set_point(p->body.point.pt, {3, 4, 5});
    AdEntRec* c = add(rec(ADK_CIRCLE, "WALLS"));
    set_point(c->body.circle.center, {0, 0, 1}), c->body.circle.radius = 7.25;
    AdEntRec* a = add(rec(ADK_ARC));
    set_point(a->body.arc.center, {5, 5, 0});
    a->body.arc.radius = 2.5, a->body.arc.startangle = 30, a->body.arc.endangle = 290.5;
    AdEntRec* t = add(text_rec(ADK_TEXT, {1, 2, 0}, "caret ^ and\ttab"));
    t->body.text.rotation = 15;
    for (int16_t k : {ADK_TRACE, ADK_SOLID, ADK_FACE3D}) {
        AdEntRec* f = add(rec(k));
        // The bits of q give the corner: 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is (1,1). Only
        // the 3D face gets a z of its own per corner, 0 to 3, so a reader that drops or swaps z
        // there is caught.
        for (int q = 0; q < 4; ++q)
            set_point(f->body.face.corner[q],
                      {double(q & 1), double(q >> 1), double(k == ADK_FACE3D ? q : 0)});
    }
    // attributes chained without a SEQEND and without the follow flag
    AdEntRec* ins = add(rec(ADK_INSERT));
    // The block named here, like the dimension's "*D1" below, has to be among the blocks
    // write_every_kind writes first, or the reference would point at nothing.
    std::strcpy(ins->body.insert.name, "BOX");
    ins->body.insert.cols = ins->body.insert.rows = 1;
    // three factors of their own: each read from its own field
    set_point(ins->body.insert.pt, {20, 5, 0}), set_point(ins->body.insert.scale, {2, -3, 0.5});
    ins->body.insert.rotation = 45;
    // ad_wrtPutThis finds the ATTRIBs by walking the chain, sets attribsfollow to 1 in its own
    // copy of the body and adds the SEQEND, so this record stays as built.
    chain(ins, text_rec(ADK_ATTRIB, {20.5, 5.5, 0}, "Kitchen", "ROOM"));
    chain(ins, text_rec(ADK_ATTRIB, {20.5, 5, 0}, "12 m2", "AREA"));
    AdEntRec* plain = add(rec(ADK_INSERT));
    std::strcpy(plain->body.insert.name, "BOX");
    // An array of 2 by 3, so cols * rows is 6 and the GDAL comparison leaves this insert out.
    plain->body.insert.cols = 2, plain->body.insert.rows = 3;
    plain->body.insert.colspacing = 4.5, plain->body.insert.rowspacing = -1.25;
    set_point(plain->body.insert.pt, {30, 5, 0}), set_point(plain->body.insert.scale, {1, 1, 1});
    plain->body.insert.attribsfollow = 1; // no ATTRIBs: written without the flag
    // a polyline as ad_rdGetNext hands it out: no SEQEND
    AdEntRec* pl = add(rec(ADK_POLYLINE, "WALLS"));
    pl->body.polyline.flags = 1;
    // chain() hands back the record it appended, which lets the layer be set on the vertex itself
    // and not on the polyline.
    for (AdEntRec* v : {vertex({0, 10, 0}, 0.5), vertex({4, 10, 0}), vertex({4, 14, 0})})
        std::strcpy(chain(pl, v)->hdr.layer, "WALLS");
    AdEntRec* d = add(rec(ADK_DIMENSION));
    std::strcpy(d->body.dimension.block, "*D1");
    std::strcpy(d->body.dimension.style, "STANDARD");
    set_point(d->body.dimension.defpt, {0, -3, 0}), set_point(d->body.dimension.textmid, {3, -2.775, 0});
    set_point(d->body.dimension.pt13, {0, -1, 0}), set_point(d->body.dimension.pt14, {6, -1, 0});
    // The only paper space entity; write_every_kind reports it apart from the model space ones.
    AdEntRec* ps = add(line({0, 0, 0}, {1, 1, 0}));
    ps->hdr.paperspace = 1, ps->hdr.color = 6;
    return out;
}

// Writes text the way DXF holds it: a caret becomes "^ " and a control character a caret plus the
// character 0x40 above it. "caret ^ and\ttab" turns into "caret ^  and^Itab", with two spaces
// after the first caret. The cast to unsigned matters because bytes from 0x80 up would be negative
// in a signed char and pass for control characters.
std::string caret_form(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c == '^')
            out += "^ ";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '^', out += static_cast<char>(c + 0x40);
        else
            out += c;
    return out;
}

// Undoes caret_form and leaves any other caret alone. Apply it once per text: "^ " loses its space
// each time, so decoding "caret ^ and" again would give "caret ^and".
std::string caret_decoded(const std::string& s) {
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        // Past the end n is 0, which matches neither branch below, so a caret that ends the string
        // is kept.
        unsigned char n = k + 1 < s.size() ? static_cast<unsigned char>(s[k + 1]) : 0;
        if (s[k] == '^' && n == ' ')
            out += '^', ++k;
        else if (s[k] == '^' && n >= 0x40 && n <= 0x5F)
            out += static_cast<char>(n - 0x40), ++k;
        else
            out += s[k];
    }
    return out;
}

struct Written {
    std::vector<std::string> expected; // report lines of what was written
    // How many SEQENDs the file should hold, including those the writer adds by itself.
    int seqends = 0;
};

// The R12 set of tables.
std::vector<std::vector<AdTblRec*>> tables() {
    // The slot number is the table type. write_every_kind passes both to ad_wrtPutTbl, which
    // stamps that type on its own copy of each entry.
    std::vector<std::vector<AdTblRec*>> t(8);
    // SORRELIN has to be registered here because the extended data on the first line opens with
    // that application name under group 1001.
    t[ADK_TBL_APPID] = {entry(0, "ACAD"), entry(0, "SORRELIN")};
    t[ADK_TBL_DIMSTYLE] = {entry(1, "STANDARD")};
    t[ADK_TBL_DIMSTYLE][0]->u.dimstyle.dimscale = 1, t[ADK_TBL_DIMSTYLE][0]->u.dimstyle.dimtxt = 0.18;
    t[ADK_TBL_LTYPE] = {entry(2, "CONTINUOUS"), entry(2, "DASHED")};
    std::strcpy(t[ADK_TBL_LTYPE][0]->u.ltype.description, "Solid line");
    AdkLtypeEntry& dash = t[ADK_TBL_LTYPE][1]->u.ltype;
    std::strcpy(dash.description, "__ __ __");
    // The pattern length is the sum of the dash lengths without their signs, 0.5 + 0.25 = 0.75;
    // the negative one is a gap.
    dash.ndashes = 2, dash.patternlen = 0.75, dash.dash[0] = 0.5, dash.dash[1] = -0.25;
    t[ADK_TBL_LAYER] = {entry(3, "0"), entry(3, "WALLS")};
    t[ADK_TBL_LAYER][0]->u.layer.color = 7, t[ADK_TBL_LAYER][1]->u.layer.color = 3;
    std::strcpy(t[ADK_TBL_LAYER][1]->u.layer.ltype, "DASHED");
    t[ADK_TBL_STYLE] = {entry(4, "STANDARD")};
    t[ADK_TBL_STYLE][0]->u.style.width = 1, std::strcpy(t[ADK_TBL_STYLE][0]->u.style.font, "txt");
    t[ADK_TBL_UCS] = {entry(5, "TILTED")};
    // The axes are perpendicular unit vectors, the world's x and y turned by 90 degrees about z.
    set_point(t[ADK_TBL_UCS][0]->u.ucs.xdir, {0, 1, 0}), set_point(t[ADK_TBL_UCS][0]->u.ucs.ydir, {-1, 0, 0});
    t[ADK_TBL_VIEW] = {entry(6, "TOP")};
    t[ADK_TBL_VIEW][0]->u.view.height = 50, t[ADK_TBL_VIEW][0]->u.view.width = 80;
    t[ADK_TBL_VIEW][0]->u.view.dir[2] = 1;
    t[ADK_TBL_VPORT] = {entry(7, "*ACTIVE")};
    AdkVportEntry& v = t[ADK_TBL_VPORT][0]->u.vport;
    v.upperright[0] = v.upperright[1] = 1, v.dir[2] = 1, v.height = 10, v.aspect = 1.5, v.lens = 50;
    return t;
}

void free_tables(std::vector<std::vector<AdTblRec*>>& t) {
    for (auto& v : t)
        for (AdTblRec* e : v)
            std::free(e);
}

// Builds a block with one node per chain, in the order given. The block takes over the chains:
// ad_genFreeBlock later releases them with it, so the caller must not free them.
AdBlockRec* block(const char* name, int16_t flags, std::initializer_list<AdEntRec*> chains) {
    auto* b = static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec)));
    std::snprintf(b->hdr.name, sizeof b->hdr.name, "%s", name);
    b->hdr.flags = flags;
    // tail points at the link to fill next, first the block's own and then that of the last node,
    // so an empty block needs no special case.
    AdBlockNode** tail = &b->entities;
    for (AdEntRec* r : chains) {
        auto* n = static_cast<AdBlockNode*>(std::calloc(1, sizeof(AdBlockNode)));
        n->first = r;
        *tail = n;
        tail = &n->next;
    }
    return b;
}

// Writes the same drawing as any DXF or DWG kind and gathers the report lines a reader should
// give, in the order header, tables, blocks, model space, paper space. The calls have to follow
// the file's own order. Failures use EXPECT because googletest's ASSERT cannot be used in a
// function that returns a value.
Written write_every_kind(const std::string& path, int32_t kind) {
    Written w;
    int32_t f = 0;
    EXPECT_EQ(ad_wrtOpenFile(path.c_str(), &f, kind), 0);
    AdHdrVars hdr;
    // Has to come after the open, which fills the defaults, and before the changes below:
    // ad_wrtPutHdrVar replaces the whole stored header with this one, so the handle seed must
    // already be in it.
    EXPECT_EQ(ad_wrtGetDefHdrVar(&hdr), 0);
    set_point(hdr.insbase, {1.5, -2.25, 3});
    hdr.limmax[0] = 420, hdr.limmax[1] = 297, hdr.ltscale = 2.5, hdr.cecolor = 3, hdr.pdmode = 34;
    std::strcpy(hdr.clayer, "WALLS");
    EXPECT_EQ(ad_wrtPutHdrVar(f, &hdr, kind), 0);
    w.expected = header_lines(hdr);
    EXPECT_EQ(ad_wrtDxfInitTableSection(f), 0);
    auto t = tables();
    for (int type = 0; type < 8; ++type) {
        EXPECT_EQ(ad_wrtPutTbl(f, kind, type, int32_t(t[type].size()), t[type].data()), 0) << type;
        for (AdTblRec* e : t[type])
            w.expected.push_back("T|" + std::to_string(type) + "|" + e->name + table_values(*e));
    }
    // Safe only here, after the entries are written and their expected lines are built; those
    // lines are strings of their own.
    free_tables(t);
    EXPECT_EQ(ad_wrtDxfEndSection(f), 0);
    AdEntRec* attdef = text_rec(ADK_ATTDEF, {0.5, 0.5, 0}, "", "ROOM");
    std::strcpy(attdef->body.text.prompt, "Room name");
    AdBlockRec* blocks[] = {
        block("BOX", 2, {line({0, 0, 0}, {2, 0, 0}, "WALLS"), line({2, 0, 0}, {2, 2, 0}), attdef}),
        block("*D1", 1, {line({0, -1.125, 0}, {0, -3.375, 0}), line({0, -3, 0}, {6, -3, 0})})};
    EXPECT_EQ(ad_wrtPutBlockSection(f, kind, 2, blocks), 0);
    // The expected lines are taken from the records in memory before each block is freed; the
    // pointers in blocks are dead after this loop.
    for (AdBlockRec* b : blocks) {
        std::vector<std::string> ents;
        for (AdBlockNode* n = b->entities; n; n = n->next)
            entity_lines(n->first, "b", ents);
        // Counts report lines, which need not equal the number of nodes.
        w.expected.push_back(std::string("B|") + b->hdr.name + "|" + std::to_string(ents.size()));
        w.expected.insert(w.expected.end(), ents.begin(), ents.end());
        ad_genFreeBlock(b);
    }
    EXPECT_EQ(ad_wrtInitEntitySection(f), 0);
    // Declared outside the loop so that the records live until the end of the function, while the
    // vector of pointers to them is a temporary.
    Chains keep;
    std::vector<std::string> model, paper;
    for (AdEntRec* r : every_r12_kind(keep)) {
        EXPECT_EQ(ad_wrtPutThis(f, r), 0) << r->hdr.enttype;
        entity_lines(r, nullptr, r->hdr.paperspace ? paper : model);
        bool attribs = r->next && r->next->hdr.enttype == ADK_ATTRIB;
        // Mirrors the rule in ad_wrtPutThis: a polyline always gets a SEQEND, an insert only with
        // attributes. Here that makes 2, one for the insert with ROOM and AREA and one for the
        // polyline.
        w.seqends += r->hdr.enttype == ADK_POLYLINE || (r->hdr.enttype == ADK_INSERT && attribs);
    }
    w.expected.insert(w.expected.end(), model.begin(), model.end());
    w.expected.insert(w.expected.end(), paper.begin(), paper.end());
    EXPECT_EQ(ad_wrtCloseFile(f), 0);
    // ezdxf shows an R12 file's texts in the caret form written
    for (std::string& l : w.expected)
        l = caret_form(l);
    return w;
}

// Only the tables named in expected, so that entries ezdxf adds by itself
// do not count.
std::vector<std::string> tables_named_in(const std::vector<std::string>& expected,
                                         const std::vector<std::string>& actual) {
    // Type and name identify an entry: a line starting "T|3|WALLS|" gives "3|WALLS". Upper case
    // lets names match whatever case the reader reports.
    auto key = [](const std::string& l) {
        auto f = split(l, '|', 4);
        return upper(f[1] + "|" + (f.size() > 2 ? f[2] : ""));
    };
    std::set<std::string> names;
    for (const auto& l : expected)
        if (l.rfind("T|", 0) == 0) names.insert(key(l));
    std::vector<std::string> out;
    // Lines of other sorts pass through unfiltered. An expected entry that is absent from actual
    // is not hidden, since only surplus entries are dropped.
    for (const auto& l : actual)
        if (l.rfind("T|", 0) != 0 || names.count(key(l))) out.push_back(l);
    return out;
}

} // namespace

TEST_F(DxfWriting, EzdxfReadsEveryR12KindAsWrittenWithAClearAudit) {
    for (int32_t kind : {AD_KIND_DXF, AD_KIND_DXF_EXTENTS}) {
        std::string path = scratch("every_kind_" + std::to_string(kind) + ".dxf");
        Written w = write_every_kind(path, kind);
        EzdxfView v = ezdxf_view(path);
        // Collected so that a failed audit prints its reasons.
        std::string notes;
        for (const auto& n : v.notes)
            notes += n + "\n";
        EXPECT_EQ(v.audit, "A|0|0") << notes;
        // unique handles, all below $HANDSEED, one ENDTAB a table, a SEQEND a chain that needs one
        EXPECT_EQ(v.counts, "H|1|1|8|8|" + std::to_string(w.seqends));
        expect_reports_match(w.expected, tables_named_in(w.expected, v.report), kSixDecimals, path);
    }
}

TEST_F(DxfWriting, ExtentsComeFromTheEntitiesOnlyForTheExtentsKinds) {
    // The full range dxf_kind accepts. ad_wrtPutHdrVar passes a flag of 1 to the kit just for 102,
    // which is what separates the two branches below.
    for (int32_t kind : {100, 101, 102}) {
        std::string path = scratch("extents_" + std::to_string(kind) + ".dxf");
        write_every_kind(path, kind);
        int32_t f = 0;
        ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0);
        AdHdrVars* h = nullptr;
        ASSERT_EQ(ad_rdGetHdrVar(f, &h), 0);
        if (kind != AD_KIND_DXF_EXTENTS) {
            // the defaults state an empty drawing, read as the widest extents
            EXPECT_EQ(h->extmin[0], -1e20);
            EXPECT_EQ(h->extmax[2], 1e20);
        } else {
            // the circle of radius 7.25 about (0, 0, 1) reaches x = -7.25; the
            // insert at (30, 5) is the rightmost point
            EXPECT_NEAR(h->extmin[0], -7.25, kSixDecimals);
            // The insert there is an array with a column spacing of 4.5, yet the extent stays at
            // 30: its insertion point counts, not its copies.
            EXPECT_NEAR(h->extmax[0], 30, kSixDecimals);
            // The lowest z comes from the end point of the first line, (10, 4, -1).
            EXPECT_NEAR(h->extmin[2], -1, kSixDecimals);
        }
        ad_rdCloseFile(f);
    }
}

TEST_F(DxfWriting, GdalReadsTheGeometryWritten) {
    std::string path = scratch("for_gdal.dxf");
    write_every_kind(path, AD_KIND_DXF);
    // the handles come from reading the file back
    int32_t f = 0;
    ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0);
    ASSERT_EQ(ad_rdInitGetNext(f), 0);
    std::map<std::string, std::string> ours; // handle -> coordinates
    for (;;) {
        RecPtr r = new_rec();
        // Any nonzero result ends the loop, an error as well as the end; the count asserted below
        // catches a read that stopped early.
        if (ad_rdGetNext(f, nullptr, r.get()) != 0) break;
        uint64_t h = 0;
        // The handle's bytes are stored most significant first. Printed without leading zeros,
        // bytes ending 01 2F give "12F", the form DXF files use and the key GDAL's lines are
        // looked up by.
        for (uint8_t b : r->hdr.handle)
            h = h << 8 | b;
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(h));
        std::vector<double> v;
        if (r->hdr.enttype == ADK_LINE)
            add(v, r->body.line.start), add(v, r->body.line.end);
        else if (r->hdr.enttype == ADK_POINT)
            add(v, r->body.point.pt);
        else if (r->hdr.enttype == ADK_INSERT && r->body.insert.cols * r->body.insert.rows == 1)
            add(v, r->body.insert.pt); // GDAL gives an array a point a copy
        else
            continue;
        std::string s;
        for (double x : v)
            s += (s.empty() ? "" : " ") + fmt(x);
        ours[hex] = s;
    }
    ad_rdCloseFile(f);
    // The two lines, the point and the insert with attributes; the 2 by 3 insert and the other
    // kinds were skipped.
    ASSERT_EQ(ours.size(), 4u);
    size_t matched = 0;
    for (const auto& l : lines_of(
             run("/usr/bin/python3 " CADXFER_TEST_DIR "/gdal_oracle.py report '" + path + "' 2>/dev/null"))) {
        auto g = split(l, '|', 4);
        // The count check comes before ours is indexed below, since operator[] would add an empty
        // entry for an unknown handle.
        if (g.size() != 4 || !ours.count(g[1]) || (g[2] != "LINESTRING" && g[2] != "POINT")) continue;
        // Much tighter than kSixDecimals because both sides read the same file: the rounding of
        // the write is already in both.
        EXPECT_TRUE(numbers_close(ours[g[1]], g[3], 1e-12)) << l << "\n ours: " << ours[g[1]];
        ++matched;
    }
    // Also fails if the script did not run, since its error output is discarded and no line would
    // match.
    EXPECT_EQ(matched, ours.size());
}

// Read whole with cadxfer, an INSERT's ATTRIBs and SEQEND chained to it as the
// writer takes them, and written again: ezdxf reports both files alike.
TEST_F(DxfWriting, EzdxfR12FileReadAndWrittenAgainReportsAlike) {
    std::string src = std::string(CADXFER_FIXTURE_DIR) + "/ezdxf_R12.dxf";
    std::string dst = scratch("ezdxf_R12_again.dxf");
    int32_t in = 0, out = 0;
    ASSERT_EQ(ad_rdOpenFile(src.c_str(), &in), 0);
    ASSERT_EQ(ad_wrtOpenFile(dst.c_str(), &out, AD_KIND_DXF), 0);
    AdHdrVars* hdr = nullptr;
    ASSERT_EQ(ad_rdGetHdrVar(in, &hdr), 0);
    ASSERT_EQ(ad_wrtPutHdrVar(out, hdr, AD_KIND_DXF), 0);
    ASSERT_EQ(ad_wrtDxfInitTableSection(out), 0);
    for (int type = 0; type < 8; ++type) {
        int32_t n = 0;
        AdTblRec** e = nullptr;
        ASSERT_EQ(ad_rdGetTbl(in, type, &n, &e), 0);
        EXPECT_EQ(ad_wrtPutTbl(out, AD_KIND_DXF, type, n, e), 0) << type;
        // The entries and then the array that holds them are the caller's to free; ad_wrtPutTbl
        // works on copies.
        for (int32_t k = 0; k < n; ++k)
            std::free(e[k]);
        std::free(e);
    }
    ASSERT_EQ(ad_wrtDxfEndSection(out), 0);
    // Gathered first because ad_wrtPutBlockSection takes the whole section in one call.
    std::vector<AdBlockRec*> blocks;
    ASSERT_EQ(ad_rdInitGetNextBlock(in), 0);
    AdBlockRec* b = nullptr;
    while (ad_rdGetNextBlock(in, &b) == 0)
        if (b) blocks.push_back(b);
    EXPECT_EQ(ad_wrtPutBlockSection(out, AD_KIND_DXF, int32_t(blocks.size()), blocks.data()), 0);
    for (AdBlockRec* k : blocks)
        ad_genFreeBlock(k);
    ASSERT_EQ(ad_wrtInitEntitySection(out), 0);
    ASSERT_EQ(ad_rdInitGetNext(in), 0);
    // An INSERT waiting for its attributes. With INSERT, ATTRIB, SEQEND, LINE the insert is held,
    // the next two are chained to it, and the line first sends the chain off and is then written
    // itself.
    AdEntRec* head = nullptr;
    for (;;) {
        // A new record each time, because ownership moves on: it joins the waiting chain or is
        // freed once written.
        AdEntRec* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
        int rc = ad_rdGetNext(in, nullptr, r);
        if (rc != 0) {
            ad_genFreeEntLst(r);
            // -1 is the plain end of the entities; another code would mean the read broke off.
            EXPECT_EQ(rc, -1);
            break;
        }
        int t = r->hdr.enttype;
        if (head && (t == ADK_ATTRIB || t == ADK_SEQEND)) {
            chain(head, r);
            continue;
        }
        if (head) {
            EXPECT_EQ(ad_wrtPutThis(out, head), 0);
            ad_genFreeEntLst(head);
            head = nullptr;
        }
        if (t == ADK_INSERT && r->body.insert.attribsfollow) {
            head = r;
            continue;
        }
        EXPECT_EQ(ad_wrtPutThis(out, r), 0) << t;
        ad_genFreeEntLst(r);
    }
    // An INSERT with attributes may be the last entity, with nothing after it to send it off.
    if (head) {
        EXPECT_EQ(ad_wrtPutThis(out, head), 0);
        ad_genFreeEntLst(head);
    }
    ASSERT_EQ(ad_wrtCloseFile(out), 0);
    ad_rdCloseFile(in);

    // ezdxf's audit of its own file (it adds and drops SEQENDs of its own)
    // is what ours must match; a tab may show decoded or in caret form
    EzdxfView original = ezdxf_view(src), v = ezdxf_view(dst);
    EXPECT_EQ(v.audit, original.audit);
    // Compares just the first six characters, "H|1|1|"; the counts after them depend on the
    // drawing.
    EXPECT_EQ(v.counts.substr(0, 6), "H|1|1|");
    auto report = v.report, expected = lines_of(slurp(std::string(CADXFER_FIXTURE_DIR) + "/ezdxf_R12.txt"));
    for (auto* r : {&report, &expected})
        for (std::string& l : *r)
            l = caret_decoded(l);
    expect_reports_match(expected, report, kSixDecimals, dst);
}

// Every kind R12 holds, its tables, blocks, an insert with attributes and
// extended data, written as each DWG kind: cadxfer reads back what was
// written (the texts as they are, not in DXF's caret form), and the
// independent reader reads the file as cadxfer does.
TEST_F(DwgAsWritten, EveryR12KindReadsBackAsWrittenInBothReaders) {
    // Collected so that the independent reader runs once over all three files after the loop.
    std::vector<std::string> paths;
    for (int32_t kind : {10, 11, 12}) {
        std::string path = scratch("every_kind_" + std::to_string(kind) + ".dwg");
        paths.push_back(path);
        Written w = write_every_kind(path, kind);
        // write_every_kind returns its lines in caret form for ezdxf; decoding brings back the
        // texts as they were put into the records.
        for (std::string& l : w.expected)
            l = caret_decoded(l);
        auto back = cadxfer_report(path);
        // angles go to radians and back
        expect_reports_match(w.expected, back, 1e-14, path);
        // Guards the iterators below, which would run past the end of a shorter report.
        ASSERT_GE(back.size(), 9u);
        // The first nine lines are compared as exact strings, with no tolerance and in order.
        EXPECT_EQ(std::vector<std::string>(back.begin(), back.begin() + 9),
                  std::vector<std::string>(w.expected.begin(), w.expected.begin() + 9))
            << "header variables";
        int32_t f = 0;
        ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0);
        AdHdrVars* h = nullptr;
        ASSERT_EQ(ad_rdGetHdrVar(f, &h), 0);
        if (kind == AD_KIND_DWG_EXTENTS) {
            // Exact equality holds where the DXF test needs a tolerance: DWG stores binary
            // doubles, with no rounding to six decimals.
            EXPECT_EQ(h->extmin[0], -7.25); // the circle about (0, 0, 1), as the DXF file has it
            EXPECT_EQ(h->extmax[0], 30);
            EXPECT_EQ(h->extmin[2], -1);
        } else {
            EXPECT_EQ(h->extmin[0], -1e20);
            EXPECT_EQ(h->extmax[0], 1e20);
        }
        ad_rdCloseFile(f);
    }
    auto theirs = dwgoracle::theirs(paths);
    // Without this a reader that failed to run would leave empty reports to compare instead of a
    // clear message.
    ASSERT_EQ(theirs.size(), paths.size()) << "the independent reader did not run";
    for (const auto& p : paths) {
        std::string error;
        auto ours = dwgoracle::ours(p, error);
        ASSERT_TRUE(error.empty()) << error;
        // The reports are keyed by bare file name, so the directory is stripped from the path.
        auto t = theirs[std::filesystem::path(p).filename().string()];
        dwgoracle::mend_layers(ours, t);
        dwgoracle::expect_match(ours, t, p);
    }
}

// One drawing written as DWG and as R12 DXF: cadxfer's report of the DWG
// file is ezdxf's of the DXF file.
TEST_F(DwgAsWritten, DwgAndR12DxfOfOneDrawingReportAlike) {
    std::string dwg = scratch("alike.dwg"), dxf = scratch("alike.dxf");
    write_every_kind(dwg, AD_KIND_DWG);
    write_every_kind(dxf, AD_KIND_DXF);
    auto ours = cadxfer_report(dwg);
    // cadxfer gives plain texts, ezdxf shows the R12 file's caret form, so this side is converted
    // to match.
    for (std::string& l : ours)
        l = caret_form(l);
    EzdxfView v = ezdxf_view(dxf);
    EXPECT_EQ(v.audit, "A|0|0");
    // The DXF side was rounded to six decimals on writing, which sets the tolerance although the
    // DWG side is exact to the double.
    expect_reports_match(ours, tables_named_in(ours, v.report), kSixDecimals, "DWG and DXF");
}
