// Writing design files through the library and reading what was stored,
// element by element, without the library's reader.
#ifndef DGNXFER_TESTS_WRITE_HELPERS_H
#define DGNXFER_TESTS_WRITE_HELPERS_H

#include "read_helpers.h"

#include <fstream>
#include <iterator>

namespace dgntest {

inline Bytes load_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct Stored {
    std::vector<Bytes> elements; // up to the end-of-file word
    size_t eof_at = 0;           // offset of the end-of-file word (file size without one)
    size_t size = 0;
};

inline Stored stored_elements(const Bytes& f) {
    Stored s;
    s.size = f.size();
    size_t off = 0;
    while (off + 4 <= f.size() && !(f[off] == 0xFF && f[off + 1] == 0xFF)) {
        const size_t n = 4 + 2 * size_t(f[off + 2] | f[off + 3] << 8);
        if (off + n > f.size()) break;
        s.elements.emplace_back(f.begin() + long(off), f.begin() + long(off + n));
        off += n;
    }
    s.eof_at = off;
    return s;
}

inline Stored stored_elements(const std::string& path) {
    return stored_elements(load_file(path));
}

inline bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

} // namespace dgntest

#endif
