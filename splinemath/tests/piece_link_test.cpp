// Linking pieces into chains: known chains, shuffled and with pieces
// reversed, come back exactly; flags and branch points are respected.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>

namespace {

using splinemath_test::trace_names;

// Piece i owns ends 2i and 2i + 1 in every array: three numbers per end in points, two in uv1 and
// uv2, one in flags. The number of pieces comes from flags alone, so a test has to fill flags even
// when it wants them all 0.
struct Pieces {
    int16_t mode = 0;
    int16_t num_uv = 1;
    std::vector<double> points, uv1, uv2;
    std::vector<int16_t> flags;
    int32_t n() const { return static_cast<int32_t>(flags.size() / 2); }
    // The record points into the vectors and owns nothing. Keep the Pieces alive, and do not
    // resize its vectors, while the record is in use.
    BSlinkin record(double tol = 1e-6) {
        return BSlinkin{mode,       n(),        points.data(), num_uv, uv1.data(),
                        uv2.data(), flags.data(), tol,         tol,    tol};
    }
};

// Chains hold piece numbers in order of traversal, while reversed is indexed by piece number and
// not by position in a chain.
struct Result {
    int32_t rc = -99;
    std::vector<std::vector<int32_t>> chains;
    std::vector<int16_t> reversed;
};

// Runs the linker with one spare entry in each output array, then unpacks the flat piece list. The
// spare entries of pieces and reversed keep their fill values, -1 and 7, unless something writes
// past n. On a nonzero rc the chains stay empty.
Result link(Pieces& p, double tol = 1e-6) {
    const int32_t n = p.n();
    std::vector<int32_t> sizes(n + 1, -1), pieces(n + 1, -1);
    Result r;
    r.reversed.assign(n + 1, 7);
    BSlinkout out{-1, sizes.data(), pieces.data(), r.reversed.data()};
    BSlinkin in = p.record(tol);
    BSgen_link(&in, &out, &r.rc);
    // Start of the current chain in the flat list: sizes {2, 1} with pieces {0, 2, 1} unpack to
    // {0, 2} and {1}.
    int32_t k = 0;
    for (int32_t c = 0; c < out.num_chains && r.rc == 0; ++c) {
        r.chains.emplace_back(pieces.begin() + k, pieces.begin() + k + sizes[c]);
        k += sizes[c];
    }
    EXPECT_LE(k, n);
    EXPECT_EQ(pieces[n], -1) << "wrote past n entries";
    EXPECT_EQ(r.reversed[n], 7);
    // Drops the spare entry, so that tests can compare the whole vector with n expected values.
    r.reversed.resize(n);
    return r;
}

// Ends of piece i as traversed in the chain.
int32_t entry_end(int32_t i, const Result& r) { return 2 * i + (r.reversed[i] ? 1 : 0); }
// The end opposite to entry_end: piece 3 is entered at end 6 and left at 7, or, when reversed,
// entered at 7 and left at 6.
int32_t exit_end(int32_t i, const Result& r) { return 2 * i + (r.reversed[i] ? 0 : 1); }

// Here a and b are end numbers, not piece numbers. Mode 0 compares points only, mode 1 the (u, v)
// sets only, and mode 2 both; the second set counts only when num_uv is 2.
bool ends_meet(const Pieces& p, int32_t a, int32_t b, double tol) {
    if (p.flags[a] != 1 || p.flags[b] != 1) return false;
    auto close = [&](const std::vector<double>& v, int dim) {
        double d2 = 0, mx = 0;
        for (int k = 0; k < dim; ++k) {
            const double d = v[dim * a + k] - v[dim * b + k];
            d2 += d * d;
            mx = std::max(mx, std::fabs(d));
        }
        // Points are held to a distance, parameters to each coordinate by itself: a (u, v)
        // difference of (0.8, 0.8) tol passes although its length is about 1.13 tol.
        return dim == 3 ? d2 <= tol * tol : mx <= tol;
    };
    if (p.mode != 1 && !close(p.points, 3)) return false;
    if (p.mode != 0 && !close(p.uv1, 2)) return false;
    if (p.mode != 0 && p.num_uv == 2 && !close(p.uv2, 2)) return false;
    return true;
}

// Every piece once, and consecutive pieces joined at enabled matching ends.
void expect_valid_chains(const Pieces& p, const Result& r, double tol) {
    // Sorted, the collected numbers must equal 0 to n - 1, so a missing piece and a repeated one
    // both show up.
    std::vector<int32_t> seen;
    for (const auto& ch : r.chains) {
        seen.insert(seen.end(), ch.begin(), ch.end());
        for (std::size_t k = 1; k < ch.size(); ++k)
            EXPECT_TRUE(ends_meet(p, exit_end(ch[k - 1], r), entry_end(ch[k], r), tol))
                << "pieces " << ch[k - 1] << " and " << ch[k];
    }
    std::sort(seen.begin(), seen.end());
    std::vector<int32_t> all(p.n());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(seen, all);
}

// Random chains of random lengths, open and closed, with matched ends moved
// by less than the tolerance, then shuffled with some pieces reversed and
// some joints disabled by a flag of 0. Returns the number of chains that
// must come back: with random far-apart joints only the built ones match,
// so that many valid chains covering every piece are the built chains.
int32_t build(Pieces& p, std::mt19937& gen, int32_t num_chains, double tol) {
    std::uniform_real_distribution<double> coord(-100, 100), jitter(-0.3 * tol, 0.3 * tol);
    std::uniform_int_distribution<int> len(1, 7), coin(0, 1), one_in_five(0, 4);
    // Coordinates per end for points, uv1 and uv2; dst below must keep the same order.
    const int dims[3] = {3, 2, 2};
    struct Piece {
        std::vector<double> start[3], end[3];
        int16_t fs = 1, fe = 1;
    };
    std::vector<Piece> all;
    int32_t expected = 0;
    for (int32_t c = 0; c < num_chains; ++c) {
        const int k = len(gen);
        // The coin is drawn only when there are at least three pieces, so a change here also
        // shifts the random numbers that follow.
        const bool closed = k >= 3 && coin(gen);
        // A chain of k pieces has k + 1 joints, piece j running from joint j to j + 1. A closed
        // chain gets its last joint copied from the first.
        std::vector<std::vector<double>> joints[3];
        for (int s = 0; s < 3; ++s)
            for (int j = 0; j <= k; ++j) {
                std::vector<double> v(dims[s]);
                for (double& x : v)
                    x = coord(gen);
                joints[s].push_back(v);
            }
        if (closed)
            for (int s = 0; s < 3; ++s)
                joints[s][k] = joints[s][0];
        int32_t breaks = 0;
        const std::size_t base = all.size();
        for (int j = 0; j < k; ++j) {
            Piece pc;
            for (int s = 0; s < 3; ++s) {
                pc.start[s] = joints[s][j];
                pc.end[s] = joints[s][j + 1];
                for (double& x : pc.start[s])
                    x += jitter(gen);
                for (double& x : pc.end[s])
                    x += jitter(gen);
            }
            all.push_back(pc);
        }
        // Disable some joints (between pieces j-1 and j) from either side.
        for (int j = 1; j < k + (closed ? 1 : 0); ++j)
            if (one_in_five(gen) == 0) {
                // One cleared flag is enough to disable a joint, since both ends have to be
                // enabled. In a closed chain j also reaches k, the seam between piece k - 1 and
                // piece 0, hence the j % k.
                ++breaks;
                if (coin(gen))
                    all[base + j - 1].fe = 0;
                else
                    all[base + j % k].fs = 0;
            }
        // The first break in a closed chain only opens it, so 0 or 1 breaks leave one chain and 3
        // leave three. In an open chain each break adds one: 2 breaks leave three.
        expected += closed ? std::max(1, breaks) : 1 + breaks;
    }
    std::vector<std::size_t> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), gen);
    p.points.clear();
    p.uv1.clear();
    p.uv2.clear();
    p.flags.clear();
    for (std::size_t i : order) {
        Piece pc = all[i];
        // Reversing swaps the ends in all three sets together with their flags; otherwise a
        // disabled joint would move to the other end and the expected count would be wrong.
        if (coin(gen)) {
            for (int s = 0; s < 3; ++s)
                std::swap(pc.start[s], pc.end[s]);
            std::swap(pc.fs, pc.fe);
        }
        std::vector<double>* dst[3] = {&p.points, &p.uv1, &p.uv2};
        for (int s = 0; s < 3; ++s) {
            dst[s]->insert(dst[s]->end(), pc.start[s].begin(), pc.start[s].end());
            dst[s]->insert(dst[s]->end(), pc.end[s].begin(), pc.end[s].end());
        }
        p.flags.push_back(pc.fs);
        p.flags.push_back(pc.fe);
    }
    return expected;
}

TEST(PieceLinking, ShuffledKnownChainsComeBackInEveryMode) {
    const double tol = 1e-6;
    // The fixed seed makes every run the same. The generator is shared by all modes and trials, so
    // adding a mode changes the cases after it.
    std::mt19937 gen(26);
    struct Mode {
        int16_t mode, num_uv;
    } modes[] = {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
    for (const Mode& m : modes)
        for (int trial = 0; trial < 40; ++trial) {
            Pieces p;
            p.mode = m.mode;
            p.num_uv = m.num_uv;
            // The number of chains runs from 1 to 9 over the trials.
            const int32_t expected = build(p, gen, 1 + trial % 9, tol);
            const Result r = link(p, tol);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(static_cast<int32_t>(r.chains.size()), expected) << m.mode << " " << trial;
            expect_valid_chains(p, r, tol);
        }
}

TEST(PieceLinking, EveryParameterSetMustMatch) {
    // Two pieces that meet in space and in the first (u, v) set only.
    Pieces p;
    p.points = {0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0};
    p.uv1 = {0, 0, 1, 0, 1, 0, 2, 0};
    // The ends that meet elsewhere are (1, 0) and (5, 5) here, so the pieces separate only where
    // this set is compared: modes 1 and 2 with num_uv 2. Mode 0 ignores it even then.
    p.uv2 = {0, 0, 1, 0, 5, 5, 6, 5};
    p.flags = {1, 1, 1, 1};
    struct Case {
        int16_t mode, num_uv;
        std::size_t chains;
    } cases[] = {{0, 1, 1}, {0, 2, 1}, {1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 2, 2}};
    for (const Case& c : cases) {
        p.mode = c.mode;
        p.num_uv = c.num_uv;
        const Result r = link(p);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.chains.size(), c.chains) << c.mode << " " << c.num_uv;
    }
}

TEST(PieceLinking, ZeroFlagsGiveSinglePieces) {
    Pieces p;
    // The ends coincide in space, so only the flags keep these three pieces apart.
    p.points = {0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0};
    p.flags = {0, 0, 0, 0, 0, 0};
    Result r = link(p);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.chains, (std::vector<std::vector<int32_t>>{{0}, {1}, {2}}));
    EXPECT_EQ(r.reversed, (std::vector<int16_t>{0, 0, 0}));
    // The same triangle with its flags on is one closed chain from piece 0.
    p.flags.assign(6, 1);
    r = link(p);
    EXPECT_EQ(r.chains, (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
}

TEST(PieceLinking, BranchPointsNeverPutAPieceInTwoChains) {
    // P = (1,0,0) is the end of piece 0, both ends of the loop piece 1, and
    // the start of pieces 2 and 3.
    Pieces p;
    // Ends 1, 2, 3, 4 and 6 all lie at P.
    p.points = {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0, 1, 5, 0};
    p.flags.assign(8, 1);
    const Result r = link(p);
    ASSERT_EQ(r.rc, 0);
    expect_valid_chains(p, r, 1e-6);
    ASSERT_FALSE(r.chains.empty());
    // A piece whose both ends match the free end goes in reversed.
    EXPECT_EQ(r.chains[0][0], 0);
    EXPECT_EQ(r.chains[0][1], 1);
    // Reversed, the loop is entered at end 3 and left at end 2.
    EXPECT_EQ(r.reversed[1], 1);
    // This fits a first chain of 0, 1 and one of pieces 2 and 3, with the other left on its own.
    EXPECT_EQ(r.chains.size(), 2u);
}

TEST(PieceLinking, InvalidRecordsGiveMinusTwo) {
    // One piece with every array filled is valid in each mode, so a failure below comes from what
    // the case changes.
    Pieces good;
    good.points = {0, 0, 0, 1, 0, 0};
    good.uv1 = {0, 0, 1, 0};
    good.uv2 = {0, 0, 1, 0};
    good.flags = {1, 1};
    int32_t sizes[1], pieces[1];
    int16_t rev[1];
    BSlinkout out{-1, sizes, pieces, rev};
    // The bools tell which arrays are kept; false passes null. The first four cases succeed
    // because a null array is accepted when the mode and num_uv do not use it, or when there are
    // no pieces. A num_uv of 0 is refused even in mode 0, which uses no parameters.
    struct Case {
        int16_t mode, num_uv;
        int32_t n;
        bool points, uv1, uv2, flags;
        int32_t rc;
    } cases[] = {
        {0, 1, 1, true, false, false, true, 0},  {1, 1, 1, false, true, false, true, 0},
        {2, 2, 1, true, true, true, true, 0},    {0, 1, 0, false, false, false, false, 0},
        {3, 1, 1, true, true, true, true, -2},   {-1, 1, 1, true, true, true, true, -2},
        {0, 0, 1, true, true, true, true, -2},   {1, 3, 1, true, true, true, true, -2},
        {0, 1, -1, true, true, true, true, -2},  {0, 1, 1, false, true, true, true, -2},
        {2, 1, 1, false, true, true, true, -2},  {1, 1, 1, true, false, true, true, -2},
        {1, 2, 1, true, true, false, true, -2},  {0, 1, 1, true, true, true, false, -2},
    };
    for (const Case& c : cases) {
        BSlinkin in = good.record();
        in.mode = c.mode;
        in.num_uv = c.num_uv;
        in.num_pieces = c.n;
        if (!c.points) in.points = nullptr;
        if (!c.uv1) in.uv1 = nullptr;
        if (!c.uv2) in.uv2 = nullptr;
        if (!c.flags) in.end_flags = nullptr;
        BSdbginit();
        // Neither 0 nor -2, so a call that left rc alone would be noticed.
        int32_t rc = 5;
        BSgen_link(&in, &out, &rc);
        EXPECT_EQ(rc, c.rc) << c.mode << " " << c.num_uv << " " << c.n;
        if (c.rc != 0) {
            EXPECT_EQ(trace_names(), std::vector<std::string>{"BSgen_link"});
        }
    }
    // The input is valid again, so the -2 results come from the output side: first no record, then
    // a record with null arrays.
    BSlinkin in = good.record();
    int32_t rc = 0;
    BSgen_link(&in, nullptr, &rc);
    EXPECT_EQ(rc, -2);
    BSlinkout null_arrays{0, nullptr, nullptr, nullptr};
    BSgen_link(&in, &null_arrays, &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
