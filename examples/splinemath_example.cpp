// A small client of libsplinemath: builds a line, a circular arc and a
// free-form cubic, evaluates the cubic, joins the line and the arc, splits
// the cubic, raises the degree of one piece and prints every curve in the
// library's text form.
#include <splinemath.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// The codes every routine shares (bs_base.h); a routine's own codes are in
// the contract comment of its declaration.
const char* explain(int32_t rc) {
    switch (rc) {
    case BSNOMEMORY:
        return "no memory for a result";
    case BSNOSTKMEMORY:
        return "no scratch memory";
    case BSINARG:
        return "invalid argument or degenerate range";
    case BSINVORDER:
        return "order outside the supported range";
    case BSNULL:
        return "a record or array is null";
    default:
        return "see the routine's declaration";
    }
}

// A failing routine also logs its name and code in the error trace, the
// innermost first: the trace tells which routine inside a call gave up.
void check(int32_t rc, const char* what) {
    if (rc == BSSUCC) return;
    std::fprintf(stderr, "%s failed with code %d: %s\n", what, rc, explain(rc));
    for (int32_t i = 0; i < BSerrcount && i < 100; ++i)
        std::fprintf(stderr, "  trace: %.20s %d\n", BSfile_name[i].name, BSfile_name[i].code);
    std::exit(1);
}

BScurve* new_curve(int16_t order, int32_t poles, BSboolean rational) {
    BScurve* cv = nullptr;
    int32_t rc = 0;
    BSalloccv(order, poles, rational, 0, &cv, &rc);
    check(rc, "BSalloccv");
    return cv;
}

void release(BScurve* cv) {
    int32_t rc = 0;
    BSfreecv(&rc, cv);
}

} // namespace

int main() {
    int32_t rc = 0;

    // A straight line of order 3 (rational, so that it joins the arc).
    const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 0};
    BScurve* line = new_curve(3, 3, TRUE);
    BSlngenord(p0, p1, 3, TRUE, line, &rc);
    check(rc, "BSlngenord");

    // A quarter circle that starts where the line ends.
    const double centre[3] = {2, 1, 0}, end[3] = {3, 1, 0}, normal[3] = {0, 0, 1};
    double unit_normal[3];
    BScurve* arc = new_curve(3, 7, TRUE);
    BSprepcarc(&rc, p1, centre, end, normal, arc, unit_normal, nullptr);
    check(rc, "BSprepcarc");

    // The line and the arc as one curve on [0, 1].
    BScurve* joined = new_curve(3, line->num_poles + arc->num_poles - 1, TRUE);
    BS2cvsto1(&rc, line, arc, joined);
    check(rc, "BS2cvsto1");

    // A free-form cubic.
    BScurve* cubic = new_curve(4, 6, FALSE);
    const double knots[10] = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    const double poles[18] = {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 0, 0, 5, 1, 0};
    cubic->order = 4;
    cubic->num_poles = 6;
    cubic->num_knots = 10;
    cubic->periodic = cubic->non_uniform = cubic->planar = cubic->phy_closed = FALSE;
    BSblkmv(sizeof knots, knots, cubic->knots);
    BSblkmv(sizeof poles, poles, cubic->poles);

    std::printf("cubic: point and first derivative\n");
    for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        double d[6];
        BScveval(cubic, u, 1, d, &rc);
        check(rc, "BScveval");
        std::printf("  u %.2f  P (%.6f, %.6f, %.6f)  P' (%.6f, %.6f, %.6f)\n", u, d[0], d[1], d[2], d[3],
                    d[4], d[5]);
    }

    // Split the cubic in the middle; the call allocates the pieces' arrays.
    BScurve* left = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
    BScurve* right = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
    *left = BScurve{};
    *right = BScurve{};
    const double middle = 0.5;
    const BSboolean planar_test = TRUE;
    BScvsplit(&rc, cubic, &middle, left, right, &planar_test);
    check(rc, "BScvsplit");

    // Raise the left piece to degree 5.
    const int16_t degree = 5;
    BSupthe_deg(&rc, left, &degree);
    check(rc, "BSupthe_deg");

    BSprintbspc(stdout, "joined line and arc", joined, TRUE);
    BSprintbspc(stdout, "left half of the cubic, degree 5", left, TRUE);
    BSprintbspc(stdout, "right half of the cubic", right, FALSE);

    for (BScurve* cv : {line, arc, joined, cubic, left, right})
        release(cv);
    return 0;
}
