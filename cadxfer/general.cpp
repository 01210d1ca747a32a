// Use count of the kit, entity-type names and the release of what the
// reader hands out.
#include "detail.h"

#include <cstdlib>
#include <cstring>

namespace cadxfer::detail {

// One function-local counter serves both directions, so a read init and a write init add to the
// same total.
int& use_count() {
    static int n = 0;
    return n;
}

} // namespace cadxfer::detail

using cadxfer::detail::use_count;

namespace {

int init(int32_t a, int32_t b, int32_t c, int32_t d) {
    // The kit starts only at count zero, so a later init's arguments are ignored: after a read
    // init, the write init's 14 and 4096 never reach adk_start.
    if (use_count() == 0 && adk_start(a, b, c, d) != 0) return -1;
    ++use_count();
    return 0;
}

int quit() {
    if (use_count() == 0) return 0; // a quit without its init must not stop a later start
    // With one read and one write init the count is 2; the first quit leaves 1 and the kit
    // running.
    if (--use_count() == 0) adk_stop();
    return 0;
}

} // namespace

extern "C" {

int ad_genInitRead(void) {
    if (init(16, 4096, 1, 8192) != 0) return -1;
    // Installed on every read init, because a write init may have started the kit without readers.
    adk_install_dwg_reader();
    adk_install_dxf_reader();
    return 0;
}

int ad_genInitWrite(void) {
    return init(14, 4096, 1, 4096);
}

int ad_genQuitRead(void) {
    return quit();
}
int ad_genQuitWrite(void) {
    return quit();
}

int ad_genFileOk(void) {
    return -1;
}

int ad_genGetEntName(AdEntRec rec, char** name) {
    static const char* const names[] = {
        nullptr,    "ADLine",   "ADPoint",     "ADCircle",   "ADShape",   "ADEllipse",  "ADSpline",
        "ADText",   "ADArc",    "ADTrace",     "ADRegion",   "ADSolid",   "ADBlock",    "ADEndblk",
        "ADInsert", "ADAttdef", "ADAttrib",    "ADSeqend",   nullptr,     "ADPolyline", "ADVertex",
        "ADLine3d", "ADFace3d", "ADDimension", "ADViewport", "ADSolid3d", "ADRay",      "ADXline",
        "ADMtext",  "ADLeader", "ADTolerance", "ADMline"};
    if (!name) return -3;
    int t = rec.hdr.enttype;
    // The type code is the index: 32 slots give codes 0 to 31, with 0 and 18 null.
    if (t < 0 || t >= static_cast<int>(sizeof names / sizeof names[0]) || !names[t]) return 1;
    // Copied because the caller frees the result, which a string literal would not survive.
    char* copy = strdup(names[t]);
    if (!copy) return -3;
    *name = copy;
    return 0;
}

int ad_genFreeEntLst(AdEntRec* first) {
    while (first) {
        // Taken before the record is freed; the loop keeps stack use flat on long chains.
        AdEntRec* next = first->next;
        std::free(first->xdata);
        std::free(first->weights);
        std::free(first->knots);
        std::free(first->points);
        std::free(first->solid_text);
        std::free(first);
        first = next;
    }
    return 0;
}

int ad_genFreeBlock(AdBlockRec* block) {
    if (!block) return 0;
    for (AdBlockNode* n = block->entities; n;) {
        AdBlockNode* next = n->next;
        // Frees the chain only; the node is a separate allocation.
        ad_genFreeEntLst(n->first);
        std::free(n);
        n = next;
    }
    std::free(block);
    return 0;
}

} // extern "C"
