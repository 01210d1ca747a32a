// Colours of the write file, colour-table files written, and the level
// symbology and view fill flags of the read file.
#include "writer.h"

using namespace dgnxfer::detail;

namespace {

int channel_diff(int a, int b) {
    return a > b ? a - b : b - a;
}

} // namespace

extern "C" {

// Writes 256 red, green, blue triples in slot order, 768 bytes without a header.
int DGNXcreateColorTableFile(const char* path, DgnxColorTable table) {
    if (!path || !*path) return DGNX_BADARG;
    // Written beside the target and renamed, so a failure keeps the old file.
    WriteFile w;
    if (!create_temp(path, w)) return DGNX_BADARG;
    uint8_t triples[768];
    for (int i = 0; i < 256; ++i) {
        triples[3 * i] = table.red[i];
        triples[3 * i + 1] = table.green[i];
        triples[3 * i + 2] = table.blue[i];
    }
    write_out(w, triples, sizeof triples);
    return finish(w);
}

int DGNX_getWriteColorTable(DgnxColorTable* dst) {
    const DgnxGlobalData& d = state().wdata;
    if (!dst || !d.color_table_present) return DGNX_BADARG;
    *dst = d.color_table;
    return DGNX_OK;
}

// Colour number n lives in slot n + 1, so a match in slot 5 gives 4; slot 0 is not searched.
// Without a table the number is 0 and the call succeeds.
int DGNX_getWriteColorNumberFromRGB(int32_t red, int32_t green, int32_t blue, int32_t* number) {
    if (!number) return DGNX_BADARG;
    DgnxGlobalData& d = state().wdata;
    *number = 0;
    if (!d.color_table_present) return DGNX_OK;
    DgnxColorTable& t = d.color_table;
    const int n = t.count;
    for (int i = 1; i <= n; ++i)
        if (t.red[i] == red && t.green[i] == green && t.blue[i] == blue) {
            *number = i - 1;
            return DGNX_OK;
        }
    // count is the last slot in use. With count 10 the new colour goes to slot 11 and gets number
    // 10. Slot 255 is the last.
    if (n < 255) { // a new colour; it reaches the file with the table at closing
        t.red[n + 1] = uint8_t(red);
        t.green[n + 1] = uint8_t(green);
        t.blue[n + 1] = uint8_t(blue);
        t.count = uint8_t(n + 1);
        *number = n;
        return DGNX_OK;
    }
    int best = 0, br = 255, bg = 255, bb = 255;
    for (int i = 1; i <= 255; ++i) {
        const int dr = channel_diff(t.red[i], red), dg = channel_diff(t.green[i], green),
                  db = channel_diff(t.blue[i], blue);
        // A slot wins only if no channel is further off than in the best so far, so this is not
        // the smallest total distance: after differences 5, 5, 5 a slot with 0, 0, 6 loses. Ties
        // go to the later slot.
        if (dr <= br && dg <= bg && db <= bb) best = i, br = dr, bg = dg, bb = db;
    }
    *number = best > 0 ? best - 1 : 0;
    return DGNX_OK;
}

// dst needs 63 entries, and dst[0] is level 1.
int DGNX_getReadLevelSymbology(int16_t* dst) {
    const DgnxGlobalData& d = state().rdata;
    if (!dst || !d.level_symbology_present) return DGNX_BADARG;
    std::memcpy(dst, d.level_symbology + 1, 63 * sizeof(int16_t));
    return DGNX_OK;
}

int DGNX_getReadElementSymbologyOverrides(DgnxElemHeader header, int32_t view, int16_t* symbology) {
    if (!symbology || view < 1 || view > 8) return DGNX_BADARG;
    const DgnxGlobalData& d = state().rdata;
    uint16_t s = header.symbology;
    // Overrides apply only in views with this flag set. Style is the low 3 bits, weight the next
    // 5, colour the high byte: 0x0512 on a level with 0x0309 under a colour override gives 0x0312.
    if (d.type9.body.views[view - 1].flags & 0x0400) {
        const uint16_t level = uint16_t(d.level_symbology[header.level & 0x3F]);
        if (d.style_override) s = uint16_t((s & ~0x0007u) | (level & 0x0007u));
        if (d.color_override) s = uint16_t((s & ~0xFF00u) | (level & 0xFF00u));
        if (d.weight_override) s = uint16_t((s & ~0x00F8u) | (level & 0x00F8u));
    }
    *symbology = int16_t(s);
    return DGNX_OK;
}

int32_t DGNX_getReadViewFillMode(int32_t view) {
    return view >= 1 && view <= 8 ? state().rdata.view_fill[view - 1] : 0;
}

} // extern "C"
