// B-spline curves and surfaces written as a header followed by their
// components, the header's description words patched at the end.
#include "complex.h"
#include "writer.h"

#include <algorithm>
#include <memory>

using namespace dgnxfer::detail;

namespace {

// A full boundary element takes 20 + 4 * 151 = 624 words before its attribute data.
constexpr int kPairsPerBoundaryElement = 151;

// Element lengths in words before attribute data.
size_t values_words(size_t n) {
    // 18 header words and two words per value: 10 values take 38 words.
    return 18 + 2 * n;
}
size_t poles_words(size_t n, int dim) {
    // One word more than the header for the point count, then two words per coordinate: 5 poles
    // take 39 words in 2-D and 49 in 3-D.
    return 19 + (dim == 3 ? 6 : 4) * n;
}
size_t pairs_words(size_t n) {
    // The boundary number and the pair count follow the header, then two 32-bit values per pair.
    return 20 + 4 * n;
}

// Whether every component fits one element with the attribute data and
// every array the counts need is there.
class Fits {
  public:
    Fits(int attr_words, int dim) : attr_words_(size_t(attr_words)), dim_(dim) {}
    // A null array is accepted when nothing would be copied from it, but the bare element must
    // still fit with the attribute data.
    bool values(size_t n, const void* p) const { return (n == 0 || p) && element(values_words(n)); }
    bool poles(size_t n, const void* p) const {
        return (n == 0 || p) && n <= size_t(DGNX_MAX_POINTS) && element(poles_words(n, dim_));
    }
    bool boundaries(const DgnxBoundary* const* b, size_t count) const {
        if (count == 0) return true;
        if (!b) return false;
        for (size_t i = 0; i < count; ++i) {
            if (!b[i] || b[i]->num_points < 0 || (b[i]->num_points > 0 && !b[i]->points)) return false;
            // Looking at the first piece is enough, as the following pieces of the same boundary
            // are no longer than it.
            if (!element(pairs_words(std::min<size_t>(size_t(b[i]->num_points), kPairsPerBoundaryElement))))
                return false;
        }
        return true;
    }

  private:
    bool element(size_t words) const { return words + attr_words_ <= size_t(DGNX_MAX_ELEM_WORDS); }
    size_t attr_words_;
    int dim_;
};

// The conditions mirror write_curve: no knot element is written for zero knots, but a pole element
// is written even for zero poles.
bool curve_fits(const DgnxBsplineCurveBody& c, const Fits& fits) {
    if (c.num_poles < 0 || c.num_knots < 0) return false;
    const size_t n = size_t(c.num_poles), k = size_t(c.num_knots);
    return (k == 0 || fits.values(k, c.knots)) && fits.poles(n, c.poles) &&
           (!(c.flags & 0x40) || fits.values(n, c.weights));
}

bool surface_fits(const DgnxBsplineSurfaceBody& s, const Fits& fits) {
    if (s.u_poles < 0 || s.v_poles < 0 || s.u_knots < 0 || s.v_knots < 0 || s.num_boundaries < 0)
        return false;
    const size_t k = size_t(s.u_knots) + size_t(s.v_knots), nu = size_t(s.u_poles);
    // All rows have the same length, so one check covers them. Without rows no pole or weight is
    // touched and those arrays may be null. That the arrays really hold nu * v_poles entries is up
    // to the caller.
    const bool rows = s.v_poles > 0;
    return (k == 0 || fits.values(k, s.knots)) && fits.boundaries(s.boundaries, size_t(s.num_boundaries)) &&
           (!rows || fits.poles(nu, s.poles)) && (!rows || !(s.flags & 0x40) || fits.values(nu, s.weights));
}

// Writes the components, each with the header's fields, the complex bit set.
class ComponentWriter {
  public:
    explicit ComponentWriter(const DgnxElem& header)
        : c_(std::make_unique<DgnxElem>()), attr_words_((header.attr_len + 1) / 2) {
        // Copies only what precedes the body. The complex bit set below is what
        // ComponentReader::next demands of every component.
        std::memcpy(c_.get(), &header, offsetof(DgnxElem, body));
        c_->level = uint8_t(header.level | 0x80);
    }
    int values(int type, const int32_t* v, size_t n) {
        start(type);
        // The length field leaves out the first two words: 10 values with 4 attribute words give
        // 38 + 4 - 2 = 40.
        c_->words_to_follow = uint16_t(values_words(n) + size_t(attr_words_) - 2);
        if (n) std::memcpy(c_->body.values.values, v, n * sizeof *v);
        return put_element(c_.get(), 0, false);
    }
    int poles(const int32_t (*p)[3], size_t n) {
        start(DGNX_POLE);
        c_->body.points.num_points = int16_t(n);
        if (n) std::memcpy(c_->body.points.points, p, n * sizeof *p);
        return put_element(c_.get(), 0, false);
    }
    // Splits long boundaries: 400 pairs go out as 151, 151 and 98. All pieces carry the same
    // number, by which read_boundary joins them again.
    int boundary(int number, const DgnxBoundary& b) {
        const size_t total = size_t(b.num_points);
        size_t done = 0;
        do { // an empty boundary is still one element, so that it reads back
            const size_t n = std::min<size_t>(total - done, kPairsPerBoundaryElement);
            start(DGNX_SURFBOU);
            c_->body.surf_boundary.number = int16_t(number);
            c_->body.surf_boundary.num_pairs = int16_t(n);
            if (n) std::memcpy(c_->body.surf_boundary.pairs, b.points + done, n * sizeof *b.points);
            if (const int rc = put_element(c_.get(), 0, false)) return rc;
            done += n;
        } while (done < total);
        return DGNX_OK;
    }

  private:
    void start(int type) {
        c_->type = uint8_t(type);
        // The one record is reused for every component, so the body is cleared to keep values of
        // the previous one out of it.
        std::memset(&c_->body, 0, sizeof c_->body);
    }
    std::unique_ptr<DgnxElem> c_;
    int attr_words_;
};

// The order must match read_curve, which expects the poles even when there are none.
int write_curve(ComponentWriter& w, const DgnxBsplineCurveBody& c) {
    const size_t n = size_t(c.num_poles), k = size_t(c.num_knots);
    if (k != 0)
        if (const int rc = w.values(DGNX_SURFKNO, c.knots, k)) return rc;
    if (const int rc = w.poles(c.poles, n)) return rc;
    return (c.flags & 0x40) ? w.values(DGNX_BSPWEI, c.weights, n) : DGNX_OK;
}

int write_surface(ComponentWriter& w, const DgnxBsplineSurfaceBody& s) {
    const size_t k = size_t(s.u_knots) + size_t(s.v_knots), nu = size_t(s.u_poles);
    if (k != 0)
        if (const int rc = w.values(DGNX_SURFKNO, s.knots, k)) return rc;
    // Numbers run from 1 and differ between neighbours, which is how the reader tells where one
    // boundary ends.
    for (int i = 0; i < s.num_boundaries; ++i)
        if (const int rc = w.boundary(i + 1, *s.boundaries[i])) return rc;
    for (size_t j = 0; j < size_t(s.v_poles); ++j) {
        // Each row is followed at once by its own weights, the interleaving that read_rows
        // expects.
        if (const int rc = w.poles(s.poles + j * nu, nu)) return rc;
        if (s.flags & 0x40)
            if (const int rc = w.values(DGNX_BSPWEI, s.weights + j * nu, nu)) return rc;
    }
    return DGNX_OK;
}

} // namespace

extern "C" {

// All counts, pointers and sizes are checked before the first write, so a record that does not fit
// adds nothing to the file. Types other than the two B-spline headers succeed with nothing
// written.
int DGNXput_complex_data(DgnxElem* record) {
    if (!record) return DGNX_BADARG;
    const int type = record->type & 0x7F;
    if (type != DGNX_BSPCURHDR && type != DGNX_BSPSURHDR) return DGNX_OK;
    if (record->attr_len < 0 || record->attr_len > DGNX_MAX_ATTR_BYTES) return DGNX_BADARG;
    // An odd attribute length is rounded up to whole words: 5 bytes count as 3.
    const Fits fits((record->attr_len + 1) / 2, state().wdata.dimension == 3 ? 3 : 2);
    if (type == DGNX_BSPCURHDR ? !curve_fits(record->body.bsp_curve, fits)
                               : !surface_fits(record->body.bsp_surface, fits))
        return DGNX_BADARG;

    // The caller's record is left as it came; the header goes out with no
    // description words until its components are written.
    auto header = std::make_unique<DgnxElem>(*record);
    if (type == DGNX_BSPCURHDR) {
        header->body.bsp_curve.num_words = 0;
    } else {
        header->body.bsp_surface.num_words = 0;
    }
    // The header's own offset is needed at the end to find its description words again.
    const int32_t start = DGNXget_w_byte_offset();
    if (start < 0) return DGNX_WRITEERR;
    if (const int rc = put_element(header.get(), 0, false)) return rc;
    ComponentWriter w(*record);
    const int rc = type == DGNX_BSPCURHDR ? write_curve(w, record->body.bsp_curve)
                                          : write_surface(w, record->body.bsp_surface);
    // After a failure here the header stays in the output with 0 description words, along with the
    // components written before it.
    if (rc) return rc;
    const int32_t end = DGNXget_w_byte_offset();
    uint8_t words[4];
    // The count covers what follows its own field. That field ends at byte 40 of the header, so 20
    // words are taken off: 1000 bytes written in all give 500 - 20 = 480.
    put_hilo_at(words, 0, (end - start) / 2 - 20);
    return DGNXat_offset_wrt_buf(start + 36, words, 4);
}

} // extern "C"
