// Colour tables of the read file and colour-table files.
#include "detail.h"

using namespace dgnxfer::detail;

extern "C" {

// The table is written only after all 768 bytes have arrived, so a short file leaves it untouched;
// bytes beyond 768 are ignored.
int DGNXreadColorTableFile(const char* path, DgnxColorTable* table) {
    if (!path || !table) return DGNX_BADARG;
    FILE* f = std::fopen(path, "rb");
    if (!f) return DGNX_BADARG;
    uint8_t triples[768];
    const size_t got = std::fread(triples, 1, sizeof triples, f);
    std::fclose(f);
    if (got < sizeof triples) return DGNX_SHORTCOLORTBL;
    table->count = 255;
    for (int i = 0; i < 256; ++i) {
        // Entries are interleaved red, green, blue: entry 2 comes from bytes 6, 7 and 8.
        table->red[i] = triples[3 * i];
        table->green[i] = triples[3 * i + 1];
        table->blue[i] = triples[3 * i + 2];
    }
    return DGNX_OK;
}

int DGNX_getReadColorTable(DgnxColorTable* dst) {
    const DgnxGlobalData& d = state().rdata;
    // Without a colour table in the read state, dst stays unwritten.
    if (!dst || !d.color_table_present) return DGNX_BADARG;
    *dst = d.color_table;
    return DGNX_OK;
}

} // extern "C"
