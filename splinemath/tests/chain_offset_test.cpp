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
            wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(p, gp_Pnt(s.mid[0], s.mid[1], 0), q).Value()));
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
            const double t = l2 > 0 ? std::clamp(((p[0] - a[0]) * ex + (p[1] - a[1]) * ey) / l2, 0.0, 1.0) : 0.0;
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
        {"arc and lines", {0, 0}, {{{3, 0}}, {{3 + 2 * s, 2 * s}, true, {3 + 2 * std::sin(M_PI / 8), 2 - 2 * std::cos(M_PI / 8)}}, {{0, 3}}, {{0, 0}}}},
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
                const auto theirs = occt_offset(pr.start, pr.steps, d, mode ? GeomAbs_Arc : GeomAbs_Intersection);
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
