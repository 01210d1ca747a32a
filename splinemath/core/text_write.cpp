// Writers of the text form: labelled for people, compact for the readers.
#include "splinemath/bs_text.h"

#include "core/detail.h"
#include "core/text_io.h"

#include <cstdarg>

using splinemath::detail::CLocaleScope;

namespace {

// Writes curve and surface records as text, either labelled or in the bare form that BSreadcv and
// BSreadsf take. A record is checked first, so one that fails gives FALSE before a character is
// written. One TextOut then carries the stream, the labelled choice and an error flag through the
// whole dump, and that flag becomes the result. The order of the fields must stay in step with the
// readers, which expect the keywords in a fixed sequence. The console variants ask for a file name
// and write the bare form there.
constexpr long long kMaxCurvePoles = 1000000;
constexpr long long kMaxSurfacePoles = 100000000;
constexpr int kMaxBoundaries = 10000;

// A null file means standard error. A failed write does not stop the output; it is remembered
// until ok() is asked at the end.
class TextOut {
  public:
    TextOut(FILE* file, BSboolean labelled) : f_(file ? file : stderr), labelled_(labelled != 0) {}

    // The format string is argument 2 for the attribute because the hidden this pointer is
    // argument 1.
    __attribute__((format(printf, 2, 3))) void put(const char* format, ...) {
        va_list args;
        va_start(args, format);
        if (std::vfprintf(f_, format, args) < 0) ok_ = false;
        va_end(args);
    }

    bool labelled() const { return labelled_; }
    bool ok() const { return ok_; }

    void flag(const char* key, BSboolean value) {
        // The bare form needs digits, since the readers parse flags as integers; any nonzero value
        // is written as 1.
        const char* text = labelled_ ? (value ? "TRUE" : "FALSE") : (value ? "1" : "0");
        put("%s %s\n", key, text);
    }

    // Points of dim coordinates, one coordinate a line; labelled points are
    // bracketed as "label[index] ( ... )". index < 0 numbers them from 0.
    // With weights each point is divided by its weight.
    void points(const char* label, const double* p, long long count, int dim, const double* weights,
                long long index = -1) {
        for (long long i = 0; i < count; ++i) {
            // The blank line only separates points; the readers skip it as white space.
            if (i > 0) put("\n");
            if (labelled_) put("%s[%lld] %s", label, index < 0 ? i : index, "(");
            for (int k = 0; k < dim; ++k)
                put(" %20.15le\n", weights ? p[dim * i + k] / weights[i] : p[dim * i + k]);
            if (labelled_) put(")");
        }
    }

    void values(const char* label, const double* v, long long count) {
        // Stays empty in the bare form, so only the number is printed.
        char text[40] = "";
        for (long long i = 0; i < count; ++i) {
            if (labelled_) std::snprintf(text, sizeof text, "%s[%lld]", label, i);
            put("%s %20.15le\n", text, v[i]);
        }
    }

    void poles_and_weights(const double* poles, const double* weights, long long count, BSboolean rational) {
        // The poles go out as stored, already multiplied by their weights when the record is
        // rational.
        points("pole", poles, count, 3, nullptr);
        if (rational) {
            // This keyword tells the readers that the poles above are weighted. They then drop the
            // divided copy that follows and do not multiply by the weights again.
            put("unweighted poles\n");
            points("pole", poles, count, 3, weights);
        }
        flag("rational", rational);
        if (rational) values("weight", weights, count);
    }

  private:
    FILE* f_;
    bool labelled_;
    bool ok_ = true;
};

bool valid_curve(const BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots) return false;
    if (cv->order < 2 || cv->num_poles < cv->order || cv->num_poles > kMaxCurvePoles) return false;
    if (cv->rational && !cv->weights) return false;
    // A curve of order 4 with 7 poles must have 11 knots; the readers insist on the same sum.
    if (cv->num_knots != cv->order + cv->num_poles) return false;
    if (cv->num_boundaries < 0 || cv->num_boundaries > kMaxBoundaries) return false;
    return cv->num_boundaries == 0 || cv->boundaries;
}

bool valid_surface(const BSsurface* sf) {
    if (!sf || !sf->poles || !sf->u_knots || !sf->v_knots) return false;
    if (sf->u_order < 2 || sf->v_order < 2) return false;
    if (sf->u_num_poles < sf->u_order || sf->v_num_poles < sf->v_order) return false;
    // Widened before the multiplication, as 100000 by 100000 poles would overflow 32 bits.
    if (static_cast<long long>(sf->u_num_poles) * sf->v_num_poles > kMaxSurfacePoles) return false;
    if (sf->rational && !sf->weights) return false;
    if (sf->u_num_knots != sf->u_order + sf->u_num_poles || sf->v_num_knots != sf->v_order + sf->v_num_poles)
        return false;
    if (sf->num_boundaries < 0 || sf->num_boundaries > kMaxBoundaries) return false;
    if (sf->num_boundaries > 0 && !sf->boundaries) return false;
    for (int i = 0; i < sf->num_boundaries; ++i) {
        const BSboundary& b = sf->boundaries[i];
        // A boundary without points may have a null pointer, since nothing is read through it.
        if (b.num_points < 0 || (b.num_points > 0 && !b.points)) return false;
    }
    return true;
}

// Read the file name of a console dump and open it for writing; null, with
// the reason on standard error, when that is not possible.
FILE* open_console_file() {
    std::fputs("file name?\n", stdout);
    std::fflush(stdout);
    char name[4096];
    int n = 0, c;
    do
        c = std::getchar();
    while (c != EOF && splinemath::detail::text_space(c));
    // The name ends at the first white space, so it cannot contain blanks.
    for (; c != EOF && !splinemath::detail::text_space(c); c = std::getchar()) {
        if (n == static_cast<int>(sizeof name) - 1) {
            // The rest of the long name is consumed, so that the next prompt does not take it for
            // an answer.
            while (c != EOF && !splinemath::detail::text_space(c))
                c = std::getchar();
            std::fputs("*** file name too long, nothing written ***\n", stderr);
            return nullptr;
        }
        name[n++] = static_cast<char>(c);
    }
    name[n] = '\0';
    if (n == 0) {
        std::fputs("*** no file name, nothing written ***\n", stderr);
        return nullptr;
    }
    // Mode "w" empties a file that already exists.
    FILE* f = std::fopen(name, "w");
    if (!f) std::fprintf(stderr, "*** cannot open \"%s\", nothing written ***\n", name);
    return f;
}

} // namespace

// The last parameter is ignored. A null name is printed as an empty one, and only the labelled
// form shows the name.
BSboolean BSwrbscvwhx(FILE* file, const char* name, const BScurve* curve, BSboolean labelled, int32_t) {
    if (!valid_curve(curve)) return FALSE;
    CLocaleScope c_locale;
    TextOut out(file, labelled);
    if (!name) name = "";
    if (out.labelled()) out.put("\n\n\"%s\":\n", name);
    out.put("BScurve\n");
    out.put("order %d\n", curve->order);
    out.flag("periodic", curve->periodic);
    out.flag("non_uniform", curve->non_uniform);
    out.put("num_poles %ld\n", static_cast<long>(curve->num_poles));
    out.poles_and_weights(curve->poles, curve->weights, curve->num_poles, curve->rational);
    out.put("num_knots %ld\n", static_cast<long>(curve->num_knots));
    out.values("knot", curve->knots, curve->num_knots);
    out.flag("planar", curve->planar);
    out.flag("phy_closed", curve->phy_closed);
    out.put("num_boundaries %d\n", curve->num_boundaries);
    // Each curve boundary is a pair of numbers, which is why the reader drops two values per
    // boundary.
    out.points("boundary", curve->boundaries, curve->num_boundaries, 2, nullptr);
    if (out.labelled()) out.put("\n\nEnd of curve \"%s\"\n", name);
    return out.ok() ? TRUE : FALSE;
}

BSboolean BSwrbssfwhx(FILE* file, const char* name, const BSsurface* surface, BSboolean labelled, int32_t) {
    if (!valid_surface(surface)) return FALSE;
    CLocaleScope c_locale;
    TextOut out(file, labelled);
    if (!name) name = "";
    const BSsurface& sf = *surface;
    if (out.labelled()) out.put("\n\n\"%s\":\n", name);
    out.put("BSsurface\n");
    out.put("u_order %d\nv_order %d\n", sf.u_order, sf.v_order);
    out.flag("u_periodic", sf.u_periodic);
    out.flag("v_periodic", sf.v_periodic);
    out.flag("u_non_uniform", sf.u_non_uniform);
    out.flag("v_non_uniform", sf.v_non_uniform);
    out.put("u_num_poles %ld\n", static_cast<long>(sf.u_num_poles));
    out.put("v_num_poles %ld\n", static_cast<long>(sf.v_num_poles));
    // The pole grid is written as one flat run of u times v points in storage order, with no mark
    // between rows.
    out.poles_and_weights(sf.poles, sf.weights, static_cast<long long>(sf.u_num_poles) * sf.v_num_poles,
                          sf.rational);
    out.put("u_num_knots %ld\n", static_cast<long>(sf.u_num_knots));
    out.values("knot", sf.u_knots, sf.u_num_knots);
    out.put("v_num_knots %ld\n", static_cast<long>(sf.v_num_knots));
    out.values("knot", sf.v_knots, sf.v_num_knots);
    out.flag("planar", sf.planar);
    out.flag("u_phy_closed", sf.u_phy_closed);
    out.flag("v_phy_closed", sf.v_phy_closed);
    out.flag("pos_orient", sf.pos_orient);
    out.flag("on_off", sf.on_off);
    out.put("num_boundaries %d\n", sf.num_boundaries);
    for (int i = 0; i < sf.num_boundaries; ++i) {
        // The index is part of the format: the surface reader refuses a boundary whose number is
        // not its position, counted from 0.
        out.put("boundary %d num_points %d\n", i, sf.boundaries[i].num_points);
        // Passing i labels each point with its boundary, so all points of boundary 2 read
        // boundary[2].
        out.points("boundary", sf.boundaries[i].points, sf.boundaries[i].num_points, 2, nullptr, i);
    }
    if (out.labelled()) out.put("\n\nEnd of surface \"%s\"\n", name);
    return out.ok() ? TRUE : FALSE;
}

BSboolean BSprintbspc(FILE* file, const char* name, const BScurve* curve, BSboolean labelled) {
    return BSwrbscvwhx(file, name, curve, labelled, 0);
}

BSboolean BSprintbsps(FILE* file, const char* name, const BSsurface* surface, BSboolean labelled) {
    return BSwrbssfwhx(file, name, surface, labelled, 0);
}

// The file is opened before the curve is checked, so a curve that fails the check leaves an empty
// file. The result of the write is not passed on.
void BSprtbspcv(const BScurve* curve) {
    if (FILE* f = open_console_file()) {
        BSwrbscvwhx(f, "", curve, FALSE, 0);
        std::fclose(f);
    }
}

// Works as BSprtbspcv does, for a surface; the file is closed whether or not the write succeeded.
void BSprtbspsf(const BSsurface* surface) {
    if (FILE* f = open_console_file()) {
        BSwrbssfwhx(f, "", surface, FALSE, 0);
        std::fclose(f);
    }
}
