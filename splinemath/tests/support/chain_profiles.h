// Test support for the compound offsets: closed and open profiles of lines
// and circular arcs as chains of separate curves (parameters 0 to 1), and
// the results of BScmpcvoffl released as its caller must release them.
#pragma once

#include "support/owned_curves.h"

#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

namespace splinemath_test {

// One element of a profile: a line to `to`, or an arc to `to` through
// `mid` when arc is set.
struct Step {
    double to[2];
    bool arc = false;
    double mid[2] = {0, 0};
};

class Chain {
  public:
    Chain() = default;
    Chain(Chain&&) = default;
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;
    // A chain from start through the steps.
    Chain(const double* start, const std::vector<Step>& steps) {
        double p[3] = {start[0], start[1], 0.0};
        for (const Step& s : steps) {
            const double q[3] = {s.to[0], s.to[1], 0.0};
            if (s.arc) {
                const double m[3] = {s.mid[0], s.mid[1], 0.0};
                add_arc(p, m, q);
            } else {
                add_line(p, q);
            }
            p[0] = q[0], p[1] = q[1];
        }
    }
    void add_line(const double* p, const double* q) {
        curves_.push_back(std::make_unique<OwnedCurve>(
            2, std::vector<double>{0, 0, 1, 1}, std::vector<double>{p[0], p[1], p[2], q[0], q[1], q[2]}));
    }
    void add_arc(const double* p, const double* m, const double* q) {
        auto cv = std::make_unique<OwnedCurve>(3, std::vector<double>(10, 0.0), std::vector<double>(21, 0.0),
                                               std::vector<double>(7, 1.0));
        int32_t rc = 0;
        BSarc3pts(&rc, p, m, q, cv->get());
        curves_.push_back(std::move(cv));
    }
    void add(std::unique_ptr<OwnedCurve> cv) { curves_.push_back(std::move(cv)); }
    int32_t size() const { return static_cast<int32_t>(curves_.size()); }
    BScurve* operator[](int i) const { return curves_[i]->get(); }
    std::vector<BScurve*> pointers() const {
        std::vector<BScurve*> out;
        for (const auto& c : curves_)
            out.push_back(c->get());
        return out;
    }

  private:
    std::vector<std::unique_ptr<OwnedCurve>> curves_;
};

// An axis-aligned rectangle, counter-clockwise from (x0, y0).
inline std::vector<Step> rectangle(double x0, double y0, double x1, double y1) {
    return {{{x1, y0}}, {{x1, y1}}, {{x0, y1}}, {{x0, y0}}};
}

// A rectangle with corners rounded by r (lines and quarter arcs),
// counter-clockwise, starting at (x0 + r, y0).
inline std::vector<Step> rounded_rectangle(double x0, double y0, double x1, double y1, double r) {
    const double h = r * (1.0 - std::sqrt(0.5));
    return {{{x1 - r, y0}}, {{x1, y0 + r}, true, {x1 - h, y0 + h}},
            {{x1, y1 - r}}, {{x1 - r, y1}, true, {x1 - h, y1 - h}},
            {{x0 + r, y1}}, {{x0, y1 - r}, true, {x0 + h, y1 - h}},
            {{x0, y0 + r}}, {{x0 + r, y0}, true, {x0 + h, y0 + h}}};
}

// The results of one BScmpcvoffl call.
struct ChainResult {
    int32_t rc = 0, num_out = 0, num_loops = 0;
    std::vector<BScurve*> out, loops;
    std::vector<int32_t> src, loop_counts, loop_src;
    explicit ChainResult(int32_t n) {
        const size_t m = static_cast<size_t>(2 * n + 1);
        out.assign(m, nullptr);
        loops.assign(m, nullptr);
        src.assign(m, -1000);
        loop_counts.assign(m, -1000);
        loop_src.assign(m, -1000);
    }
    ChainResult(const ChainResult&) = delete;
    ChainResult& operator=(const ChainResult&) = delete;
    ~ChainResult() {
        int32_t r = 0;
        for (BScurve* c : out)
            if (c) BSfreecv(&r, c);
        for (BScurve* c : loops)
            if (c) BSfreecv(&r, c);
    }
};

struct ChainCall {
    std::vector<double> distances{1.0};
    std::vector<int32_t> kinds{51};
    int16_t side = 1, corner_mode = 0, loop_mode = 0, closed = 1;
    double normal[3] = {0, 0, 1};
};

inline void offset_chain(const std::vector<BScurve*>& curves, const ChainCall& c, ChainResult& r) {
    const bool one = c.distances.size() == 1;
    BScmpcvoffl(static_cast<int32_t>(curves.size()), const_cast<BScurve**>(curves.data()), c.side, c.normal,
                c.distances.data(), one ? 1 : 0, c.kinds.data(), c.corner_mode, c.loop_mode, c.closed,
                &r.num_out, r.out.data(), r.src.data(), &r.num_loops, r.loop_counts.data(), r.loops.data(),
                r.loop_src.data(), &r.rc);
}

} // namespace splinemath_test

namespace splinemath_test {

// One corner of a walk: the two input elements, the last piece and the
// new offset (lines offset by 1 to side +1), and the walk's lists.
struct CornerFixture {
    Chain elements, offsets;
    int32_t count = 1;
    std::vector<int32_t> src{0, -1000, -1000, -1000};
    std::vector<double> dist{1.0, -1.0, -1.0, -1.0};
    int16_t pending_trim = 0;
    double pending_point[3] = {0, 0, 0};
    BScurve* r[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    // turn: +1 the path turns left (the offsets meet at an outside corner),
    // -1 right (inside); gap: how far the new offset starts beyond the
    // last piece's end (a smooth corner when turn is 0).
    CornerFixture(int turn, double gap = 0.0) {
        const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0};
        const double c[3] = {turn == 0 ? 8.0 : 4.0, turn == 0 ? 0.0 : 4.0 * turn, 0};
        elements.add_line(a, b);
        elements.add_line(b, c);
        const double la[3] = {0, -1, 0}, lb[3] = {4, -1, 0};
        offsets.add_line(la, lb);
        if (turn == 0) {
            const double na[3] = {4 + gap, -1, 0}, nb[3] = {8, -1, 0};
            offsets.add_line(na, nb);
        } else {
            const double na[3] = {4.0 + turn, 0, 0}, nb[3] = {4.0 + turn, 4.0 * turn, 0};
            offsets.add_line(na, nb);
        }
    }
    CornerFixture(const CornerFixture&) = delete;
    CornerFixture& operator=(const CornerFixture&) = delete;
    ~CornerFixture() { release(); }
    void release() {
        int32_t rc = 0;
        for (BScurve*& c : r) {
            if (c) BSfreecv(&rc, c);
            c = nullptr;
        }
    }
};

} // namespace splinemath_test

namespace splinemath_test {

// A "D": a line along y = 0 under a half circle of radius R about the
// origin, both corners rounded by fillets of radius rf (kinds 51, 52, 51,
// 52); the big arc raised to order 4 when asked.
inline Chain d_shape(double R, double rf, bool order4) {
    const double xc = std::sqrt((R - rf) * (R - rf) - rf * rf), k = R / (R - rf);
    const double t[2] = {xc * k, rf * k};
    Chain ch;
    auto arc = [&](const double* p, const double* m, const double* q) { ch.add_arc(p, m, q); };
    const double a[3] = {-xc, 0, 0}, b[3] = {xc, 0, 0}, c[3] = {t[0], t[1], 0}, e[3] = {-t[0], t[1], 0};
    ch.add_line(a, b);
    // Fillet midpoints: the fillet centre plus rf along the bisector.
    const double f1c[2] = {xc, rf}, f2c[2] = {-xc, rf};
    auto mid = [&](const double* fc, const double* p, const double* q, double* out) {
        double mx = 0.5 * (p[0] + q[0]) - fc[0], my = 0.5 * (p[1] + q[1]) - fc[1];
        const double l = std::hypot(mx, my);
        out[0] = fc[0] + rf * mx / l, out[1] = fc[1] + rf * my / l, out[2] = 0;
    };
    double m1[3], m2[3];
    mid(f1c, b, c, m1);
    arc(b, m1, c);
    const double top[3] = {0, R, 0};
    arc(c, top, e);
    if (order4) {
        int32_t rc = 0;
        int16_t degree = 3;
        BSupthe_deg(&rc, ch[2], &degree);
    }
    mid(f2c, e, a, m2);
    arc(e, m2, a);
    return ch;
}

} // namespace splinemath_test
