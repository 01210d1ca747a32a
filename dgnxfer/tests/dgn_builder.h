// Builds design files byte by byte in the stored element layout, for
// fixtures of element kinds that no independent writer makes here.
#ifndef DGNXFER_TESTS_DGN_BUILDER_H
#define DGNXFER_TESTS_DGN_BUILDER_H

#include "dgnxfer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace dgntest {

using Bytes = std::vector<uint8_t>;

// One element: `words` words before attribute data; the header's words to
// follow and attribute index are set by bytes().
class Element {
  public:
    Element(int type, int level, int words) : b_(size_t(2 * words), 0) {
        b_[0] = uint8_t(level);
        b_[1] = uint8_t(type);
        range({0, 0, 0}, {0, 0, 0});
    }
    Element& word(int n, uint16_t v) {
        grow(2 * n + 2);
        b_[2 * n] = uint8_t(v & 0xFF);
        b_[2 * n + 1] = uint8_t(v >> 8);
        return *this;
    }
    Element& byte(int off, uint8_t v) {
        grow(off + 1);
        b_[off] = v;
        return *this;
    }
    Element& hilo(int off, int32_t v) {
        word(off / 2, uint16_t(uint32_t(v) >> 16));
        return word(off / 2 + 1, uint16_t(v));
    }
    Element& le32(int off, uint32_t v) {
        word(off / 2, uint16_t(v));
        return word(off / 2 + 1, uint16_t(v >> 16));
    }
    Element& vaxd(int off, double d) {
        grow(off + 8);
        flt32_to_fltvax(1, &d, &b_[off]);
        return *this;
    }
    Element& vaxf(int off, float f) {
        grow(off + 4);
        UTF32ToFVax(1, &f, &b_[off]);
        return *this;
    }
    // Points of `dim` coordinates from byte off; returns the offset after them.
    int points(int off, const std::vector<std::vector<int32_t>>& pts, int dim) {
        for (const auto& p : pts)
            for (int i = 0; i < dim; ++i, off += 4)
                hilo(off, p[i]);
        return off;
    }
    Element& range(std::initializer_list<int32_t> lo, std::initializer_list<int32_t> hi) {
        int i = 0;
        for (int32_t v : lo)
            hilo(4 + 4 * i++, int32_t(uint32_t(v) ^ 0x80000000u));
        for (int32_t v : hi)
            hilo(4 + 4 * i++, int32_t(uint32_t(v) ^ 0x80000000u));
        return *this;
    }
    Element& group(int16_t g) { return word(14, uint16_t(g)); }
    Element& properties(uint16_t p) { return word(16, p); }
    Element& symbology(uint16_t s) { return word(17, s); }
    Element& attributes(std::initializer_list<uint16_t> w) {
        attrs_.insert(attrs_.end(), w.begin(), w.end());
        return *this;
    }
    // Element-id linkage (marker 0x1003 0x7D2F, id low word first).
    Element& id(uint32_t v) { return attributes({0x1003, 0x7D2F, uint16_t(v), uint16_t(v >> 16)}); }
    Element& deleted() {
        deleted_ = true;
        return *this;
    }
    Bytes bytes() const {
        Bytes out = b_;
        const int body_words = int(b_.size() / 2);
        for (uint16_t w : attrs_) {
            out.push_back(uint8_t(w & 0xFF));
            out.push_back(uint8_t(w >> 8));
        }
        const int total = int(out.size() / 2);
        out[2] = uint8_t((total - 2) & 0xFF);
        out[3] = uint8_t((total - 2) >> 8);
        const int type = b_[1] & 0x7F, level = b_[0] & 0x3F;
        if (type != 1 && type != 9 && type != 10 && !(type == 5 && level == 10)) {
            out[30] = uint8_t((body_words - 16) & 0xFF);
            out[31] = uint8_t((body_words - 16) >> 8);
            if (!attrs_.empty()) out[33] |= 0x08;
        }
        if (deleted_) out[1] |= 0x80;
        return out;
    }

  private:
    void grow(int n) {
        if (int(b_.size()) < n) b_.resize(size_t(n + (n & 1)), 0);
    }
    Bytes b_;
    std::vector<uint16_t> attrs_;
    bool deleted_ = false;
};

// A design-file header: dimension 2 or 3, subunits per master unit, units
// per subunit and the global origin.
inline Element header(int dim, int32_t sub = 10, int32_t uor = 100, std::vector<double> origin = {0, 0, 0}) {
    Element e(9, dim == 3 ? 0xC0 : 0, 768);
    e.hilo(1108, 1).hilo(1112, sub).hilo(1116, uor);
    for (int i = 0; i < 3; ++i)
        e.vaxd(1240 + 8 * i, origin[size_t(i)]);
    return e;
}

// An element of 40 words that readers pass over (type 8), as seeds hold.
inline Element setup_element() {
    return Element(8, 1, 40);
}

// A seed: its header, the three elements that with it make the four a seed
// holds at least (type 8 setup elements, which readers pass over), then more.
constexpr size_t kSeedElements = 4;
inline std::vector<Element> seed_elements(const Element& head, const std::vector<Element>& more = {}) {
    std::vector<Element> out{head, setup_element(), setup_element(), setup_element()};
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

// Tests run in parallel processes: each names its files after itself.
inline std::string scratch_path(const std::string& name) {
    std::filesystem::create_directories(DGNXFER_SCRATCH_DIR);
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = t ? std::string(t->test_suite_name()) + "." + t->name() + "." : "";
    for (char& c : prefix)
        if (c == '/') c = '_';
    return std::string(DGNXFER_SCRATCH_DIR) + "/" + prefix + name;
}

inline void write_bytes(const std::string& path, const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Concatenates elements and, unless told otherwise, the end-of-file word.
inline Bytes design(const std::vector<Element>& elems, bool eof = true) {
    Bytes out;
    for (const auto& e : elems) {
        Bytes b = e.bytes();
        out.insert(out.end(), b.begin(), b.end());
    }
    if (eof) out.insert(out.end(), {0xFF, 0xFF});
    return out;
}

inline std::string write_design(const std::string& name, const std::vector<Element>& elems, bool eof = true) {
    const std::string path = scratch_path(name);
    write_bytes(path, design(elems, eof));
    return path;
}

inline std::unique_ptr<DgnxElem> new_record() {
    return std::make_unique<DgnxElem>();
}

} // namespace dgntest

#endif
