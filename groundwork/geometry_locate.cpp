// Hit test of typed geometry against a locate region through the ordinal
// tables of numerics, geometry3 and geometry2.
#include "groundwork_locate.h"

#include "sorrelin/com/hresults.h"
#include "sorrelin/geomlibs.h"

#include <cstring>

namespace {

// Decides which routines test a geometry and which region kinds it accepts.
enum class Kind { none, planar, element, boxed, point3, point2 };

struct TypeInfo {
    int type;
    Kind kind;
    size_t bytes;
};

// The byte counts say how much of the caller's geometry is read. The largest, 152, equals the copy
// buffer in locate, so a bigger entry needs a bigger buffer there.
const TypeInfo types[] = {
    {103, Kind::planar, 48}, {104, Kind::planar, 12}, {105, Kind::planar, 40}, {112, Kind::planar, 12},
    {115, Kind::planar, 48}, {116, Kind::planar, 64}, {127, Kind::planar, 48}, {145, Kind::planar, 88},
    {3, Kind::element, 64},  {4, Kind::element, 12},  {12, Kind::element, 12}, {15, Kind::element, 80},
    {16, Kind::element, 96}, {27, Kind::element, 48}, {14, Kind::boxed, 120},  {23, Kind::boxed, 152},
    {24, Kind::boxed, 112},  {29, Kind::boxed, 136},  {30, Kind::boxed, 144},  {31, Kind::boxed, 32},
    {32, Kind::boxed, 64},   {33, Kind::boxed, 16},   {50, Kind::boxed, 28},   {40, Kind::point3, 24},
    {140, Kind::point2, 16},
};

// Indexed by region kind 0 to 3. No entry may exceed the 96-byte area buffer in locate.
constexpr size_t region_bytes[4] = {72, sizeof(LocateFence), 96, 72};

// One routine's out flags: a set error flag fails the whole test.
HRESULT by_flags(int error) {
    return error ? E_FAIL : S_OK;
}

// Packs the first two coordinates of each fence point into an x, y array, builds a record from it
// and tests the geometry against that record.
HRESULT fence_test(const GeomDescriptor& geometry, const LocateFence& fence, int& located) {
    if (fence.count < 0 || (fence.count > 0 && !fence.points)) return E_INVALIDARG;
    const Geometry2Routines& g2 = geometry2;
    if (!g2.alloc204 || !g2.free205 || !g2.fence116 || !g2.free117 || !g2.fence234) return E_FAIL;
    double* xy = g2.alloc204(fence.count);
    if (!xy) return E_FAIL;
    for (int i = 0; i < fence.count; ++i) {
        xy[2 * i] = fence.points[i][0];
        xy[2 * i + 1] = fence.points[i][1];
    }
    void* record = g2.fence116(fence.count, xy);
    // Released before the null check, so both outcomes free the array.
    g2.free205(xy);
    if (!record) return E_FAIL;
    int error = 0;
    g2.fence234(&geometry, record, &located, &error);
    g2.free117(record);
    return by_flags(error);
}

// Locate calls this for region kinds 1 and 3 alone, so anything but 1 means 3 here. The result is
// 0 when empty199 accepts the common record, else 1 or 2 depending on inside205.
HRESULT box_test(const GeomDescriptor& geometry, const void* region, int regionKind, int& located) {
    const NumericsRoutines& n = numerics;
    auto convert = regionKind == 1 ? n.region396 : n.region421;
    // Every routine is checked before the first call, so a missing one fails the test with nothing
    // started.
    if (!convert || !geometry3.box218 || !n.box192 || !n.common202 || !n.empty199 || !n.inside205)
        return E_FAIL;
    NumericsRecord area{}, box{}, common{};
    convert(region, &area);
    double corners[6] = {};
    int error = 0;
    geometry3.box218(&geometry, corners, &error);
    if (error) return E_FAIL;
    n.box192(corners, &box);
    n.common202(&area, &box, &common);
    if (n.empty199(&common))
        located = 0;
    else
        located = n.inside205(&box, &area) ? 1 : 2;
    return S_OK;
}

// Region kind 0 is tested directly; the other kinds are first converted to a record. A planar
// point accepts kinds 0 and 1 only.
HRESULT point_test(const double point[3], bool planar, const void* region, int regionKind, int& located) {
    const NumericsRoutines& n = numerics;
    if (regionKind == 0) {
        if (!n.point99) return E_FAIL;
        located = n.point99(point, region) ? 1 : 0;
        return S_OK;
    }
    if (planar && regionKind != 1) return E_INVALIDARG;
    auto convert = regionKind == 1 ? n.region396 : regionKind == 2 ? n.region420 : n.region421;
    if (!convert || !n.point204) return E_FAIL;
    NumericsRecord area{};
    convert(region, &area);
    located = n.point204(point, &area) ? 1 : 0;
    return S_OK;
}

// The order of checks shows in the result: bad geometry or a failed ask is reported first, then an
// unknown region kind gives S_FALSE, and only then is a null region refused.
HRESULT locate(int options, int type, const void* geometry, int regionKind, const void* region,
               int& located) {
    const TypeInfo* info = nullptr;
    for (const auto& t : types)
        if (t.type == type) info = &t;
    if (!info || !geometry) return E_INVALIDARG;
    // The aligned copy frees the caller's pointer from any alignment need and keeps the routines
    // away from the caller's memory.
    alignas(16) unsigned char copy[152] = {};
    std::memcpy(copy, geometry, info->bytes);
    const GeomDescriptor descriptor = {copy, static_cast<unsigned char>(type)};

    int flag = 0, error = 0;
    if (info->kind == Kind::planar || info->kind == Kind::element) {
        const GeomAskFn ask = info->kind == Kind::planar ? geometry2.ask322 : geometry3.ask203;
        if (!ask) return E_FAIL;
        // An error here stops both kinds, but the flag is used only by the planar pick below.
        ask(&descriptor, &flag, &error);
        if (error) return E_FAIL;
    }
    if (regionKind < 0 || regionKind > 3) return S_FALSE;
    if (!region) return E_INVALIDARG;
    alignas(16) unsigned char area[96] = {};
    std::memcpy(area, region, region_bytes[regionKind]);

    switch (info->kind) {
    case Kind::planar: {
        if (regionKind == 1)
            return fence_test(descriptor, *reinterpret_cast<const LocateFence*>(area), located);
        if (regionKind != 0) return E_INVALIDARG;
        // point233 needs both a set flag and bit 0 of options; otherwise point345 is used.
        const auto pick = flag && (options & 1) ? geometry2.point233 : geometry2.point345;
        if (!pick) return E_FAIL;
        // Nine doubles are the 72 bytes copied for region kind 0; elements 0, 1 and 8 are passed
        // on.
        double at[9];
        std::memcpy(at, area, sizeof at);
        pick(at[0], at[1], at[8], &descriptor, &located, &error);
        return by_flags(error);
    }
    case Kind::element: {
        const GeomTestFn tests[4] = {geometry3.test158, geometry3.test351, geometry3.test362,
                                     geometry3.test361};
        if (!tests[regionKind]) return E_FAIL;
        tests[regionKind](&descriptor, area, &located, &error);
        return by_flags(error);
    }
    case Kind::boxed:
        if (regionKind == 1 || regionKind == 3) return box_test(descriptor, area, regionKind, located);
        if (regionKind == 0) {
            if (!geometry3.test207) return E_FAIL;
            GeomRegion0 pick;
            std::memcpy(&pick, area, sizeof pick);
            geometry3.test207(&descriptor, pick, &located, &error);
        } else {
            if (!geometry3.test369) return E_FAIL;
            geometry3.test369(&descriptor, area, &located, &error);
        }
        return by_flags(error);
    default: {
        // A 2D point copies 16 bytes and so leaves the third coordinate at 0.
        double point[3] = {0, 0, 0};
        std::memcpy(point, copy, info->bytes);
        return point_test(point, info->kind == Kind::point2, area, regionKind, located);
    }
    }
}

} // namespace

extern "C" HRESULT UtilGTypeLocate(int options, int type, const void* geometry, int regionKind,
                                   const void* region, int* located) {
    if (!located) return E_INVALIDARG;
    *located = 0;
    // The routines write to a local, so a failure after a partial result still leaves the caller's
    // value at 0.
    int found = 0;
    const HRESULT hr = locate(options, type, geometry, regionKind, region, found);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return S_FALSE;
    *located = found;
    // S_OK means something was located, with the value 1 or more telling how; a zero result
    // becomes S_FALSE.
    return found ? S_OK : S_FALSE;
}
