// Records built by hand for the write tests, and a small DXF text builder for
// the read tests.
#pragma once

#include "report.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace cadtest {

// A test with the library in use for both directions.
class ReadWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(ad_genInitRead(), 0);
        ASSERT_EQ(ad_genInitWrite(), 0);
    }
    void TearDown() override {
        ad_genQuitWrite();
        ad_genQuitRead();
    }
};

inline std::string scratch(const std::string& name) {
    std::filesystem::create_directories(CADXFER_SCRATCH_DIR);
    return std::string(CADXFER_SCRATCH_DIR) + "/" + name;
}

inline void set_point(double* d, std::initializer_list<double> p) {
    int k = 0;
    for (double v : p)
        d[k++] = v;
}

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
    r->body.text.xscale = 1;
    std::snprintf(r->body.text.text, sizeof r->body.text.text, "%s", value);
    std::snprintf(r->body.text.tag, sizeof r->body.text.tag, "%s", tag);
    return r;
}

inline AdTblRec* entry(int type, const char* name) {
    auto* e = static_cast<AdTblRec*>(std::calloc(1, sizeof(AdTblRec)));
    e->tabletype = static_cast<int16_t>(type);
    std::snprintf(e->name, sizeof e->name, "%s", name);
    return e;
}

// ASCII DXF text group by group.
struct Dxf {
    std::string s;
    Dxf& g(int code, const std::string& value) {
        s += std::to_string(code) + "\n" + value + "\n";
        return *this;
    }
    Dxf& g(int code, double v) { return g(code, fmt(v)); }
    Dxf& g(int code, int v) { return g(code, std::to_string(v)); }
    Dxf& pt(int code, double x, double y, double z = 0) { return g(code, x).g(code + 10, y).g(code + 20, z); }
    Dxf& section(const char* name) { return g(0, "SECTION").g(2, name); }
    Dxf& endsec() { return g(0, "ENDSEC"); }
    Dxf& ent(const char* kind, const char* handle = nullptr) {
        g(0, kind);
        if (handle) g(5, handle);
        return g(8, "0");
    }
    std::string eof() const { return s + "0\nEOF\n"; }
    std::string write(const std::string& name) const {
        std::string path = scratch(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::string all = eof();
        std::fwrite(all.data(), 1, all.size(), f);
        std::fclose(f);
        return path;
    }
};

} // namespace cadtest
