// Mutated drawings never crash the reader nor make it read or write outside
// its buffers (the sanitizer build checks every access): the open fails, or
// every read ends with the end code or a failure code.
#include "build.h"

#include "sorrelin/autodirect.h"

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
            FILE* out = std::fopen(path.c_str(), "wb");
            std::fwrite(m.data(), 1, m.size(), out);
            std::fclose(out);
            opened += exercise(path);
            if (HasFailure()) {
                std::rename(path.c_str(), scratch("fuzz_failed.dxf").c_str());
                FAIL() << name << " mutation " << k << " (kept as fuzz_failed.dxf)";
            }
        }
    }
    EXPECT_GT(opened, 100); // enough mutations get past the open to test the reads
    ad_genQuitRead();
}
