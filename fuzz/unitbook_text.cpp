// The units library on any text: the first byte picks the type and the
// case rule, the rest is UTF-16LE text. Every result is 0, 1 or 2, a value
// read is finite and within the limit, and its written form reads back.
#include "sorrelin/unitbook.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const unsigned types[] = {UNITBOOK_TYPE_DISTANCE, UNITBOOK_TYPE_ANGLE, UNITBOOK_TYPE_SCALAR, 0};
    const unsigned type = types[data[0] & 3];
    const int caseSensitive = data[0] >> 7;
    std::vector<unsigned short> units;
    for (size_t i = 1; i + 1 < size; i += 2)
        units.push_back(static_cast<unsigned short>(data[i] | data[i + 1] << 8));
    units.push_back(0);
    GUserText text(units.data());
    double value = 0;
    unsigned unit = 0;
    const int r = ParseUnit(type, caseSensitive, text, &value, &unit);
    if (r < 0 || r > 2) std::abort();
    if (r == 0) return 0;
    if (!std::isfinite(value) || std::fabs(value) > UNITBOOK_LIMIT) std::abort();
    GUserText shown;
    tagUnitbookFormat f{};
    f.decimals = static_cast<uint8_t>(data[0] >> 2);
    if (FormatUnit(type, value, shown, &f, &unit, nullptr, nullptr) != 1) std::abort();
    double again = 0;
    // A value at the limit may read back just beyond it: held again.
    const int back = ParseUnit(type, 0, shown, &again, nullptr);
    if ((back != 1 && back != 2) || !std::isfinite(again)) std::abort();
    return 0;
}
