// Readers of the compact text form. Every count in the text is checked
// before anything is allocated or stored.
#include "splinemath/bs_memory.h"
#include "splinemath/bs_text.h"

#include "core/detail.h"
#include "core/text_io.h"

#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr long long kMaxCurveOrder = 1000;
constexpr long long kMaxCurvePoles = 10000;
constexpr long long kMaxSurfacePoles = 1000000;
constexpr double kMinWeight = 0.001;

// Reading state of one record: the stream and the number mode chosen by the
// marker tokens before the first keyword.
class Reader {
  public:
    explicit Reader(FILE* f) : f_(f) {}

    // Read tokens up to the keyword; the two tokens before it choose the
    // number mode and whether the poles are already weighted.
    bool find(const char* keyword) {
        char tok[kTokenMax + 1];
        bool second_last_hex = false, last_hex = false, last_nt = false;
        while (read_token(f_, tok)) {
            if (std::strcmp(tok, keyword) == 0) {
                mode_ = second_last_hex ? (last_nt ? 1 : 2) : 0;
                weighted_ = second_last_hex && last_nt;
                return true;
            }
            second_last_hex = last_hex;
            last_hex = std::strcmp(tok, "HEX") == 0;
            last_nt = std::strcmp(tok, "nt") == 0;
        }
        return false;
    }

    bool token_is(const char* keyword) {
        char tok[kTokenMax + 1];
        return read_token(f_, tok) && std::strcmp(tok, keyword) == 0;
    }

    // The next token is one of two keywords: 1 or 2; 0 for anything else.
    int token_of(const char* first, const char* second) {
        char tok[kTokenMax + 1];
        if (!read_token(f_, tok)) return 0;
        return std::strcmp(tok, first) == 0 ? 1 : std::strcmp(tok, second) == 0 ? 2 : 0;
    }

    // Skip the rest of the line, then "keyword value".
    bool line_item(const char* keyword, long long* value) {
        BSreadln(f_);
        return token_is(keyword) && read_integer(f_, value);
    }

    bool line_item(const char* keyword, int16_t* value) {
        long long v;
        if (!line_item(keyword, &v) || !fits16(v)) return false;
        *value = static_cast<int16_t>(v);
        return true;
    }

    bool integer16(int16_t* value) {
        long long v;
        if (!read_integer(f_, &v) || !fits16(v)) return false;
        *value = static_cast<int16_t>(v);
        return true;
    }

    bool values(double* v, long long n) {
        for (long long i = 0; i < n; ++i)
            if (!BSreadhexd(f_, mode_, 1, &v[i])) return false;
        return true;
    }

    bool drop(long long n) {
        double v;
        for (long long i = 0; i < n; ++i)
            if (!BSreadhexd(f_, mode_, 1, &v)) return false;
        return true;
    }

    void skip_line() { BSreadln(f_); }
    bool weighted() const { return weighted_; }
    void set_weighted() { weighted_ = true; }

  private:
    static bool fits16(long long v) { return v >= INT16_MIN && v <= INT16_MAX; }

    FILE* f_;
    int32_t mode_ = 0;
    bool weighted_ = false;
};

double* alloc_doubles(long long n) {
    return n > 0 && n <= INT32_MAX / 8 ? static_cast<double*>(BSdbgalloc(static_cast<int32_t>(8 * n)))
                                       : nullptr;
}

// Poles, the optional "unweighted poles" block, the rational flag and the
// weights, shared by both readers. Cartesian poles are weighted at the end.
int32_t read_poles_and_weights(Reader& in, long long count, double** poles, BSboolean* rational,
                               double** weights) {
    if (!(*poles = alloc_doubles(3 * count))) return BSNOMEMORY;
    if (!in.values(*poles, 3 * count)) return BSFAIL;
    switch (in.token_of("unweighted", "rational")) {
    case 1:
        in.skip_line();
        if (!in.drop(3 * count) || !in.line_item("rational", rational)) return BSFAIL;
        in.set_weighted();
        break;
    case 2:
        if (!in.integer16(rational)) return BSFAIL;
        break;
    default:
        return BSFAIL;
    }
    if (!*rational) return 0;
    if (!(*weights = alloc_doubles(count))) return BSNOMEMORY;
    for (long long i = 0; i < count; ++i) {
        if (!in.values(&(*weights)[i], 1)) return BSFAIL;
        // Not a number is no weight either.
        if (!((*weights)[i] >= kMinWeight)) return BSLOWWEIGHT;
    }
    if (!in.weighted())
        for (long long i = 0; i < 3 * count; ++i)
            (*poles)[i] *= (*weights)[i / 3];
    return 0;
}

int32_t read_knots(Reader& in, const char* keyword, long long expected, int32_t* count, double** knots) {
    long long n;
    if (!in.line_item(keyword, &n) || n != expected) return BSFAIL;
    *count = static_cast<int32_t>(n);
    if (!(*knots = alloc_doubles(n))) return BSNOMEMORY;
    return in.values(*knots, n) ? 0 : BSFAIL;
}

int32_t read_curve_fields(FILE* f, BScurve* cv, bool* order_outside) {
    Reader in(f);
    long long order, poles;
    if (!in.find("order") || !read_integer(f, &order)) return BSFAIL;
    if (order < 1 || order > kMaxCurveOrder) return BSINVORDER;
    cv->order = static_cast<int16_t>(order);
    *order_outside = order == 1 || order > 16;
    if (!in.line_item("periodic", &cv->periodic) || !in.line_item("non_uniform", &cv->non_uniform) ||
        !in.line_item("num_poles", &poles))
        return BSFAIL;
    if (poles < order) return BSFAIL;
    if (poles > kMaxCurvePoles) return BSTOOMANYPLS;
    cv->num_poles = static_cast<int32_t>(poles);
    // The flag is set before the weights exist, so that BSfreecv releases them.
    if (int32_t rc = read_poles_and_weights(in, poles, &cv->poles, &cv->rational, &cv->weights)) return rc;
    if (int32_t rc = read_knots(in, "num_knots", order + poles, &cv->num_knots, &cv->knots)) return rc;
    int16_t boundaries;
    if (!in.line_item("planar", &cv->planar) || !in.line_item("phy_closed", &cv->phy_closed) ||
        !in.line_item("num_boundaries", &boundaries))
        return BSFAIL;
    if (!in.drop(2LL * boundaries)) return BSFAIL;
    in.skip_line();
    return 0;
}

// Orders the evaluators cannot take are read on and refused at the end.
int32_t read_curve(FILE* f, BScurve* cv) {
    bool order_outside = false;
    int32_t rc = read_curve_fields(f, cv, &order_outside);
    return order_outside ? BSINVORDER : rc;
}

bool order_in_range(long long order) {
    return order >= 2 && order <= 16;
}

int32_t read_surface(FILE* f, BSsurface* sf) {
    Reader in(f);
    long long u_order, v_order, u_poles, v_poles;
    if (!in.find("u_order") || !read_integer(f, &u_order)) return BSFAIL;
    if (!order_in_range(u_order)) return BSINVORDER;
    sf->u_order = static_cast<int16_t>(u_order);
    if (!in.line_item("v_order", &v_order)) return BSFAIL;
    if (!order_in_range(v_order)) return BSINVORDER;
    sf->v_order = static_cast<int16_t>(v_order);
    if (!in.line_item("u_periodic", &sf->u_periodic) || !in.line_item("v_periodic", &sf->v_periodic) ||
        !in.line_item("u_non_uniform", &sf->u_non_uniform) ||
        !in.line_item("v_non_uniform", &sf->v_non_uniform) || !in.line_item("u_num_poles", &u_poles) ||
        !in.line_item("v_num_poles", &v_poles))
        return BSFAIL;
    if (u_poles < u_order || v_poles < v_order) return BSINVORDER;
    // Each count is checked alone first, so that the product cannot overflow.
    if (u_poles > kMaxSurfacePoles || v_poles > kMaxSurfacePoles || u_poles * v_poles > kMaxSurfacePoles)
        return BSTOOMANYPLS;
    sf->u_num_poles = static_cast<int32_t>(u_poles);
    sf->v_num_poles = static_cast<int32_t>(v_poles);
    if (int32_t rc = read_poles_and_weights(in, u_poles * v_poles, &sf->poles, &sf->rational, &sf->weights))
        return rc;
    if (int32_t rc = read_knots(in, "u_num_knots", u_order + u_poles, &sf->u_num_knots, &sf->u_knots))
        return rc;
    if (int32_t rc = read_knots(in, "v_num_knots", v_order + v_poles, &sf->v_num_knots, &sf->v_knots))
        return rc;
    int16_t boundaries;
    if (!in.line_item("planar", &sf->planar) || !in.line_item("u_phy_closed", &sf->u_phy_closed) ||
        !in.line_item("v_phy_closed", &sf->v_phy_closed) || !in.line_item("pos_orient", &sf->pos_orient) ||
        !in.line_item("on_off", &sf->on_off) || !in.line_item("num_boundaries", &boundaries))
        return BSFAIL;
    for (int i = 0; i < boundaries; ++i) {
        long long index, points;
        if (!in.line_item("boundary", &index) || index != i || !in.token_is("num_points") ||
            !read_integer(f, &points))
            return BSFAIL;
        for (long long p = 0; p < points; ++p)
            if (!in.drop(2)) return BSFAIL;
    }
    in.skip_line();
    return 0;
}

// The record is the caller's from the allocation on, also after a failure;
// boundaries are never kept.
template <class Record>
void read_record(FILE* file, Record** out, int32_t* rc, const char* name, int32_t (*read)(FILE*, Record*)) {
    *rc = 0;
    RcLog log(rc, name);
    if (!out) {
        *rc = BSFAIL;
        return;
    }
    CLocaleScope c_locale;
    auto* record = static_cast<Record*>(BSdbgalloc(sizeof(Record)));
    *out = record;
    if (!record) {
        *rc = BSNOMEMORY;
        return;
    }
    *record = Record{};
    *rc = read(file, record);
    record->num_boundaries = 0;
}

} // namespace

void BSreadcv(FILE* file, BScurve** curve, int32_t* rc) {
    read_record(file, curve, rc, "BSreadcv", read_curve);
}

void BSreadsf(FILE* file, BSsurface** surface, int32_t* rc) {
    read_record(file, surface, rc, "BSreadsf", read_surface);
}
