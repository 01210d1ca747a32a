// Offsets of compound chains against OpenCASCADE's wire offsets and closed
// forms: closed profiles of lines and arcs, per-element distances,
// fillets, the loop stage and the checks on entry.
#include "support/chain_profiles.h"
#include "support/offset_checks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

using namespace splinemath_test;

namespace {

// BScmpcvoffl with the checks every call must pass: the tolerance table
// bitwise unchanged, no slot past 2n + 1 written, the inputs unchanged.
void run(const Chain& ch, const ChainCall& call, ChainResult& r) {
    const auto tol = tolerance_table();
    std::vector<CurveSnapshot> before;
    for (BScurve* c : ch.pointers())
        before.emplace_back(c);
    r.out.push_back(reinterpret_cast<BScurve*>(&r));
    r.src.push_back(-12345);
    offset_chain(ch.pointers(), call, r);
    EXPECT_EQ(tolerance_table(), tol);
    EXPECT_EQ(r.out.back(), reinterpret_cast<BScurve*>(&r)) << "slot 2n + 1 written";
    EXPECT_EQ(r.src.back(), -12345);
    r.out.pop_back();
    r.src.pop_back();
    for (int i = 0; i < ch.size(); ++i)
        before[i].expect_same(ch[i]);
    if (r.rc == 0 || r.rc == 47) {
        for (int i = r.num_out; i < static_cast<int>(r.out.size()); ++i)
            EXPECT_EQ(r.out[i], nullptr);
    }
}

std::vector<double> end_point(const BScurve* cv, bool at_end) {
    return point_of(cv, at_end ? end_of(cv) : start_of(cv));
}

double gap(const std::vector<double>& a, const std::vector<double>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The pieces run end to start in order, the last back to the first when
// closed.
void expect_connected(const ChainResult& r, bool closed) {
    for (int i = 0; i + 1 < r.num_out; ++i)
        EXPECT_LT(gap(end_point(r.out[i], true), end_point(r.out[i + 1], false)), 1e-6) << "junction " << i;
    if (closed && r.num_out > 0) {
        EXPECT_LT(gap(end_point(r.out[r.num_out - 1], true), end_point(r.out[0], false)), 1e-6) << "seam";
    }
}

// Dense samples of OpenCASCADE's offset of the closed profile by d
// (outwards for d > 0), edge after edge.
std::vector<std::vector<double>> occt_offset(const double* start, const std::vector<Step>& steps, double d,
                                             GeomAbs_JoinType join) {
    BRepBuilderAPI_MakeWire wire;
    gp_Pnt p(start[0], start[1], 0);
    for (const Step& s : steps) {
        const gp_Pnt q(s.to[0], s.to[1], 0);
        if (s.arc)
            wire.Add(
                BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p, gp_Pnt(s.mid[0], s.mid[1], 0), q).Value()));
        else
            wire.Add(BRepBuilderAPI_MakeEdge(p, q));
        p = q;
    }
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true);
    BRepOffsetAPI_MakeOffset off(face, join);
    off.Perform(d);
    std::vector<std::vector<double>> out;
    if (!off.IsDone()) return out;
    for (TopExp_Explorer ex(off.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
        BRepAdaptor_Curve c(TopoDS::Edge(ex.Current()));
        for (int i = 0; i <= 200; ++i) {
            const gp_Pnt x = c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 200);
            out.push_back({x.X(), x.Y(), x.Z()});
        }
    }
    return out;
}

// The distance from p to the nearest of the polylines (each a run of
// points; dense enough that chords lie far within offset_tol of the
// curves they sample).
double to_polylines(const std::vector<std::vector<std::vector<double>>>& lines, const double* p) {
    double best = INFINITY;
    for (const auto& pts : lines)
        for (size_t k = 0; k + 1 < pts.size(); ++k) {
            const auto& a = pts[k];
            const auto& b = pts[k + 1];
            const double ex = b[0] - a[0], ey = b[1] - a[1], l2 = ex * ex + ey * ey;
            const double t =
                l2 > 0 ? std::clamp(((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, std::hypot(p[0] - a[0] - t * ex, p[1] - a[1] - t * ey));
        }
    return best;
}

std::vector<std::vector<std::vector<double>>> polylines(const ChainResult& r, int n) {
    std::vector<std::vector<std::vector<double>>> out;
    for (int i = 0; i < r.num_out; ++i)
        out.push_back(offset_samples(r.out[i], n));
    return out;
}

struct Profile {
    const char* name;
    double start[2];
    std::vector<Step> steps;
};

std::vector<Profile> profiles() {
    const double s = std::sqrt(0.5);
    std::vector<Profile> out{
        {"rectangle", {0, 0}, rectangle(0, 0, 4, 2)},
        {"slot", {0, 0}, {{{4, 0}}, {{4, 2}, true, {5, 1}}, {{0, 2}}, {{0, 0}, true, {-1, 1}}}},
        {"L shape", {0, 0}, {{{4, 0}}, {{4, 1}}, {{1, 1}}, {{1, 3}}, {{0, 3}}, {{0, 0}}}},
        {"rounded rectangle", {1, 0}, rounded_rectangle(0, 0, 5, 3, 1)},
        {"arc and lines",
         {0, 0},
         {{{3, 0}},
          {{3 + 2 * s, 2 * s}, true, {3 + 2 * std::sin(M_PI / 8), 2 - 2 * std::cos(M_PI / 8)}},
          {{0, 3}},
          {{0, 0}}}},
    };
    Profile star{"star", {0, 0}, {}};
    std::vector<std::vector<double>> pts;
    for (int i = 0; i < 10; ++i) {
        const double a = M_PI / 2 + i * M_PI / 5, rad = i % 2 ? 1.2 : 3.0;
        pts.push_back({rad * std::cos(a), rad * std::sin(a)});
    }
    star.start[0] = pts[0][0], star.start[1] = pts[0][1];
    for (int i = 1; i <= 10; ++i)
        star.steps.push_back({{pts[i % 10][0], pts[i % 10][1]}});
    out.push_back(star);
    return out;
}

TEST(ChainOffset, ClosedProfilesAgreeWithOpenCascade) {
    // Both sides, sharp and rounded corners, loops cut (mode 2); sampled
    // both ways: our pieces against OpenCASCADE's edges and back.
    const double tol = BSparameters[BSTOLOFFSET];
    for (const Profile& pr : profiles()) {
        const Chain ch(pr.start, pr.steps);
        for (double d : {0.25, -0.2}) {
            for (int16_t mode : {0, 1}) {
                SCOPED_TRACE(testing::Message() << pr.name << " d " << d << " corner mode " << mode);
                ChainCall call;
                call.distances = {std::fabs(d)};
                call.side = d > 0 ? 1 : 0; // counter-clockwise: side +1 is outwards
                call.corner_mode = mode;
                call.loop_mode = 2;
                ChainResult r(ch.size());
                run(ch, call, r);
                ASSERT_EQ(r.rc, 0);
                expect_connected(r, true);
                for (int i = 0; i < r.num_out; ++i)
                    EXPECT_TRUE(r.src[i] >= 0 ? r.src[i] < ch.size() : r.src[i] <= -61 && r.src[i] >= -64)
                        << r.src[i];
                const auto theirs =
                    occt_offset(pr.start, pr.steps, d, mode ? GeomAbs_Arc : GeomAbs_Intersection);
                ASSERT_FALSE(theirs.empty());
                std::vector<std::vector<std::vector<double>>> edges;
                for (size_t e = 0; e < theirs.size(); e += 201)
                    edges.emplace_back(theirs.begin() + e, theirs.begin() + e + 201);
                const auto ours = polylines(r, 400);
                double worst = 0.0;
                for (const auto& p : theirs)
                    worst = std::max(worst, to_polylines(ours, p.data()));
                EXPECT_LT(worst, tol) << "OpenCASCADE's offset strays from ours";
                worst = 0.0;
                for (const auto& line : polylines(r, 40))
                    for (const auto& p : line)
                        worst = std::max(worst, to_polylines(edges, p.data()));
                EXPECT_LT(worst, tol) << "our offset strays from OpenCASCADE's";
            }
        }
    }
}

TEST(ChainOffset, GrownRectangleHasExactCornersOrArcsAboutThem) {
    const double start[2] = {0, 0};
    const Chain ch(start, rectangle(0, 0, 4, 2));
    const double d = 0.5;
    const double corners[4][2] = {{4 + d, -d}, {4 + d, 2 + d}, {-d, 2 + d}, {-d, -d}};
    ChainCall call;
    call.distances = {d};
    ChainResult sharp(4);
    run(ch, call, sharp);
    ASSERT_EQ(sharp.rc, 0);
    ASSERT_EQ(sharp.num_out, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sharp.src[i], i);
        const auto e = end_point(sharp.out[i], true);
        EXPECT_NEAR(e[0], corners[i][0], 1e-12);
        EXPECT_NEAR(e[1], corners[i][1], 1e-12);
        const auto s = end_point(sharp.out[(i + 1) % 4], false);
        EXPECT_NEAR(s[0], corners[i][0], 1e-12);
        EXPECT_NEAR(s[1], corners[i][1], 1e-12);
    }
    call.corner_mode = 1;
    ChainResult round(4);
    run(ch, call, round);
    ASSERT_EQ(round.rc, 0);
    ASSERT_EQ(round.num_out, 8);
    const double input[4][2] = {{4, 0}, {4, 2}, {0, 2}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(round.src[2 * i], i);
        EXPECT_EQ(round.src[2 * i + 1], -63);
        BScurve* arc = round.out[2 * i + 1];
        for (int k = 0; k <= 8; ++k) {
            const auto p = point_of(arc, start_of(arc) + (end_of(arc) - start_of(arc)) * k / 8);
            EXPECT_NEAR(std::hypot(p[0] - input[i][0], p[1] - input[i][1]), d, 1e-12);
        }
    }
    expect_connected(round, true);
}

} // namespace

namespace {

// The largest |distance to the element - d| over the inner 80% of a
// piece (its ends may be trimmed or extended against a neighbour).
double off_distance(BScurve* piece, BScurve* element, double d) {
    double worst = 0.0;
    const double a = start_of(piece), b = end_of(piece);
    for (int k = 1; k < 20; ++k) {
        const double t = a + (b - a) * (0.1 + 0.8 * k / 20.0);
        const auto p = point_of(piece, t);
        double u = 0, foot[3], dist = 0;
        int32_t rc = 0;
        BSmdstptcv(element, p.data(), &u, foot, &dist, &rc);
        worst = std::max(worst, std::fabs(dist - d));
    }
    return worst;
}

TEST(ChainOffset, EachElementAtItsOwnDistance) {
    // A rectangle of two distances (sharp and rounded), and an open chain
    // whose smooth corner steps from one distance to another.
    const double tol = BSparameters[BSTOLOFFSET];
    const double start[2] = {0, 0};
    const Chain rect(start, rectangle(0, 0, 4, 2));
    const Chain line(start, {{{2, 0}}, {{4, 0}}, {{6, 1}}});
    struct Case {
        const Chain* ch;
        std::vector<double> d;
        int16_t closed, mode;
    } cases[] = {{&rect, {0.3, 0.6, 0.3, 0.6}, 1, 0},
                 {&rect, {0.3, 0.6, 0.2, 0.4}, 1, 1},
                 {&line, {0.3, 0.6, 0.6}, 0, 0},
                 {&line, {0.6, 0.2, 0.4}, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch->size() << " elements, mode " << c.mode);
        ChainCall call;
        call.distances = c.d;
        call.kinds.assign(c.d.size(), 51);
        call.closed = c.closed;
        call.corner_mode = c.mode;
        ChainResult r(c.ch->size());
        run(*c.ch, call, r);
        ASSERT_EQ(r.rc, 0);
        expect_connected(r, c.closed);
        int seen = 0;
        for (int i = 0; i < r.num_out; ++i) {
            if (r.src[i] < 0) {
                EXPECT_TRUE(r.src[i] == -61 || r.src[i] == -63 || r.src[i] == -64 || r.src[i] == -62)
                    << r.src[i];
                continue;
            }
            ++seen;
            EXPECT_LT(off_distance(r.out[i], (*c.ch)[r.src[i]], c.d[r.src[i]]), tol) << "piece " << i;
        }
        EXPECT_EQ(seen, c.ch->size());
    }
}

TEST(ChainOffset, TransitionRunsLinearlyBetweenItsNeighbours) {
    // Lines along the x axis: a transition between 0.2 and 0.6 lies at
    // 0.2 + 0.4 s / 2 from it, s the arc length from its start; at the
    // start of an open chain it starts from its own distance (0.2) and
    // runs to the next element's (0.5).
    const double tol = BSparameters[BSTOLOFFSET];
    const double start[2] = {0, 0};
    const Chain ch(start, {{{2, 0}}, {{4, 0}}, {{6, 0}}});
    for (int first : {0, 1}) {
        ChainCall call;
        call.distances = {0.2, 0.5, 0.6};
        call.kinds = {first ? 53 : 51, first ? 51 : 53, 51};
        call.closed = 0;
        ChainResult r(3);
        run(ch, call, r);
        ASSERT_EQ(r.rc, 0);
        expect_connected(r, false);
        for (int i = 0; i < r.num_out; ++i) {
            BScurve* pc = r.out[i];
            for (int k = 1; k < 20; ++k) {
                const auto p =
                    point_of(pc, start_of(pc) + (end_of(pc) - start_of(pc)) * (0.05 + 0.9 * k / 20));
                double want = 0.6;
                if (r.src[i] == 1) want = first ? 0.5 : 0.2 + 0.4 * (p[0] - 2) / 2;
                if (r.src[i] == 0) want = first ? 0.2 + 0.3 * p[0] / 2 : 0.2;
                if (r.src[i] < 0 || (r.src[i] == 2 && p[0] < 4.05)) continue; // the step
                EXPECT_NEAR(-p[1], want, tol) << "piece " << i << " at x " << p[0];
            }
        }
    }
}

// A rounded rectangle's offset with its arcs as fillets: each rebuilt
// fillet has the input radius r, and its centre lies r from both offset
// lines (closed form: the corner's centre moved by d along both normals of
// the lines... the fillet of radius r in the grown corner).
TEST(ChainOffset, FilletsAreRebuiltArcsOfTheirRadius) {
    const double start[2] = {1, 0}, r = 1.0, d = 0.5;
    const double x0 = 0, y0 = 0, x1 = 5, y1 = 3;
    for (int rotate : {0, 1}) {
        auto steps = rounded_rectangle(x0, y0, x1, y1, r);
        double from[2] = {start[0], start[1]};
        if (rotate) {
            // Start with the last fillet (a closed chain beginning with a
            // fillet): the pieces must come back in chain order.
            from[0] = steps[6].to[0], from[1] = steps[6].to[1];
            std::rotate(steps.begin(), steps.begin() + 7, steps.end());
        }
        const Chain ch(from, steps);
        for (int16_t mode : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "rotated " << rotate << " mode " << mode);
            ChainCall call;
            call.distances = {d, d, d, d, d, d, d, d};
            call.kinds.clear();
            for (int i = 0; i < 8; ++i)
                call.kinds.push_back((i % 2 == 1) != (rotate == 1) ? 52 : 51);
            call.corner_mode = mode;
            ChainResult res(8);
            run(ch, call, res);
            ASSERT_EQ(res.rc, 0);
            ASSERT_EQ(res.num_out, 8);
            expect_connected(res, true);
            const double centres[4][2] = {{x1 - r + d, y0 + r - d},
                                          {x1 - r + d, y1 - r + d},
                                          {x0 + r - d, y1 - r + d},
                                          {x0 + r - d, y0 + r - d}};
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(res.src[i], i) << "chain order";
                if (call.kinds[i] != 52) continue;
                const int corner = rotate ? (i == 0 ? 3 : (i - 1) / 2) : i / 2;
                BScurve* f = res.out[i];
                for (int k = 0; k <= 10; ++k) {
                    const auto p = point_of(f, start_of(f) + (end_of(f) - start_of(f)) * k / 10);
                    EXPECT_NEAR(std::hypot(p[0] - centres[corner][0], p[1] - centres[corner][1]), r, 1e-9)
                        << "fillet " << i;
                }
            }
        }
    }
}

TEST(ChainOffset, NonArcFilletIsMovedByTheCornerDisplacement) {
    // Lines into and out of a corner at (5, 0) joined by a cubic; offset by
    // 0.3 outwards the corner moves to (5.3, -0.3), and the cubic with it.
    Chain ch;
    const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, c[3] = {5, 1, 0}, e[3] = {5, 4, 0};
    ch.add_line(a, b);
    ch.add(std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                                        std::vector<double>{4, 0, 0, 4.5, 0, 0, 5, 0.5, 0, 5, 1, 0}));
    ch.add_line(c, e);
    ChainCall call;
    call.distances = {0.3, 0.3, 0.3};
    call.kinds = {51, 52, 51};
    call.closed = 0;
    ChainResult r(3);
    run(ch, call, r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.num_out, 3);
    EXPECT_EQ(r.src[1], 1);
    const double poles[4][2] = {{4, 0}, {4.5, 0}, {5, 0.5}, {5, 1}};
    ASSERT_EQ(r.out[1]->num_poles, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(r.out[1]->poles[3 * k], poles[k][0] + 0.3, 1e-12);
        EXPECT_NEAR(r.out[1]->poles[3 * k + 1], poles[k][1] - 0.3, 1e-12);
    }
    expect_connected(r, false);
}

TEST(ChainOffset, EntryChecks) {
    const double start[2] = {0, 0};
    const Chain rect(start, rectangle(0, 0, 4, 2));
    const double tol = BSparameters[BSTOLDIST];
    struct Case {
        const char* what;
        std::vector<double> d;
        std::vector<int32_t> kinds;
        int16_t closed;
        int32_t rc;
    } cases[] = {
        {"kind 50", {1.0}, {50}, 1, -2},
        {"negative distance", {-1.0}, {51}, 1, -2},
        {"one negative distance", {1.0, -1.0, 1.0, 1.0}, {51, 51, 51, 51}, 1, -2},
        {"open, fillet first", {1.0, 1.0, 1.0, 1.0}, {52, 51, 51, 51}, 0, -6},
        {"open, fillet last", {1.0, 1.0, 1.0, 1.0}, {51, 51, 51, 52}, 0, -6},
        {"closed, two fillets first", {1.0, 1.0, 1.0, 1.0}, {52, 52, 51, 51}, 1, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChainCall call;
        call.distances = c.d;
        call.kinds = c.kinds;
        call.closed = c.closed;
        ChainResult r(4);
        run(rect, call, r);
        EXPECT_EQ(r.rc, c.rc);
    }
    {
        // Two transitions alone.
        const Chain two(start, {{{2, 0}}, {{2, 2}}});
        ChainCall call;
        call.kinds = {53};
        call.closed = 0;
        ChainResult r(2);
        run(two, call, r);
        EXPECT_EQ(r.rc, -6);
        // One element.
        ChainResult one(1);
        BScurve* c0 = two[0];
        offset_chain({c0}, call, one);
        EXPECT_EQ(one.rc, -2);
        EXPECT_EQ(one.num_out, 0);
    }
    // Small distances give copies.
    for (const auto& d : std::vector<std::vector<double>>{{0.5 * tol}, {tol, tol, tol, tol}}) {
        ChainCall call;
        call.distances = d;
        call.kinds.assign(d.size(), 51);
        ChainResult r(4);
        run(rect, call, r);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.num_out, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(r.src[i], i);
            expect_same_curve(r.out[i], rect[i]);
        }
    }
    {
        // One distance of exactly dist_tol is offset (two lines in line).
        const Chain straight(start, {{{2, 0}}, {{4, 0}}});
        ChainCall call;
        call.distances = {tol};
        call.closed = 0;
        ChainResult r(2);
        run(straight, call, r);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.num_out, 2);
        const auto p = point_of(r.out[0], 0.5 * (start_of(r.out[0]) + end_of(r.out[0])));
        EXPECT_NEAR(p[1], -tol, 1e-12);
    }
}

TEST(ChainOffset, DegenerateElementYieldsNoPiece) {
    Chain ch;
    const double p[4][3] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
    ch.add_line(p[0], p[1]);
    ch.add(std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                        std::vector<double>{4, 0, 0, 4, 0, 0}));
    ch.add_line(p[1], p[2]);
    ch.add_line(p[2], p[3]);
    ch.add_line(p[3], p[0]);
    ChainCall call;
    call.distances = {0.5};
    ChainResult r(5);
    run(ch, call, r);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.num_out, 4);
    const int32_t want[4] = {0, 2, 3, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.src[i], want[i]);
}

} // namespace

namespace {

// Two 3 x 3 boxes joined by a neck 0.4 wide, counter-clockwise, from
// vertex `first`.
Chain dumbbell(int first) {
    const double v[12][2] = {{0, 0}, {3, 0}, {3, 1.3}, {4, 1.3}, {4, 0}, {7, 0},
                             {7, 3}, {4, 3}, {4, 1.7}, {3, 1.7}, {3, 3}, {0, 3}};
    Chain ch;
    for (int i = 0; i < 12; ++i) {
        const double* a = v[(first + i) % 12];
        const double* b = v[(first + i + 1) % 12];
        const double p[3] = {a[0], a[1], 0}, q[3] = {b[0], b[1], 0};
        ch.add_line(p, q);
    }
    return ch;
}

double to_chain(const Chain& ch, const std::vector<double>& p) {
    double best = INFINITY;
    for (int i = 0; i < ch.size(); ++i) {
        double u = 0, foot[3], d = 0;
        int32_t rc = 0;
        BSmdstptcv(ch[i], p.data(), &u, foot, &d, &rc);
        best = std::min(best, d);
    }
    return best;
}

TEST(ChainOffset, LoopsOfANarrowNeckAreCutAway) {
    // Inwards by 0.3 the neck's offsets cross: what is kept lies at least
    // 0.3 from the profile and on the uncut pieces; loop mode 1 returns
    // the inner loops, mode 2 only counts them. Starting on the neck, the
    // offset begins inside a loop and is restarted.
    const double d = 0.3, tol = BSparameters[BSTOLOFFSET];
    for (int first : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        const Chain ch = dumbbell(first);
        ChainCall call;
        call.distances = {d};
        call.side = 0;
        ChainResult uncut(12);
        run(ch, call, uncut);
        ASSERT_EQ(uncut.rc, 0);
        int32_t loops_seen = -1;
        for (int16_t mode : {2, 1}) {
            SCOPED_TRACE(testing::Message() << "first vertex " << first << " loop mode " << mode);
            call.loop_mode = mode;
            ChainResult r(12);
            run(ch, call, r);
            ASSERT_TRUE(r.rc == 0 || r.rc == 47) << r.rc;
            ASSERT_GT(r.num_out, 0);
            EXPECT_GT(r.num_loops, 0);
            if (loops_seen >= 0) {
                EXPECT_EQ(r.num_loops, loops_seen);
            }
            loops_seen = r.num_loops;
            for (int i = 0; i < r.num_out; ++i) {
                for (const auto& p : offset_samples(r.out[i], 40)) {
                    EXPECT_GT(to_chain(ch, p), d - tol) << "a loop left in piece " << i;
                    // On the uncut piece of the same source.
                    double best = INFINITY;
                    for (int j = 0; j < uncut.num_out; ++j) {
                        if (uncut.src[j] != r.src[i]) continue;
                        double u = 0, foot[3], dist = 0;
                        int32_t rc = 0;
                        BSmdstptcv(uncut.out[j], p.data(), &u, foot, &dist, &rc);
                        best = std::min(best, dist);
                    }
                    EXPECT_LT(best, 1e-12) << "piece " << i << " src " << r.src[i];
                }
            }
            if (mode == 2) {
                for (int i = 0; i < 25; ++i) {
                    EXPECT_EQ(r.loops[i], nullptr);
                    EXPECT_EQ(r.loop_counts[i], -1000);
                }
            } else {
                int total = 0;
                for (int i = 0; i < r.num_loops; ++i)
                    total += r.loop_counts[i];
                EXPECT_GT(total, 0);
                for (int i = 0; i < total; ++i) {
                    ASSERT_NE(r.loops[i], nullptr);
                    EXPECT_TRUE(r.loop_src[i] >= 0 && r.loop_src[i] < 12) << r.loop_src[i];
                    // A loop lies nearer the profile than the offset.
                    const auto p = point_of(r.loops[i], 0.5 * (start_of(r.loops[i]) + end_of(r.loops[i])));
                    EXPECT_LT(to_chain(ch, p), d + tol);
                }
                EXPECT_EQ(r.loops[total], nullptr);
            }
        }
    }
}

} // namespace

namespace {

std::vector<double> cart(const BScurve* cv, int k) {
    const double w = cv->rational ? cv->weights[k] : 1.0;
    return {cv->poles[3 * k] / w, cv->poles[3 * k + 1] / w, cv->poles[3 * k + 2] / w};
}

void expect_point(const std::vector<double>& p, double x, double y, double tol = 1e-12) {
    EXPECT_NEAR(p[0], x, tol);
    EXPECT_NEAR(p[1], y, tol);
}

const double kUp[3] = {0, 0, 1};

TEST(ChainCorners, SmoothCornerKeepsOrSnaps) {
    for (double gap : {0.0, 0.5}) {
        CornerFixture f(0, gap);
        int32_t rc = 0;
        BScmpmrgoff(f.offsets[0], f.offsets[1], 1.0, 1.0, 7, &f.pending_trim, f.pending_point, &f.count,
                    f.src.data(), f.dist.data(), &f.r[0], &f.r[1], &f.r[2], &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(f.count, 2);
        EXPECT_EQ(f.src[1], 7);
        EXPECT_EQ(f.r[2], nullptr);
        // Equal distances: the last piece's end pole moves onto the next start.
        expect_point(cart(f.r[0], 1), 4 + gap, -1);
        expect_same_curve(f.r[1], f.offsets[1]);
    }
}

TEST(ChainCorners, InsideCornerTrimsOrSwallowsTheLastPiece) {
    {
        // First corner (no piece before the last): trimmed at (3, -1).
        CornerFixture f(-1);
        int32_t rc = 0;
        BScmpintoff(nullptr, f.offsets[0], f.offsets[1], 3, 0.0, 1.0, 1.0, 1, &f.count, f.src.data(),
                    f.dist.data(), &f.pending_trim, f.pending_point, &f.r[0], &f.r[1], &f.r[2], &f.r[3], &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(f.r[0], nullptr);
        expect_point(cart(f.r[1], f.r[1]->num_poles - 1), 3, -1);
        expect_point(cart(f.r[2], 0), 3, -1);
        EXPECT_EQ(f.count, 2);
    }
    {
        // A short last piece that the new offset does not reach, the piece
        // before it crossing the new one: the last piece becomes a 2-pole
        // point curve at the crossing.
        Chain pcs;
        const double p0[3] = {0, -1, 0}, p1[3] = {3.5, -1, 0}, l0[3] = {3.5, -1, 0}, l1[3] = {3.6, -1.2, 0};
        const double n0[3] = {3, 0, 0}, n1[3] = {3, -4, 0};
        pcs.add_line(p0, p1);
        pcs.add_line(l0, l1);
        pcs.add_line(n0, n1);
        int32_t count = 2, rc = 0;
        std::vector<int32_t> src{0, 1, 0, 0};
        std::vector<double> dist{1, 1, 0, 0};
        int16_t pending = 0;
        double point[3] = {0, 0, 0};
        BScurve* r[4] = {nullptr, nullptr, nullptr, nullptr};
        BScmpintoff(pcs[0], pcs[1], pcs[2], 2, 1.0, 1.0, 1.0, 2, &count, src.data(), dist.data(), &pending,
                    point, &r[0], &r[1], &r[2], &r[3], &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(r[1], nullptr);
        EXPECT_EQ(r[1]->order, 2);
        EXPECT_EQ(r[1]->num_poles, 2);
        expect_point(cart(r[1], 0), 3, -1);
        expect_point(cart(r[1], 1), 3, -1);
        expect_point(cart(r[0], r[0]->num_poles - 1), 3, -1);
        expect_point(cart(r[2], 0), 3, -1);
        EXPECT_EQ(count, 3);
        for (BScurve* c : r)
            if (c) BSfreecv(&rc, c);
    }
}

TEST(ChainCorners, OutsideCornerSharpOrBridged) {
    CornerFixture f(1);
    int32_t rc = 0;
    BScmpextoff(f.elements[0], f.elements[1], f.offsets[0], f.offsets[1], 0, 1.0, 1.0, kUp, 1, 1,
                &f.pending_trim, f.pending_point, &f.count, f.src.data(), f.dist.data(), &f.r[0], &f.r[1],
                &f.r[2], &rc);
    ASSERT_EQ(rc, 0);
    for (BScurve* c : {f.r[0], f.r[1]}) {
        ASSERT_EQ(c->num_poles, 2);
        EXPECT_EQ(c->knots[1], 0.0);
        EXPECT_EQ(c->knots[2], 1.0);
    }
    expect_point(cart(f.r[0], 1), 5, -1);
    expect_point(cart(f.r[1], 0), 5, -1);
    f.release();
    f.count = 1;
    BScmpextoff(f.elements[0], f.elements[1], f.offsets[0], f.offsets[1], 1, 1.0, 0.8, kUp, 1, 1,
                &f.pending_trim, f.pending_point, &f.count, f.src.data(), f.dist.data(), &f.r[0], &f.r[1],
                &f.r[2], &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(f.count, 3);
    EXPECT_TRUE(f.src[1] == -63 || f.src[1] == -64) << f.src[1];
    EXPECT_EQ(f.dist[1], 1.0);
    EXPECT_EQ(f.src[2], 1);
    EXPECT_EQ(f.dist[2], 0.8);
}

TEST(ChainCorners, SeamSharpOrBridgedAndNearlyMeetingInZ) {
    for (int16_t mode : {0, 1}) {
        CornerFixture f(1);
        int32_t rc = 0, count = 2;
        BScmpoffcls(f.elements[0], f.elements[1], nullptr, f.offsets[0], f.offsets[1], nullptr, 0.0, 1.0, 1.0,
                    0.0, 2, mode, kUp, 1, &count, f.src.data(), f.dist.data(), &f.pending_trim,
                    f.pending_point, &f.r[0], &f.r[1], &f.r[2], &f.r[3], &f.r[4], &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(count, mode ? 3 : 2);
        EXPECT_EQ(f.r[0], nullptr);
        EXPECT_EQ(f.r[3], nullptr);
        if (mode == 0) {
            EXPECT_EQ(f.r[4], nullptr);
            expect_point(cart(f.r[1], f.r[1]->num_poles - 1), 5, -1);
            expect_point(cart(f.r[2], 0), 5, -1);
        } else {
            ASSERT_NE(f.r[4], nullptr);
            EXPECT_EQ(f.src[2], -63);
        }
    }
    // A smooth seam whose ends meet in x and y but lie 5e-4 apart in z
    // (squared 2.5e-7: above dist_sqtol, below dist_tol): the last piece's
    // end pole moves onto the first piece's start.
    CornerFixture f(0, 0.0);
    f.offsets[1]->poles[2] = 5e-4;
    int32_t rc = 0, count = 2;
    BScmpoffcls(f.elements[0], f.elements[1], nullptr, f.offsets[0], f.offsets[1], nullptr, 0.0, 1.0, 1.0,
                0.0, 2, 0, kUp, 1, &count, f.src.data(), f.dist.data(), &f.pending_trim, f.pending_point,
                &f.r[0], &f.r[1], &f.r[2], &f.r[3], &f.r[4], &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(cart(f.r[1], 1)[2], 5e-4);
}

} // namespace

namespace {

TEST(ChainOffset, FilletBesideASmallArcIsRebuilt) {
    // Grown by 0.6 the big arc's offset (radius 1.6) has less circle left
    // than the extension of 10 x 0.6 asks: the extension stops short (5)
    // and the fillet is still rebuilt, also beside an arc of order 4.
    const double R = 1.0, rf = 0.2, d = 0.6;
    for (bool order4 : {false, true}) {
        SCOPED_TRACE(order4 ? "order 4" : "order 3");
        const Chain ch = d_shape(R, rf, order4);
        ChainCall call;
        call.distances.assign(4, d);
        call.kinds = {51, 52, 51, 52};
        ChainResult r(4);
        run(ch, call, r);
        ASSERT_EQ(r.rc, 0);
        expect_connected(r, true);
        // The rebuilt fillet: radius rf, tangent to y = -d and to the
        // circle of radius R + d, so its centre lies R + d - rf from the
        // origin at height rf - d.
        const double cy = rf - d, cx = std::sqrt((R + d - rf) * (R + d - rf) - cy * cy);
        int fillets = 0;
        for (int i = 0; i < r.num_out; ++i) {
            if (r.src[i] != 1 && r.src[i] != 3) continue;
            ++fillets;
            const double sx = r.src[i] == 1 ? cx : -cx;
            BScurve* f = r.out[i];
            for (int k = 0; k <= 10; ++k) {
                const auto p = point_of(f, start_of(f) + (end_of(f) - start_of(f)) * k / 10);
                EXPECT_NEAR(std::hypot(p[0] - sx, p[1] - cy), rf, 1e-6) << "fillet " << r.src[i];
            }
        }
        EXPECT_EQ(fillets, 2);
    }
}

} // namespace

namespace {

TEST(ChainOffset, PartsOfOnePieceAroundACutLoopAreJoinedUnchanged) {
    // Below a narrow bump the offset of one element crosses itself: the
    // loop is cut out of that piece and its two kept parts are joined
    // again into one piece that still lies on the uncut offset: within
    // 1e-9, the two parts meeting at the crossing only as closely as the
    // crossing was found (a join that reshaped the end spans would stray
    // by far more).
    Chain ch;
    ch.add(std::make_unique<OwnedCurve>(
        4, std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1},
        std::vector<double>{0, 0, 0, 1, 0, 0, 1.5, 0, 0, 2, 1.2, 0, 2.5, 0, 0, 3, 0, 0, 4, 0, 0}));
    const double a[3] = {4, 0, 0}, b[3] = {6, 0, 0};
    ch.add_line(a, b);
    ChainCall call;
    call.distances = {0.3};
    call.closed = 0;
    ChainResult uncut(2);
    run(ch, call, uncut);
    ASSERT_EQ(uncut.rc, 0);
    ASSERT_GT(crossings(uncut.out[0]), 0) << "no loop to cut";
    call.loop_mode = 2;
    ChainResult r(2);
    run(ch, call, r);
    ASSERT_EQ(r.rc, 0);
    for (int i = 0; i < r.num_out; ++i)
        EXPECT_EQ(crossings(r.out[i]), 0);
    int from_bump = 0;
    for (int i = 0; i < r.num_out; ++i) {
        from_bump += r.src[i] == 0 ? 1 : 0;
        for (const auto& p : offset_samples(r.out[i], 200)) {
            double best = INFINITY;
            for (int j = 0; j < uncut.num_out; ++j) {
                if (uncut.src[j] != r.src[i]) continue;
                double u = 0, foot[3], dist = 0;
                int32_t rc = 0;
                BSmdstptcv(uncut.out[j], p.data(), &u, foot, &dist, &rc);
                best = std::min(best, dist);
            }
            EXPECT_LT(best, 1e-9) << "piece " << i;
        }
    }
    EXPECT_EQ(from_bump, 1) << "the bump's parts joined into one piece";
    expect_connected(r, false);
}

} // namespace
