// The kit's drawing in memory, as the codecs build it and the read calls hand
// it out. A reader codec fills a Drawing from a file's bytes; a writer codec
// implements AdkWriterOps (sorrelin/autodirect/codec.h).
#pragma once

#include "sorrelin/autodirect/codec.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace adk::detail {

// What some kinds carry beyond their body.
struct Extras {
    std::vector<AdkXdataItem> xdata;
    std::vector<double> knots, weights;
    std::vector<std::array<double, 3>> ctrl, fit;
    std::vector<AdkMlineVertex> mlvertices;
    std::vector<std::vector<AdkMlineParams>> mlparams; // per vertex, per line of the style
    std::vector<std::string> solidlines;
};

// A body of zeros. Braces alone set only a union's first member, so that
// the rest of a body would hold what the memory held before.
inline AdkEntBody zero_body() {
    AdkEntBody b;
    std::memset(&b, 0, sizeof b);
    return b;
}

// An entity as a reader builds it.
struct Work : Extras {
    AdkEntHeader hdr{};
    AdkEntBody body = zero_body();
};

// An entity as the drawing keeps it: the body in the bytes it uses, what
// else it carries only when it carries something, so that a file of many
// small entities takes memory in proportion to its own size.
struct Entity {
    AdkEntHeader hdr{};
    std::string body; // the body's bytes up to its last non-zero one
    std::unique_ptr<Extras> extra;

    void unpack(AdkEntBody& out) const {
        std::memset(&out, 0, sizeof out);
        std::memcpy(&out, body.data(), body.size());
    }
    const Extras& more() const {
        static const Extras none;
        return extra ? *extra : none;
    }
};

inline Entity pack(Work&& w) {
    Entity e;
    e.hdr = w.hdr;
    const auto* b = reinterpret_cast<const char*>(&w.body);
    size_t n = sizeof w.body;
    uint64_t word = 0;
    while (n >= 8 && (std::memcpy(&word, b + n - 8, 8), word == 0)) // most of a body is zeros
        n -= 8;
    while (n > 0 && b[n - 1] == 0)
        --n;
    e.body.assign(b, n);
    Extras& x = w;
    if (!x.xdata.empty() || !x.knots.empty() || !x.weights.empty() || !x.ctrl.empty() || !x.fit.empty() ||
        !x.mlvertices.empty() || !x.solidlines.empty())
        e.extra = std::make_unique<Extras>(std::move(x));
    return e;
}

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

// Fills out from an AC1009 DWG file's bytes; false with a reason when the
// file is damaged or of another version.
bool read_dwg(std::string_view data, Drawing& out, std::string& reason);

// Gives every entity its id (from 1: the blocks' entities, then the entity
// section's) and its layer's and line type's table positions. Every reader
// calls it last.
void number_entities(Drawing& d);

// True when the bytes begin as a DWG file does.
bool looks_like_dwg(std::string_view data);

// The DXF writer; digits after the decimal point of its reals.
const AdkWriterOps* dxf_writer_ops(int digits);

// The AC1009 DWG writer, the kit's DWG writer unless another is registered.
const AdkWriterOps* dwg_writer_ops();

// Text of the drawing's code page: from UTF-8, characters the page lacks as
// \U+XXXX. codepage is a $DWGCODEPAGE value ("ANSI_1252"); unknown: 1252.
std::string utf8_to_codepage(std::string_view utf8, std::string_view codepage);

// Sets the default header variables.
void default_header(AdkHeaderVars& hdr);

} // namespace adk::detail
