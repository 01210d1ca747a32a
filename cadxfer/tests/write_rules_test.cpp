// Rules of the write side: kinds, refusals, handles, closing entities, the
// DWG path through a recording writer installed in the kit, and failures of
// the kit's writes.
#include "build.h"

#include "sorrelin/autodirect.h"
#include "sorrelin/autodirect/codec.h"
#include "sorrelin/autodirect/testing.h"

#include <filesystem>
#include <sys/stat.h>

using namespace cadtest;

namespace {

class WriteRules : public ReadWrite {
  protected:
    void TearDown() override {
        adk_testing_fail_write(0);
        adk_register_dwg_writer(nullptr);
        ReadWrite::TearDown();
    }
};

uint64_t handle_of(const uint8_t* h) {
    uint64_t v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 8 | h[k];
    return v;
}

// Every entity of a file read back, chains flattened.
std::vector<AdEntRec> read_back(const std::string& path, AdHdrVars* hdr = nullptr) {
    std::vector<AdEntRec> out;
    int32_t f = 0;
    EXPECT_EQ(ad_rdOpenFile(path.c_str(), &f), 0) << adk_last_error();
    if (!f) return out;
    if (hdr) {
        AdHdrVars* h = nullptr;
        ad_rdGetHdrVar(f, &h);
        *hdr = *h;
    }
    ad_rdInitGetNext(f);
    for (;;) {
        RecPtr r = new_rec();
        if (ad_rdGetNext(f, nullptr, r.get()) != 0) break;
        for (AdEntRec* p = r.get(); p; p = p->next)
            out.push_back(*p), out.back().next = nullptr;
    }
    ad_rdCloseFile(f);
    return out;
}

// Opens a DXF file with its header, tables section and entity section begun.
int32_t begin_dxf(const std::string& path, const AdHdrVars* hdr = nullptr) {
    int32_t f = 0;
    EXPECT_EQ(ad_wrtOpenFile(path.c_str(), &f, AD_KIND_DXF), 0);
    EXPECT_EQ(ad_wrtPutHdrVar(f, hdr, AD_KIND_DXF), 0);
    EXPECT_EQ(ad_wrtInitEntitySection(f), 0);
    return f;
}

} // namespace

TEST_F(WriteRules, KindsOutsideTheRangesCreateNothing) {
    for (int32_t kind : {13, 9, 99, 103, 0, -100}) {
        std::string path = scratch("kind_" + std::to_string(kind) + ".dxf");
        std::filesystem::remove(path);
        int32_t f = 0;
        EXPECT_EQ(ad_wrtOpenFile(path.c_str(), &f, kind), -1) << kind;
        EXPECT_FALSE(std::filesystem::exists(path)) << kind;
    }
}

TEST_F(WriteRules, ChainsTheWriterCannotHoldAreRefusedWholeAndTheFileStaysSound) {
    std::string path = scratch("refused.dxf");
    int32_t f = begin_dxf(path);
    RecPtr spline(rec(ADK_SPLINE)), solid(rec(ADK_SOLID3D)), mtext(rec(ADK_MTEXT)), ellipse(rec(ADK_ELLIPSE));
    for (AdEntRec* r : {spline.get(), solid.get(), mtext.get(), ellipse.get()})
        EXPECT_EQ(ad_wrtPutThis(f, r), -1) << r->hdr.enttype;
    // a vertex with a non-finite real refuses its whole polyline
    RecPtr pl(rec(ADK_POLYLINE));
    chain(pl.get(), vertex({0, 0, 0}));
    chain(pl.get(), vertex({1, std::nan(""), 0}));
    EXPECT_EQ(ad_wrtPutThis(f, pl.get()), -1);
    RecPtr inf(line({0, 0, 0}, {HUGE_VAL, 0, 0}));
    EXPECT_EQ(ad_wrtPutThis(f, inf.get()), -1);
    RecPtr unended(line({0, 0, 0}, {1, 1, 1}));
    std::memset(unended->hdr.layer, 'A', sizeof unended->hdr.layer);
    EXPECT_EQ(ad_wrtPutThis(f, unended.get()), -1);
    EXPECT_EQ(ad_wrtPutThis(f, nullptr), -1);
    RecPtr ok(line({0, 0, 0}, {1, 1, 1}));
    EXPECT_EQ(ad_wrtPutThis(f, ok.get()), 0);
    ASSERT_EQ(ad_wrtCloseFile(f), 0);
    auto back = read_back(path);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].hdr.enttype, ADK_LINE);
    // made through a temporary file, yet with the mode a plain creation gives
    mode_t mask = umask(0);
    umask(mask);
    auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(static_cast<unsigned>(perms) & 0777u, 0666u & ~mask);
}

TEST_F(WriteRules, TableTypesOutsideZeroToSevenAreRefused) {
    int32_t f = 0;
    ASSERT_EQ(ad_wrtOpenFile(scratch("write_tables.dxf").c_str(), &f, AD_KIND_DXF), 0);
    ASSERT_EQ(ad_wrtPutHdrVar(f, nullptr, AD_KIND_DXF), 0);
    ASSERT_EQ(ad_wrtDxfInitTableSection(f), 0);
    AdTblRec* e = entry(ADK_TBL_MLINESTYLE, "STANDARD");
    for (int32_t type : {8, -1, 9})
        EXPECT_EQ(ad_wrtPutTbl(f, AD_KIND_DXF, type, 1, &e), -1) << type;
    EXPECT_EQ(ad_wrtPutTbl(f, AD_KIND_DXF, ADK_TBL_APPID, 1, nullptr), -3);
    AdTblRec* none = nullptr;
    EXPECT_EQ(ad_wrtPutTbl(f, AD_KIND_DXF, ADK_TBL_APPID, 1, &none), -3);
    // the entry is taken as of the type given
    EXPECT_EQ(ad_wrtPutTbl(f, AD_KIND_DXF, ADK_TBL_APPID, 1, &e), 0);
    std::free(e);
    EXPECT_EQ(ad_wrtDxfEndSection(f), 0);
    EXPECT_EQ(ad_wrtCloseFile(f), 0);
}

// Handles are consecutive and $HANDSEED ends above them, whatever seed the
// caller's header states; texts with control characters keep the file's
// group structure and read back as they were.
TEST_F(WriteRules, ConsecutiveHandlesBelowTheSeedAndTextsThatKeepTheGroups) {
    std::string path = scratch("handles.dxf");
    AdHdrVars hdr;
    ASSERT_EQ(ad_wrtGetDefHdrVar(&hdr), 0);
    std::memset(hdr.handseed, 0, 8);
    hdr.handseed[7] = 1;
    int32_t f = begin_dxf(path, &hdr);
    std::string controls, carets; // every control character, and its caret form
    for (char c = 1; c < 0x20; ++c)
        controls += c, carets += '^', carets += static_cast<char>(c + 0x40);
    const char* texts[] = {"two\nlines", "cr\r\nlf",      "caret ^J is not a line feed", "  0", "^",
                           "tab\t",      controls.c_str()};
    for (const char* t : texts) {
        RecPtr r(text_rec(ADK_TEXT, {1, 2, 3}, t));
        EXPECT_EQ(ad_wrtPutThis(f, r.get()), 0);
    }
    ASSERT_EQ(ad_wrtCloseFile(f), 0);
    AdHdrVars got;
    auto back = read_back(path, &got);
    ASSERT_EQ(back.size(), std::size(texts));
    for (size_t k = 0; k < back.size(); ++k) {
        EXPECT_STREQ(back[k].body.text.text, texts[k]);
        if (k) {
            EXPECT_EQ(handle_of(back[k].hdr.handle), handle_of(back[k - 1].hdr.handle) + 1);
        }
        EXPECT_LT(handle_of(back[k].hdr.handle), handle_of(got.handseed));
    }
    // in the file each control character stands in its caret form, as ezdxf reads it
    EXPECT_NE(slurp(path).find("\n  1\n" + carets + "\n"), std::string::npos);
    size_t seen = 0;
    for (const auto& l : lines_of(ezdxf_report(path)))
        seen += l.rfind("E|m|7|", 0) == 0 && split(l, '|', 7)[6] == carets;
    EXPECT_EQ(seen, 1u);
}

// A SEQEND is written only right after the vertices of its POLYLINE or the
// ATTRIBs of its INSERT, once, with a fresh handle; SEQENDs of other chains,
// or a second one, would stand alone in the file.
TEST_F(WriteRules, SeqendOnlyClosesTheVerticesOrAttribsOfItsChain) {
    std::string path = scratch("sequences.dxf");
    int32_t f = begin_dxf(path);
    auto insert = [](uint8_t flag) {
        AdEntRec* r = rec(ADK_INSERT);
        std::strcpy(r->body.insert.name, "B");
        set_point(r->body.insert.scale, {1, 1, 1});
        r->body.insert.attribsfollow = flag;
        return r;
    };
    auto attrib = [] { return text_rec(ADK_ATTRIB, {0, 0, 0}, "v", "T"); };
    std::vector<RecPtr> chains;
    auto add = [&](AdEntRec* head, std::initializer_list<AdEntRec*> rest) {
        for (AdEntRec* r : rest)
            chain(head, r);
        chains.emplace_back(head);
    };
    add(insert(0), {attrib(), attrib()});                  // ATTRIBs without flag or SEQEND
    add(insert(1), {attrib(), attrib(), rec(ADK_SEQEND)}); // as a file has them
    add(insert(1), {});                                    // the flag without ATTRIBs
    add(insert(0), {rec(ADK_SEQEND)});                     // a SEQEND that closes nothing
    add(rec(ADK_SEQEND), {});                              // one alone
    add(rec(ADK_POLYLINE), {vertex({0, 0, 0}), rec(ADK_SEQEND), rec(ADK_SEQEND)});
    add(rec(ADK_POLYLINE), {rec(ADK_SEQEND), vertex({1, 1, 0})}); // before the vertex it closes
    add(line({0, 0, 0}, {1, 1, 1}), {rec(ADK_SEQEND)});
    for (const RecPtr& c : chains)
        EXPECT_EQ(ad_wrtPutThis(f, c.get()), 0);
    ASSERT_EQ(ad_wrtCloseFile(f), 0);
    // the kit hands out every entity of the file, SEQENDs included
    int32_t in = adk_rd_open(path.c_str(), nullptr);
    ASSERT_NE(in, 0) << adk_last_error();
    ASSERT_EQ(adk_rd_entities_begin(in), 0);
    std::vector<int> kinds, follows;
    std::set<uint64_t> handles;
    while (adk_rd_entity_next(in) == 0) {
        const AdkEntHeader& h = *adk_cur_header();
        kinds.push_back(h.enttype);
        EXPECT_TRUE(handles.insert(handle_of(h.handle)).second) << "repeated handle";
        if (h.enttype == ADK_INSERT) follows.push_back(adk_cur_body()->insert.attribsfollow);
    }
    adk_rd_close(in);
    const std::vector<int> expected = {14, 16, 16, 17, 14, 16, 16, 17, 14, 14, 19, 20, 17, 19, 20, 17, 1};
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(follows, (std::vector<int>{1, 1, 0, 0}));
}

// A writer that records what the layer hands the kit, installed as the DWG
// writer.
namespace recording {

std::vector<std::string> calls;

std::string hex(const uint8_t* h) {
    char b[24];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(handle_of(h)));
    return b;
}
void* create(const char*, char*) {
    return &calls;
}
int header(void*, const AdkHeaderVars* h, int32_t flag, char*) {
    return calls.push_back("header " + std::to_string(flag) + " seed " + hex(h->handseed)), 0;
}
int section(void*, const char* n, char*) {
    return calls.push_back(std::string("section ") + n), 0;
}
int end_section(void*, char*) {
    return calls.push_back("endsec"), 0;
}
int table_begin(void*, int32_t t, int32_t n, char*) {
    return calls.push_back("table " + std::to_string(t) + " " + std::to_string(n)), 0;
}
int table_entry(void*, const AdkTableEntry* e, const uint8_t*, char*) {
    return calls.push_back(std::string("entry ") + e->name), 0;
}
int table_end(void*, char*) {
    return calls.push_back("endtab"), 0;
}
int blocks_begin(void*, char*) {
    return calls.push_back("blocks"), 0;
}
int block_header(void*, const AdkBlockHeader* b, const uint8_t*, char*) {
    return calls.push_back(std::string("block header ") + b->name), 0;
}
int block_headers_end(void*, char*) {
    return calls.push_back("block headers end"), 0;
}
int block_begin(void*, int32_t i, char*) {
    return calls.push_back("block " + std::to_string(i)), 0;
}
int entities_begin(void*, char*) {
    return calls.push_back("entities"), 0;
}
int check_entity(void*, const AdkEntHeader*, const AdkEntBody*, char*) {
    return 0;
}
int entity(void*, const AdkEntHeader* h, const AdkEntBody*, const AdkXdataItem* x, int32_t n, char*) {
    std::string s = "entity " + std::to_string(h->enttype) + " " + hex(h->handle) + " " + h->layer;
    if (n) s += " xdata " + std::to_string(n) + " " + x[0].value.text;
    return calls.push_back(s), 0;
}
int finish(void*, const uint8_t* next, char*) {
    return calls.push_back("finish " + hex(next)), 0;
}
void abandon(void*) {
    calls.push_back("abandon");
}

const AdkWriterOps ops = {create,      header,         section,      end_section,  table_begin,
                          table_entry, table_end,      blocks_begin, block_header, block_headers_end,
                          block_begin, entities_begin, check_entity, entity,       finish,
                          abandon,     nullptr};

} // namespace recording

TEST_F(WriteRules, DwgKindsGoThroughTheKitsDwgWriterInTheirOrder) {
    adk_register_dwg_writer(&recording::ops);
    for (int32_t kind : {int(AD_KIND_DWG), int(AD_KIND_DWG_EXTENTS)}) {
        recording::calls.clear();
        int32_t f = 0;
        ASSERT_EQ(ad_wrtOpenFile(scratch("recorded.dwg").c_str(), &f, kind), 0);
        ASSERT_EQ(ad_wrtPutHdrVar(f, nullptr, kind), 0);
        AdTblRec* layers[] = {entry(ADK_TBL_LAYER, "0"), entry(ADK_TBL_LAYER, "WALLS")};
        ASSERT_EQ(ad_wrtPutTbl(f, kind, ADK_TBL_LAYER, 2, layers), 0);
        for (AdTblRec* e : layers)
            std::free(e);
        auto* b1 = static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec)));
        auto* b2 = static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec)));
        std::strcpy(b1->hdr.name, "ONE"), std::strcpy(b2->hdr.name, "TWO");
        b1->entities = static_cast<AdBlockNode*>(std::calloc(1, sizeof(AdBlockNode)));
        b1->entities->first = line({0, 0, 0}, {1, 0, 0}, "WALLS");
        AdBlockRec* blocks[] = {b1, b2};
        ASSERT_EQ(ad_wrtPutBlockSection(f, kind, 2, blocks), 0);
        ad_genFreeBlock(b1), ad_genFreeBlock(b2);
        ASSERT_EQ(ad_wrtInitEntitySection(f), 0);
        RecPtr l(line({0, 0, 0}, {1, 1, 0}, "WALLS"));
        auto* xd = static_cast<AdXdataItem*>(std::calloc(1, sizeof(AdXdataItem)));
        xd->code = 1001, std::strcpy(xd->value.text, "APP");
        l->xdata = xd, l->xdata_count = 1, l->hdr.xdata_flag = 1;
        RecPtr ins(rec(ADK_INSERT, "DOORS"));
        chain(ins.get(), text_rec(ADK_ATTRIB, {0, 0, 0}, "v", "T"));
        ASSERT_EQ(ad_wrtPutThis(f, l.get()), 0);
        ASSERT_EQ(ad_wrtPutThis(f, ins.get()), 0);
        ASSERT_EQ(ad_wrtCloseFile(f), 0);
        // handles: 20 taken at the open, 21 22 the table entries, 23 24 the
        // block headers, 27 at the entity section's start
        const std::vector<std::string> expected = {
            std::string("header ") + (kind == AD_KIND_DWG_EXTENTS ? "1" : "0") + " seed 20",
            "table 3 2",
            "entry 0",
            "entry WALLS", // no ENDTAB for DWG
            "blocks",
            "block header ONE",
            "block header TWO",
            "block headers end",
            "block 0",
            "entity 1 25 WALLS",
            "entity 13 26 WALLS",
            "block 1",
            "entity 13 27 WALLS",
            "entities",
            "entity 1 29 WALLS xdata 1 APP",
            "entity 14 2A DOORS",
            "entity 16 2B 0",
            "entity 17 2C 0", // the SEQEND: a fresh handle, the last entity's header
            "finish 2D"};
        EXPECT_EQ(recording::calls, expected);
    }
}

// Each kit write of a whole file failing in turn, DXF and DWG: that call
// and the close give -1 and nothing (no temporary file either) is left.
TEST_F(WriteRules, AFailedKitWriteFailsTheCallAndTheCloseAndLeavesNothing) {
    std::filesystem::path dir = scratch("failing");
    for (int32_t kind : {int(AD_KIND_DXF), int(AD_KIND_DWG)}) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string path = (dir / "out").string();
        for (int n = 1;; ++n) {
            adk_testing_fail_write(n);
            int32_t f = 0;
            std::vector<int> rcs;
            rcs.push_back(ad_wrtOpenFile(path.c_str(), &f, kind));
            if (rcs[0] != 0) {
                EXPECT_EQ(n, 1); // the creation is the first kit write
                EXPECT_TRUE(std::filesystem::is_empty(dir));
                continue;
            }
            rcs.push_back(ad_wrtPutHdrVar(f, nullptr, kind));
            rcs.push_back(ad_wrtDxfInitTableSection(f));
            AdTblRec* e = entry(ADK_TBL_LAYER, "0");
            rcs.push_back(ad_wrtPutTbl(f, kind, ADK_TBL_LAYER, 1, &e));
            std::free(e);
            rcs.push_back(ad_wrtDxfEndSection(f));
            auto* b = static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec)));
            std::strcpy(b->hdr.name, "B");
            b->entities = static_cast<AdBlockNode*>(std::calloc(1, sizeof(AdBlockNode)));
            b->entities->first = line({0, 0, 0}, {1, 0, 0});
            rcs.push_back(ad_wrtPutBlockSection(f, kind, 1, &b));
            ad_genFreeBlock(b);
            rcs.push_back(ad_wrtInitEntitySection(f));
            RecPtr pl(rec(ADK_POLYLINE));
            chain(pl.get(), vertex({0, 0, 0}));
            chain(pl.get(), vertex({1, 1, 0}));
            rcs.push_back(ad_wrtPutThis(f, pl.get()));
            int close = ad_wrtCloseFile(f);
            bool failed = std::count(rcs.begin(), rcs.end(), -1) > 0; // the failing call and all after it
            if (!failed && close == 0) {
                // n passed the last write: the file is whole
                EXPECT_EQ(read_back(path).size(), 3u) << kind;
                EXPECT_GT(n, 14) << kind;
                break;
            }
            EXPECT_EQ(close, -1) << kind << " " << n;
            EXPECT_TRUE(std::filesystem::is_empty(dir)) << kind << " " << n;
            ASSERT_LT(n, 100);
        }
    }
}

// Kinds the ezdxf check leaves out read back through cadxfer: a 3-D line is
// written as the LINE R12 holds it.
TEST_F(WriteRules, ShapeViewportAndLine3dReadBackAsWritten) {
    std::string path = scratch("more_kinds.dxf");
    int32_t f = begin_dxf(path);
    RecPtr shape(rec(ADK_SHAPE));
    set_point(shape->body.shape.pt, {1, 2, 3});
    shape->body.shape.size = 2.5, shape->body.shape.xscale = 1, shape->body.shape.rotation = 30;
    std::strcpy(shape->body.shape.name, "CIRCLE");
    RecPtr vp(rec(ADK_VIEWPORT));
    vp->hdr.paperspace = 1;
    set_point(vp->body.viewport.center, {5, 5, 0});
    vp->body.viewport.width = 8, vp->body.viewport.height = 6, vp->body.viewport.status = 1,
    vp->body.viewport.vpid = 2;
    RecPtr l3(rec(ADK_LINE3D));
    set_point(l3->body.line.start, {0, 0, 0}), set_point(l3->body.line.end, {1, 2, 3});
    l3->hdr.extrusion_set = 1, set_point(l3->hdr.extrusion, {0, 0, -1});
    for (AdEntRec* r : {shape.get(), vp.get(), l3.get()})
        EXPECT_EQ(ad_wrtPutThis(f, r), 0);
    ASSERT_EQ(ad_wrtCloseFile(f), 0);
    auto back = read_back(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].hdr.enttype, ADK_SHAPE);
    EXPECT_STREQ(back[0].body.shape.name, "CIRCLE");
    EXPECT_EQ(back[0].body.shape.rotation, 30);
    EXPECT_EQ(back[1].hdr.enttype, ADK_VIEWPORT);
    EXPECT_EQ(back[1].hdr.paperspace, 1);
    EXPECT_EQ(back[1].body.viewport.height, 6);
    EXPECT_EQ(back[1].body.viewport.vpid, 2);
    EXPECT_EQ(back[2].hdr.enttype, ADK_LINE);
    EXPECT_EQ(back[2].body.line.end[2], 3);
    EXPECT_EQ(back[2].hdr.extrusion_set, 1);
    EXPECT_EQ(back[2].hdr.extrusion[2], -1);
}
