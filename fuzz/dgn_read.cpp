// The design-file reader on any bytes: open (with its pre-scan), every
// element in order decoded and raw, then by sequence number, by id and by
// byte offset through the index, the queries on the read file, close.
#include "fuzz_input.h"

#include <dgnxfer.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The text value of an attribute element is the caller's to free.
void release(DgnxElem& e) {
    if ((e.type & 0x7F) == DGNX_ATTRIBUTE &&
        (e.body.attribute.stored[38] | e.body.attribute.stored[39] << 8) == 1)
        std::free(e.body.attribute.value.text);
    e.body.attribute.value.text = nullptr;
}

// Random access goes through the index; a cap keeps the linear search by
// sequence number from making huge files quadratic here.
constexpr int32_t kRandomReads = 2000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DGNX_initialize("/nonexistent/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    if (DGNXopen_dgnx_file(in.path()) == DGNX_OPENFAIL) return 0;
    static const auto rec = std::make_unique<DgnxElem>();
    DgnxElem& e = *rec;
    DgnxTextParam tp;
    DgnxAssocPattern ap;
    int32_t pos;
    while (DGNXget_ele(&e, 0) == DGNX_OK) {
        DGNXparse_text_param(&e, &tp);
        DGNXparse_assoc_pattern(&e, &ap);
        for (int32_t kind = 1; kind <= 5; ++kind)
            DGNX_analyzeLinkage(&e, kind, &pos);
        release(e);
    }
    DGNXfrewind_r();
    while (DGNXget_ele(&e, 1) == DGNX_OK) {
    }

    DgnxGlobalData* d =
        DGNX_getReadGlobalData(static_cast<DgnxGlobalData*>(std::malloc(sizeof(DgnxGlobalData))));
    const int32_t count = d->num_elements < kRandomReads ? d->num_elements : kRandomReads;
    for (int32_t i = 0; i < count; ++i) {
        const DgnxIndexEntry entry = d->index[i];
        const int32_t raw = i & 1; // decoded and raw in turn: the header decoding is the slow part
        if (DGNXget_ele_from_id(entry.sequence, 0, 0, raw, &e) == DGNX_OK && !raw) release(e);
        if (DGNXget_ele_from_id(entry.id, 1, 0, raw, &e) == DGNX_OK && !raw) release(e);
        if (DGNXat_offset_get_ele(entry.offset, raw, &e) == DGNX_OK && !raw) release(e);
    }
    DGNXget_ele_from_id(d->num_elements, 0, 0, 0, &e);
    for (const DgnxSharedCellNode* n = d->shared_cells; n; n = n->next) {
        char name[17] = {};
        std::memcpy(name, n->name, 16);
        DGNX_getReadSharedCellOffset(name, &pos);
    }
    std::free(d);

    int32_t range[6];
    DGNX_getReadDgnRange(range);
    std::vector<int16_t> groups(size_t(DGNXgetNumberOfGroups()) + 1);
    std::vector<int32_t> counts(groups.size());
    DGNXgetGroupInfo(groups.data(), counts.data());
    DgnxColorTable table;
    DGNX_getReadColorTable(&table);
    DGNX_getReadNextAssocId();
    DGNXclose_dgnx_file();
    return 0;
}
