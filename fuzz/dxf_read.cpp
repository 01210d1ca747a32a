// The DXF reader (and the DWG one, from DWG seeds) on any bytes: open (the
// whole parse), the header, every table, every block with its chains, every
// entity chain in order and then by id, close.
#include "fuzz_input.h"

#include <cadxfer.h>

#include <cstdlib>

namespace {

AdEntRec* new_record() {
    return static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
}

// A cap keeps huge inputs from making the by-id reads quadratic here.
constexpr int64_t kByIdReads = 2000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return ad_genInitRead();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    int32_t f = 0;
    if (ad_rdOpenFile(in.path(), &f) != 0) return 0;
    AdHdrVars* hdr = nullptr;
    ad_rdGetHdrVar(f, &hdr);
    for (int32_t type = 0; type <= 8; ++type) {
        int32_t n = 0;
        AdTblRec** e = nullptr;
        if (ad_rdGetTbl(f, type, &n, &e) == 0)
            for (int32_t k = 0; k < n; ++k)
                std::free(e[k]);
        std::free(e);
    }
    ad_rdInitGetNextBlock(f);
    AdBlockRec* b = nullptr;
    while (ad_rdGetNextBlock(f, &b) == 0)
        ad_genFreeBlock(b);
    ad_rdInitGetNext(f);
    int64_t last = 0;
    for (;;) {
        AdEntRec* r = new_record();
        const int64_t* id = nullptr;
        int rc = ad_rdGetNext(f, &id, r);
        if (rc == 0 && id) last = *id;
        char* name = nullptr;
        if (rc == 0 && ad_genGetEntName(*r, &name) == 0) std::free(name);
        ad_genFreeEntLst(r);
        if (rc < 0) break;
    }
    for (int64_t id = 1; id <= last + 1 && id <= kByIdReads; ++id) {
        AdEntRec* r = new_record();
        ad_rdGetObjById(f, id, r);
        ad_genFreeEntLst(r);
    }
    ad_rdCloseFile(f);
    return 0;
}
