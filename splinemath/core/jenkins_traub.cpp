// BSrpoly: roots of real polynomials. Degree 1 and degrees 5 and above use the
// Jenkins-Traub three-stage iteration for real coefficients (TOMS 493):
// stage 1 without shift, stage 2 with a fixed quadratic shift, stage 3 with
// variable linear or quadratic shifts, deflating one root or pair at a time.
#include "core/detail.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <climits>
#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

constexpr double kEta = 0x1p-52; // relative precision of + and *
constexpr double kAre = kEta;    // addition error
constexpr double kMre = kEta;    // multiplication error
constexpr double kInfin = 3.4028234663852886e38;
constexpr double kSmalno = 0x1p-97; // below this a value counts as zero
constexpr double kLo = kSmalno / kEta;

bool negligible(double x) {
    return std::fabs(x) < kSmalno;
}

// Roots of a z^2 + b1 z + c: the smaller (sr + i si) and the larger (lr + i li).
// The discriminant is formed without overflow; the smaller real root comes
// from the product of the roots.
void quad(double a, double b1, double c, double* sr, double* si, double* lr, double* li) {
    *si = *li = 0.0;
    if (negligible(a)) {
        *sr = negligible(b1) ? 0.0 : -c / b1;
        *lr = 0.0;
        return;
    }
    if (negligible(c)) {
        *sr = 0.0;
        *lr = -b1 / a;
        return;
    }
    const double b = b1 / 2.0;
    double e, d;
    if (std::fabs(b) < std::fabs(c)) {
        e = c < 0.0 ? -a : a;
        e = b * (b / std::fabs(c)) - e;
        d = std::sqrt(std::fabs(e)) * std::sqrt(std::fabs(c));
    } else {
        e = 1.0 - (a / b) * (c / b);
        d = std::sqrt(std::fabs(e)) * std::fabs(b);
    }
    if (e < kSmalno) {
        *sr = -b / a;
        *lr = *sr;
        *si = std::fabs(d / a);
        *li = -*si;
        return;
    }
    if (b >= kSmalno) d = -d;
    *lr = (-b + d) / a;
    *sr = negligible(*lr) ? 0.0 : (c / *lr) / a;
}

// Divides p (nn coefficients, descending) by z^2 + u z + v: the quotient in
// q, the remainder terms in a and b (also the last two entries of q).
void quadsd(int nn, double u, double v, const double* p, double* q, double* a, double* b) {
    *b = p[0];
    q[0] = *b;
    *a = p[1] - u * *b;
    q[1] = *a;
    for (int i = 2; i < nn; ++i) {
        const double c = p[i] - u * *a - v * *b;
        q[i] = c;
        *b = *a;
        *a = c;
    }
}

// The state shared by the stages; arrays in descending powers.
struct Solver {
    double *p, *qp, *k, *qk, *svk;
    int n = 0, nn = 0;
    double sr = 0, si = 0, u = 0, v = 0, a = 0, b = 0, c = 0, d = 0;
    double a1 = 0, a3 = 0, a7 = 0, e = 0, f = 0, g = 0, h = 0;
    double szr = 0, szi = 0, lzr = 0, lzi = 0;

    // Scalars for the next K polynomial and the new quadratic estimate;
    // the result says how the formulas are normalised (3: z^2 + u z + v
    // almost divides K).
    int calcsc() {
        quadsd(n, u, v, k, qk, &c, &d);
        if (std::fabs(c) <= std::fabs(k[n - 1]) * 100.0 * kEta &&
            std::fabs(d) <= std::fabs(k[n - 2]) * 100.0 * kEta)
            return 3;
        if (std::fabs(d) >= std::fabs(c)) {
            e = a / d;
            f = c / d;
            g = u * b;
            h = v * b;
            a3 = (a + g) * e + h * (b / d);
            a1 = b * f - a;
            a7 = (f + u) * a + h;
            return 2;
        }
        e = a / c;
        f = d / c;
        g = u * e;
        h = v * b;
        a3 = a * e + (h / c + g) * b;
        a1 = b - a * (d / c);
        a7 = a + g * d + h * f;
        return 1;
    }

    void nextk(int type) {
        if (type == 3) {
            k[0] = k[1] = 0.0;
            for (int i = 2; i < n; ++i)
                k[i] = qk[i - 2];
            return;
        }
        const double temp = type == 1 ? b : a;
        if (std::fabs(a1) > std::fabs(temp) * kEta * 10.0) {
            a7 /= a1;
            a3 /= a1;
            k[0] = qp[0];
            k[1] = qp[1] - a7 * qp[0];
            for (int i = 2; i < n; ++i)
                k[i] = a3 * qk[i - 2] - a7 * qp[i - 1] + qp[i];
        } else {
            // a1 nearly zero: the unscaled recurrence.
            k[0] = 0.0;
            k[1] = -a7 * qp[0];
            for (int i = 2; i < n; ++i)
                k[i] = a3 * qk[i - 2] - a7 * qp[i - 1];
        }
    }

    void newest(int type, double* uu, double* vv) const {
        *uu = *vv = 0.0;
        if (type == 3) return;
        double a4, a5;
        if (type == 2) {
            a4 = (a + g) * f + h;
            a5 = (f + u) * c + v * d;
        } else {
            a4 = a + u * b + h * f;
            a5 = c + (u + v * f) * d;
        }
        const double b1 = -k[n - 1] / p[nn - 1];
        const double b2 = -(k[n - 2] + b1 * p[nn - 2]) / p[nn - 1];
        const double c1 = v * b2 * a1;
        const double c2 = b1 * a7;
        const double c3 = b1 * b1 * a3;
        const double c4 = c1 - c2 - c3;
        const double temp = a5 + b1 * a4 - c4;
        if (negligible(temp)) return;
        *uu = u - (u * (c3 + c2) + v * (b1 * a1 + b2 * a7)) / temp;
        *vv = v * (1.0 + c4 / temp);
    }

    // Stage 3 for a quadratic factor starting from z^2 + uu z + vv; 2 when a
    // pair converged (szr + i szi, lzr + i lzi; quotient in qp), else 0.
    int quadit(double uu, double vv) {
        bool tried = false;
        u = uu;
        v = vv;
        int j = 0;
        double relstp = 0.0, omp = 0.0;
        for (;;) {
            quad(1.0, u, v, &szr, &szi, &lzr, &lzi);
            // Real roots of clearly different size are left to the linear step.
            if (std::fabs(std::fabs(szr) - std::fabs(lzr)) > 0.01 * std::fabs(lzr)) return 0;
            quadsd(nn, u, v, p, qp, &a, &b);
            // p at the roots of the quadratic is b (z + u) + a: at a complex
            // pair a - szr b + i szi b; a real pair needs both roots, each
            // value being a - b times the other root.
            double mp = std::fabs(a - szr * b) + std::fabs(szi * b);
            if (szi == 0.0) mp = std::fmax(mp, std::fabs(a - lzr * b));
            // A rigorous bound on the rounding error of evaluating p.
            const double zm = std::sqrt(std::fabs(v));
            double ee = 2.0 * std::fabs(qp[0]);
            const double t = -szr * b;
            for (int i = 1; i < n; ++i)
                ee = ee * zm + std::fabs(qp[i]);
            ee = ee * zm + std::fabs(a + t);
            ee = (5.0 * kMre + 4.0 * kAre) * ee -
                 (5.0 * kMre + 2.0 * kAre) * (std::fabs(a + t) + std::fabs(b) * zm) +
                 2.0 * kAre * std::fabs(t);
            if (mp <= 20.0 * ee) return 2;
            if (++j > 20) return 0;
            if (j >= 2 && !(relstp > 0.01 || mp < omp || tried)) {
                // A cluster stalls the iteration: five fixed-shift steps
                // from a quadratic close to it.
                if (relstp < kEta) relstp = kEta;
                relstp = std::sqrt(relstp);
                u = u - u * relstp;
                v = v + v * relstp;
                quadsd(nn, u, v, p, qp, &a, &b);
                for (int i = 0; i < 5; ++i)
                    nextk(calcsc());
                tried = true;
                j = 0;
            }
            omp = mp;
            nextk(calcsc());
            double ui, vi;
            newest(calcsc(), &ui, &vi);
            if (negligible(vi)) return 0;
            relstp = std::fabs((vi - v) / vi);
            u = ui;
            v = vi;
        }
    }

    // Stage 3 for a real root from *sss; 1 when it converged (szr; quotient
    // in qp). *iflag = 1 asks for a quadratic iteration near *sss instead
    // (a cluster close to the real axis).
    int realit(double* sss, int* iflag) {
        double s = *sss, t = 0.0, omp = 0.0;
        *iflag = 0;
        int j = 0;
        for (;;) {
            double pv = p[0];
            qp[0] = pv;
            for (int i = 1; i < nn; ++i) {
                pv = pv * s + p[i];
                qp[i] = pv;
            }
            const double mp = std::fabs(pv);
            const double ms = std::fabs(s);
            double ee = (kMre / (kAre + kMre)) * std::fabs(qp[0]);
            for (int i = 1; i < nn; ++i)
                ee = ee * ms + std::fabs(qp[i]);
            if (mp <= 20.0 * ((kAre + kMre) * ee - kMre * mp)) {
                szr = s;
                szi = 0.0;
                return 1;
            }
            if (++j > 10) return 0;
            if (j >= 2 && !(std::fabs(t) > 0.001 * std::fabs(s - t) || mp <= omp)) {
                *iflag = 1;
                *sss = s;
                return 0;
            }
            omp = mp;
            double kv = k[0];
            qk[0] = kv;
            for (int i = 1; i < n; ++i) {
                kv = kv * s + k[i];
                qk[i] = kv;
            }
            if (std::fabs(kv) > std::fabs(k[n - 1]) * 10.0 * kEta) {
                const double tt = -pv / kv;
                k[0] = qp[0];
                for (int i = 1; i < n; ++i)
                    k[i] = tt * qk[i - 1] + qp[i];
            } else {
                k[0] = 0.0;
                for (int i = 1; i < n; ++i)
                    k[i] = qk[i - 1];
            }
            kv = k[0];
            for (int i = 1; i < n; ++i)
                kv = kv * s + k[i];
            t = std::fabs(kv) > std::fabs(k[n - 1]) * 10.0 * kEta ? -pv / kv : 0.0;
            s += t;
        }
    }

    // Stage 2: up to l2 fixed-shift steps, watching the linear (s) and
    // quadratic (v) estimates converge; on convergence stage 3 starts with
    // the faster one. Returns the number of roots found (0, 1 or 2).
    int fxshfr(int l2) {
        double betav = 0.25, betas = 0.25;
        double oss = sr, ovv = v, otv = 0.0, ots = 0.0;
        quadsd(nn, u, v, p, qp, &a, &b);
        int type = calcsc();
        for (int j = 1; j <= l2; ++j) {
            nextk(type);
            type = calcsc();
            double ui, vi;
            newest(type, &ui, &vi);
            const double vv = vi;
            double ss = negligible(k[n - 1]) ? 0.0 : -p[nn - 1] / k[n - 1];
            double tv = 1.0, ts = 1.0;
            if (j != 1 && type != 3) {
                if (!negligible(vv)) tv = std::fabs((vv - ovv) / vv);
                if (!negligible(ss)) ts = std::fabs((ss - oss) / ss);
                const double tvv = tv < otv ? tv * otv : 1.0;
                const double tss = ts < ots ? ts * ots : 1.0;
                const bool vpass = tvv < betav;
                const bool spass = tss < betas;
                if (spass || vpass) {
                    const double svu = u, svv = v;
                    for (int i = 0; i < n; ++i)
                        svk[i] = k[i];
                    double s = ss;
                    bool vtry = false, stry = false;
                    enum { kQuad, kLinear, kRestore } step = spass && (!vpass || tss < tvv) ? kLinear : kQuad;
                    for (;;) {
                        if (step == kQuad) {
                            if (quadit(ui, vi) > 0) return 2;
                            vtry = true;
                            betav *= 0.25;
                            if (stry || !spass) {
                                step = kRestore;
                                continue;
                            }
                            for (int i = 0; i < n; ++i)
                                k[i] = svk[i];
                            step = kLinear;
                        } else if (step == kLinear) {
                            int iflag = 0;
                            if (realit(&s, &iflag) > 0) return 1;
                            stry = true;
                            betas *= 0.25;
                            if (iflag == 0) {
                                step = kRestore;
                                continue;
                            }
                            // Almost a double real root: try the quadratic.
                            ui = -(s + s);
                            vi = s * s;
                            step = kQuad;
                        } else {
                            u = svu;
                            v = svv;
                            for (int i = 0; i < n; ++i)
                                k[i] = svk[i];
                            if (vpass && !vtry) {
                                step = kQuad;
                                continue;
                            }
                            quadsd(nn, u, v, p, qp, &a, &b);
                            type = calcsc();
                            break;
                        }
                    }
                }
            }
            ovv = vv;
            oss = ss;
            otv = tv;
            ots = ts;
        }
        return 0;
    }
};

// Value and derivative of the bound polynomial pt (nn entries, descending).
void bound_newton_step(const double* pt, int n, double x, double* ff, double* df) {
    *ff = pt[0];
    *df = *ff;
    for (int i = 1; i < n; ++i) {
        *ff = *ff * x + pt[i];
        *df = *df * x + *ff;
    }
    *ff = *ff * x + pt[n];
}

// Newton's iteration on the bound polynomial from x until |dx / x| <= 0.005;
// false when an iterate leaves the finite range.
bool bound_newton(const double* pt, int n, double x, double* out) {
    double dx;
    do {
        double ff, df;
        bound_newton_step(pt, n, x, &ff, &df);
        dx = ff / df;
        x -= dx;
        if (!std::isfinite(x) || !std::isfinite(dx)) return false;
    } while (std::fabs(dx / x) > 0.005);
    *out = x;
    return true;
}

// A lower bound on the moduli of the roots of p (degree n, descending): the
// positive root of |p0| x^n + ... + |p(n-1)| x - |pn|.
double root_bound(const double* p, double* pt, int n) {
    const int nn = n + 1;
    for (int i = 0; i < nn; ++i)
        pt[i] = std::fabs(p[i]);
    pt[nn - 1] = -pt[nn - 1];
    double x = std::exp((std::log(-pt[nn - 1]) - std::log(pt[0])) / n);
    if (!negligible(pt[n - 1])) {
        const double xm = -pt[nn - 1] / pt[n - 1];
        if (xm < x) x = xm;
    }
    double before;
    for (;;) {
        before = x;
        x *= 0.1;
        double ff = pt[0];
        for (int i = 1; i < nn; ++i)
            ff = ff * x + pt[i];
        if (!(ff > 0.0)) break; // also ends on a not-a-number coefficient
    }
    // From the non-positive side the first step overshoots, for sparse
    // polynomials of high degree far enough to overflow; the positive side
    // converges monotonically.
    double bnd;
    if (bound_newton(pt, n, x, &bnd)) return bnd;
    if (bound_newton(pt, n, before, &bnd)) return bnd;
    return before;
}

// Multiplies p (descending) by a power of two against overflow and against
// an underflow that would hide from the convergence tests. False when the
// largest coefficient leaves no room for the factor that the smallest needs.
bool scale_coefficients(double* p, int n, int32_t* rc) {
    double pmax = 0.0, pmin = HUGE_VAL;
    for (int i = 0; i <= n; ++i) {
        const double x = std::fabs(p[i]);
        if (x > pmax) pmax = x;
        if (x != 0.0 && x < pmin) pmin = x;
    }
    double sc = kLo / pmin;
    if ((sc > 1.0 && kInfin / sc >= pmax) || (sc <= 1.0 && pmax >= 10.0)) {
        if (negligible(sc)) sc = kSmalno;
        const int l = static_cast<int>(std::log2(sc) + 0.5);
        const double factor = BSpower(rc, 2.0, l);
        if (*rc != 0) return true;
        if (factor != 1.0)
            for (int i = 0; i <= n; ++i)
                p[i] *= factor;
        return true;
    }
    return !(sc > 1.0);
}

// The zero threshold is absolute, so roots of tiny modulus (the shift
// quadratic carries |root|^2) or coefficients too far apart for the scaling
// stall the iteration. Substituting z = 2^k w with 2^k near the lower bound
// of the root moduli brings the smallest roots to modulus 1; powers of two
// are exact, so the roots of p are those of p(2^k w) times 2^k. The
// coefficients are centred on 1 as well. Returns k, 0 when p is left alone
// (also when the new coefficients would leave the double range).
int rescale_variable(double* p, int n, double bnd) {
    const int k = std::ilogb(bnd);
    if (k == 0 || !std::isfinite(bnd) || bnd <= 0.0) return 0;
    long lo = LONG_MAX, hi = LONG_MIN;
    for (int i = 0; i <= n; ++i) {
        if (p[i] == 0.0) continue;
        const long e = std::ilogb(p[i]) + static_cast<long>(k) * (n - i);
        lo = std::min(lo, e);
        hi = std::max(hi, e);
    }
    if (hi - lo > 1800) return 0;
    const int centre = static_cast<int>(-(lo + hi) / 2);
    for (int i = 0; i <= n; ++i)
        p[i] = std::ldexp(p[i], k * (n - i) + centre);
    return k;
}

} // namespace

extern "C" BSboolean BSrpoly(int32_t* rc, double* coef, int16_t* degree, double* re, double* im) {
    *rc = BSSUCC;
    RcLog log(rc, "BSrpoly");
    const int deg = *degree;
    if (deg < 1) {
        *rc = BSINARG;
        return FALSE;
    }
    if (deg >= 2 && deg <= 4) {
        if (deg == 2)
            BSrpoly2(coef, re, im);
        else if (deg == 3)
            BSrpoly3(coef, re, im, rc);
        else
            BSrpoly4(coef, re, im, rc);
        return *rc == 0 ? TRUE : FALSE;
    }
    if (negligible(coef[deg])) {
        *rc = BSINARG;
        return FALSE;
    }
    int n = deg;
    while (n > 0 && negligible(coef[deg - n])) {
        const int slot = deg - n;
        re[slot] = im[slot] = 0.0;
        --n;
    }
    if (n < 1) return TRUE;

    const int size = n + 1;
    WorkArray<double, 100> p(size), qp(size), pt(size), k(n), qk(n), svk(n), saved(n);
    if (!p.ok() || !qp.ok() || !pt.ok() || !k.ok() || !qk.ok() || !svk.ok() || !saved.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    for (int i = 0; i <= n; ++i)
        p[i] = coef[deg - i];
    int xexp = 0; // the working polynomial's variable is z / 2^xexp
    auto store = [&](int slot, double x, double y) {
        re[slot] = std::ldexp(x, xexp);
        im[slot] = std::ldexp(y, xexp);
    };

    Solver s;
    s.p = p.data();
    s.qp = qp.data();
    s.k = k.data();
    s.qk = qk.data();
    s.svk = svk.data();

    const double cosr = -std::cos(1.5009831567151233);
    const double sinr = std::sin(1.5009831567151233);
    double xx = M_SQRT1_2, yy = -M_SQRT1_2;

    for (;;) {
        if (n <= 2) {
            if (n == 1) {
                store(deg - 1, -p[1] / p[0], 0.0);
            } else {
                double sr, si, lr, li;
                quad(p[0], p[1], p[2], &sr, &si, &lr, &li);
                store(deg - 2, sr, si);
                store(deg - 1, lr, li);
            }
            return TRUE;
        }
        const int nn = n + 1;
        s.n = n;
        s.nn = nn;

        bool scaled = scale_coefficients(p.data(), n, rc);
        if (*rc != 0) return FALSE;
        double bnd = root_bound(p.data(), pt.data(), n);
        if (!scaled || bnd < 0x1p-40) {
            const int shift = rescale_variable(p.data(), n, bnd);
            if (shift != 0) {
                xexp += shift;
                scale_coefficients(p.data(), n, rc);
                if (*rc != 0) return FALSE;
                bnd = root_bound(p.data(), pt.data(), n);
            }
        }

        // Stage 1: the derivative as the first K polynomial, five steps
        // without shift.
        const int nm1 = n - 1;
        for (int i = 1; i < n; ++i)
            k[i] = (n - i) * p[i] / n;
        k[0] = p[0];
        const double aa = p[nn - 1], bb = p[nn - 2];
        bool zerok = negligible(k[n - 1]);
        for (int jj = 0; jj < 5; ++jj) {
            const double cc = k[n - 1];
            if (!zerok) {
                const double t = -aa / cc;
                for (int j = nm1; j >= 1; --j)
                    k[j] = t * k[j - 1] + p[j];
                k[0] = p[0];
                zerok = std::fabs(k[n - 1]) <= std::fabs(bb) * kEta * 10.0;
            } else {
                for (int j = nm1; j >= 1; --j)
                    k[j] = k[j - 1];
                k[0] = 0.0;
                zerok = negligible(k[n - 1]);
            }
        }
        for (int i = 0; i < n; ++i)
            saved[i] = k[i];

        int nz = 0;
        for (int cnt = 1; cnt <= 20; ++cnt) {
            // A double shift to a point of modulus bnd, its argument turned
            // by 94 degrees from the previous shift.
            const double xxx = cosr * xx - sinr * yy;
            yy = sinr * xx + cosr * yy;
            xx = xxx;
            s.sr = bnd * xx;
            s.si = bnd * yy;
            // z^2 + u z + v has the roots sr +- i si, of modulus bnd.
            s.u = -2.0 * s.sr;
            s.v = bnd * bnd;
            nz = s.fxshfr(20 * cnt);
            if (nz > 0) break;
            for (int i = 0; i < n; ++i)
                k[i] = saved[i];
        }
        if (nz == 0) {
            *rc = BSFAIL;
            return FALSE;
        }
        const int slot = deg - n;
        store(slot, s.szr, s.szi);
        if (nz == 2) store(slot + 1, s.lzr, s.lzi);
        n -= nz;
        for (int i = 0; i <= n; ++i)
            p[i] = qp[i];
    }
}
