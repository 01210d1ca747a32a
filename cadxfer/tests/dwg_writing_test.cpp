// DWG files written through the layer, read back by cadxfer and by the
// independent reader (dwg_oracle.mjs): drawings built here for each DWG
// kind, the real drawings read and written again, their structure against
// the real files', the fields a DWG file keeps its own way, and refusals.
#include "build.h"
#include "dwg_oracle.h"
#include "report.h"

#include <filesystem>
#include <set>

using namespace cadtest;

namespace {

std::string data(const std::string& name) {
    return std::string(CADXFER_TEST_DIR) + "/data/dwg/" + name;
}

using DwgWriting = ReadWrite;

std::vector<std::string> fixtures() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(data("")))
        if (e.path().extension() == ".DWG") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Every real drawing read and written again reads back as the original
// reads, in cadxfer and in the independent reader.
TEST_F(DwgWriting, RealDrawingsWrittenAgainReadBackEqual) {
    std::vector<std::string> written;
    for (const auto& name : fixtures()) {
        written.push_back(scratch("again_" + name));
        copy_drawing(data(name), written.back(), AD_KIND_DWG);
    }
    ASSERT_EQ(written.size(), 27u);
    auto theirs = dwgoracle::theirs(written);
    ASSERT_EQ(theirs.size(), written.size()) << "the independent reader did not run";
    for (const auto& path : written) {
        std::string name = std::filesystem::path(path).filename().string(), error, error2;
        auto orig = dwgoracle::ours(data(name.substr(6)), error);
        auto again = dwgoracle::ours(path, error2);
        ASSERT_TRUE(error2.empty()) << name << ": " << error2;
        dwgoracle::expect_match(again, orig, name, false); // fresh handles
        auto t = theirs[name];
        dwgoracle::mend_layers(again, t);
        dwgoracle::expect_match(again, t, name + " (independent reader)");
    }
}

// ezdxf's R12 drawing with its tables set up (line types, text styles,
// dimension styles, UCS, views, viewports), copied DXF to DWG to DXF, keeps
// every table entry with its values; a line type's description longer than
// the DWG field is cut to it. (Entities a DWG file cannot hold are refused.)
TEST_F(DwgWriting, DxfTablesGoIntoDwgWhole) {
    const std::string src = std::string(CADXFER_FIXTURE_DIR) + "/ezdxf_R12.dxf";
    const std::string dwg = scratch("tables.dwg"), dxf = scratch("tables_again.dxf");
    copy_drawing(src, dwg, AD_KIND_DWG, true);
    copy_drawing(dwg, dxf, AD_KIND_DXF);
    auto entries = [](const std::string& path) {
        std::set<std::string> out;
        for (const auto& l : ezdxf_view(path).report)
            if (l.rfind("T|", 0) == 0) out.insert(upper(l));
        return out;
    };
    const auto before = entries(src), after = entries(dxf);
    ASSERT_GT(before.size(), 60u);
    for (const auto& e : before)
        EXPECT_TRUE(after.count(e)) << e;
    int32_t f = 0, n = 0;
    AdTblRec** lt = nullptr;
    ASSERT_EQ(ad_rdOpenFile(dwg.c_str(), &f), 0);
    ASSERT_EQ(ad_rdGetTbl(f, ADK_TBL_LTYPE, &n, &lt), 0);
    size_t longest = 0;
    for (int32_t k = 0; k < n; ++k) {
        longest = std::max(longest, std::strlen(lt[k]->u.ltype.description));
        std::free(lt[k]);
    }
    std::free(lt);
    ad_rdCloseFile(f);
    EXPECT_EQ(longest, 48u); // ezdxf's longest is 56
}

// A real R11 drawing's dimensions name their numbered blocks ("*D3", not
// the "*D" its block table keeps), so that they copy with their geometry:
// to DXF, where ezdxf keeps every dimension, audits the copy as it audits
// its own file of the drawing and finds every sequence closed by its SEQEND
// and none beside them; and to DWG, which reads back as the original does.
// The drawing is GPL test data, read where the shared fixtures lie and never
// copied.
TEST_F(DwgWriting, RealDimensionsNameTheirBlocksAndCopyWithThem) {
    const std::string path = std::string(CADXFER_SHARED_FIXTURES) + "/dwg-r11-dims/ACEB10.DWG";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path << " (GPL test data of the shared folder)";
    int32_t f = 0;
    ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0) << adk_last_error();
    std::set<std::string> blocks;
    ASSERT_EQ(ad_rdInitGetNextBlock(f), 0);
    for (AdBlockRec* b = nullptr; ad_rdGetNextBlock(f, &b) == 0; ad_genFreeBlock(b))
        if (b) blocks.insert(b->hdr.name);
    std::vector<std::string> dims;
    ASSERT_EQ(ad_rdInitGetNext(f), 0);
    for (RecPtr r = new_rec(); ad_rdGetNext(f, nullptr, r.get()) == 0; r = new_rec())
        if (r->hdr.enttype == ADK_DIMENSION) dims.push_back(r->body.dimension.block);
    ad_rdCloseFile(f);
    ASSERT_EQ(dims.size(), 15u);
    for (const auto& d : dims)
        EXPECT_TRUE(blocks.count(d)) << "dimension block " << d;
    EXPECT_EQ(std::set<std::string>(dims.begin(), dims.end()).size(), 15u) << "one block a dimension";

    const std::string dxf = scratch("ACEB10.dxf"), dwg = scratch("ACEB10.dwg");
    copy_drawing(path, dxf, AD_KIND_DXF);
    EzdxfView v = ezdxf_view(dxf);
    std::string notes;
    for (const auto& n : v.notes)
        notes += n + "\n";
    EXPECT_EQ(v.audit + "\n", ezdxf_own_audit(dxf)) << notes;
    auto q = split(v.sequences, '|');
    ASSERT_EQ(q.size(), 5u) << v.sequences;
    EXPECT_EQ(q[2], q[1]) << v.sequences;
    EXPECT_EQ(q[3] + q[4], "00") << v.sequences;
    std::vector<std::string> kept; // its dimensions lie in paper space
    for (const auto& l : v.report)
        if (l.rfind("E|p|23|", 0) == 0) kept.push_back(split(l, '|', 7)[6]);
    std::sort(kept.begin(), kept.end()), std::sort(dims.begin(), dims.end());
    EXPECT_EQ(kept, dims);

    copy_drawing(path, dwg, AD_KIND_DWG);
    std::string error, error2;
    auto orig = dwgoracle::ours(path, error), back = dwgoracle::ours(dwg, error2);
    ASSERT_TRUE(error.empty() && error2.empty()) << error << error2;
    dwgoracle::expect_match(back, orig, dwg, false); // fresh handles
}

namespace {

uint16_t le16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint16_t>(static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t le32(const std::string& d, size_t at) {
    return le16(d, at) | static_cast<uint32_t>(le16(d, at + 2)) << 16;
}
// The checksum the real files carry, derived from them: CRC-16, reflected
// polynomial 0xA001, started at 0xC0C1.
bool crc_ok(const std::string& d, size_t at, size_t n) {
    uint16_t c = 0xC0C1;
    for (size_t i = at; i < at + n; ++i) {
        c ^= static_cast<uint8_t>(d[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    return at + n + 2 <= d.size() && c == le16(d, at + n);
}

// A file's layout, in lines that do not depend on where things lie: the
// constant head, each table's item size and count with the 16 bytes before
// and after it, each section's sentinels and high address bytes, the
// auxiliary header's counts, and each entity's type, mode, flags and size
// (without its handle, which a real file may lack). Addresses, the
// auxiliary header's copies of them and every checksum are checked on the
// way; a failure is a line of its own.
std::vector<std::string> layout(const std::string& d) {
    std::vector<std::string> out;
    auto bad = [&](const std::string& what) { out.push_back("BAD " + what); };
    if (d.size() < 0x6bf) return {"BAD short"};
    out.push_back("head " + d.substr(0, 0x14));
    if (!crc_ok(d, 0, 0x6bd)) bad("header checksum");
    const size_t desc[10] = {0x2c, 0x36, 0x40, 0x4a, 0x54, 0x3ef, 0x500, 0x512, 0x522, 0x69f};
    uint32_t es = le32(d, 0x14), ee = le32(d, 0x18), bs = le32(d, 0x1c), bn = le32(d, 0x20),
             xs = le32(d, 0x24), xn = le32(d, 0x28);
    size_t aux = xs + (xn & 0xffffff) + 16;
    if (aux + 170 != d.size()) return {"BAD auxiliary header not at the end"};
    if (!crc_ok(d, aux + 16, 170 - 34)) bad("auxiliary header checksum");
    out.push_back("aux " + std::to_string(le16(d, aux + 16)) + " " + std::to_string(le16(d, aux + 18)) + " " +
                  d.substr(aux, 16) + d.substr(aux + 154));
    if (le32(d, aux + 20) != es || le32(d, aux + 24) != ee || le32(d, aux + 28) != bs ||
        le32(d, aux + 32) != xs || le32(d, aux + 148) != aux)
        bad("auxiliary header addresses");
    for (int t = 0; t < 10; ++t) {
        uint16_t size = le16(d, desc[t]), n = le16(d, desc[t] + 2);
        uint32_t at = le32(d, desc[t] + 6);
        size_t rec = aux + 48 + 10 * t;
        if (le16(d, rec + 2) != size || le16(d, rec + 4) != n || le32(d, rec + 6) != at)
            bad("auxiliary table record " + std::to_string(t));
        if (at < 16 || at + size_t(size) * n + 16 > d.size()) return {"BAD table outside"};
        out.push_back("table " + std::to_string(t) + " " + std::to_string(size) + " " + std::to_string(n) +
                      " " + std::to_string(le16(d, desc[t] + 4)) + " " + d.substr(at - 16, 16) +
                      d.substr(at + size_t(size) * n, 16));
        for (uint16_t k = 0; k < n; ++k)
            if (!crc_ok(d, at + size_t(k) * size, size - 2u)) bad("checksum of entry " + std::to_string(k));
    }
    out.push_back("sections " + d.substr(es - 16, 16) + d.substr(ee, 16) + d.substr(bs - 16, 16) +
                  d.substr(bs + (bn & 0xffffff), 16) + d.substr(xs - 16, 16) +
                  d.substr(xs + (xn & 0xffffff), 16) + " " + std::to_string(bn >> 24) + " " +
                  std::to_string(xn >> 24));
    // the entities in reading order: jumps followed, erased ones left out
    // a SEQEND names the start of its sequence, or of the jump to it
    std::map<size_t, int> starts;
    std::vector<size_t> seqends;
    auto entities = [&](size_t from, size_t to) {
        size_t p = from, end = to;
        int jumps = 0;
        while (p < end && jumps < 8) {
            int type = static_cast<int8_t>(d[p]);
            unsigned mode = static_cast<uint8_t>(d[p + 1]);
            uint16_t size = le16(d, p + 2);
            if (size < 6 || p + size > d.size()) return bad("entity size");
            if (!crc_ok(d, p, size - 2u)) bad("entity checksum");
            starts[p] = type;
            if (type == 17) seqends.push_back(le32(d, p + size - 6));
            if (type == 18) {
                uint32_t a = le32(d, p + 4);
                p = a & 0x80000000u ? xs + (a & 0xffffff) : a,
                end = a & 0x80000000u ? xs + (xn & 0xffffff) : to;
                ++jumps;
                continue;
            }
            size_t handle = 0;
            if (mode & 0x20) {
                size_t q = p + 8 + ((mode & 0x40) ? 1 + ((d[p + 8] & 2) ? 2 + le16(d, p + 9) : 0) : 0) +
                           (mode & 1) + ((mode & 2) ? 2 : 0) +
                           ((mode & 4) && type != 1 && type != 2 && type != 22 ? 8 : 0) +
                           ((mode & 8) ? 8 : 0);
                handle = 1 + static_cast<uint8_t>(d[q]);
            }
            if (type > 0)
                out.push_back("entity " + std::to_string(type) + " " + std::to_string(mode & ~0x20u) + " " +
                              std::to_string(le16(d, p + 6)) + " " + std::to_string(size - handle));
            p += size;
        }
    };
    entities(es, ee);
    entities(bs, bs + (bn & 0xffffff));
    for (size_t a : seqends)
        if (!starts.count(a) || (starts[a] != 14 && starts[a] != 18 && starts[a] != 19))
            bad("SEQEND naming no sequence");
    return out;
}

} // namespace

// Each real drawing's content written again has the real file's layout.
// TD1's viewport entity headers, which point at its viewport entities, are
// not written (the kit has no record of them).
TEST_F(DwgWriting, WrittenFilesHaveTheRealFilesLayout) {
    for (const auto& name : fixtures()) {
        std::string path = scratch("layout_" + name);
        copy_drawing(data(name), path, AD_KIND_DWG);
        auto real = layout(slurp(data(name))), ours = layout(slurp(path));
        if (name == "TD1.DWG") {
            auto no_vx = [](std::vector<std::string>& v) {
                v.erase(std::remove_if(v.begin(), v.end(),
                                       [](const std::string& l) { return l.rfind("table 9 ", 0) == 0; }),
                        v.end());
            };
            no_vx(real), no_vx(ours);
        }
        EXPECT_EQ(ours, real) << name;
        for (const auto& l : ours)
            EXPECT_NE(l.rfind("BAD", 0), 0u) << name << ": " << l;
    }
    // a new drawing is the real program's new drawing but for its dates and
    // the handles it gives out
    std::string path = scratch("blank.dwg");
    copy_drawing(data("BLANK.DWG"), path, AD_KIND_DWG);
    std::string ours = slurp(path), real = slurp(data("BLANK.DWG"));
    ASSERT_EQ(ours.size(), real.size());
    auto blank = [](std::string& d, size_t from, size_t to) {
        std::fill(d.begin() + from, d.begin() + to, '\0');
    };
    for (std::string* d : {&ours, &real}) {
        blank(*d, 0x31f, 0x33f);                     // created, updated, time in the drawing
        blank(*d, 0x4ec, 0x4f6);                     // handles on and their seed
        blank(*d, 0x6bd, 0x6bf);                     // the header's checksum
        blank(*d, d->size() - 134, d->size() - 124); // and in the auxiliary header
        blank(*d, d->size() - 18, d->size() - 16);   // its checksum
    }
    EXPECT_EQ(ours, real);
}

namespace {

// Reads every entity of a file back, chains flattened.
std::vector<AdEntRec> entities_of(const std::string& path, AdHdrVars* hdr = nullptr) {
    std::vector<AdEntRec> out;
    int32_t f = 0;
    EXPECT_EQ(ad_rdOpenFile(path.c_str(), &f), 0) << adk_last_error();
    if (!f) return out;
    AdHdrVars* h = nullptr;
    ad_rdGetHdrVar(f, &h);
    if (hdr) *hdr = *h;
    ad_rdInitGetNext(f);
    for (;;) {
        RecPtr r = new_rec();
        if (ad_rdGetNext(f, nullptr, r.get()) != 0) break;
        for (AdEntRec* p = r.get(); p; p = p->next)
            out.push_back(*p), out.back().next = nullptr, out.back().xdata = nullptr;
    }
    ad_rdCloseFile(f);
    return out;
}

// Opens a DWG file with its header, the tables given and the blocks given
// (each with the chain given, if any) written, its entity section begun.
int32_t begin_dwg(const std::string& path, const AdHdrVars* hdr, std::vector<AdTblRec*> tables,
                  std::vector<std::pair<const char*, AdEntRec*>> blocks = {}) {
    int32_t f = 0;
    EXPECT_EQ(ad_wrtOpenFile(path.c_str(), &f, AD_KIND_DWG), 0);
    EXPECT_EQ(ad_wrtPutHdrVar(f, hdr, AD_KIND_DWG), 0);
    for (AdTblRec* e : tables) {
        EXPECT_EQ(ad_wrtPutTbl(f, AD_KIND_DWG, e->tabletype, 1, &e), 0) << e->name;
        std::free(e);
    }
    std::vector<AdBlockRec*> b;
    for (auto [name, chain] : blocks) {
        b.push_back(static_cast<AdBlockRec*>(std::calloc(1, sizeof(AdBlockRec))));
        std::snprintf(b.back()->hdr.name, sizeof b.back()->hdr.name, "%s", name);
        if (!chain) continue;
        b.back()->entities = static_cast<AdBlockNode*>(std::calloc(1, sizeof(AdBlockNode)));
        b.back()->entities->first = chain;
    }
    EXPECT_EQ(ad_wrtPutBlockSection(f, AD_KIND_DWG, static_cast<int32_t>(b.size()), b.data()), 0);
    for (AdBlockRec* p : b)
        ad_genFreeBlock(p);
    EXPECT_EQ(ad_wrtInitEntitySection(f), 0);
    return f;
}

} // namespace

// What a DWG file keeps in its own way comes back as written: colours past
// 127, line types by block, a dimension's clone and arc points and style,
// the code page and current line type and dimension style of the header,
// paper space; names the tables lack are added to them, names they hold
// are found without case.
TEST_F(DwgWriting, FieldsKeptTheDwgWayReadBackAsWritten) {
    std::string path = scratch("dwg_fields.dwg");
    AdHdrVars hdr;
    ad_wrtGetDefHdrVar(&hdr); // the defaults before the file is open
    std::strcpy(hdr.codepage, "ANSI_1251"), std::strcpy(hdr.celtype, "BYBLOCK");
    std::strcpy(hdr.dimstyle, "NARROW");
    AdTblRec* dim = entry(ADK_TBL_DIMSTYLE, "NARROW");
    dim->u.dimstyle.dimasz = 0.5, dim->u.dimstyle.dimtxt = 0.3;
    AdEntRec* pl = rec(ADK_POLYLINE);
    chain(pl, vertex({2, 0, 0})), chain(pl, vertex({3, 1, 0}));
    int32_t f = begin_dwg(path, &hdr, {entry(ADK_TBL_LAYER, "0"), dim}, {{"*D0", nullptr}, {"PLATE", pl}});
    RecPtr l(line({0, 0, 0}, {1, 1, 0}, "NEW"));
    l->hdr.color = 200, std::strcpy(l->hdr.ltype, "BYBLOCK"), l->hdr.paperspace = 1;
    RecPtr d(rec(ADK_DIMENSION));
    AdkDimension& x = d->body.dimension;
    std::strcpy(x.block, "*D0"), std::strcpy(x.style, "NARROW"), std::strcpy(x.text, "<>");
    set_point(x.defpt, {1, 2, 3}), set_point(x.textmid, {4, 5, 0}), set_point(x.pt12, {6, 7, 0});
    set_point(x.pt16, {8, 9, 0}), set_point(x.pt13, {1, 0, 0}), set_point(x.pt14, {0, 1, 0});
    x.dimtype = 2, x.leaderlen = 1.5, x.angle = 30, x.textrotation = 45;
    d->hdr.extrusion_set = 1, set_point(d->hdr.extrusion, {0, 0, -1});
    RecPtr c(rec(ADK_CIRCLE, "new")); // names match without case
    c->body.circle.radius = 1;
    for (AdEntRec* r : {l.get(), d.get(), c.get()})
        ASSERT_EQ(ad_wrtPutThis(f, r), 0) << adk_last_error();
    ASSERT_EQ(ad_wrtCloseFile(f), 0) << adk_last_error();
    AdHdrVars back;
    auto e = entities_of(path, &back);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_STREQ(e[2].hdr.layer, "NEW");
    EXPECT_STREQ(back.codepage, "ANSI_1251");
    EXPECT_STREQ(back.celtype, "BYBLOCK");
    EXPECT_STREQ(back.dimstyle, "NARROW");
    EXPECT_STREQ(e[0].hdr.layer, "NEW");
    EXPECT_EQ(e[0].hdr.color, 200);
    EXPECT_STREQ(e[0].hdr.ltype, "BYBLOCK");
    EXPECT_EQ(e[0].hdr.paperspace, 1);
    EXPECT_EQ(e[1].hdr.paperspace, 0);
    // the dimension's body as written, the angles to 1e-13 (they go to radians and back)
    AdkDimension y = e[1].body.dimension;
    EXPECT_NEAR(y.angle, 30, 1e-13);
    EXPECT_NEAR(y.textrotation, 45, 1e-13);
    y.angle = x.angle, y.textrotation = x.textrotation;
    EXPECT_EQ(std::memcmp(&y, &x, sizeof x), 0);
    EXPECT_EQ(e[1].hdr.extrusion[2], -1);
    int32_t r = 0, n = 0;
    AdTblRec** layers = nullptr;
    ASSERT_EQ(ad_rdOpenFile(path.c_str(), &r), 0);
    ASSERT_EQ(ad_rdGetTbl(r, ADK_TBL_LAYER, &n, &layers), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(layers[1]->name, "NEW");
    EXPECT_EQ(layers[1]->u.layer.color, 7);
    for (int32_t k = 0; k < n; ++k)
        std::free(layers[k]);
    std::free(layers);
    // the block's polyline and its SEQEND, which names it by its place in the file
    ASSERT_EQ(ad_rdInitGetNextBlock(r), 0);
    AdBlockRec* b = nullptr;
    ASSERT_EQ(ad_rdGetNextBlock(r, &b), 0);
    ad_genFreeBlock(b);
    ASSERT_EQ(ad_rdGetNextBlock(r, &b), 0);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->entities, nullptr);
    EXPECT_EQ(b->entities->first->hdr.enttype, ADK_POLYLINE);
    ASSERT_NE(b->entities->first->next, nullptr);
    EXPECT_EQ(b->entities->first->next->body.vertex.pt[0], 2);
    ad_genFreeBlock(b);
    ad_rdCloseFile(r);
    for (const auto& line : layout(slurp(path)))
        EXPECT_NE(line.rfind("BAD", 0), 0u) << line;
}

// Chains a DWG file cannot hold are refused whole, as for DXF, and the file
// stays sound: kinds R12 lacks, a shape named otherwise than by its number,
// an insert of a block not written, a colour past 256, a polyline with a
// vertex that is not finite.
TEST_F(DwgWriting, ChainsDwgCannotHoldAreRefusedWholeAndTheFileStaysSound) {
    std::string path = scratch("dwg_refused.dwg");
    int32_t f = begin_dwg(path, nullptr, {entry(ADK_TBL_LAYER, "0")}, {{"BOX", nullptr}});
    std::vector<RecPtr> refused;
    for (int16_t kind : {ADK_SPLINE, ADK_SOLID3D, ADK_MTEXT, ADK_ELLIPSE, ADK_REGION, ADK_MLINE})
        refused.emplace_back(rec(kind));
    refused.emplace_back(rec(ADK_SHAPE));
    std::strcpy(refused.back()->body.shape.name, "BOX");
    refused.emplace_back(rec(ADK_INSERT));
    std::strcpy(refused.back()->body.insert.name, "NOPE");
    refused.emplace_back(line({0, 0, 0}, {1, 1, 1}));
    refused.back()->hdr.color = 300;
    refused.emplace_back(rec(ADK_POLYLINE));
    chain(refused.back().get(), vertex({0, 0, 0}));
    chain(refused.back().get(), vertex({1, std::nan(""), 0}));
    for (const RecPtr& r : refused)
        EXPECT_EQ(ad_wrtPutThis(f, r.get()), -1) << r->hdr.enttype;
    RecPtr shape(rec(ADK_SHAPE));
    std::strcpy(shape->body.shape.name, "132");
    shape->body.shape.xscale = 1, shape->body.shape.size = 2;
    RecPtr ins(rec(ADK_INSERT));
    std::strcpy(ins->body.insert.name, "BOX");
    set_point(ins->body.insert.scale, {1, 1, 1});
    for (AdEntRec* r : {shape.get(), ins.get()})
        EXPECT_EQ(ad_wrtPutThis(f, r), 0) << adk_last_error();
    ASSERT_EQ(ad_wrtCloseFile(f), 0) << adk_last_error();
    auto e = entities_of(path);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_STREQ(e[0].body.shape.name, "132");
    EXPECT_EQ(e[0].body.shape.size, 2);
    EXPECT_STREQ(e[1].body.insert.name, "BOX");
}
