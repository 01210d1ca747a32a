// The kit's drawing in memory, as the codecs build it and the read calls hand
// it out. A reader codec fills a Drawing from a file's bytes; a writer codec
// implements AdkWriterOps (autodirect_codec.h).
#pragma once

#include "autodirect_codec.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace adk::detail {

struct Entity {
    AdkEntHeader hdr{};
    AdkEntBody body{};
    std::vector<AdkXdataItem> xdata;
    std::vector<double> knots, weights;
    std::vector<std::array<double, 3>> ctrl, fit;
    std::vector<AdkMlineVertex> mlvertices;
    std::vector<std::vector<AdkMlineParams>> mlparams; // per vertex, per line of the style
    std::vector<std::string> solidlines;
};

struct Block {
    AdkBlockHeader hdr{};
    std::vector<Entity> entities; // ends with its ENDBLK
};

struct TableEntry {
    AdkTableEntry rec{};
    std::vector<AdkMlstyleElement> elements; // MLINESTYLE
};

struct Drawing {
    AdkHeaderVars hdr{};
    std::vector<TableEntry> tables[ADK_TBL_COUNT];
    std::vector<Block> blocks;
    std::vector<Entity> entities; // model and paper space
    int32_t skipped = 0;          // entities of kinds the kit does not deliver
};

// Fills out from a DXF file's bytes; false with a reason when malformed.
bool read_dxf(std::string_view data, Drawing& out, std::string& reason);

// True when the bytes begin as a DWG file does.
bool looks_like_dwg(std::string_view data);

// The DXF writer; digits after the decimal point of its reals.
const AdkWriterOps* dxf_writer_ops(int digits);

// Text of the drawing's code page: from UTF-8, characters the page lacks as
// \U+XXXX. codepage is a $DWGCODEPAGE value ("ANSI_1252"); unknown: 1252.
std::string utf8_to_codepage(std::string_view utf8, std::string_view codepage);

// Sets the default header variables.
void default_header(AdkHeaderVars& hdr);

} // namespace adk::detail
