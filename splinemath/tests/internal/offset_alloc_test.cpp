// Exhaustion in the piece offset and the preparation of hairpin pieces:
// every failing allocation gives its code, leaves no block behind, changes
// no input and the tolerance table stays as it was; a call that still
// succeeds gives the undisturbed result.
#include "offset/offset_prepare.h"
#include "support/alloc_runs.h"
#include "support/construct_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

const double kUp[3] = {0, 0, 1};

// A gentle planar piece of n poles with simple knots.
std::unique_ptr<OwnedCurve> gentle(unsigned seed, int order, int n, bool rational, double height = 0.6) {
    // The fixed seed makes the piece the same in every run. Heights and weights draw from one
    // generator in turn, so a rational piece also has other heights than a polynomial one of the
    // same seed.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> h(-height, height), w(0.6, 1.6);
    std::vector<double> knots(order, 0.0), cart, weights;
    // Evenly spaced inner knots: order 3 with 7 poles gives 1/5, 2/5, 3/5 and 4/5, and with three
    // knots at each end that makes the 10 = 7 + 3 needed.
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(static_cast<double>(i) / (n - order + 1));
    knots.insert(knots.end(), order, 1.0);
    for (int i = 0; i < n; ++i) {
        cart.insert(cart.end(), {static_cast<double>(i), h(rng), 0.25});
        if (rational) weights.push_back(w(rng));
    }
    return std::make_unique<OwnedCurve>(order, knots, cart, weights);
}

// A record with the piece's order, pole count and rational flag.
std::unique_ptr<OwnedCurve> room_for(const BScurve* cv) {
    // The zero poles and unit weights are only placeholders that fix the size of the record; the
    // knots are copied from the piece.
    std::vector<double> cart(3 * cv->num_poles, 0.0), w;
    if (cv->rational) w.assign(cv->num_poles, 1.0);
    return std::make_unique<OwnedCurve>(cv->order, std::vector<double>(cv->knots, cv->knots + cv->num_knots),
                                        cart, w);
}

TEST(OffsetAllocation, PieceOffset) {
    // Refined pieces, the exact arc (raised and grown) and a nearly straight
    // piece of 110 poles whose samples live in scratch memory.
    auto arc = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1},
                                            std::vector<double>{2, 0, 0, 2, 2 * std::tan(75 * M_PI / 180), 0,
                                                                2 * std::cos(150 * M_PI / 180),
                                                                2 * std::sin(150 * M_PI / 180), 0},
                                            std::vector<double>{1, std::cos(75 * M_PI / 180), 1});
    // The arc has radius 2 and spans 150 degrees: its middle weight is the cosine of the half
    // angle, 75 degrees. It is raised from degree 2 to 3 in place, before any allocation is made
    // to fail.
    const int16_t degree = 3;
    int32_t rc0 = 0;
    BSupthe_deg(&rc0, arc->get(), &degree);
    ASSERT_EQ(rc0, 0);
    std::vector<std::unique_ptr<OwnedCurve>> pieces;
    pieces.push_back(gentle(1, 4, 4, false));
    pieces.push_back(gentle(2, 3, 7, true));
    pieces.push_back(std::move(arc));
    pieces.push_back(gentle(3, 4, 110, false, 0.01));
    for (auto& p : pieces) {
        BScurve* piece = p->get();
        // Built ahead of the runs, so that its own allocations are not among those made to fail.
        auto out = room_for(piece);
        each_allocation_fails(
            {33, -13}, {piece},
            [&](std::vector<Values>& got) {
                int32_t rc = 0;
                BSspnoffset(piece, 0.2, kUp, 1, out->get(), &rc);
                // Results are recorded only on success, since after a failure the contents of out
                // are not compared.
                if (rc == 0) got.emplace_back(out->get());
                return rc;
            },
            7);
    }
}

// Builds a polynomial curve over [0, 1] from x, y, z triples. At order 2 it is the polygon through
// the poles; at order 3 with three poles there is no inner knot, and only the end poles are sure
// to lie on the curve.
std::unique_ptr<OwnedCurve> polyline(int order, const std::vector<double>& cart) {
    const int n = static_cast<int>(cart.size() / 3);
    std::vector<double> knots(order, 0.0);
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(static_cast<double>(i) / (n - order + 1));
    knots.insert(knots.end(), order, 1.0);
    return std::make_unique<OwnedCurve>(order, knots, cart);
}

// A working record with the room of master (and more), refilled from it at
// the start of every run without allocating.
std::unique_ptr<OwnedCurve> work_copy(BScurve* master, int extra = 8) {
    // A curve of n poles needs n + order knots, so the extra poles enlarge the knot array as well.
    // Weights are given only if the master is rational, which keeps the two records of the same
    // kind.
    const int n = master->num_poles + extra;
    return std::make_unique<OwnedCurve>(
        master->order, std::vector<double>(n + master->order, 0.0), std::vector<double>(3 * n, 0.0),
        master->rational ? std::vector<double>(n, 1.0) : std::vector<double>{});
}

// The corner call changes its offset curves, so each run has to start from the master again. The
// ASSERT here returns from this helper only; the calling run goes on, though the test is marked as
// failed.
void refill(BScurve* master, BScurve* work) {
    int32_t rc = 0;
    BScv_copy(&rc, master, work);
    ASSERT_EQ(rc, 0);
}

TEST(OffsetAllocation, CornerBridge) {
    // The pieces meet at the origin: pa arrives along +x, pb leaves along +y (a left turn of 90
    // degrees) and back returns along -x. With kUp as normal, the positive distances below lie to
    // the right of travel, thus on the outside of the corner.
    auto pa = polyline(2, {-2, 0, 0, 0, 0, 0}), pb = polyline(2, {0, 0, 0, 0, 2, 0});
    auto back = polyline(2, {0, 0, 0, -2, 0, 0});
    struct Case {
        std::unique_ptr<OwnedCurve> oa, ob;
        BScurve* pb;
        int mode;
        double da, db;
    };
    std::vector<Case> cases;
    // Arc about the corner, sharp polyline, turn-back conic (offsets not
    // parallel to the pieces), unequal distances with the trim of B.
    cases.push_back({polyline(2, {-2, -0.4, 0, 0, -0.4, 0}), polyline(2, {0.4, 0, 0, 0.4, 2, 0}), pb->get(),
                     1, 0.4, 0.4});
    // Straight offsets again, but with three poles each. They end at (0, -0.4) and start at (0.4,
    // 0), so the corner leaves a gap between them.
    cases.push_back({polyline(3, {-2, -0.4, 0, -1, -0.4, 0, 0, -0.4, 0}),
                     polyline(3, {0.4, 0, 0, 0.4, 1, 0, 0.4, 2, 0}), pb->get(), 0, 0.4, 0.4});
    // Both offsets come within 0.3 of the corner, at (0, -0.3) and (0, 0.3), on opposite sides of
    // the point where the path turns back.
    cases.push_back({polyline(3, {-2, -0.5, 0, -1, -0.3, 0, 0, -0.3, 0}),
                     polyline(3, {0, 0.3, 0, -1, 0.3, 0, -2, 0.5, 0}), back->get(), 1, 0.3, 0.3});
    // B begins at y = -1, before the corner. The line y = -0.25 of A, carried on past its end,
    // meets B at (0.5, -0.25), so the part of B below that point is surplus.
    cases.push_back({polyline(2, {-2, -0.25, 0, 0, -0.25, 0}),
                     polyline(3, {0.5, -1, 0, 0.5, 0.5, 0, 0.5, 2, 0}), pb->get(), 1, 0.25, 0.5});
    for (Case& c : cases) {
        auto wa = work_copy(c.oa->get()), wb = work_copy(c.ob->get());
        // The pieces and the masters are watched for changes; wa and wb are left out because the
        // call is meant to alter them.
        each_allocation_fails({-1}, {pa->get(), c.pb, c.oa->get(), c.ob->get()},
                              [&](std::vector<Values>& got) {
                                  refill(c.oa->get(), wa->get());
                                  refill(c.ob->get(), wb->get());
                                  int32_t rc = 0, kind = 0;
                                  BScurve* join = nullptr;
                                  BSofk3arc(pa->get(), c.pb, wa->get(), wb->get(), c.mode, c.da, c.db, kUp, 1,
                                            &kind, &join, &rc);
                                  if (rc == 0) {
                                      // Copies of the results are taken before join is freed
                                      // below.
                                      got.emplace_back(wa->get());
                                      got.emplace_back(wb->get());
                                      if (join) got.emplace_back(join);
                                  } else {
                                      EXPECT_EQ(join, nullptr);
                                  }
                                  // Freeing reports into a code of its own, so that it cannot
                                  // overwrite the rc this run has to return.
                                  int32_t r2 = 0;
                                  if (join) BSfreecv(&r2, join);
                                  return rc;
                              });
    }
}

TEST(OffsetAllocation, ExtendAndJoin) {
    // Polynomial extension, the line bridge.
    auto a1 = polyline(2, {0, 0, 0, 1, 0, 0}), b1 = polyline(2, {2.5, 1.5, 0, 2.5, 3, 0});
    // The line of a1 and the line of b1 cross at (2.5, 0), 1.5 past the end of a1 and 1.5 before
    // the start of b1. The cases differ only in the second distance.
    struct Case {
        BScurve *a, *b;
        double da, db;
    } cases[] = {{a1->get(), b1->get(), 1, 0.5}, {a1->get(), b1->get(), 1, 1}};
    for (const Case& c : cases) {
        // These records are only room for the results, with 2 * order poles to spare. The sources
        // c.a and c.b go in separately, so no refill is needed between runs.
        auto ra = work_copy(c.a, 2 * c.a->order), rb = work_copy(c.b, 2 * c.b->order);
        each_allocation_fails({33, -13, -1}, {c.a, c.b}, [&](std::vector<Values>& got) {
            // Passed by address, so it is set to 1 again inside every run; a value left by an
            // earlier run would make the results incomparable.
            int16_t pending = 1, poly = 0;
            const double pp[3] = {0, 0, 0};
            BScurve* join = nullptr;
            int32_t rc = 0;
            BSexttrmcmp(c.a, c.b, c.da, c.db, &pending, pp, &join, &poly, ra->get(), rb->get(), &rc);
            if (rc == 0) {
                got.emplace_back(ra->get());
                got.emplace_back(rb->get());
                if (join) got.emplace_back(join);
            }
            int32_t r2 = 0;
            if (join) BSfreecv(&r2, join);
            return rc;
        });
    }
    // The join of two pieces: an outside corner, an inside one met by the
    // trim, and a pair of cubics.
    auto pa = polyline(2, {-2, 0, 0, 0, 0, 0}), pb = polyline(2, {0, 0, 0, 0, 2, 0});
    auto ca = gentle(5, 4, 8, false, 0.3), cb = gentle(6, 4, 8, false, 0.3);
    // Moves cb along x until it starts where ca ends: the poles of ca have x = 0 to 7, so those of
    // cb get 7 to 14. Heights are not touched by this loop.
    for (int c = 0; c < ca->get()->num_poles; ++c)
        cb->get()->poles[3 * c] += ca->get()->poles[3 * (ca->get()->num_poles - 1)];
    // Gives the first pole of cb the height of the last pole of ca. With z = 0.25 in both, the
    // ends now coincide.
    cb->get()->poles[1] = ca->get()->poles[3 * (ca->get()->num_poles - 1) + 1];
    // Index 4 is the y of the second pole. At 0.3 above the first and one unit further in x, it
    // fixes the starting slope of cb whatever the random heights are.
    cb->get()->poles[4] = cb->get()->poles[1] + 0.3;
    struct Join {
        BScurve *a, *b;
        int side, mode;
    } joins[] = {{pa->get(), pb->get(), 1, 4}, {pa->get(), pb->get(), -1, 4}, {ca->get(), cb->get(), 1, 1}};
    // The first two joins use the same left turn with opposite sides: side 1 is the outside, where
    // the offsets leave a gap, and side -1 the inside, where they cross.
    for (const Join& j : joins) {
        auto oa = work_copy(j.a, 40), ob = work_copy(j.b, 40);
        each_allocation_fails(
            {-1}, {j.a, j.b},
            [&](std::vector<Values>& got) {
                // All outputs are reset in each run, so that a failing call is not judged by what
                // an earlier one stored.
                int16_t pending = 0, has = 0;
                double pp[3] = {0, 0, 0};
                BScurve* join = nullptr;
                int32_t deg = 0, rc = 0;
                BS2cvsoffpg(j.a, j.b, j.mode, 0.3, 1, j.side, kUp, &pending, pp, oa->get(), ob->get(), &has,
                            &join, &deg, &rc);
                if (rc == 0) {
                    got.emplace_back(oa->get());
                    got.emplace_back(ob->get());
                    if (join) got.emplace_back(join);
                } else {
                    EXPECT_EQ(join, nullptr);
                }
                int32_t r2 = 0;
                if (join) BSfreecv(&r2, join);
                return rc;
            },
            7);
    }
}

TEST(OffsetAllocation, PreparePiece) {
    // A hairpin (refined) and a plain quadratic (copied).
    OwnedCurve hairpin(3, {0, 0, 0, 2, 2, 2}, {0, 0, 0, 4, 0.2, 0, 0.5, 0.4, 0});
    OwnedCurve plain(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0});
    for (BScurve* piece : {hairpin.get(), plain.get()}) {
        each_allocation_fails({-13}, {piece}, [&](std::vector<Values>& got) {
            BScurve* out = nullptr;
            int32_t rc = 0;
            // The call creates the curve itself, so a successful run must free it or the block
            // count would not return to its start.
            offset::prepare_piece(piece, &out, &rc);
            if (rc == 0) {
                got.emplace_back(out);
                BSfreecv(&rc, out);
            } else {
                EXPECT_EQ(out, nullptr);
            }
            return rc;
        });
    }
}

TEST(PreparePiece, HairpinGetsFiveKnotsAboutItsTurnAndKeepsItsShape) {
    // The expected turn is the share of the first polygon leg in the whole polygon length: a =
    // 4.0050, b = 3.5057, t = 0.5332. Weights do not enter, and the weighted case below is held to
    // the same t.
    const double a = std::hypot(4.0, 0.2), b = std::hypot(3.5, 0.2), t = a / (a + b);
    struct Case {
        std::vector<double> cart, w;
        bool refined;
    } cases[] = {
        {{0, 0, 0, 4, 0.2, 0, 0.5, 0.4, 0}, {}, true},
        {{0, 0, 0, 4, 0.2, 0, 0.5, 0.4, 0}, {1, 2, 0.5}, true},
        {{0, 0, 0, 1, 1, 0, 2, 0, 0}, {}, false}, // turns by 90 degrees
    };
    for (const Case& c : cases) {
        // The knots run from 1 to 3 instead of 0 to 1, so positions that were not scaled to the
        // curve's own range would be noticed.
        OwnedCurve cv(3, {1, 1, 1, 3, 3, 3}, c.cart, c.w);
        BScurve* out = nullptr;
        int32_t rc = 0;
        offset::prepare_piece(cv.get(), &out, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_NE(out, nullptr);
        if (c.refined) {
            // Each inserted knot adds one pole: 3 + 5 = 8.
            ASSERT_EQ(out->num_poles, 8);
            // The outer knots lie 1 and 2.5 percent of the way from the turn to each end, so they
            // are spaced unevenly unless t is 0.5. The first three knots are the clamped start,
            // hence the index 3 + i; the middle one is expected at 1 + 2 * 0.5332 = 2.0665.
            const double rel[5] = {t - 0.025 * t, t - 0.01 * t, t, t + 0.01 * (1 - t), t + 0.025 * (1 - t)};
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(out->knots[3 + i], 1 + 2 * rel[i], 1e-15);
        } else {
            EXPECT_EQ(out->num_poles, 3);
        }
        // Shape kept: the refined curve is the same curve.
        EXPECT_LT(max_abs_diff(curve_samples(out, 1, 3), curve_samples(cv.get(), 1, 3)), 1e-12);
        BSfreecv(&rc, out);
    }
}

} // namespace
