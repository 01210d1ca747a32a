// The library's records come from the runtime's calloc, the kit's drawing
// from operator new; this program replaces both so that a chosen call
// fails, and checks that each failure gives its code and leaves nothing
// half made with the caller, and no file behind.
#include "cadxfer.h"
#include "failing_new.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
int fail_calloc_countdown = 0; // the nth calloc from now fails (0: none)
}

// Exported whatever the visibility preset: clang would otherwise keep it
// inside the program, and the libraries would call the C library's own.
extern "C" __attribute__((visibility("default"))) void* calloc(size_t n, size_t size) {
    if (fail_calloc_countdown > 0 && --fail_calloc_countdown == 0) return nullptr;
    if (size && n > SIZE_MAX / size) return nullptr;
    size_t bytes = n * size;
    void* p = std::malloc(bytes > 0 ? bytes : 1);
    if (p) std::memset(p, 0, bytes);
    return p;
}

namespace {

std::string drawing() {
    std::filesystem::create_directories(CADXFER_SCRATCH_DIR);
    std::string path = std::string(CADXFER_SCRATCH_DIR) + "/calloc_" + std::to_string(getpid()) + ".dxf";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    std::fputs(
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
        "0\nLAYER\n2\nA\n70\n0\n0\nLAYER\n2\nB\n70\n0\n0\nLAYER\n2\nC\n70\n0\n0\nENDTAB\n0\nENDSEC\n"
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nK\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n8\n0\n66\n1\n0\nVERTEX\n8\n0\n0\nVERTEX\n8\n0\n0\nSEQEND\n"
        "0\nENDSEC\n0\nEOF\n",
        f);
    std::fclose(f);
    return path;
}

} // namespace

TEST(FailedAllocations, TablesBlocksAndChainsGiveMinusThreeAndNothingHalfMade) {
    ASSERT_EQ(ad_genInitRead(), 0);
    std::string path = drawing();
    int32_t f = 0;
    ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0);
    // the table: the array, then each of its three entries
    for (int n = 1; n <= 4; ++n) {
        int32_t count = -1;
        AdTblRec** entries = reinterpret_cast<AdTblRec**>(&count);
        fail_calloc_countdown = n;
        EXPECT_EQ(ad_rdGetTbl(f, 3, &count, &entries), -3) << n;
        EXPECT_EQ(count, 0) << n;
        EXPECT_EQ(entries, nullptr) << n; // and what was made is freed (the leak check)
    }
    fail_calloc_countdown = 0;
    // the block record, the record of its LINE, its node
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(ad_rdInitGetNextBlock(f), 0);
        AdBlockRec* b = reinterpret_cast<AdBlockRec*>(&f);
        fail_calloc_countdown = n;
        EXPECT_EQ(ad_rdGetNextBlock(f, &b), -3) << n;
        EXPECT_EQ(b, nullptr) << n;
    }
    // a vertex record: the chain read so far stays on the caller's record
    fail_calloc_countdown = 0;
    ASSERT_EQ(ad_rdInitGetNext(f), 0);
    auto* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
    fail_calloc_countdown = 2;
    EXPECT_EQ(ad_rdGetNext(f, nullptr, r), -3);
    EXPECT_EQ(r->hdr.enttype, 19);
    ASSERT_NE(r->next, nullptr);
    EXPECT_EQ(r->next->next, nullptr);
    fail_calloc_countdown = 0;
    ad_genFreeEntLst(r);
    ad_rdCloseFile(f);
    std::remove(path.c_str());
    ad_genQuitRead();
}

// Every allocation of the kit failing in turn: the open or the read fails,
// or the file is written whole; nothing else is left at the path.
TEST(FailedAllocations, KitAllocationsFailCleanly) {
    ASSERT_EQ(ad_genInitRead(), 0);
    ASSERT_EQ(ad_genInitWrite(), 0);
    std::string in = drawing(), out = in + ".out";
    const std::string dwg = CADXFER_TEST_DIR "/data/dwg/INSERT2.DWG";
    bool read_whole[2] = {false, false}, written_whole[2] = {false, false};
    for (int n = 1; n < 10000 && !(read_whole[0] && read_whole[1] && written_whole[0] && written_whole[1]);
         ++n) {
        // the DXF and the DWG reader and writer in turn
        bool as_dwg = n % 2 == 0;
        sorrelin_test::fail_new_countdown = (n + 1) / 2;
        int32_t f = 0;
        int rc = ad_rdOpenFile(as_dwg ? dwg.c_str() : in.c_str(), &f);
        EXPECT_TRUE(rc == 0 || rc == -1);
        if (rc == 0) {
            ad_rdInitGetNext(f);
            auto* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
            rc = ad_rdGetNext(f, nullptr, r);
            ad_genFreeEntLst(r);
            ad_rdCloseFile(f);
            read_whole[as_dwg] = read_whole[as_dwg] || sorrelin_test::fail_new_countdown > 0;
        }
        sorrelin_test::fail_new_countdown = (n + 1) / 2;
        int32_t w = 0;
        std::remove(out.c_str());
        int32_t kind = as_dwg ? AD_KIND_DWG : AD_KIND_DXF;
        bool ok = ad_wrtOpenFile(out.c_str(), &w, kind) == 0;
        if (ok) {
            ok = ad_wrtPutHdrVar(w, nullptr, kind) == 0;
            ok = ad_wrtInitEntitySection(w) == 0 && ok;
            auto* l = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
            l->hdr.enttype = 1, l->hdr.color = 256, l->hdr.layer[0] = '0';
            ok = ad_wrtPutThis(w, l) == 0 && ok;
            ad_genFreeEntLst(l);
            ok = ad_wrtCloseFile(w) == 0 && ok;
        }
        FILE* back = std::fopen(out.c_str(), "rb");
        EXPECT_EQ(back != nullptr, ok) << n << ": a file at the path only when every call succeeded";
        if (back) std::fclose(back);
        written_whole[as_dwg] = written_whole[as_dwg] || (ok && sorrelin_test::fail_new_countdown > 0);
    }
    sorrelin_test::fail_new_countdown = 0;
    EXPECT_TRUE(read_whole[0] && read_whole[1]);
    EXPECT_TRUE(written_whole[0] && written_whole[1]);
    std::remove(in.c_str());
    std::remove(out.c_str());
    ad_genQuitWrite();
    ad_genQuitRead();
}
