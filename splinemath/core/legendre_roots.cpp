// Roots of Legendre series by interval halving: pieces that cannot vanish are
// dropped, roots at a piece's centre are divided out, low degrees are solved
// in closed form and the rest is halved again.
#include "core/detail.h"
#include "splinemath/bs_legendre.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_legendre_roots.h"

#include <cmath>
#include <cstddef>

using splinemath::detail::RcLog;

namespace {

constexpr int32_t kMaxDegree = 63; // BSzerlgd1's table
constexpr int32_t kTooSmall = 35;

// A sub-interval [lo, hi] of [-1, 1] with the series of f re-expanded over
// [-1, 1] in the local variable.
struct Interval {
    int32_t degree;
    double* coeffs;
    double lo, hi;
};

// Caller-owned memory (BSdbgalloc) for the length of one call.
template <class T> class Block {
  public:
    explicit Block(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= 1 && bytes <= 0x7FFFFFFF) p_ = static_cast<T*>(BSdbgalloc(static_cast<int32_t>(bytes)));
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        if (p_) BSdbgfree(p_);
    }
    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_; }
    T& operator[](std::size_t i) const { return p_[i]; }

  private:
    T* p_ = nullptr;
};

double global_abscissa(const Interval& r, double x) {
    return (r.hi - r.lo) * x / 2.0 + (r.lo + r.hi) / 2.0;
}

// A local root exactly at +-1 lies on an end of its piece; only the ends of
// the whole interval may hold one, the others belong to the parent's centre.
bool end_allowed(const Interval& r, double x) {
    if (x == 1.0) return r.hi == 1.0;
    if (x == -1.0) return r.lo == -1.0;
    return true;
}

void sort_ascending(double* v, int32_t count) {
    for (int32_t i = 0; i + 1 < count; ++i)
        for (int32_t j = i + 1; j < count; ++j)
            if (v[j] < v[i]) {
                const double t = v[i];
                v[i] = v[j];
                v[j] = t;
            }
}

} // namespace

SPLINEMATH_BEGIN_DECLS

void BSrtlgd2(const double a[3], double tol, int32_t* count, double roots[2]) {
    const double p2 = 1.5 * a[2], p1 = a[1], p0 = a[0] - 0.5 * a[2];
    const double disc = p1 * p1 - 4.0 * p2 * p0;
    const double e = 4.0 * std::fabs(p2) * tol;
    const double f_plus = a[0] + a[1] + a[2], f_minus = a[0] - a[1] + a[2];
    *count = 0;
    if (disc < -e) return;
    if (std::fabs(disc) < e) { // double root
        double x;
        if (std::fabs(f_plus) <= tol)
            x = 1.0;
        else if (std::fabs(f_minus) <= tol)
            x = -1.0;
        else
            x = -p1 / (2.0 * p2);
        if (std::fabs(x) <= 1.0) {
            roots[0] = roots[1] = x;
            *count = 2;
        }
        return;
    }
    const bool at_minus = std::fabs(f_minus) < tol, at_plus = std::fabs(f_plus) < tol;
    if (at_minus && at_plus) {
        roots[0] = -1.0;
        roots[1] = 1.0;
        *count = 2;
    } else if (at_minus) {
        const double x = -p0 / p2; // the other root, from the product p0/p2
        roots[0] = -1.0;
        roots[1] = x;
        *count = std::fabs(x) < 1.0 ? 2 : 1;
    } else if (at_plus) {
        const double x = p0 / p2;
        if (std::fabs(x) < 1.0) {
            roots[0] = x;
            roots[1] = 1.0;
            *count = 2;
        } else {
            roots[0] = 1.0;
            *count = 1;
        }
    } else {
        // The larger root from the formula without cancellation, the other
        // from the product.
        const double r = std::sqrt(disc);
        double x0, x1;
        if (p1 > 0.0) {
            x1 = -(r + p1) / (2.0 * p2);
            x0 = p0 / (p2 * x1);
        } else {
            x0 = (r - p1) / (2.0 * p2);
            x1 = p0 / (p2 * x0);
        }
        if (std::fabs(x0) < 1.0) roots[(*count)++] = x0;
        if (std::fabs(x1) < 1.0) roots[(*count)++] = x1;
    }
}

void BSfndrtlgd1(int32_t n, const double* a, double tol, int32_t* num_roots, double* roots, int32_t* rc) {
    *rc = BSSUCC;
    RcLog log(rc, "BSfndrtlgd1");
    *num_roots = 0;
    // A tolerance that is not positive makes the truncation raise degrees
    // past the working arrays.
    if (n < 0 || n > kMaxDegree || !(tol > 0.0)) {
        *rc = BSINARG;
        return;
    }
    int32_t m = 0;
    BSboolean may_vanish = FALSE;
    BStrunclgd(n, a, tol, &m);
    if (m == -1) {
        *rc = BSFAIL;
        return;
    }
    BSboxlgd1(n, a, tol, &may_vanish);
    if (!may_vanish) return;
    BStrunclgd(n, a, 10.0 * tol, &m);
    if (m == -1) {
        *rc = kTooSmall;
        return;
    }

    const int32_t capacity = 4 * (n + 32);
    const std::size_t width = static_cast<std::size_t>(n) + 1;
    Block<Interval> stack(static_cast<std::size_t>(capacity));
    Block<double> store(static_cast<std::size_t>(capacity) * width);
    Block<double> work(2 * width);
    if (!stack || !store || !work) {
        *rc = BSNOMEMORY;
        return;
    }
    // The caller's series is copied: pieces are divided in place.
    stack[0] = Interval{n, store.get(), -1.0, 1.0};
    for (std::size_t k = 0; k < width; ++k)
        store[k] = a[k];

    auto room_for = [&](int32_t more) { return *num_roots + more <= n; };
    auto add_root = [&](const Interval& r, double x) { roots[(*num_roots)++] = global_abscissa(r, x); };

    int32_t top = 0;
    while (top >= 0) {
        Interval& r = stack[top];
        double* c = r.coeffs;
        BStrunclgd(r.degree, c, tol * 0.03125, &m);
        if (m == -1) {
            *rc = BSFAIL;
            return;
        }
        r.degree = m;
        BSboxlgd1(m, c, tol, &may_vanish);
        if (!may_vanish) {
            --top;
            continue;
        }

        // Roots at the centre.
        double y0 = 0.0;
        BSzerlgd1(m, c, &y0);
        if (std::fabs(y0) < tol) {
            if (m == 0) { // a constant within tol: zero all over the piece
                *rc = BSFAIL;
                return;
            }
            Block<double> q(2 * static_cast<std::size_t>(m));
            if (!q) {
                *rc = BSNOMEMORY;
                return;
            }
            double* q1 = q.get();
            double* q2 = q1 + m;
            double y1 = 0.0, y2 = 0.0;
            BSlgddivx0(m, c, q1);
            BSzerlgd1(m - 1, q1, &y1);
            BSlgddivx0(m - 1, q1, q2);
            BSzerlgd1(m - 2, q2, &y2);
            if (std::fabs(y2) >= tol && std::fabs(y1 * y1 / (4.0 * y2) - y0) < tol) {
                const double x = -y1 / (2.0 * y2);
                if (!room_for(2)) {
                    *rc = kTooSmall;
                    return;
                }
                BSlgddivxa(m, c, x, c);
                BSlgddivxa(m - 1, c, x, c);
                r.degree = m - 2;
                add_root(r, x);
                add_root(r, x);
            } else {
                if (!room_for(1)) {
                    *rc = kTooSmall;
                    return;
                }
                for (int32_t k = 0; k < m; ++k)
                    c[k] = q1[k];
                r.degree = m - 1;
                add_root(r, 0.0);
            }
            if (r.degree == 0) --top;
            continue;
        }

        // Roots at the ends: only those of the whole interval are expected.
        double f_minus = 0.0, f_plus = 0.0;
        for (int32_t k = 0; k <= m; ++k) {
            f_plus += c[k];
            f_minus += (k % 2 == 0) ? c[k] : -c[k];
        }
        const bool whole = r.lo == -1.0 && r.hi == 1.0;
        if (std::fabs(f_minus) < tol || std::fabs(f_plus) < tol) {
            const double x = std::fabs(f_minus) < tol ? -1.0 : 1.0;
            if (!whole || !room_for(1)) {
                *rc = kTooSmall;
                return;
            }
            add_root(r, x);
            BSlgddivxa(m, c, x, c);
            r.degree = m - 1;
            continue;
        }

        if (m == 1) {
            double x = -c[0] / c[1];
            if (std::fabs(x) <= std::fabs(tol) / std::fabs(c[1]) + 1.0) {
                if (std::fabs(c[0] + c[1]) < tol)
                    x = 1.0;
                else if (std::fabs(c[0] - c[1]) < tol)
                    x = -1.0;
                if (!end_allowed(r, x) || !room_for(1)) {
                    *rc = kTooSmall;
                    return;
                }
                add_root(r, x);
            }
            --top;
            continue;
        }
        if (m == 2) {
            int32_t count = 0;
            double x[2];
            BSrtlgd2(c, tol, &count, x);
            if (!room_for(count)) {
                *rc = kTooSmall;
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                if (!end_allowed(r, x[i])) {
                    *rc = kTooSmall;
                    return;
                }
                add_root(r, x[i]);
            }
            --top;
            continue;
        }
        if (m == 3) {
            // A triple root sits where the second derivative of the power
            // form vanishes.
            const double c3 = 2.5 * c[3], c2 = 1.5 * c[2], c1 = c[1] - 1.5 * c[3], c0 = c[0] - 0.5 * c[2];
            double t = -c2 / (3.0 * c3);
            const double e = std::fabs(tol / (3.0 * c3));
            if (std::fabs(t) < 1.0 + e) {
                if (std::fabs(t - 1.0) < e)
                    t = 1.0;
                else if (std::fabs(t + 1.0) < e)
                    t = -1.0;
                const double p = ((c3 * t + c2) * t + c1) * t + c0;
                const double dp = (3.0 * c3 * t + 2.0 * c2) * t + c1;
                if (std::fabs(p) <= tol && std::fabs(dp) <= tol) {
                    if (!end_allowed(r, t) || !room_for(3)) {
                        *rc = kTooSmall;
                        return;
                    }
                    for (int i = 0; i < 3; ++i)
                        add_root(r, t);
                    --top;
                    continue;
                }
            }
        }
        if (m == 0) {
            --top;
            continue;
        }

        // Halve: the left half goes on top, so it is examined first.
        if (top + 1 >= capacity) {
            *rc = BSNOMEMORY;
            return;
        }
        for (int32_t k = 0; k <= m; ++k)
            work[k] = c[k];
        Interval& left = stack[top + 1];
        left.coeffs = store.get() + static_cast<std::size_t>(top + 1) * width;
        BShlfcpolgd(m, work.get(), left.coeffs, c, rc);
        if (*rc != 0) return;
        const double mid = (r.lo + r.hi) / 2.0;
        left.degree = m;
        left.lo = r.lo;
        left.hi = mid;
        r.lo = mid;
        ++top;
    }
    sort_ascending(roots, *num_roots);
}

void BSbzur1pls(int32_t n, const double* bezier, const double* range, double tol, int32_t* num_roots,
                double* roots, int32_t* rc) {
    *rc = 0;
    *num_roots = 0;
    RcLog log(rc, "BSbzur1pls");
    if (n < 0 || n > 63) {
        *rc = BSINARG;
        return;
    }
    const auto width = static_cast<std::size_t>(n) + 1;
    Block<double> legendre(width);
    if (!legendre) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    {
        Block<double> half(width);
        if (!half) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        // The power form on the right half [1/2, 1] in its own parameter s,
        // read in x = s over [-1, 1], is the polynomial on the whole of [0, 1]
        // with x = 2t - 1.
        BScastdbez(n, bezier, half.get());
        BSbeztocan(n, half.get(), half.get());
        int32_t conv = 0;
        BScantlgd(n, half.get(), legendre.get(), &conv);
        if (conv != 0) {
            *rc = conv;
            return;
        }
    }
    BSfndrtlgd1(n, legendre.get(), tol, num_roots, roots, rc);
    const double u0 = range[0], u1 = range[1];
    for (int32_t i = 0; i < *num_roots; ++i)
        roots[i] = (u1 - u0) * roots[i] / 2.0 + (u1 + u0) / 2.0;
}

SPLINEMATH_END_DECLS
