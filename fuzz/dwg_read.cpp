// The kit's DWG reader on any bytes: open, every table, every block with its
// entities, every entity with its extended data, close.
#include "fuzz_input.h"

#include "sorrelin/autodirect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    adk_start(16, 4096, 1, 8192);
    adk_install_dwg_reader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    AdkHeaderVars hdr;
    const int32_t f = adk_rd_open(in.path(), &hdr);
    if (!f) return 0;
    AdkTableEntry entry;
    AdkXdataItem item;
    for (int32_t type = 0; type < ADK_TBL_COUNT; ++type) {
        int32_t count = 0;
        if (adk_rd_table_begin(f, type, &count) == 0)
            while (adk_rd_table_next(f, &entry) == 0) {
            }
    }
    auto entities = [&] {
        while (adk_rd_entity_next(f) == 0)
            while (adk_rd_xdata_next(f, &item) == 0) {
            }
    };
    AdkBlockHeader block;
    adk_rd_blocks_begin(f);
    while (adk_rd_block_next(f, &block) == 0) {
        if (adk_rd_block_entities(f) == 0) entities();
        adk_rd_block_end(f);
    }
    adk_rd_entities_begin(f);
    entities();
    adk_rd_close(f);
    return 0;
}
