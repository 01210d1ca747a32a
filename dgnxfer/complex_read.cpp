// Components of B-spline curves and surfaces and of surfaces and solids,
// read after their header and hung on its record, and their release.
#include "complex.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace dgnxfer::detail {

namespace {

// Shared by every array allocation here. The counter is incremented before it is compared, so it
// is at least 1 by then and a g_fail_at of 0 matches nothing.
long g_allocs = 0;
long g_fail_at = 0;

// Counts the attempt whether or not it fails. Equality makes a single attempt fail; the ones after
// it go through again.
bool forced_alloc_failure() {
    return ++g_allocs == g_fail_at;
}

// A component as stored; bytes past the element are zero.
struct Component {
    alignas(8) uint8_t b[kElemBytes];
    int len;
    int data_len; // bytes before its attribute data

    ElemBytes bytes() const { return {b, len}; }
    ElemBytes data() const { return {b, data_len}; }
    // Word n lies at byte 2n, so word 18 is the first one after the 36 header bytes.
    uint16_t word(int n) const { return word_at(b, 2 * n); }
};

// Reads components one after another; a component that is not what the
// header expects is left unread.
class ComponentReader {
  public:
    explicit ComponentReader(FILE* f) : f_(f) {}

    // The next stored element; it must be a component (complex bit set) of
    // `type` (0: any type). Returns 0, 1 for another element, or a read code.
    int next(int type, Component& c) {
        // Remembers where this element starts, so that a refused element, or one the caller hands
        // back, can be read again by whoever comes next.
        last_ = std::ftell(f_);
        if (last_ < 0) return DGNX_READERR;
        std::memset(c.b, 0, sizeof c.b);
        const int rc = DGNXread_one_ele(c.b, f_);
        if (rc) {
            unread();
            return rc;
        }
        // The word at byte 2 counts the words after the first two: a value of 40 gives 2 * 42 = 84
        // bytes.
        c.len = 2 * (word_at(c.b, 2) + 2);
        // The complex bit is the top bit of byte 0. The top bit of byte 1 is not part of the type
        // and is masked off before comparing.
        if (!(c.b[0] & 0x80) || (type != 0 && (c.b[1] & 0x7F) != type)) {
            unread();
            return DGNX_BADARG;
        }
        // Attribute data sits at the end of the element. Leaving it out keeps the capacity checks
        // below from counting it as values or points.
        c.data_len = c.len - attr_bytes(c.bytes());
        return DGNX_OK;
    }
    // Goes back one element only, to the start of the one next() tried last. Calling it after a
    // failed next() changes nothing, as the position is already there.
    void unread() { std::fseek(f_, last_, SEEK_SET); }

    // Bytes left in the file from the read position.
    long remaining() const {
        // Any failure gives 0, which makes the size checks of the callers refuse the data. The
        // read position is put back after the trip to the end.
        const long at = std::ftell(f_);
        if (at < 0 || std::fseek(f_, 0, SEEK_END) != 0) return 0;
        const long end = std::ftell(f_);
        std::fseek(f_, at, SEEK_SET);
        return end > at ? end - at : 0;
    }

  private:
    FILE* f_;
    long last_ = 0;
};

int coord_bytes(int dim) {
    return dim == 3 ? 12 : 8;
}

// What a component holds: int32 values from word 18 (types 26, 28), points
// from word 19 under the count of word 18 (type 21).
int values_held(const Component& c) {
    // Example: 60 bytes before the attribute data leave 24 after the header, which is 6 values.
    return c.data_len > 36 ? (c.data_len - 36) / 4 : 0;
}
// The stored count is not relied on alone but capped by what fits. In 2-D with 78 data bytes, (78
// - 38) / 8 = 5 points fit, so a stored count of 9 yields 5.
int points_held(const Component& c, int dim) {
    const int fit = c.data_len > 38 ? (c.data_len - 38) / coord_bytes(dim) : 0;
    return std::min(int(c.word(18)), fit);
}

int32_t* read_values(const Component& c, size_t n, int32_t* out) {
    for (size_t i = 0; i < n; ++i)
        out[i] = hilo_at(c.b, 36 + 4 * int(i));
    return out;
}

// Reads a component of `type` holding at least n values into a new array.
int values_component(ComponentReader& r, int type, size_t n, int32_t** out) {
    // A component with more values than n is accepted and the surplus ignored. On failure *out is
    // not touched and nothing stays allocated, but a component that was too short has already been
    // consumed.
    auto c = std::make_unique<Component>();
    if (const int rc = r.next(type, *c)) return rc;
    if (n > size_t(values_held(*c))) return DGNX_BADARG;
    if (n == 0) return DGNX_OK;
    int32_t* v = static_cast<int32_t*>(complex_alloc(n * sizeof(int32_t)));
    if (!v) return DGNX_BADARG;
    *out = read_values(*c, n, v);
    return DGNX_OK;
}

// Reads a pole component holding at least n poles into out (widened in 2-D).
int poles_component(ComponentReader& r, int dim, size_t n, int32_t (*out)[3]) {
    // The component must be there even when n is 0; out may be null in that case, since no point
    // is stored.
    auto c = std::make_unique<Component>();
    if (const int rc = r.next(DGNX_POLE, *c)) return rc;
    if (n > size_t(points_held(*c, dim))) return DGNX_BADARG;
    read_points(c->data(), 38, int(n), dim, out, int(n));
    return DGNX_OK;
}

// The stored order is knots, poles, weights, and knots are expected only when their count is not
// 0. Each array goes on the record once it is complete, so after a later failure
// DGNXfree_complex_data releases the earlier ones.
int read_curve(ComponentReader& r, int dim, DgnxBsplineCurveBody& c) {
    if (c.num_poles < 0 || c.num_knots < 0) return DGNX_BADARG;
    const size_t n = size_t(c.num_poles), k = size_t(c.num_knots);
    if (k != 0)
        if (const int rc = values_component(r, DGNX_SURFKNO, k, &c.knots)) return rc;
    int32_t(*poles)[3] = nullptr;
    if (n != 0 && !(poles = static_cast<int32_t(*)[3]>(complex_alloc(n * sizeof *poles)))) return DGNX_BADARG;
    // The poles are not on the record yet, so a failure here has to free them locally.
    if (const int rc = poles_component(r, dim, n, poles)) {
        std::free(poles);
        return rc;
    }
    c.poles = poles;
    // Bit 0x40 announces one weight per pole, in a component of its own after the poles.
    if (c.flags & 0x40) return values_component(r, DGNX_BSPWEI, n, &c.weights);
    return DGNX_OK;
}

// Null entries are skipped because read_boundaries also passes arrays that are only partly filled.
void free_boundaries(DgnxBoundary** bounds, size_t b) {
    if (!bounds) return;
    for (size_t i = 0; i < b; ++i)
        if (bounds[i]) {
            std::free(bounds[i]->points);
            std::free(bounds[i]);
        }
    std::free(bounds);
}

// Appends the pairs of a boundary component; a boundary keeps to its
// 16-bit count.
int append_pairs(const Component& c, DgnxBoundary& bd) {
    // Word 18 is the boundary number, word 19 the pair count, and pairs of 8 bytes start at byte
    // 40. With 56 data bytes two pairs fit, so a count of 3 is refused.
    const size_t n = c.word(19), fit = c.data_len > 40 ? size_t(c.data_len - 40) / 8 : 0;
    const size_t total = size_t(bd.num_points) + n;
    if (n > fit || total > 32767) return DGNX_BADARG;
    if (n == 0) return DGNX_OK;
    // For the first component points is null and this acts as a plain allocation. If growing
    // fails, the old block is still in bd.points and is released with the boundary.
    void* grown = complex_realloc(bd.points, total * sizeof *bd.points);
    if (!grown) return DGNX_BADARG;
    bd.points = static_cast<int32_t(*)[2]>(grown);
    for (size_t i = 0; i < n; ++i) {
        bd.points[size_t(bd.num_points) + i][0] = hilo_at(c.b, 40 + 8 * int(i));
        bd.points[size_t(bd.num_points) + i][1] = hilo_at(c.b, 44 + 8 * int(i));
    }
    // Set after the loop because the loop uses the old count as the index of the first new pair.
    bd.num_points = int16_t(total);
    return DGNX_OK;
}

// Boundary i is its first type-25 component and those after it with the
// same boundary number.
int read_boundary(ComponentReader& r, DgnxBoundary& bd) {
    // The number is taken from the first component and not compared with the boundary's index.
    // Neighbouring boundaries must therefore differ in number, or their pairs would be joined into
    // one.
    auto c = std::make_unique<Component>();
    if (const int rc = r.next(DGNX_SURFBOU, *c)) return rc;
    const uint16_t number = c->word(18);
    for (;;) {
        if (const int rc = append_pairs(*c, bd)) return rc;
        // Running out of matching components is the normal end, not an error. next() has already
        // stepped back if it failed; a boundary component with another number was accepted and
        // must be unread here. With numbers 1, 1, 2 the first two are joined and the third is left
        // for the next boundary.
        const int rc = r.next(DGNX_SURFBOU, *c);
        if (rc == DGNX_OK && c->word(18) != number) r.unread();
        if (rc != DGNX_OK || c->word(18) != number) return DGNX_OK;
    }
}

int read_boundaries(ComponentReader& r, size_t b, DgnxBoundary*** out) {
    if (b == 0) return DGNX_OK;
    DgnxBoundary** bounds = static_cast<DgnxBoundary**>(complex_alloc(b * sizeof *bounds));
    if (!bounds) return DGNX_BADARG;
    // The null entries let free_boundaries walk the whole array when reading stops halfway.
    std::fill(bounds, bounds + b, nullptr);
    for (size_t i = 0; i < b; ++i) {
        DgnxBoundary* bd = static_cast<DgnxBoundary*>(complex_alloc(sizeof *bd));
        int rc = DGNX_BADARG;
        if (bd) {
            *bd = DgnxBoundary{0, nullptr};
            // Stored before its components are read, so that the cleanup below also finds the
            // points of a boundary that failed midway.
            bounds[i] = bd;
            rc = read_boundary(r, *bd);
        }
        if (rc) {
            free_boundaries(bounds, b);
            return rc;
        }
    }
    *out = bounds;
    return DGNX_OK;
}

// The caller passes the same body as s and out. The arrays reach out only when every row has been
// read; until then fail() owns them.
int read_rows(ComponentReader& r, int dim, const DgnxBsplineSurfaceBody& s, DgnxBsplineSurfaceBody& out) {
    const size_t nu = size_t(s.u_poles), nv = size_t(s.v_poles);
    const bool rational = (s.flags & 0x40) != 0;
    if (nv == 0) return DGNX_OK;
    // Every row is an element of its own: a row longer than one element
    // holds, or more rows than the file can hold, cannot be there.
    if (nu > size_t(DGNX_MAX_POINTS) || nv * (38 + nu * size_t(coord_bytes(dim))) > size_t(r.remaining()))
        return DGNX_BADARG;
    // The check above has bounded both factors by the file size or the point limit. In 3-D, 4 by 3
    // poles need at least 3 * (38 + 4 * 12) = 258 bytes left in the file, and give n = 12.
    const size_t n = nu * nv;
    int32_t(*poles)[3] = nullptr;
    int32_t* weights = nullptr;
    auto fail = [&](int rc) {
        std::free(poles);
        std::free(weights);
        return rc;
    };
    if (n != 0 && !(poles = static_cast<int32_t(*)[3]>(complex_alloc(n * sizeof *poles)))) return DGNX_BADARG;
    if (rational && n != 0 && !(weights = static_cast<int32_t*>(complex_alloc(n * sizeof *weights))))
        return fail(DGNX_BADARG);
    auto row_weights = std::make_unique<Component>();
    for (size_t j = 0; j < nv; ++j) {
        // Rows lie one after another, so with nu = 4 row 2 starts at pole 8. With nu = 0 poles is
        // null, yet each row's component is still read to keep in step with the file.
        if (const int rc = poles_component(r, dim, nu, poles ? poles + j * nu : nullptr)) return fail(rc);
        if (!rational) continue;
        // The weights of a row follow directly after its poles, not after all rows.
        if (const int rc = r.next(DGNX_BSPWEI, *row_weights)) return fail(rc);
        if (nu > size_t(values_held(*row_weights))) return fail(DGNX_BADARG);
        if (weights) read_values(*row_weights, nu, weights + j * nu);
    }
    out.poles = poles;
    out.weights = weights;
    return DGNX_OK;
}

int read_surface(ComponentReader& r, int dim, DgnxBsplineSurfaceBody& s) {
    // Negative counts must go before the casts to size_t, which would turn them into huge ones.
    if (s.u_poles < 0 || s.v_poles < 0 || s.u_knots < 0 || s.v_knots < 0 || s.num_boundaries < 0)
        return DGNX_BADARG;
    // The knots of both directions share one component and one array.
    const size_t k = size_t(s.u_knots) + size_t(s.v_knots);
    if (k != 0)
        if (const int rc = values_component(r, DGNX_SURFKNO, k, &s.knots)) return rc;
    if (const int rc = read_boundaries(r, size_t(s.num_boundaries), &s.boundaries)) return rc;
    return read_rows(r, dim, s, s);
}

void free_components(DgnxElem* comps, size_t c) {
    if (!comps) return;
    // Only an attribute component whose stored word at byte 38 is 1 has text to free here. For
    // others value.text must not be passed to free.
    for (size_t i = 0; i < c; ++i)
        if ((comps[i].type & 0x7F) == DGNX_ATTRIBUTE && word_at(comps[i].body.attribute.stored, 38) == 1)
            std::free(comps[i].body.attribute.value.text);
    std::free(comps);
}

// Surface or solid: exactly c components, each decoded, then grouped into
// boundaries (classes 0 and 2) and rule lines (classes 4 and 6).
int read_solid(ComponentReader& r, int dim, DgnxSurfaceBody& s) {
    // The counts are taken as unsigned 16-bit numbers: a field holding -1 means 65535.
    // DGNXfree_complex_data has to use the same cast to walk the same array.
    const size_t c = uint16_t(s.num_components), words = uint16_t(s.num_words);
    if (c == 0) return DGNX_OK;
    // Each component has at least the 18 words of an element header.
    if (c * 18 > words || c * 36 > size_t(r.remaining())) return DGNX_BADARG;
    DgnxElem* comps = static_cast<DgnxElem*>(complex_alloc(c * sizeof(DgnxElem)));
    if (!comps) return DGNX_BADARG;
    std::memset(static_cast<void*>(comps), 0, c * sizeof(DgnxElem));
    auto comp = std::make_unique<Component>();
    for (size_t i = 0; i < c; ++i) {
        // Any type will do, but the complex bit is required. On failure only the i components
        // already decoded are released, and the record's pointer stays null.
        if (const int rc = r.next(0, *comp)) {
            free_components(comps, i);
            return rc;
        }
        decode_header(comp->bytes(), &comps[i]);
        decode_body(comp->bytes(), dim, &comps[i]); // a type without a decoder keeps its header
    }
    // From here the record owns the components, so the failures below return without freeing them
    // and leave that to DGNXfree_complex_data.
    s.components = comps;

    auto cls = [&](size_t i) { return comps[i].properties & 0xF; };
    // The first pass only counts, so that both arrays can be allocated at their exact size. Its
    // class tests must stay the same as those of the filling pass, or that pass would run past an
    // array.
    size_t nb = 0, nr = 0;
    for (size_t i = 0; i < c; ++i) {
        nb += cls(i) == 0 || cls(i) == 2;
        nr += cls(i) == 4 || cls(i) == 6;
    }
    DgnxElem** bounds = nullptr;
    if (nb && !(bounds = static_cast<DgnxElem**>(complex_alloc(nb * sizeof *bounds)))) {
        std::fputs("DGNXparse_surface_data: cannot allocate memory for boundaries\n", stdout);
        return DGNX_BADARG;
    }
    DgnxRuleLine* rules = nullptr;
    if (nr && !(rules = static_cast<DgnxRuleLine*>(complex_alloc(nr * sizeof *rules)))) {
        // The boundary array is not on the record yet and would be lost otherwise.
        std::free(bounds);
        std::fputs("DGNXparse_surface_data: cannot allocate memory for rule lines\n", stdout);
        return DGNX_BADARG;
    }
    // A boundary may consist of several elements; the field stores their number less one.
    const size_t per_boundary = size_t(s.bounds_minus1) + 1;
    size_t seen = 0, made = 0, run = 0;
    // Closes a run of consecutive rule lines. Its length is kept only if exactly two full
    // boundaries came before it: with 4 elements per boundary, only a run after the 8th boundary
    // element sets rule_lines_first.
    auto end_run = [&] {
        if (run && seen == 2 * per_boundary) s.rule_lines_first = int32_t(run);
        run = 0;
    };
    for (size_t i = 0; i < c; ++i) {
        if (cls(i) == 0 || cls(i) == 2) {
            end_run();
            bounds[seen++] = &comps[i];
        } else if (cls(i) == 4 || cls(i) == 6) {
            // A rule line records the index of the latest boundary element and the one before it:
            // after two boundary elements these are 1 and 0.
            const int16_t last = int16_t(int(seen) - 1);
            rules[made++] = DgnxRuleLine{last, int16_t(last - 1), &comps[i]};
            ++run;
        }
    }
    end_run(); // the components may end with a run
    // Both arrays hold pointers into comps, so they are of no use once the components are
    // released.
    s.boundaries = bounds;
    s.rule_lines = rules;
    // Whole boundaries are counted, not elements. The array still has nb entries: 9 elements at 4
    // per boundary give a count of 2.
    s.num_boundaries = int16_t(nb / per_boundary);
    s.num_rule_lines = int32_t(made);
    return DGNX_OK;
}

// Whether the element in the read buffer is this header.
bool last_read_is(const DgnxElem* h) {
    const State& s = state();
    if (s.rlen < 36) return false;
    auto last = std::make_unique<DgnxElem>();
    const ElemBytes e{s.rbuf, s.rlen};
    decode_header(e, last.get());
    const int type = h->type & 0x7F;
    // The comparison ends after the last field that comes from the header. Behind it are pointers,
    // which differ between the fresh decoding and a record whose components have been read.
    size_t body = 0; // bytes of the header fields at the start of the body
    switch (type) {
    case DGNX_CELL:
        body = offsetof(DgnxCellBody, dimension) + 2;
        break;
    case DGNX_SURF:
    case DGNX_SOLID:
        body = offsetof(DgnxSurfaceBody, bounds_minus1) + 1;
        break;
    case DGNX_BSPSURHDR:
        body = offsetof(DgnxBsplineSurfaceBody, num_boundaries) + 2;
        break;
    case DGNX_BSPCURHDR:
        body = offsetof(DgnxBsplineCurveBody, num_knots) + 2;
        break;
    default:
        return false;
    }
    if (!decode_body(e, s.rdata.dimension == 3 ? 3 : 2, last.get())) return false;
    // The attribute bytes are compared only after both lengths have proved equal, so one length
    // serves both arrays.
    return last->level == h->level && last->type == h->type && last->words_to_follow == h->words_to_follow &&
           std::memcmp(last->range, h->range, sizeof h->range) == 0 &&
           last->graphic_group == h->graphic_group && last->attr_index == h->attr_index &&
           last->properties == h->properties && last->symbology == h->symbology &&
           last->attr_len == h->attr_len &&
           std::memcmp(last->attr_data, h->attr_data, size_t(h->attr_len)) == 0 &&
           std::memcmp(&last->body, &h->body, body) == 0;
}

} // namespace

void* complex_alloc(size_t n) {
    // A request for 0 bytes becomes 1, so that null can only mean failure. Blocks are released
    // with std::free.
    return forced_alloc_failure() ? nullptr : std::malloc(n ? n : 1);
}

void* complex_realloc(void* p, size_t n) {
    // Growing to 0 bytes is avoided because realloc may then free p and return null, which callers
    // would take for a failure that left p alive.
    return forced_alloc_failure() ? nullptr : std::realloc(p, n ? n : 1);
}

void fail_nth_complex_alloc(long n) {
    g_allocs = 0;
    g_fail_at = n;
}

long complex_allocs_done() {
    return g_allocs;
}

long components_start(const DgnxElem* header, bool* restore) {
    State& s = state();
    *restore = false;
    if (!s.rfile) return -1;
    const long at = std::ftell(s.rfile);
    // If the buffer holds another element, the caller must already have placed the file right
    // behind the header. A failed ftell passes through as -1.
    if (!last_read_is(header)) return at;
    // Example: a header of 100 bytes at offset 1000 gives 1100. If the file stands at 1500,
    // restore is set; if it stands at 1100, reading simply goes on.
    const long end = long(s.roffset) + s.rlen;
    *restore = end != at;
    return end;
}

} // namespace dgnxfer::detail

using namespace dgnxfer::detail;

extern "C" {

// Other types succeed with nothing done, so this can be called for any element. Arrays left on the
// record by an earlier call must be released first, because their pointers are overwritten. Unless
// the position is restored, a successful read leaves the file after the components.
int DGNXget_complex_data(DgnxElem* record) {
    if (!record) return DGNX_BADARG;
    const int type = record->type & 0x7F;
    if (type != DGNX_BSPCURHDR && type != DGNX_BSPSURHDR && type != DGNX_SURF && type != DGNX_SOLID)
        return DGNX_OK;
    State& s = state();
    bool restore = false;
    const long start = components_start(record, &restore);
    if (start < 0) return DGNX_BADARG;
    const long saved = std::ftell(s.rfile);
    if (restore && std::fseek(s.rfile, start, SEEK_SET) != 0) return DGNX_SEEKERR;
    ComponentReader r(s.rfile);
    const int dim = s.rdata.dimension == 3 ? 3 : 2;
    int rc;
    // The outputs are set anew, so that a record left by a failed read is
    // always safe to release.
    switch (type) {
    case DGNX_BSPCURHDR: {
        DgnxBsplineCurveBody& c = record->body.bsp_curve;
        c.poles = nullptr;
        c.knots = c.weights = nullptr;
        rc = read_curve(r, dim, c);
        break;
    }
    case DGNX_BSPSURHDR: {
        DgnxBsplineSurfaceBody& b = record->body.bsp_surface;
        b.poles = nullptr;
        b.knots = b.weights = nullptr;
        b.boundaries = nullptr;
        rc = read_surface(r, dim, b);
        break;
    }
    // Only surfaces and solids get here, as the test at the top let just four types through.
    default: {
        DgnxSurfaceBody& b = record->body.surface;
        b.num_boundaries = 0;
        b.boundaries = nullptr;
        b.num_rule_lines = b.rule_lines_first = 0;
        b.rule_lines = nullptr;
        b.components = nullptr;
        rc = read_solid(r, dim, b);
        break;
    }
    }
    // A failure to go back is reported only when reading went well, so the first error is the one
    // returned.
    if (restore && std::fseek(s.rfile, saved, SEEK_SET) != 0 && rc == DGNX_OK) rc = DGNX_SEEKERR;
    return rc;
}

// The sizes come from the record's own counts, which must not change between reading and release.
// Pointers are nulled afterwards, so a second call does no harm.
void DGNXfree_complex_data(DgnxElem* record) {
    if (!record) return;
    switch (record->type & 0x7F) {
    case DGNX_BSPCURHDR: {
        DgnxBsplineCurveBody& c = record->body.bsp_curve;
        std::free(c.poles);
        std::free(c.knots);
        std::free(c.weights);
        c.poles = nullptr;
        c.knots = c.weights = nullptr;
        break;
    }
    case DGNX_BSPSURHDR: {
        DgnxBsplineSurfaceBody& s = record->body.bsp_surface;
        std::free(s.poles);
        std::free(s.knots);
        std::free(s.weights);
        // A negative count is refused by read_surface before any boundary exists, so 0 is enough
        // for it here.
        free_boundaries(s.boundaries, s.num_boundaries > 0 ? size_t(s.num_boundaries) : 0);
        s.poles = nullptr;
        s.knots = s.weights = nullptr;
        s.boundaries = nullptr;
        break;
    }
    case DGNX_SURF:
    case DGNX_SOLID: {
        DgnxSurfaceBody& s = record->body.surface;
        // Only the pointer arrays are freed here; the elements they point to belong to the
        // components array.
        std::free(s.boundaries);
        std::free(s.rule_lines);
        free_components(s.components, uint16_t(s.num_components));
        s.boundaries = nullptr;
        s.rule_lines = nullptr;
        s.components = nullptr;
        break;
    }
    default:
        break;
    }
}

} // extern "C"
