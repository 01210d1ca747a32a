// The point an association refers to, computed from its target element.
#include "detail.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace dgnxfer::detail;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Gives a uniform view of the vertices as consecutive x, y, z triples. A type 3 element keeps two
// separate end points, so they are copied into the caller's line buffer; for the other types pts
// points into e itself. Either way pts is valid only as long as line and e are.
bool vertex_list(const DgnxElem& e, int32_t (*line)[3], const int32_t** pts, int* count) {
    switch (e.type & 0x7F) {
    case 3:
        std::memcpy(line[0], e.body.line.start, sizeof line[0]);
        std::memcpy(line[1], e.body.line.end, sizeof line[1]);
        *pts = &line[0][0];
        *count = 2;
        return true;
    case 4:
    case 6:
    case 11:
    case 13:
        *pts = &e.body.points.points[0][0];
        *count = e.body.points.num_points;
        return true;
    default:
        return false;
    }
}

void interpolate(const double* a, const double* b, double t, int32_t* out) {
    const double p[3] = {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
    DGNXdbls_to_ints(3, p, out);
}

void vertex(const int32_t* pts, int i, double* out) {
    DGNXints_to_dbls(3, pts + 3 * i, out);
}

// With projection set, the low byte of c is the first vertex of a segment and b, read as unsigned,
// is a fraction scaled by 2^31, so 0x40000000 is halfway. That segment needs a second vertex even
// when the fraction is 0.
int linear_point(const DgnxElem& e, int32_t b, int32_t c, int32_t* out, bool projection) {
    int32_t line[2][3];
    const int32_t* pts;
    int count;
    if (!vertex_list(e, line, &pts, &count)) return DGNX_BADARG;
    double t;
    int base;
    if (projection) {
        base = c & 0xFF;
        if (base + 1 >= count) return DGNX_BADARG;
        t = double(uint32_t(b)) * std::ldexp(1.0, -31);
    } else {
        // The low half of b is a vertex and the high half a numerator over the low half of c, with
        // divisor 0 taken as 1. For b = 0x00030002 and divisor 2, 3/2 moves one vertex on to base
        // 3 and leaves t = 0.5, midway between vertices 3 and 4.
        const int divisor = (c & 0xFFFF) ? (c & 0xFFFF) : 1;
        const int v = b & 0xFFFF, num = int((uint32_t(b) >> 16) & 0xFFFF);
        base = v + num / divisor;
        if (base >= count) return DGNX_BADARG;
        t = double(num % divisor) / divisor;
        if (t != 0 && base + 1 >= count) return DGNX_BADARG;
    }
    double a[3], bb[3];
    vertex(pts, base, a);
    // The last vertex is a valid base when t is 0, so return before base + 1 is read.
    if (t == 0) {
        DGNXdbls_to_ints(3, a, out);
        return DGNX_OK;
    }
    vertex(pts, base + 1, bb);
    interpolate(a, bb, t, out);
    return DGNX_OK;
}

int arc_point(const DgnxElem& e, int32_t b, int32_t c, int dim, int32_t* out) {
    const int type = e.type & 0x7F;
    if (type != 15 && type != 16) return DGNX_BADARG;
    const DgnxArcBody& a = e.body.arc;
    double deg;
    switch (c & 0xFFFF) {
    case 0:
        // Angles are stored in units of 1/360000 degree: b = 32400000 means 90 degrees.
        deg = b / 360000.0;
        break;
    case 1:
        DGNXdbls_to_ints(3, a.origin, out);
        return DGNX_OK;
    case 2:
        deg = a.start_angle / 360000;
        break;
    case 3:
        deg = a.start_angle / 360000 + a.sweep_angle / 360000;
        break;
    default:
        return DGNX_BADARG;
    }
    const double rad = deg * kPi / 180.0;
    // The angle is the ellipse parameter, not the direction seen from the centre; the two agree at
    // the axes or when both axes are equal.
    const double p[3] = {std::cos(rad) * a.primary_axis, std::sin(rad) * a.secondary_axis, 0};
    double m[9], q[3];
    if (dim == 3)
        DGNXquaternion_to_matrix(a.rotation, m);
    else
        DGNXmatrix_from_angle(a.rotation[0] / 360000.0 * kPi / 180.0, m);
    DGNXxform_points(1, m, a.origin, p, q);
    DGNXdbls_to_ints(3, q, out);
    return DGNX_OK;
}

// Multi-line points are stored items; their first three int32 are hi-lo.
void multi_line_point(const DgnxMultiLineBody& m, int k, double* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = hilo_at(m.points[k], 4 * i);
}

int multi_line_assoc(const DgnxElem& e, int32_t b, int32_t c, int32_t* out) {
    if ((e.type & 0x7F) != 36) return DGNX_BADARG;
    const DgnxMultiLineBody& m = e.body.multi_line;
    const int k = c & 0x7F;
    // stored52[4] is the number of points decode_multi_line really kept, and segment k needs point
    // k + 1 too.
    if (k + 1 >= m.stored52[4]) return DGNX_BADARG;
    double a[3], bb[3];
    multi_line_point(m, k, a);
    multi_line_point(m, k + 1, bb);
    const double len = std::sqrt((bb[0] - a[0]) * (bb[0] - a[0]) + (bb[1] - a[1]) * (bb[1] - a[1]) +
                                 (bb[2] - a[2]) * (bb[2] - a[2]));
    const int s = (c >> 8) & 0xFF;
    double t = 0;
    // Coincident points would make the distance case divide by zero. With s below 16, b is a
    // distance from point k; otherwise a nonzero b is a signed offset from the middle, so b =
    // -0x40000000 gives -0.5 + 0.5 = 0.
    if (len == 0)
        t = 0;
    else if (s < 16)
        t = b / len;
    else if (b != 0)
        t = b * std::ldexp(1.0, -31) + 0.5;
    else if ((c & 0xFF) == 0)
        t = 0.5;
    interpolate(a, bb, t, out);
    return DGNX_OK;
}

int origin_point(const DgnxElem& e, int32_t* out) {
    switch (e.type & 0x7F) {
    case 2:
        std::memcpy(out, e.body.cell.origin, 12);
        return DGNX_OK;
    case 35:
        std::memcpy(out, e.body.shared_cell.tail, 12);
        return DGNX_OK;
    case 17:
        std::memcpy(out, e.body.text.origin, 12);
        return e.body.text.justification == 2 ? DGNX_OK : DGNX_ASSOCUNSUPPORTED;
    default:
        return DGNX_BADARG;
    }
}

} // namespace

extern "C" int DGNXgetPointFromAssocInfo(int32_t id, int32_t b, int32_t c, int32_t* point) {
    if (!point) return DGNX_BADARG;
    // The unsigned shift keeps a c with its top bit set from becoming a negative kind.
    const int kind = int(uint32_t(c) >> 24);
    if (kind == 2 || kind == 5) return DGNX_ASSOCUNSUPPORTED;
    if (kind < 1 || kind > 7) return DGNX_BADARG;
    auto e = std::make_unique<DgnxElem>();
    if (DGNXget_ele_from_id(id, 1, 0, 0, e.get()) != DGNX_OK) return DGNX_READERR;
    int rc;
    switch (kind) {
    case 1:
        rc = linear_point(*e, b, c, point, false);
        break;
    case 3:
        rc = arc_point(*e, b, c, DGNX_getReadFileDim(), point);
        break;
    case 4:
        rc = multi_line_assoc(*e, b, c, point);
        break;
    case 6:
        rc = linear_point(*e, b, c, point, true);
        break;
    default:
        rc = origin_point(*e, point);
        break;
    }
    // Runs whether or not the point was found, because a decoded record can own heap memory, such
    // as the text of a type 37 element.
    release_record(e.get());
    return rc;
}
