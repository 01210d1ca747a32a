// Records built by hand for the write tests, and a small DXF text builder for
// the read tests.
#pragma once

#include "report.h"

#include "sorrelin/autodirect.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace cadtest {

// A test with the library in use for both directions.
class ReadWrite : public ::testing::Test {
  protected:
    // GoogleTest runs TearDown even after a fatal failure here, so the quit calls follow a failed
    // start too; they go in the reverse order of the starts.
    void SetUp() override {
        ASSERT_EQ(ad_genInitRead(), 0);
        ASSERT_EQ(ad_genInitWrite(), 0);
    }
    void TearDown() override {
        ad_genQuitWrite();
        ad_genQuitRead();
    }
};

// The folder is made on demand, so a test can open the path for writing at once; the same name
// gives the same file again.
inline std::string scratch(const std::string& name) {
    std::filesystem::create_directories(CADXFER_SCRATCH_DIR);
    return std::string(CADXFER_SCRATCH_DIR) + "/" + name;
}

// Writes as many doubles as p holds, and d must have room for them. A list of two leaves d[2] as
// it was, which is zero in a record fresh from rec().
inline void set_point(double* d, std::initializer_list<double> p) {
    int k = 0;
    for (double v : p)
        d[k++] = v;
}

// calloc leaves next null and every field not set here zero. The caller owns the record, usually
// through a RecPtr. Colour 256 is BYLAYER, and with both indexes at -1 the layer is given by name
// alone.
inline AdEntRec* rec(int16_t type, const char* layer = "0", int16_t color = 256) {
    auto* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
    r->hdr.enttype = type;
    r->hdr.color = color;
    r->hdr.layerindex = r->hdr.ltypeindex = -1;
    std::snprintf(r->hdr.layer, sizeof r->hdr.layer, "%s", layer);
    return r;
}

// Appends r to the chain that starts at first; returns r.
inline AdEntRec* chain(AdEntRec* first, AdEntRec* r) {
    // first must not be null. Anything already linked behind r comes along, and repeated calls on
    // one head keep their order: chain(pl, a), chain(pl, b) gives pl, a, b.
    while (first->next)
        first = first->next;
    first->next = r;
    return r;
}

inline AdEntRec* line(std::initializer_list<double> a, std::initializer_list<double> b,
                      const char* layer = "0") {
    AdEntRec* r = rec(ADK_LINE, layer);
    set_point(r->body.line.start, a);
    set_point(r->body.line.end, b);
    return r;
}

inline AdEntRec* vertex(std::initializer_list<double> p, double bulge = 0) {
    AdEntRec* r = rec(ADK_VERTEX);
    set_point(r->body.vertex.pt, p);
    r->body.vertex.bulge = bulge;
    return r;
}

inline AdEntRec* text_rec(int16_t type, std::initializer_list<double> p, const char* value,
                          const char* tag = "") {
    AdEntRec* r = rec(type);
    set_point(r->body.text.pt, p);
    r->body.text.height = 0.25;
    // Zeroed memory would leave a width factor of 0.
    r->body.text.xscale = 1;
    std::snprintf(r->body.text.text, sizeof r->body.text.text, "%s", value);
    std::snprintf(r->body.text.tag, sizeof r->body.text.tag, "%s", tag);
    return r;
}

// The union u stays zeroed for the caller to fill in; the entry is released with std::free.
inline AdTblRec* entry(int type, const char* name) {
    auto* e = static_cast<AdTblRec*>(std::calloc(1, sizeof(AdTblRec)));
    e->tabletype = static_cast<int16_t>(type);
    std::snprintf(e->name, sizeof e->name, "%s", name);
    return e;
}

inline bool is_dxf(int32_t kind) {
    return kind >= 100;
}

// Reads in through the layer and writes it again, table by table, block by
// block and chain by chain, as kind to out. Every table entry and chain is
// written, unless chains the file cannot hold are let through (refusable).
inline void copy_drawing(const std::string& in, const std::string& out, int32_t kind,
                         bool refusable = false) {
    int32_t r = 0, w = 0;
    ASSERT_EQ(ad_rdOpenFile(in.c_str(), &r), 0) << adk_last_error();
    ASSERT_EQ(ad_wrtOpenFile(out.c_str(), &w, kind), 0) << adk_last_error();
    AdHdrVars* h = nullptr;
    ASSERT_EQ(ad_rdGetHdrVar(r, &h), 0);
    // The writer gets a copy, so nothing it does to the header reaches the reader's own.
    AdHdrVars hdr = *h;
    ASSERT_EQ(ad_wrtPutHdrVar(w, &hdr, kind), 0);
    if (is_dxf(kind)) {
        ASSERT_EQ(ad_wrtDxfInitTableSection(w), 0);
    }
    for (int32_t t = 0; t < 8; ++t) {
        int32_t n = 0;
        AdTblRec** e = nullptr;
        ASSERT_EQ(ad_rdGetTbl(r, t, &n, &e), 0);
        EXPECT_EQ(ad_wrtPutTbl(w, kind, t, n, e), 0) << adk_last_error();
        // The caller owns both the entries and the array that holds them.
        for (int32_t k = 0; k < n; ++k)
            std::free(e[k]);
        std::free(e);
    }
    if (is_dxf(kind)) {
        ASSERT_EQ(ad_wrtDxfEndSection(w), 0);
    }
    std::vector<AdBlockRec*> blocks;
    // The blocks are gathered first because the writer takes them all in one call; they are freed
    // only after it.
    ASSERT_EQ(ad_rdInitGetNextBlock(r), 0);
    for (AdBlockRec* b = nullptr; ad_rdGetNextBlock(r, &b) == 0;)
        if (b) blocks.push_back(b);
    int rc = ad_wrtPutBlockSection(w, kind, static_cast<int32_t>(blocks.size()), blocks.data());
    EXPECT_TRUE(rc == 0 || refusable) << adk_last_error();
    for (AdBlockRec* b : blocks)
        ad_genFreeBlock(b);
    ASSERT_EQ(ad_wrtInitEntitySection(w), 0);
    ASSERT_EQ(ad_rdInitGetNext(r), 0);
    for (;;) {
        // Each chain gets a fresh record, released at the end of the pass. The variable hides the
        // function rec() inside this loop.
        RecPtr rec = new_rec();
        rc = ad_rdGetNext(r, nullptr, rec.get());
        // Any nonzero result ends the loop, but only -1 passes as the end of the drawing.
        if (rc != 0) {
            EXPECT_EQ(rc, -1) << "the read ends only at the end";
            break;
        }
        rc = ad_wrtPutThis(w, rec.get());
        EXPECT_TRUE(rc == 0 || refusable) << adk_last_error();
    }
    ad_rdCloseFile(r);
    ASSERT_EQ(ad_wrtCloseFile(w), 0) << adk_last_error();
}

// ASCII DXF text group by group.
struct Dxf {
    std::string s;
    // A group is two lines, code then value: g(8, "0") appends "8\n0\n". The argument's type picks
    // the overload, so 1 is written as an integer and 1.0 goes through fmt.
    Dxf& g(int code, const std::string& value) {
        s += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    Dxf& g(int code, double v) { return g(code, fmt(v)); }
    Dxf& g(int code, int v) { return g(code, std::to_string(v)); }
    // DXF keeps y and z at the x code plus 10 and 20: pt(11, 1, 2) writes groups 11, 21 and 31,
    // the last one 0.
    Dxf& pt(int code, double x, double y, double z = 0) { return g(code, x).g(code + 10, y).g(code + 20, z); }
    Dxf& section(const char* name) { return g(0, "SECTION").g(2, name); }
    Dxf& endsec() { return g(0, "ENDSEC"); }
    Dxf& ent(const char* kind, const char* handle = nullptr) {
        g(0, kind);
        if (handle) g(5, handle);
        return g(8, "0");
    }
    // s itself is not changed, so groups can still be added after a write.
    std::string eof() const { return s + "0\nEOF\n"; }
    std::string write(const std::string& name) const {
        std::string path = scratch(name);
        // Binary mode keeps each line end a single "\n" on every platform.
        FILE* f = std::fopen(path.c_str(), "wb");
        std::string all = eof();
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
        return path;
    }
};

} // namespace cadtest
