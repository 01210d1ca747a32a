// Mutated drawings, DXF and DWG, never crash the reader nor make it read or
// write outside its buffers (the sanitizer build checks every access): the
// open fails with a reason, or every read ends with the end code or a
// failure code.
#include "build.h"

#include "sorrelin/autodirect.h"

#include <algorithm>
#include <filesystem>
#include <random>

using namespace cadtest;

namespace {

std::vector<std::string> split_lines(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < s.size()) {
        size_t e = s.find('\n', at);
        if (e == std::string::npos) e = s.size();
        out.push_back(s.substr(at, e - at));
        at = e + 1;
    }
    return out;
}

// Edits groups (code and value lines together) more often than single lines,
// so that many mutations pass the open and reach the reads.
std::string mutate(const std::string& src, std::mt19937& gen) {
    auto lines = split_lines(src);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
    static const char* const values[] = {"0",      "-1",      "1",          "3",        "4",     "100",
                                         "32767",  "-32768",  "2147483647", "1e300",    "-0.0",  "",
                                         "SEQEND", "VERTEX",  "ENDBLK",     "POLYLINE", "MTEXT", "SPLINE",
                                         "MLINE",  "3DSOLID", "ATTRIB",     "\x80\xff"};
    static const char* const codes[] = {"0",  "8",  "10",   "40",   "66",   "70",   "71",  "72",
                                        "73", "74", "1001", "1070", "1010", "1004", "102", "999"};
    int edits = 1 + static_cast<int>(pick(3));
    for (int k = 0; k < edits && lines.size() > 4; ++k) {
        size_t g = 2 * pick(lines.size() / 2); // a code line
        switch (pick(8)) {
        case 0:
            lines.erase(lines.begin() + static_cast<long>(g), lines.begin() + static_cast<long>(g + 2));
            break;
        case 1: {
            size_t from = 2 * pick(lines.size() / 2);
            lines.insert(lines.begin() + static_cast<long>(g), lines.begin() + static_cast<long>(from),
                         lines.begin() + static_cast<long>(from + 2));
            break;
        }
        case 2:
        case 3:
            lines[g + 1] = values[pick(std::size(values))];
            break;
        case 4:
            lines[g] = codes[pick(std::size(codes))];
            break;
        case 5:
            std::swap(lines[g + 1], lines[2 * pick(lines.size() / 2) + 1]);
            break;
        case 6:
            if (!lines[g + 1].empty()) lines[g + 1][pick(lines[g + 1].size())] = static_cast<char>(pick(256));
            break;
        default:
            lines.resize(g + 1 + pick(2));
            break; // truncated
        }
    }
    std::string out;
    for (const auto& l : lines)
        out += l + "\n";
    return out;
}

// Binary files: a few bytes changed, or the file cut short.
std::string mutate_bytes(std::string s, std::mt19937& gen) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
    if (pick(5) == 0) return s.substr(0, 22 + pick(s.size() - 22));
    for (int k = 1 + static_cast<int>(pick(3)); k > 0; --k)
        s[22 + pick(s.size() - 22)] = static_cast<char>(pick(256));
    return s;
}

uint16_t le16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint16_t>(static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t le32(const std::string& d, size_t at) {
    return le16(d, at) | static_cast<uint32_t>(le16(d, at + 2)) << 16;
}
// The checksum of the n bytes at at, stored after them, as DWG files carry it.
void checksum(std::string& d, size_t at, size_t n) {
    if (at + n + 2 > d.size()) return;
    uint16_t c = 0xC0C1;
    for (size_t i = at; i < at + n; ++i) {
        c ^= static_cast<uint8_t>(d[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    d[at + n] = static_cast<char>(c & 0xff), d[at + n + 1] = static_cast<char>(c >> 8);
}

// Makes every checksum of a DWG file verify again where the file's own
// addresses and sizes find it, so that the damage itself is what the reader
// meets.
void rechecksum(std::string& d) {
    if (d.size() < 0x6bf) return;
    for (size_t at : {0x2c, 0x36, 0x40, 0x4a, 0x54, 0x3ef, 0x500, 0x512, 0x522, 0x69f}) {
        size_t size = le16(d, at), n = le16(d, at + 2), begin = le32(d, at + 6);
        if (size >= 2 && begin <= d.size() && size * n <= d.size() - begin)
            for (size_t k = 0; k < n; ++k)
                checksum(d, begin + k * size, size - 2);
    }
    size_t xs = le32(d, 0x24), xn = le32(d, 0x28) & 0xffffff;
    const std::pair<size_t, size_t> sections[] = {{le32(d, 0x14), le32(d, 0x18)},
                                                  {le32(d, 0x1c), le32(d, 0x1c) + (le32(d, 0x20) & 0xffffff)},
                                                  {xs, xs + xn}};
    for (auto [p, end] : sections)
        for (end = std::min(end, d.size()); p + 4 <= end;) {
            size_t size = le16(d, p + 2);
            if (size < 6 || size > end - p) break;
            checksum(d, p, size - 2);
            p += size;
        }
    if (xs + xn + 16 + 170 <= d.size()) checksum(d, xs + xn + 32, 170 - 34);
    checksum(d, 0, 0x6bd);
}

// DWG files: a few bytes changed (more often in the header's addresses and
// counts, the sections' first entities and the tables), or the file cut
// short; half of them with their checksums made to verify again.
std::string mutate_dwg(std::string s, std::mt19937& gen) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
    if (pick(6) == 0) return s.substr(0, pick(s.size()));
    for (int k = 1 + static_cast<int>(pick(4)); k > 0; --k) {
        size_t at = pick(3) == 0   ? 0x14 + pick(0x18)
                    : pick(2) == 0 ? 0x6cf + pick(std::min<size_t>(400, s.size() - 0x6cf))
                                   : pick(s.size());
        static const int values[] = {0x00, 0x01, 0x7f, 0x80, 0xff, 0x12, 0x20, 0x40};
        s[at] = static_cast<char>(pick(2) ? values[pick(std::size(values))] : static_cast<int>(pick(256)));
    }
    if (pick(2)) rechecksum(s);
    return s;
}

// Returns whether the file opened.
bool exercise(const std::string& path) {
    int32_t f = 0;
    if (ad_rdOpenFile(path.c_str(), &f) != 0) {
        EXPECT_STRNE(adk_last_error(), "");
        return false;
    }
    AdHdrVars* h = nullptr;
    ad_rdGetHdrVar(f, &h);
    for (int type = -1; type <= 9; ++type) {
        int32_t n = 0;
        AdTblRec** e = nullptr;
        if (ad_rdGetTbl(f, type, &n, &e) == 0)
            for (int32_t k = 0; k < n; ++k)
                std::free(e[k]);
        std::free(e);
    }
    ad_rdInitGetNextBlock(f);
    AdBlockRec* b = nullptr;
    int rc;
    for (int k = 0; k < 100000 && (rc = ad_rdGetNextBlock(f, &b)) == 0; ++k)
        ad_genFreeBlock(b);
    EXPECT_LT(rc, 0);
    ad_rdInitGetNext(f);
    int64_t last = 0;
    for (int k = 0; k < 100000; ++k) {
        RecPtr r = new_rec();
        const int64_t* id = nullptr;
        rc = ad_rdGetNext(f, &id, r.get());
        if (rc < 0) break;
        if (id) last = *id;
        char* name = nullptr;
        if (ad_genGetEntName(*r, &name) == 0) std::free(name);
    }
    EXPECT_TRUE(rc == -1 || rc == -2 || rc == -3) << rc;
    for (int64_t id : {int64_t(0), int64_t(1), last, last + 1, int64_t(-1), INT64_MAX}) {
        RecPtr r = new_rec();
        EXPECT_LE(ad_rdGetObjById(f, id, r.get()), 1);
    }
    ad_rdCloseFile(f);
    return true;
}

// Writes the mutation to path and reads it; returns whether it opened. A
// failure keeps the file beside it as fuzz_failed with its extension.
bool read_mutation(const std::string& path, const std::string& bytes, const std::string& what) {
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    bool opened = exercise(path);
    if (::testing::Test::HasFailure()) {
        std::string kept = scratch("fuzz_failed" + path.substr(path.rfind('.')));
        std::rename(path.c_str(), kept.c_str());
        ADD_FAILURE() << what << " (kept as " << kept << ")";
    }
    return opened;
}

} // namespace

TEST(Fuzz, MutatedDrawingsReadSafely) {
    ASSERT_EQ(ad_genInitRead(), 0);
    std::mt19937 gen(20261226); // deterministic: the same files every run
    std::string path = scratch("fuzz.dxf");
    int opened = 0;
    for (const char* name : {"ezdxf_R12.dxf", "ezdxf_R2000.dxf", "ezdxf_R2018.dxf", "ezdxf_R12_bin.dxf",
                             "ezdxf_R2018_bin.dxf"}) {
        std::string src = slurp(std::string(CADXFER_FIXTURE_DIR) + "/" + name);
        ASSERT_GT(src.size(), 22u);
        bool binary = std::string(name).find("_bin") != std::string::npos;
        for (int k = 0; k < 120; ++k) {
            std::string m = binary ? mutate_bytes(src, gen) : mutate(src, gen);
            opened += read_mutation(path, m, std::string(name) + " mutation " + std::to_string(k));
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(opened, 100); // enough mutations get past the open to test the reads
    ad_genQuitRead();
}

// The same for DWG files: the real ones, and ones our writer makes of
// ezdxf's drawings.
TEST(Fuzz, MutatedDwgDrawingsReadSafely) {
    ASSERT_EQ(ad_genInitRead(), 0);
    ASSERT_EQ(ad_genInitWrite(), 0);
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(std::string(CADXFER_TEST_DIR) + "/data/dwg"))
        if (e.path().extension() == ".DWG") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    const std::string shared = std::string(CADXFER_SHARED_FIXTURES) + "/dwg-r11-dims/ACEB10.DWG";
    if (std::filesystem::exists(shared)) files.push_back(shared);
    for (const char* name : {"ezdxf_R12.dxf", "ezdxf_sequences.dxf"}) {
        files.push_back(scratch(std::string(name) + ".dwg"));
        copy_drawing(std::string(CADXFER_FIXTURE_DIR) + "/" + name, files.back(), AD_KIND_DWG, true);
    }
    ASSERT_GE(files.size(), 29u);
    std::mt19937 gen(20261227); // deterministic: the same files every run
    std::string path = scratch("fuzz.dwg");
    int opened = 0;
    for (const auto& file : files) {
        std::string src = slurp(file);
        ASSERT_GT(src.size(), 0x6cfu) << file;
        for (int k = 0; k < 100; ++k) {
            opened += read_mutation(path, mutate_dwg(src, gen), file + " mutation " + std::to_string(k));
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(opened, 300); // enough mutations get past the open to test the reads (a fifth of them)
    ad_genQuitWrite();
    ad_genQuitRead();
}
