// Closed-form roots of quadratics, cubics and quartics, and the small complex
// and cube-root helpers they use. No memory, no tolerances.
#include "core/detail.h"
#include "splinemath/bs_roots.h"

#include <cfloat>
#include <cmath>

using splinemath::detail::RcLog;

namespace {

// Computes the roots of polynomials of degree two to four from coefficients in ascending order,
// c[i] belonging to x^i, into parallel arrays of real and imaginary parts. The cubic and quartic
// solvers first try special shapes and repeated roots, then solve the polynomial of the
// reciprocals. They invert its root or pair of largest modulus and get the others from a factor of
// lower degree or from the product of the roots. A zero leading coefficient lowers the degree, and
// DBL_MAX fills the slot of the missing root.
constexpr double kInfRoot = DBL_MAX;

void set_real(double* re, double* im, int slot, double x) {
    re[slot] = x;
    im[slot] = 0.0;
}

// A root of multiplicity k also cancels the first k - 1 derivatives, so the solvers ask this of a
// polynomial and its derivatives at the same x.
bool accepts(int32_t degree, double* coef, double x) {
    int16_t is_root = FALSE;
    BSnulpol(degree, coef, x, &is_root);
    return is_root != FALSE;
}

// Fills two slots with the roots of x^2 + b x + c (the deflated factor).
void monic_quadratic(double c, double b, double* re, double* im) {
    double q[3] = {c, b, 1.0};
    BSrpoly2(q, re, im);
}

} // namespace

extern "C" {

void BShorncan(int32_t degree, double* coef, double x, double* value) {
    if (degree < 0) {
        *value = 0.0;
        return;
    }
    // Horner's scheme from the top coefficient down: {6, -5, 1} at x = 2 gives 1, then -3, then 0.
    double v = coef[degree];
    for (int32_t i = degree - 1; i >= 0; --i)
        v = v * x + coef[i];
    *value = v;
}

void BSnulpol(int32_t degree, double* coef, double x, int16_t* is_root) {
    // At x = 0 the scale below would be |coef[0]| itself and the relative test could not succeed,
    // so the constant term is compared exactly.
    if (x == 0.0) {
        *is_root = coef[0] == 0.0 ? TRUE : FALSE;
        return;
    }
    // The scale is the largest single term, so the test measures cancellation. For x^2 - 5x + 6 at
    // x = 3 the terms are 9, 15 and 6, and the residual must stay below 1.5e-13.
    double scale = std::fabs(coef[0]);
    const double ax = std::fabs(x);
    for (int32_t i = 0; i <= degree; ++i)
        scale = std::fmax(scale, std::fabs(coef[i]) * std::pow(ax, i));
    double p = 0.0;
    BShorncan(degree, coef, x, &p);
    *is_root = std::fabs(p) < 1e-14 * scale ? TRUE : FALSE;
}

void BSdsqrtc(double re, double im, double* root_re, double* root_im) {
    if (re == 0.0 && im == 0.0) {
        *root_re = 0.0;
        *root_im = 0.0;
        return;
    }
    const double r = std::sqrt(re * re + im * im);
    double theta = std::asin(im / r);
    // asin covers only the right half plane; the left half is reached by reflection. For -3 - 4i
    // the angle becomes about 4.07 and the result is -1 + 2i, so the real part can be negative.
    if (re / r < 0.0) theta = M_PI - theta;
    const double s = std::sqrt(r);
    *root_re = s * std::cos(theta / 2.0);
    *root_im = s * std::sin(theta / 2.0);
}

// The conjugate divided by the squared modulus; the argument must not be zero.
void BSinvc(double re, double im, double* inv_re, double* inv_im) {
    const double d = im * im + re * re;
    *inv_re = re / d;
    *inv_im = -im / d;
}

void BScbrt(double x, double* root) {
    if (x == 0.0) {
        *root = 0.0;
        return;
    }
    const double a = std::fabs(x);
    double y = std::pow(a, 1.0 / 3.0);
    // Newton's steps; once they alternate in sign the iterate brackets the
    // root, and the last step is kept only when it did not lose accuracy.
    double prev_dy = 0.0, prev_res = 0.0;
    for (int step = 1; step <= 21; ++step) {
        const double res = a - y * y * y;
        const double dy = res / (3.0 * y * y);
        if (dy == 0.0) break;
        if (step >= 2 && (dy > 0.0) != (prev_dy > 0.0)) {
            // res belongs to the y already stored: if it grew over the previous residual, one more
            // correction is applied, otherwise y stands.
            if (std::fabs(res) > prev_res) y += dy;
            break;
        }
        prev_res = std::fabs(res);
        prev_dy = dy;
        y += dy;
    }
    *root = x < 0.0 ? -y : y;
}

void BSrpoly2(double c[3], double re[2], double im[2]) {
    const double c0 = c[0], c1 = c[1], c2 = c[2];
    im[0] = im[1] = 0.0;
    if (c2 == 0.0) {
        // The infinite root takes slot 0, so the finite root of the linear equation is in slot 1.
        re[0] = kInfRoot;
        re[1] = -c0 / c1;
        return;
    }
    const double q = c1 * c1 / (4.0 * c2);
    // q is the value of c0 that gives a double root. The tolerance follows the smallest
    // coefficient, so with a zero c0 or c1 this test fails and the discriminant decides.
    if (std::fabs(c0 - q) < 1e-14 * std::fmin(std::fabs(c0), std::fmin(std::fabs(c1), std::fabs(c2)))) {
        re[0] = re[1] = -c1 / (2.0 * c2);
        return;
    }
    const double disc = c1 * c1 - 4.0 * c2 * c0;
    if (disc <= 0.0) {
        re[0] = re[1] = -c1 / (2.0 * c2);
        im[0] = std::sqrt(-disc) / (2.0 * c2);
        im[1] = -im[0];
        return;
    }
    // The larger root without cancellation, the smaller from the product.
    const double r = std::sqrt(disc);
    // The sign is chosen so that r and |c1| add up. For x^2 - 5x + 6, r = 1 gives (1 + 5) / 2 = 3,
    // then 6 / 3 = 2. As r > 0, re[0] is not zero and can divide.
    re[0] = c1 < 0.0 ? (r - c1) / (2.0 * c2) : -(c1 + r) / (2.0 * c2);
    re[1] = c0 / (re[0] * c2);
}

// Roots of y^3 + p y + q, where d must be 4p^3 + 27q^2. A negative d means three real roots, found
// by cosines; otherwise Cardano's formula gives a real root in slot 0 and a conjugate pair in
// slots 1 and 2.
void BSrpoly3c(double p, double q, double d, double re[3], double im[3]) {
    const double D = d / 27.0;
    if (d >= 0.0) {
        const double h = std::fabs(q) / 2.0;
        const double sd = std::sqrt(D) / 2.0;
        const double w = h + sd;
        double u = 0.0, v = 0.0;
        BScbrt(w, &u);
        // v is the cube root of h - sd, rewritten as a quotient by w to avoid that subtraction.
        BScbrt(-p * p * p / (27.0 * w), &v);
        double t, e;
        // Whichever of u + v and u - v would cancel comes from a quotient.
        if (h - sd > 0.0) {
            t = u + v;
            e = std::sqrt(D) / (u * u + u * v + v * v);
        } else {
            // Here v <= 0, so u + v would cancel; it equals (u^3 + v^3) / (u^2 - uv + v^2), and
            // u^3 + v^3 = |q|. The sign of e only swaps the conjugates.
            t = std::fabs(q) / (u * u - u * v + v * v);
            e = v - u;
        }
        const double half_sqrt3 = std::sqrt(3.0) / 2.0;
        re[0] = t;
        im[0] = 0.0;
        re[1] = re[2] = -t / 2.0;
        im[1] = half_sqrt3 * e;
        im[2] = -half_sqrt3 * e;
        // The formulas above solve for -|q|; a positive q mirrors the roots.
        if (q > 0.0) {
            for (int i = 0; i < 3; ++i) {
                re[i] = -re[i];
                im[i] = -im[i];
            }
        }
        return;
    }
    const double r = std::sqrt(-p / 3.0);
    double phi = std::atan(std::sqrt(-D) / (-q));
    // atan gives a negative angle for q > 0, and adding pi moves it to the second quadrant. For
    // y^3 - 7y + 6, phi is about 2.571 and the three cosines give 2, -3 and 1.
    if (q > 0.0) phi += M_PI;
    const double theta = phi / 3.0;
    set_real(re, im, 0, 2.0 * r * std::cos(theta));
    set_real(re, im, 1, 2.0 * r * std::cos(theta + 2.0 * M_PI / 3.0));
    set_real(re, im, 2, 2.0 * r * std::cos(theta - 2.0 * M_PI / 3.0));
}

// rc is written only on failure, so the caller must clear it first.
void BSrpoly3(double c[4], double re[3], double im[3], int32_t* rc) {
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3];
    if (c3 == 0.0) {
        BSrpoly2(c, re, im);
        set_real(re, im, 2, kInfRoot);
        return;
    }
    auto zero_root = [&] {
        BSrpoly2(c + 1, re, im);
        set_real(re, im, 2, 0.0);
    };
    if (c0 == 0.0) {
        zero_root();
        return;
    }
    // With so small a ratio the linear term alone fixes the tiny root as -c0 / c1; the other two
    // follow by deflation.
    if (std::fabs(c0 / c1) < 1e-20) {
        const double r = -c0 / c1;
        set_real(re, im, 2, r);
        monic_quadratic(-c0 / (c3 * r), c2 / c3 + r, re, im);
        return;
    }
    const double cmax =
        std::fmax(std::fmax(std::fabs(c0), std::fabs(c1)), std::fmax(std::fabs(c2), std::fabs(c3)));
    if (std::fabs(c0) < 1e-20 * cmax) {
        zero_root();
        return;
    }
    double deriv[3] = {c1, 2.0 * c2, 3.0 * c3};
    const double t = -c2 / (3.0 * c3);
    // A triple root can only lie at the inflection point t.
    if (accepts(2, deriv, t) && accepts(3, c, t)) {
        for (int i = 0; i < 3; ++i)
            set_real(re, im, i, t);
        return;
    }
    double dre[2], dim[2];
    BSrpoly2(deriv, dre, dim);
    if (dim[0] == 0.0) {
        bool found = false;
        double x = 0.0;
        for (int i = 0; i < 2; ++i) {
            // A double root is also a critical point. For (x - 1)^2 (x - 2) the point x = 1
            // passes, and the product of the roots gives the third as 2. c0 is not zero here, so
            // neither is x.
            if (accepts(3, c, dre[i])) {
                x = dre[i];
                found = true;
            }
        }
        if (found) {
            set_real(re, im, 0, x);
            set_real(re, im, 1, x);
            set_real(re, im, 2, -c0 / (c3 * x * x));
            return;
        }
    }

    // The reversed cubic (roots 1/x) keeps the small roots accurate.
    const double a2 = c1 / c0, a1 = c2 / c0, a0 = c3 / c0;
    const double p = a1 - a2 * a2 / 3.0;
    const double q = a2 * (2.0 * a2 * a2 / 27.0 - a1 / 3.0) + a0;
    // Both forms are the same discriminant; for large p and q it is expanded in the coefficients.
    const double d =
        (std::fabs(p) >= 1.0 && std::fabs(q) >= 1.0)
            ? a0 * (a2 * (4.0 * a2 * a2 - 18.0 * a1) + 27.0 * a0) + a1 * a1 * (4.0 * a1 - a2 * a2)
            : 4.0 * p * p * p + 27.0 * q * q;
    double yre[3], yim[3];
    BSrpoly3c(p, q, d, yre, yim);
    const double shift = c1 / (3.0 * c0);
    for (double& y : yre)
        y -= shift;

    if (yim[1] == 0.0) {
        int k = 0;
        // The largest |y| is the smallest |x|.
        for (int i = 1; i < 3; ++i)
            if (std::fabs(yre[i]) > std::fabs(yre[k])) k = i;
        if (yre[k] == 0.0) {
            *rc = BSFAIL;
            return;
        }
        const double x = 1.0 / yre[k];
        set_real(re, im, 2, x);
        // The product and sum of the roots give the remaining factor: for x^3 - 6x^2 + 11x - 6 and
        // x = 1 it is x^2 - 5x + 6.
        monic_quadratic(-c0 / (c3 * x), c2 / c3 + x, re, im);
        return;
    }
    const double m2 = yre[1] * yre[1] + yim[1] * yim[1];
    // Whichever of the real root and the pair is larger in y is inverted. If it is the pair, the
    // real root follows from the product of the roots.
    if (std::fabs(yre[0]) >= std::sqrt(m2)) {
        const double x = 1.0 / yre[0];
        set_real(re, im, 0, x);
        monic_quadratic(-c0 / (c3 * x), c2 / c3 + x, re + 1, im + 1);
        return;
    }
    re[1] = re[2] = yre[1] / m2;
    im[1] = yim[1] / m2;
    im[2] = -im[1];
    set_real(re, im, 0, -(c0 / c3) * m2);
}

} // extern "C"

namespace {

// Reduced quartic y^4 + e2 y^2 + e1 y + e0 of c0 + ... + c4 x^4 (x = y - c3 / (4 c4))
// factored as (y^2 + s y + r2)(y^2 - s y + r3) through the resolvent cubic.
struct Factors {
    // The factors hold for the shifted variable y, so the shift has to be undone after they are
    // solved.
    double s, r2, r3;
};

bool ferrari(const double c[5], Factors& f, int32_t* rc) {
    const double a3 = c[3] / c[4], a2 = c[2] / c[4], a1 = c[1] / c[4], a0 = c[0] / c[4];
    const double e2 = a2 - 0.375 * a3 * a3;
    const double e1 = a1 + a3 * (0.125 * a3 * a3 - 0.5 * a2);
    const double e0 = a0 + a3 * (a3 * (-0.01171875 * a3 * a3 + 0.0625 * a2) - 0.25 * a1);
    // The resolvent's unknown is s^2. For y^4 - 25y^2 + 60y - 36 its roots are 9, 16 and 25; the
    // smallest gives s = 3, t = -16, u = 20, hence r2 = -18 and r3 = 2.
    double res[4] = {-e1 * e1, e2 * e2 - 4.0 * e0, 2.0 * e2, 1.0};
    double zre[3], zim[3];
    BSrpoly3(res, zre, zim, rc);
    if (*rc != 0) return false;
    int best = -1;
    for (int i = 0; i < 3; ++i)
        if (zim[i] == 0.0 && zre[i] > 0.0 && (best < 0 || zre[i] < zre[best])) best = i;
    if (best >= 0) {
        f.s = std::sqrt(zre[best]);
        const double t = e2 + f.s * f.s;
        const double u = e1 / f.s;
        // r3 + r2 = t and r3 - r2 = u. The one formed without cancellation is computed first, the
        // other from the product e0.
        if (u * t > 0.0) {
            f.r3 = (t + u) / 2.0;
            f.r2 = e0 / f.r3;
        } else {
            f.r2 = (t - u) / 2.0;
            f.r3 = e0 / f.r2;
        }
        return true;
    }
    // Without a positive resolvent root s is taken as 0, which leaves a quadratic in y^2; its root
    // w gives the factor y^2 - w.
    double bq[3] = {e0, e2, 1.0};
    double wre[2], wim[2];
    BSrpoly2(bq, wre, wim);
    if (wim[0] != 0.0) {
        *rc = BSFAIL;
        return false;
    }
    f.s = 0.0;
    f.r2 = -wre[0];
    f.r3 = -wre[1];
    return true;
}

} // namespace

extern "C" void BSrpoly4(double c[5], double re[4], double im[4], int32_t* rc) {
    *rc = BSSUCC;
    RcLog log(rc, "BSrpoly4");
    const double c0 = c[0], c1 = c[1], c2 = c[2], c3 = c[3], c4 = c[4];

    if (c4 == 0.0) {
        BSrpoly3(c, re, im, rc);
        if (*rc == 0) set_real(re, im, 3, kInfRoot);
        return;
    }
    if (c1 == 0.0 && c3 == 0.0) {
        double q[3] = {c0, c2, c4}, zre[2], zim[2];
        BSrpoly2(q, zre, zim);
        double a0, b0, a1, b1;
        BSdsqrtc(zre[0], zim[0], &a0, &b0);
        BSdsqrtc(zre[1], zim[1], &a1, &b1);
        // For real squares both signs of each square root are roots. Complex squares are
        // conjugates, so the root of the first one yields all four.
        if (zim[0] == 0.0) {
            const double r[4] = {a0, -a0, a1, -a1}, i[4] = {b0, -b0, b1, -b1};
            for (int k = 0; k < 4; ++k)
                re[k] = r[k], im[k] = i[k];
        } else {
            const double r[4] = {a0, a0, -a0, -a0}, i[4] = {b0, -b0, b0, -b0};
            for (int k = 0; k < 4; ++k)
                re[k] = r[k], im[k] = i[k];
        }
        return;
    }
    if (c0 == c4 && c1 == c3) {
        // Palindromic: x^2 (c0 w^2 + c1 w + c2 - 2 c0) with w = x + 1/x.
        double q[3] = {c2 - 2.0 * c0, c1, c0}, wre[2], wim[2];
        BSrpoly2(q, wre, wim);
        // Each w gives a factor x^2 - w x + 1. For 2x^4 - 9x^3 + 14x^2 - 9x + 2, w is 2.5 and 2,
        // and the roots are 2, 0.5, 1 and 1.
        if (wim[0] == 0.0 && wim[1] == 0.0 && wre[0] != wre[1]) {
            double f0[3] = {1.0, -wre[0], 1.0}, f1[3] = {1.0, -wre[1], 1.0};
            BSrpoly2(f0, re, im);
            BSrpoly2(f1, re + 2, im + 2);
        } else if (wim[0] != 0.0) {
            const double wr = wre[0], wi = wim[0];
            double sr, si;
            // x = (w + sqrt(w^2 - 4)) / 2; the roots of one factor have product 1, so the other
            // two are reciprocals.
            BSdsqrtc(wr * wr - wi * wi - 4.0, 2.0 * wr * wi, &sr, &si);
            re[0] = re[1] = (wr + sr) / 2.0;
            im[0] = (wi + si) / 2.0;
            im[1] = -im[0];
            BSinvc(re[0], im[0], &re[2], &im[2]);
            BSinvc(re[1], im[1], &re[3], &im[3]);
        } else {
            // w0 = w1 = -c1 / (2 c0); the factor is x^2 - w0 x + 1.
            double f[3] = {1.0, c1 / (2.0 * c0), 1.0};
            BSrpoly2(f, re, im);
            re[2] = re[0], im[2] = im[0];
            re[3] = re[1], im[3] = im[1];
        }
        return;
    }
    if (c0 == 0.0) {
        BSrpoly3(c + 1, re, im, rc);
        if (*rc == 0) set_real(re, im, 3, 0.0);
        return;
    }

    double d1[4] = {c1, 2.0 * c2, 3.0 * c3, 4.0 * c4};
    double d2[3] = {2.0 * c2, 6.0 * c3, 12.0 * c4};
    const double t = -c3 / (4.0 * c4);
    if (accepts(2, d2, t) && accepts(3, d1, t) && accepts(4, c, t)) {
        for (int k = 0; k < 4; ++k)
            set_real(re, im, k, t);
        return;
    }
    {
        double tre[2], tim[2];
        BSrpoly2(d2, tre, tim);
        if (tim[0] == 0.0) {
            bool found = false;
            double x = 0.0;
            for (int k = 0; k < 2; ++k) {
                // A triple root cancels the quartic and both derivatives; the fourth root follows
                // from the product c0 / c4.
                if (accepts(3, d1, tre[k]) && accepts(4, c, tre[k])) {
                    x = tre[k];
                    found = true;
                }
            }
            if (found) {
                for (int k = 0; k < 3; ++k)
                    set_real(re, im, k, x);
                set_real(re, im, 3, c0 / (c4 * x * x * x));
                return;
            }
        }
    }
    {
        const double tol =
            1e-14 *
            std::fmax(std::fmax(std::fabs(c0), std::fabs(c1)), std::fmax(std::fabs(c2), std::fabs(c3))) /
            std::fabs(c4);
        const double a = c3 / (2.0 * c4);
        const double b = c1 / (2.0 * a * c4);
        // Tests for c4 (x^2 + a x + b)^2, that is, two double roots. x^4 - 6x^3 + 13x^2 - 12x + 4
        // gives a = -3 and b = 2, and both checks hold. If c3 = 0, b is infinite and the test
        // fails.
        if (std::fabs(b * b - c0 / c4) <= tol && std::fabs(2.0 * b + a * a - c2 / c4) <= tol) {
            double q[3] = {b, a, 1.0}, rre[2], rim[2];
            BSrpoly2(q, rre, rim);
            re[0] = re[1] = rre[0], im[0] = im[1] = rim[0];
            re[2] = re[3] = rre[1], im[2] = im[3] = rim[1];
            return;
        }
    }
    {
        double dre[3], dim[3];
        BSrpoly3(d1, dre, dim, rc);
        if (*rc != 0) return;
        bool found = false;
        double x = 0.0;
        for (int k = 0; k < 3; ++k) {
            if (dim[k] == 0.0 && accepts(4, c, dre[k])) {
                x = dre[k];
                found = true;
            }
        }
        if (found) {
            set_real(re, im, 2, x);
            set_real(re, im, 3, x);
            monic_quadratic(c0 / (c4 * x * x), c3 / c4 + 2.0 * x, re, im);
            return;
        }
    }

    // Ferrari's method. The forward factors give the number of real roots;
    // the roots come from the reversed quartic (roots 1/x), and the one
    // deflated is the smallest root of the original.
    Factors f{};
    if (!ferrari(c, f, rc)) return;
    // A factor with positive discriminant adds two real roots. The count must be taken now, as the
    // next call overwrites f.
    const int num_real = (f.s * f.s - 4.0 * f.r2 > 0.0 ? 2 : 0) + (f.s * f.s - 4.0 * f.r3 > 0.0 ? 2 : 0);
    const double rev[5] = {c4, c3, c2, c1, c0};
    if (!ferrari(rev, f, rc)) return;
    double yre[4], yim[4];
    double q0[3] = {f.r2, f.s, 1.0}, q1[3] = {f.r3, -f.s, 1.0};
    BSrpoly2(q0, yre, yim);
    BSrpoly2(q1, yre + 2, yim + 2);
    const double shift = -c1 / (4.0 * c0);
    for (double& y : yre)
        y += shift;

    auto deflate_real = [&](double x) {
        set_real(re, im, 3, x);
        const double b2 = c3 / c4 + x;
        // Synthetic division, with the constant term taken from c0: for roots 1, 2, 3, 4 and x = 1
        // this gives x^3 - 9x^2 + 26x - 24.
        double cubic[4] = {-c0 / (c4 * x), c2 / c4 + x * b2, b2, 1.0};
        BSrpoly3(cubic, re, im, rc);
    };
    auto deflate_pair = [&](double yr, double yi) {
        double xr, xi;
        BSinvc(yr, yi, &xr, &xi);
        re[2] = re[3] = xr;
        im[2] = std::fabs(xi);
        im[3] = -std::fabs(xi);
        monic_quadratic(c0 / (c4 * (xr * xr + xi * xi)), c3 / c4 + 2.0 * xr, re, im);
    };

    if (num_real == 4) {
        int k = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(yre[i]) > std::fabs(yre[k])) k = i;
        if (yre[k] == 0.0) {
            *rc = BSFAIL;
            return;
        }
        deflate_real(1.0 / yre[k]);
    } else if (num_real == 0) {
        const double m0 = yre[0] * yre[0] + yim[0] * yim[0];
        const double m2 = yre[2] * yre[2] + yim[2] * yim[2];
        // Slots 0 and 1 share one factor, as do 2 and 3, so one member of each pair is enough to
        // compare.
        const int k = m0 > m2 ? 0 : 2;
        deflate_pair(yre[k], yim[k]);
    } else {
        int k = 0;
        double best = yre[0] * yre[0] + yim[0] * yim[0];
        for (int i = 1; i < 4; ++i) {
            const double m = yre[i] * yre[i] + yim[i] * yim[i];
            if (m > best) best = m, k = i;
        }
        if (best == 0.0) {
            *rc = BSFAIL;
            return;
        }
        if (yim[k] == 0.0)
            deflate_real(1.0 / yre[k]);
        else
            deflate_pair(yre[k], yim[k]);
    }
}
