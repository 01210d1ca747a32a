// Polynomial roots: the closed forms branch by branch, the general solver
// against GSL's companion-matrix solver, the interval filters and the
// helpers.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_poly.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using cplx = std::complex<double>;
constexpr double kEps = DBL_EPSILON;

std::vector<cplx> gsl_roots(const std::vector<double>& c) {
    static const auto quiet = gsl_set_error_handler_off();
    (void)quiet;
    const size_t n = c.size();
    std::vector<double> z(2 * (n - 1));
    if (n == 2) return {cplx(-c[0] / c[1], 0.0)};
    gsl_poly_complex_workspace* w = gsl_poly_complex_workspace_alloc(n);
    const int status = gsl_poly_complex_solve(c.data(), n, w, z.data());
    gsl_poly_complex_workspace_free(w);
    EXPECT_EQ(status, GSL_SUCCESS);
    std::vector<cplx> r;
    for (size_t i = 0; i + 1 < n; ++i)
        r.emplace_back(z[2 * i], z[2 * i + 1]);
    return r;
}

// GSL's roots refined by Newton's method in extended precision on the
// original coefficients, so that the reference is not limited by the
// companion matrix's norm-wise backward error. Steps stop once they no
// longer shrink (a multiple root or a cluster).
std::vector<cplx> polished_gsl_roots(const std::vector<double>& c) {
    using lcplx = std::complex<long double>;
    std::vector<cplx> out;
    for (cplx z0 : gsl_roots(c)) {
        lcplx z(z0.real(), z0.imag());
        long double last = INFINITY;
        for (int it = 0; it < 8; ++it) {
            lcplx p = 0, dp = 0;
            for (size_t i = c.size(); i-- > 0;) {
                dp = dp * z + p;
                p = p * z + (long double)c[i];
            }
            if (dp == lcplx(0)) break;
            const lcplx step = p / dp;
            if (!(std::abs(step) < last)) break;
            last = std::abs(step);
            z -= step;
        }
        out.emplace_back((double)z.real(), (double)z.imag());
    }
    return out;
}

// Ascending coefficients of the monic polynomial with the given roots (conjugate
// pairs must both be listed, so the imaginary parts cancel).
std::vector<double> from_roots(const std::vector<cplx>& roots) {
    std::vector<cplx> c{1.0};
    for (const cplx& r : roots) {
        std::vector<cplx> next(c.size() + 1, 0.0);
        for (size_t i = 0; i < c.size(); ++i) {
            next[i + 1] += c[i];
            next[i] -= r * c[i];
        }
        c = next;
    }
    std::vector<double> out;
    for (const cplx& x : c)
        out.push_back(x.real());
    return out;
}

struct Solved {
    int32_t rc = 0;
    BSboolean ok = FALSE;
    std::vector<cplx> roots;
};

Solved solve(std::vector<double> c) {
    Solved s;
    int16_t degree = static_cast<int16_t>(c.size() - 1);
    std::vector<double> re(c.size(), NAN), im(c.size(), NAN);
    s.ok = BSrpoly(&s.rc, c.data(), &degree, re.data(), im.data());
    EXPECT_EQ(degree, static_cast<int16_t>(c.size() - 1)) << "degree must not change";
    for (size_t i = 0; i + 1 < c.size(); ++i)
        s.roots.emplace_back(re[i], im[i]);
    return s;
}

// Sum of |c_i| |z|^i and the m-th derivative at z.
double magnitude_sum(const std::vector<double>& c, cplx z) {
    double s = 0.0;
    for (size_t i = 0; i < c.size(); ++i)
        s += std::fabs(c[i]) * std::pow(std::abs(z), double(i));
    return s;
}
cplx derivative(const std::vector<double>& c, cplx z, int m) {
    cplx v = 0.0;
    for (size_t i = c.size(); i-- > static_cast<size_t>(m);) {
        double f = 1.0;
        for (int j = 0; j < m; ++j)
            f *= double(i - j);
        v = v * z + f * c[i];
    }
    return v;
}

// Error bound of a root of multiplicity m when every coefficient carries a
// relative error eps_c: (m! eps_c S / |p^(m)|)^(1/m), S the magnitude sum.
// m = 1 is the usual condition number times eps_c.
double root_error(const std::vector<double>& c, cplx z, int m, double eps_c) {
    double fact = 1.0;
    for (int j = 2; j <= m; ++j)
        fact *= j;
    return std::pow(fact * eps_c * magnitude_sum(c, z) / std::abs(derivative(c, z, m)), 1.0 / m);
}

// Every reference root has a distinct computed root within its tolerance
// (greedy nearest match; inside a cluster any pairing stays within twice the
// cluster's radius, which the tolerances allow).
void expect_same_roots(const std::vector<cplx>& got, const std::vector<cplx>& want,
                       const std::vector<double>& tol, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    std::vector<bool> used(got.size(), false);
    for (size_t i = 0; i < want.size(); ++i) {
        size_t best = got.size();
        for (size_t j = 0; j < got.size(); ++j)
            if (!used[j] &&
                (best == got.size() || std::abs(got[j] - want[i]) < std::abs(got[best] - want[i])))
                best = j;
        used[best] = true;
        EXPECT_LE(std::abs(got[best] - want[i]), tol[i])
            << what << ": root " << want[i] << " got " << got[best] << " tolerance " << tol[i];
    }
}

// Complex roots of the general solver come as exact conjugates in adjacent slots.
void expect_adjacent_pairs(const Solved& s, const std::string& what) {
    for (size_t i = 0; i < s.roots.size(); ++i) {
        if (s.roots[i].imag() == 0.0) continue;
        ASSERT_LT(i + 1, s.roots.size()) << what;
        EXPECT_EQ(s.roots[i + 1], std::conj(s.roots[i])) << what << " slot " << i;
        ++i;
    }
}

// ---------------------------------------------------------------- closed forms

struct ClosedCase {
    const char* name;
    std::vector<double> c;
    std::vector<cplx> want; // slot by slot; a complex slot may hold the conjugate
};

void check_slots(const ClosedCase& k, const double* re, const double* im) {
    for (size_t i = 0; i < k.want.size(); ++i) {
        const cplx w = k.want[i];
        if (w.real() == DBL_MAX) {
            EXPECT_EQ(re[i], DBL_MAX) << k.name << " slot " << i;
            EXPECT_EQ(im[i], 0.0) << k.name << " slot " << i;
            continue;
        }
        // Closed forms of well-separated or exactly detected roots: a few
        // rounding errors of the largest magnitude involved.
        const double tol = 1e-13 * std::max(1.0, std::abs(w));
        EXPECT_NEAR(re[i], w.real(), tol) << k.name << " slot " << i;
        EXPECT_NEAR(std::fabs(im[i]), std::fabs(w.imag()), tol) << k.name << " slot " << i;
    }
    if (k.want.size() == 2 && im[0] != 0.0) {
        EXPECT_EQ(im[1], -im[0]) << k.name;
    }
}

const cplx I(0.0, 1.0);

TEST(ClosedForms, QuadraticBranches) {
    const std::vector<ClosedCase> cases = {
        {"leading zero: root at infinity, then the linear root", {2, 4, 0}, {DBL_MAX, -0.5}},
        {"double root from c0 = c1^2 / (4 c2)", {1, -2, 1}, {1, 1}},
        {"complex pair", {5, -2, 1}, {1.0 + 2.0 * I, 1.0 - 2.0 * I}},
        {"zero discriminant without the double-root test", {0, 0, 1}, {0, 0}},
        {"real, c1 < 0, larger first", {2, -3, 1}, {2, 1}},
        {"real, c1 >= 0, larger first", {2, 3, 1}, {-2, -1}},
        {"small root from the product", {1e-10, 1, 1}, {-1 + 1e-10, -1e-10 / (1 - 1e-10)}},
    };
    for (const auto& k : cases) {
        std::vector<double> c = k.c;
        double re[2], im[2];
        BSrpoly2(c.data(), re, im);
        check_slots(k, re, im);
    }
    // Negative leading coefficient: the first imaginary part takes its sign.
    double c[3] = {-5, 2, -1}, re[2], im[2];
    BSrpoly2(c, re, im);
    EXPECT_EQ(re[0], 1.0);
    EXPECT_EQ(im[0], -2.0);
    EXPECT_EQ(im[1], 2.0);
}

TEST(ClosedForms, CubicBranches) {
    const std::vector<ClosedCase> cases = {
        {"leading zero", {2, -3, 1, 0}, {2, 1, DBL_MAX}},
        {"c0 zero: root 0 last", {0, 2, -3, 1}, {2, 1, 0}},
        {"tiny c0 / c1: the small root by division", {1e-25, 1, -3, 2}, {1, 0.5, -1e-25}},
        {"negligible c0 against the largest coefficient", {1e-22, 0, -1, 1}, {1, 0, 0}},
        {"triple root", {-8, 12, -6, 1}, {2, 2, 2}},
        {"double root", {3, -5, 1, 1}, {1, 1, -3}},
        {"three real roots: the smallest deflated", {-6, 11, -6, 1}, {3, 2, 1}},
        {"one real root, the smallest: deflated", {-2.5, 7, -4.5, 1}, {0.5, 2.0 + I, 2.0 - I}},
        {"one real root, the largest: pair from the reversed cubic",
         {-2, 4.5, -5, 1},
         {4, 0.5 + 0.5 * I, 0.5 - 0.5 * I}},
    };
    for (const auto& k : cases) {
        std::vector<double> c = k.c;
        double re[3], im[3];
        int32_t rc = 0;
        BSrpoly3(c.data(), re, im, &rc);
        EXPECT_EQ(rc, 0) << k.name;
        check_slots(k, re, im);
    }
}

TEST(ClosedForms, CubicWritesRcOnlyOnFailure) {
    double c[4] = {-6, 11, -6, 1}, re[3], im[3];
    int32_t rc = 77;
    BSrpoly3(c, re, im, &rc);
    EXPECT_EQ(rc, 77);
}

TEST(ClosedForms, ReducedCubicBranches) {
    struct Case {
        const char* name;
        double p, q;
        int real_roots;
    };
    const std::vector<Case> cases = {
        {"d < 0, q < 0", -7, -6, 3},      {"d < 0, q > 0", -7, 6, 3},        {"d < 0, q = 0", -1, 0, 3},
        {"d > 0, p < 0", -3, -5, 1},      {"d > 0, p < 0, q > 0", -3, 5, 1}, {"d > 0, p > 0", 2, -1, 1},
        {"d > 0, p > 0, q > 0", 2, 1, 1},
    };
    for (const auto& k : cases) {
        const double d = 4 * k.p * k.p * k.p + 27 * k.q * k.q;
        double re[3], im[3];
        BSrpoly3c(k.p, k.q, d, re, im);
        EXPECT_EQ(im[0], 0.0) << k.name;
        if (k.real_roots == 3) {
            EXPECT_EQ(im[1], 0.0) << k.name;
            EXPECT_EQ(im[2], 0.0) << k.name;
        } else {
            EXPECT_NE(im[1], 0.0) << k.name;
            EXPECT_EQ(im[2], -im[1]) << k.name;
            EXPECT_EQ(re[2], re[1]) << k.name;
        }
        for (int i = 0; i < 3; ++i) {
            const cplx t(re[i], im[i]);
            // Residual of t^3 + p t + q at a root of modulus below 4: a few
            // rounding errors of the terms (|t|^3 + |p t| + |q| < 100).
            EXPECT_LT(std::abs(t * t * t + k.p * t + k.q), 1e-12) << k.name << " slot " << i;
        }
    }
}

TEST(ClosedForms, QuarticBranches) {
    const double r = M_SQRT1_2;
    const std::vector<ClosedCase> cases = {
        {"leading zero", {-6, 11, -6, 1, 0}, {3, 2, 1, DBL_MAX}},
        {"biquadratic, real squares", {4, 0, -5, 0, 1}, {2, -2, 1, -1}},
        {"biquadratic, complex squares (1 + x^4)",
         {1, 0, 0, 0, 1},
         {r + r * I, r - r * I, -r + r * I, -r - r * I}},
        {"palindromic, distinct real w", {1, -6.75, 12.625, -6.75, 1}, {4, 0.25, 2, 0.5}},
        {"palindromic, complex w",
         {1, -2, 4, -2, 1},
         {cplx(0.7429341358783228, 1.5290855136357462), cplx(0.7429341358783228, -1.5290855136357462),
          cplx(0.25706586412167715, -0.5290855136357461), cplx(0.25706586412167715, 0.5290855136357461)}},
        {"palindromic, double w: (x^2 - 3x + 1)^2",
         {1, -6, 11, -6, 1},
         {(3 + std::sqrt(5.0)) / 2, (3 - std::sqrt(5.0)) / 2, (3 + std::sqrt(5.0)) / 2,
          (3 - std::sqrt(5.0)) / 2}},
        {"c0 zero", {0, -6, 11, -6, 1}, {3, 2, 1, 0}},
        {"quadruple root", {16, -32, 24, -8, 1}, {2, 2, 2, 2}},
        {"triple root", {-2, 5, -3, -1, 1}, {1, 1, 1, -2}},
        {"two double roots", {4, -12, 13, -6, 1}, {2, 2, 1, 1}},
        {"one double root", {6, -17, 17, -7, 1}, {3, 2, 1, 1}},
        {"Ferrari, four real roots", {24, -50, 35, -10, 1}, {4, 3, 2, 1}},
        {"Ferrari, no real root", {5, 2, 6, 2, 1}, {-1.0 + 2.0 * I, -1.0 - 2.0 * I, I, -I}},
        {"Ferrari, biquadratic resolvent fallback",
         {10, -14, 11, -4, 1},
         {1.0 + 2.0 * I, 1.0 - 2.0 * I, 1.0 + I, 1.0 - I}},
        {"Ferrari, two real, the real one deflated",
         {7.5, -14.5, -0.5, -1.5, 1},
         {3, -1.0 + 2.0 * I, -1.0 - 2.0 * I, 0.5}},
        {"Ferrari, two real, a pair deflated", {6, 8.5, 5.5, -6, 1}, {4, 3, -0.5 + 0.5 * I, -0.5 - 0.5 * I}},
    };
    for (const auto& k : cases) {
        std::vector<double> c = k.c;
        double re[4], im[4];
        int32_t rc = 55;
        BSrpoly4(c.data(), re, im, &rc);
        EXPECT_EQ(rc, 0) << k.name;
        check_slots(k, re, im);
    }
}

// ------------------------------------------------------------ general solver

TEST(Rpoly, RejectsDegreesBelowOneAndNegligibleLeadingCoefficients) {
    struct Case {
        std::vector<double> c;
        int16_t degree;
    };
    const std::vector<Case> cases = {
        {{1}, 0}, {{1}, -1}, {{1, 2, 3, 4, 5, 6, 1e-31}, 6}, {{1, 0}, 1}, {{1, 1, 1, 1, 1, 6.3e-30}, 5},
    };
    for (const auto& k : cases) {
        BSdbginit();
        std::vector<double> c = k.c, re(8, 7.0), im(8, 7.0);
        int16_t degree = k.degree;
        int32_t rc = 0;
        EXPECT_EQ(BSrpoly(&rc, c.data(), &degree, re.data(), im.data()), FALSE);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(degree, k.degree);
        ASSERT_EQ(BSerrcount, 1);
        EXPECT_STREQ(BSfile_name[0].name, "BSrpoly");
        EXPECT_EQ(BSfile_name[0].code, -2);
        EXPECT_EQ(re[0], 7.0) << "nothing written";
    }
    // Just above the threshold the leading coefficient counts.
    Solved s = solve({-1, 0, 0, 0, 0, 6.4e-30});
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(s.ok, TRUE);
}

TEST(Rpoly, LinearAndOriginRoots) {
    Solved s = solve({3, 2});
    EXPECT_EQ(s.ok, TRUE);
    EXPECT_EQ(s.roots[0], cplx(-1.5, 0));
    s = solve({0, 2});
    EXPECT_EQ(s.roots[0], cplx(0, 0));

    // x^5 - x^2: two roots 0 first, then the cube roots of 1.
    s = solve({0, 0, -1, 0, 0, 1});
    ASSERT_EQ(s.ok, TRUE);
    EXPECT_EQ(s.roots[0], cplx(0, 0));
    EXPECT_EQ(s.roots[1], cplx(0, 0));
    std::vector<cplx> cube(s.roots.begin() + 2, s.roots.end());
    const double h = std::sqrt(3.0) / 2;
    expect_same_roots(cube, {cplx(1, 0), cplx(-0.5, h), cplx(-0.5, -h)}, {1e-14, 1e-14, 1e-14}, "x^5 - x^2");
    expect_adjacent_pairs(s, "x^5 - x^2");

    // A lowest coefficient below 2^-97 counts as a root at the origin.
    s = solve({1e-30, 1, 0, 0, 0, 1});
    EXPECT_EQ(s.roots[0], cplx(0, 0));
}

TEST(Rpoly, DegreesTwoToFourAreTheClosedForms) {
    const std::vector<std::vector<double>> polys = {
        {5, -2, 1}, {2, -3, 1, 0}, {-2, 4.5, -5, 1}, {6, 8.5, 5.5, -6, 1}};
    for (const auto& c : polys) {
        std::vector<double> cc = c;
        double re[4], im[4];
        int32_t rc = 0;
        if (c.size() == 3) BSrpoly2(cc.data(), re, im);
        if (c.size() == 4) BSrpoly3(cc.data(), re, im, &rc);
        if (c.size() == 5) BSrpoly4(cc.data(), re, im, &rc);
        Solved s = solve(c);
        EXPECT_EQ(s.ok, TRUE);
        for (size_t i = 0; i + 1 < c.size(); ++i) {
            EXPECT_EQ(s.roots[i].real(), re[i]);
            EXPECT_EQ(s.roots[i].imag(), im[i]);
        }
    }
}

// Simple roots agree with GSL's (polished) to their condition number for
// coefficient errors of 1e4 deg eps, complex pairs adjacent.
void expect_agrees_with_gsl(const std::vector<double>& c, const std::string& what) {
    const int degree = static_cast<int>(c.size()) - 1;
    Solved s = solve(c);
    ASSERT_EQ(s.ok, TRUE) << what;
    std::vector<cplx> want = polished_gsl_roots(c);
    std::vector<double> tol;
    for (const cplx& w : want)
        tol.push_back(root_error(c, w, 1, 1e4 * degree * kEps));
    expect_same_roots(s.roots, want, tol, what);
    expect_adjacent_pairs(s, what);
}

// Random coefficients, degrees 1 to 20, magnitudes over four decades. The
// reference is GSL's roots polished in extended precision; the solver's
// deflations leave backward errors of at most a few thousand eps per
// coefficient, so a simple root agrees to 1e4 deg eps times its condition
// number.
TEST(Rpoly, RandomPolynomialsAgreeWithGsl) {
    std::mt19937_64 gen(20261221);
    std::uniform_real_distribution<double> coef(-1.0, 1.0), decade(-2.0, 2.0);
    for (int degree = 1; degree <= 20; ++degree) {
        for (int trial = 0; trial < 12; ++trial) {
            std::vector<double> c(degree + 1);
            for (double& x : c)
                x = coef(gen) * std::pow(10.0, decade(gen));
            const std::string what = "degree " + std::to_string(degree) + " trial " + std::to_string(trial);
            expect_agrees_with_gsl(c, what);
        }
    }
}

// Coefficients spanning 1e-29 to 1e30: graded ones (roots near 10^(-59/n)),
// whole polynomials scaled by 1e-25 or 1e25, and products of roots of random
// modulus 10^-5 to 10^5 scaled by 10^-20 to 10^20. Scaling changes no
// condition number, so the tolerance has the same form as for moderate
// coefficients.
TEST(Rpoly, ExtremeCoefficientMagnitudesAgreeWithGsl) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mant(1.0, 10.0), expo(-20.0, 20.0), modulus(-5.0, 5.0),
        angle(0.1, 3.0);
    std::bernoulli_distribution sign(0.5);
    for (int kind = 0; kind < 3; ++kind) {
        for (int degree = 5; degree <= 20; ++degree) {
            for (int trial = 0; trial < 4; ++trial) {
                std::vector<double> c(degree + 1);
                if (kind < 2) {
                    for (int i = 0; i <= degree; ++i) {
                        const double m = mant(gen) * (sign(gen) ? -1 : 1);
                        c[i] = m * (kind == 0   ? std::pow(10.0, -29.0 + 59.0 * i / degree)
                                    : trial % 2 ? 1e-25
                                                : 1e25);
                    }
                } else {
                    std::vector<cplx> roots;
                    while (static_cast<int>(roots.size()) < degree) {
                        const double mod = std::pow(10.0, modulus(gen));
                        if (static_cast<int>(roots.size()) + 1 < degree && sign(gen)) {
                            const cplx z = std::polar(mod, angle(gen));
                            roots.push_back(z);
                            roots.push_back(std::conj(z));
                        } else {
                            roots.push_back(sign(gen) ? mod : -mod);
                        }
                    }
                    c = from_roots(roots);
                    // End coefficients below 2^-97 would count as zero.
                    const double ends = std::min(std::fabs(c[0]), std::fabs(c[degree]));
                    const double scale = std::max(std::pow(10.0, expo(gen)), 1e-28 / ends);
                    for (double& x : c)
                        x *= scale;
                }
                const std::string what = "kind " + std::to_string(kind) + " degree " +
                                         std::to_string(degree) + " trial " + std::to_string(trial);
                expect_agrees_with_gsl(c, what);
            }
        }
    }
}

// Complex pairs far below 1e-15 in modulus (their quadratic factor carries
// |root|^2, which alone would count as zero) and far above 1e15, with the
// rest of the roots of modulus 1: the solver works in a variable scaled by a
// power of two. Known roots; tolerance from the condition number for
// coefficient errors of 1e4 deg eps.
TEST(Rpoly, RootsOfExtremeModulusAreFound) {
    const cplx I(0, 1);
    const std::vector<std::pair<std::vector<cplx>, double>> cases = {
        {{1e-16 * (1.0 + I), 1e-16 * (1.0 - I), 3e-17, 1.0, -2.0}, 1e40},
        {{1e15 * (1.0 + I), 1e15 * (1.0 - I), 2e15, 1.0, -3.0, 0.5 + I, 0.5 - I}, 1.0},
        {{2e-20 * (0.6 + 0.8 * I), 2e-20 * (0.6 - 0.8 * I), 1e-19 * I, -1e-19 * I, 1.0, 2.0}, 1e60},
    };
    for (const auto& [roots, scale] : cases) {
        std::vector<double> c = from_roots(roots);
        for (double& x : c)
            x *= scale;
        const int degree = static_cast<int>(c.size()) - 1;
        std::vector<double> tol;
        for (const cplx& r : roots)
            tol.push_back(root_error(c, r, 1, 1e4 * degree * kEps));
        Solved s = solve(c);
        ASSERT_EQ(s.ok, TRUE) << roots[0];
        expect_same_roots(s.roots, roots, tol, "extreme moduli");
        expect_adjacent_pairs(s, "extreme moduli");
    }
}

// Multiple roots and clusters with known roots, for the solver and for GSL.
// A root of multiplicity m moves by (m! e S / |p^(m)|)^(1/m) under relative
// coefficient errors e, about eps^(1/m); e = 1000 deg eps. A cluster tighter
// than that radius counts as one multiple root (plus its spread). Roots
// deflated after a multiple root inherit its uncertainty: their tolerance
// takes the largest relative radius of the multiple roots as e.
TEST(Rpoly, MultipleRootsAndClustersAgreeWithTrueRootsAndGsl) {
    struct Case {
        const char* name;
        std::vector<cplx> roots;
    };
    auto rep = [](cplx r, int m) { return std::vector<cplx>(m, r); };
    auto cat = [](std::vector<std::vector<cplx>> parts) {
        std::vector<cplx> all;
        for (auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const cplx I(0, 1);
    std::vector<Case> cases = {
        {"double root and a pair", cat({rep(1.5, 2), {-2.0, 0.5 + I, 0.5 - I, 3.0}})},
        {"triple root", cat({rep(-0.75, 3), {2.0, 1.0 + 2.0 * I, 1.0 - 2.0 * I}})},
        {"quadruple root", cat({rep(2.0, 4), {-1.0, 3.0 + I, 3.0 - I}})},
        {"fivefold root", cat({rep(1.0, 5), {-3.0, 0.5}})},
        {"double complex pair", cat({rep(1.0 + I, 2), rep(1.0 - I, 2), {0.25}})},
        {"cluster of three at 1 (1e-7 apart)", {1.0 - 1e-7, 1.0, 1.0 + 1e-7, -1.0, 4.0, 2.0 + I, 2.0 - I}},
        {"Wilkinson 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"roots from 1e-6 to 1e6", {1e-6, -1e-4, 1e-2, 1, -1e2, 1e4, 1e6}},
        {"origin roots with a double root",
         cat({rep(0.0, 3), rep(-2.0, 2), {1.0, 0.5 + 3.0 * I, 0.5 - 3.0 * I}})},
        {"degree 20 with a triple and a double root",
         cat({rep(0.5, 3),
              rep(-1.25, 2),
              {2.0, -3.0, 0.1, 1.0 + I, 1.0 - I, -0.5 + 2.0 * I, -0.5 - 2.0 * I, 4.0, -4.0, 0.3 + 0.4 * I,
               0.3 - 0.4 * I, 1.5, -1.75, 0.8, -0.6}})},
    };
    for (const auto& k : cases) {
        std::vector<double> c = from_roots(k.roots);
        const int degree = static_cast<int>(c.size()) - 1;
        const double e = 1000.0 * degree * kEps;
        std::vector<int> mult;
        std::vector<cplx> centre;
        double radius = 0.0;
        for (const cplx& r : k.roots) {
            int m = 0;
            for (const cplx& o : k.roots)
                m += std::abs(o - r) < 1e-6;
            mult.push_back(m);
            centre.push_back(m > 1 && std::count(k.roots.begin(), k.roots.end(), r) < m
                                 ? cplx(std::round(r.real()), 0)
                                 : r);
            if (m > 1 && r != 0.0)
                radius = std::max(radius, root_error(c, centre.back(), m, e) / std::max(1.0, std::abs(r)));
        }
        std::vector<double> tol, tol_gsl;
        for (size_t i = 0; i < k.roots.size(); ++i) {
            const cplx r = k.roots[i];
            const double spread = std::abs(r - centre[i]);
            double t = mult[i] > 1 ? root_error(c, centre[i], mult[i], e) + 2.0 * spread
                                   : root_error(c, r, 1, std::max(e, radius));
            // Origin roots are split off exactly; GSL's only to its own radius.
            tol.push_back(r == 0.0 ? 0.0 : t);
            tol_gsl.push_back(r == 0.0 ? std::pow(e, 1.0 / mult[i]) : t);
        }
        Solved s = solve(c);
        ASSERT_EQ(s.ok, TRUE) << k.name;
        expect_same_roots(s.roots, k.roots, tol, k.name);
        expect_adjacent_pairs(s, k.name);
        expect_same_roots(gsl_roots(c), k.roots, tol_gsl, std::string(k.name) + ", GSL");
    }
}

// Above 100 coefficients the working arrays come from scratch memory.
TEST(Rpoly, HighDegreeUsesScratchAndStillAgrees) {
    std::mt19937_64 gen(3);
    std::uniform_real_distribution<double> coef(-1.0, 1.0);
    std::vector<double> c(121);
    for (double& x : c)
        x = coef(gen);
    Solved s = solve(c);
    ASSERT_EQ(s.ok, TRUE);
    std::vector<cplx> want = polished_gsl_roots(c);
    std::vector<double> tol;
    // Each of some 60 deflations may leave a backward error of 20 times the
    // evaluation bound of the quotient (about 20 n eps), and they add up.
    for (const cplx& w : want)
        tol.push_back(root_error(c, w, 1, 1e6 * 120 * kEps));
    expect_same_roots(s.roots, want, tol, "degree 120");
}

// x^n - 1: the root bound's Newton iteration, started below its root,
// overflows for sparse polynomials of high degree. Equal moduli make every
// root well conditioned (1e-12 covers the deflations).
TEST(Rpoly, SparseHighDegreePolynomials) {
    for (int degree : {8, 20}) {
        std::vector<double> c(degree + 1, 0.0);
        c[0] = -1.0;
        c[degree] = 1.0;
        Solved s = solve(c);
        ASSERT_EQ(s.ok, TRUE) << degree;
        for (const cplx& r : s.roots)
            EXPECT_NEAR(std::abs(r), 1.0, 1e-12) << degree;
        std::vector<cplx> want;
        for (int j = 0; j < degree; ++j)
            want.push_back(std::polar(1.0, 2.0 * M_PI * j / degree));
        expect_same_roots(s.roots, want, std::vector<double>(degree, 1e-12), "x^n - 1");
    }
}

TEST(Rpoly, NoConvergenceKeepsTheOriginRootsAndLeavesLaterSlots) {
    BSdbginit();
    std::vector<double> c = {0, 0, 1, NAN, 1, 1, 1};
    int16_t degree = 6;
    double re[6], im[6];
    std::fill(re, re + 6, 9.0);
    std::fill(im, im + 6, 9.0);
    int32_t rc = 0;
    EXPECT_EQ(BSrpoly(&rc, c.data(), &degree, re, im), FALSE);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(degree, 6);
    EXPECT_EQ(re[0], 0.0);
    EXPECT_EQ(re[1], 0.0);
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(re[i], 9.0);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSrpoly");
}

// ------------------------------------------------------------------ filters

TEST(IntervalRoots, KeepsRealRootsInsideInOrderAndClamps) {
    // (x + 1)(x - 0.5)(x - 2)(x^2 + 1)(x - (1 + 1e-13))(x - 0.25)
    std::vector<double> c = from_roots({-1.0, 0.5, 2.0, cplx(0, 1), cplx(0, -1), 1.0 + 1e-13, 0.25});
    int16_t degree = 7, count = -5;
    double lo = 0.0, hi = 1.0, roots[7];
    int32_t rc = 0;
    ASSERT_EQ(BSpoly2(&rc, &degree, c.data(), &lo, &hi, &count, roots), TRUE);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(count, 3);
    std::vector<double> got(roots, roots + count);
    std::sort(got.begin(), got.end());
    EXPECT_NEAR(got[0], 0.25, 1e-14);
    EXPECT_NEAR(got[1], 0.5, 1e-14);
    EXPECT_EQ(got[2], 1.0) << "1e-13 above hi is kept as hi";
}

TEST(IntervalRoots, MarginAndNearRealRoots) {
    struct Case {
        const char* name;
        std::vector<cplx> roots;
        int count;
        double first;
    };
    const std::vector<Case> cases = {
        {"1e-13 below lo is stored as lo", {-1e-13, 5.0}, 1, 0.0},
        {"1e-11 below lo is dropped", {-1e-11, 5.0}, 0, 0.0},
        {"|im| < 1e-6 counts as real", {cplx(0.5, 5e-7), cplx(0.5, -5e-7), 5.0}, 2, 0.5},
        {"|im| >= 1e-6 and >= 1e-7 |re| is complex", {cplx(0.5, 2e-6), cplx(0.5, -2e-6), 5.0}, 0, 0.0},
    };
    for (const auto& k : cases) {
        std::vector<double> c = from_roots(k.roots);
        int16_t degree = static_cast<int16_t>(c.size() - 1), count = -5;
        double lo = 0.0, hi = 1.0, roots[4];
        int32_t rc = 0;
        ASSERT_EQ(BSpoly2(&rc, &degree, c.data(), &lo, &hi, &count, roots), TRUE) << k.name;
        ASSERT_EQ(count, k.count) << k.name;
        // Roots of these quadratics and cubics come within 1e-9 (a pair 5e-7
        // apart is only known to about eps^(1/2) relative to its spread).
        if (count > 0) {
            EXPECT_NEAR(roots[0], k.first, 1e-9) << k.name;
        }
    }
}

TEST(IntervalRoots, FailureOfTheSolverIsPassedOn) {
    BSdbginit();
    double c[1] = {1.0}, lo = 0, hi = 1, roots[1];
    int16_t degree = 0, count = 42;
    int32_t rc = 0;
    EXPECT_EQ(BSpoly2(&rc, &degree, c, &lo, &hi, &count, roots), FALSE);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(count, 42);
    ASSERT_EQ(BSerrcount, 2);
    EXPECT_STREQ(BSfile_name[0].name, "BSrpoly");
    EXPECT_STREQ(BSfile_name[1].name, "BSpoly2");
}

TEST(IntervalRoots, NegligibleLeadingCoefficientsAreDropped) {
    struct Case {
        const char* name;
        std::vector<double> c;
        int count;
    };
    const std::vector<Case> cases = {
        {"all below 1e-12: vanishes", {1e-13, -1e-13, 5e-13, 0}, -1},
        {"a constant only: no root", {3.0, 1e-13, 0, -1e-12}, 0},
        {"cubic with a negligible leading term: the quadratic's roots", {-0.375, 1.75, -2.0, 1e-13}, 2},
    };
    for (const auto& k : cases) {
        std::vector<double> c = k.c;
        int16_t degree = static_cast<int16_t>(c.size() - 1), count = 99;
        double lo = 0.0, hi = 1.0, roots[3];
        int32_t rc = 0;
        ASSERT_EQ(BSpoly3(&rc, &degree, c.data(), &lo, &hi, &count, roots), TRUE) << k.name;
        EXPECT_EQ(count, k.count) << k.name;
        EXPECT_EQ(degree, static_cast<int16_t>(c.size() - 1)) << k.name;
    }
    // -2 x^2 + 1.75 x - 0.375 = -2 (x - 0.5)(x - 0.375)
    std::vector<double> c = {-0.375, 1.75, -2.0, 1e-13};
    int16_t degree = 3, count = 0;
    double lo = 0.0, hi = 1.0, roots[3];
    int32_t rc = 0;
    BSpoly3(&rc, &degree, c.data(), &lo, &hi, &count, roots);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(std::min(roots[0], roots[1]), 0.375, 1e-15);
    EXPECT_NEAR(std::max(roots[0], roots[1]), 0.5, 1e-15);
}

TEST(IntervalRoots, Poly3LogsAFailureOfPoly2) {
    BSdbginit();
    // A not-a-number coefficient keeps the solver from converging.
    std::vector<double> c = {1, 2, NAN, 4, 5, 1};
    int16_t degree = 5, count = 42;
    double lo = 0, hi = 1, roots[5];
    int32_t rc = 0;
    EXPECT_EQ(BSpoly3(&rc, &degree, c.data(), &lo, &hi, &count, roots), FALSE);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(count, 42);
    ASSERT_EQ(BSerrcount, 3);
    EXPECT_STREQ(BSfile_name[0].name, "BSrpoly");
    EXPECT_STREQ(BSfile_name[1].name, "BSpoly2");
    EXPECT_STREQ(BSfile_name[2].name, "BSpoly3");
}

// ------------------------------------------------------------------ helpers

TEST(RootHelpers, HornerAndRootTest) {
    double c[4] = {-6, 11, -6, 1}, v = 5;
    BShorncan(-1, c, 2.0, &v);
    EXPECT_EQ(v, 0.0);
    BShorncan(3, c, 4.0, &v);
    EXPECT_EQ(v, 6.0);
    BShorncan(0, c, 4.0, &v);
    EXPECT_EQ(v, -6.0);

    struct Case {
        std::vector<double> c;
        double x;
        BSboolean want;
    };
    const std::vector<Case> cases = {
        {{0, 1, 1}, 0.0, TRUE},
        {{0, 1, 1}, -0.0, TRUE},
        {{1e-300, 1, 1}, 0.0, FALSE},
        {{-6, 11, -6, 1}, 1.0 + 1e-15, TRUE},
        {{-6, 11, -6, 1}, 1.0 + 1e-12, FALSE},
        // Relative to the largest term: a root of a polynomial with huge terms.
        {{-1e20, 0, 1}, 1e10 * (1 + 1e-16), TRUE},
    };
    for (const auto& k : cases) {
        std::vector<double> cc = k.c;
        int16_t is_root = 7;
        BSnulpol(static_cast<int32_t>(cc.size() - 1), cc.data(), k.x, &is_root);
        EXPECT_EQ(is_root, k.want) << k.x;
    }
}

TEST(RootHelpers, ComplexSquareRootInverseAndCubeRoot) {
    struct Sq {
        double re, im, want_re, want_im;
    };
    for (const Sq& k : std::vector<Sq>{
             {-4, 0, 0, 2}, {0, 0, 0, 0}, {3, 4, 2, 1}, {3, -4, 2, -1}, {-3, 4, 1, 2}, {-3, -4, -1, 2}}) {
        double r, i;
        BSdsqrtc(k.re, k.im, &r, &i);
        // Half-angle trigonometry: a few eps of the modulus (sqrt 5).
        EXPECT_NEAR(r, k.want_re, 1e-15 * 4) << k.re << " " << k.im;
        EXPECT_NEAR(i, k.want_im, 1e-15 * 4) << k.re << " " << k.im;
    }
    double r, i;
    BSinvc(3, 4, &r, &i);
    EXPECT_DOUBLE_EQ(r, 0.12);
    EXPECT_DOUBLE_EQ(i, -0.16);

    double y = 1;
    BScbrt(-27, &y);
    EXPECT_EQ(y, -3.0);
    BScbrt(0.0, &y);
    EXPECT_EQ(y, 0.0);
    for (double x : {8.0, 2.0, 1e-300, 3e300, -0.001, 1.0 / 3.0}) {
        BScbrt(x, &y);
        // Newton refinement ends within one ulp of the true cube root.
        EXPECT_NEAR(y, std::cbrt(x), 2 * std::fabs(std::cbrt(x)) * kEps) << x;
    }
}

} // namespace
