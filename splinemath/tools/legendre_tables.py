#!/usr/bin/env python3
"""Writes the Legendre tables of splinemath (core/legendre_tables.cpp).

Every entry is computed in exact rational arithmetic and written as the
hexadecimal literal of the double nearest to it (Python's int/int division
rounds correctly). Run from anywhere:

    python3 splinemath/tools/legendre_tables.py > splinemath/core/legendre_tables.cpp

With --check the output is compared with the committed file instead.
"""

import sys
from fractions import Fraction
from math import comb, factorial
from pathlib import Path


def legendre_power(n):
    """Power coefficients of P_n, index = power."""
    c = [Fraction(0)] * (n + 1)
    for k in range(n // 2 + 1):
        c[n - 2 * k] = Fraction((-1) ** k * comb(n, k) * comb(2 * n - 2 * k, n), 2 ** n)
    return c


def double_factorial(n):
    r = 1
    while n > 1:
        r *= n
        n -= 2
    return r


def power_to_legendre(l, p):
    """Coefficient of P_l in x^p: (2l + 1)/2 * integral of x^p P_l over [-1, 1]."""
    if l > p or (p - l) % 2:
        return Fraction(0)
    h = (p - l) // 2
    return Fraction((2 * l + 1) * factorial(p), 2 ** h * factorial(h) * double_factorial(p + l + 1))


def power_to_legendre_by_integral(l, p):
    """The same from the definition, for the self-check."""
    s = Fraction(0)
    for j, b in enumerate(legendre_power(l)):
        if b and (p + j) % 2 == 0:
            s += b * Fraction(2, p + j + 1)
    return Fraction(2 * l + 1, 2) * s


def half_interval_columns(kmax):
    """M[k][l]: coefficient of P_l(t) in P_k((t + 1)/2), k = 0 .. kmax."""
    conv = {}
    cols = []
    for k in range(kmax + 1):
        b = legendre_power(k)
        d = [Fraction(0)] * (k + 1)  # powers of t
        for j, bj in enumerate(b):
            if bj:
                s = bj / 2 ** j
                for i in range(j + 1):
                    d[i] += s * comb(j, i)
        col = []
        for l in range(k + 1):
            v = Fraction(0)
            for p in range(l, k + 1, 2):
                if d[p]:
                    key = (l, p)
                    if key not in conv:
                        conv[key] = power_to_legendre(l, p)
                    v += d[p] * conv[key]
            col.append(v)
        cols.append(col)
    return cols


def tables():
    can_to_lgd = []
    for parity in (0, 1):
        for i in range(64):
            for m in range(i, 64):
                can_to_lgd.append(power_to_legendre(2 * i + parity, 2 * m + parity))
    lgd_to_can = []
    for parity in (0, 1):
        for j in range(32):
            for k in range(j, 32):
                lgd_to_can.append(legendre_power(2 * k + parity)[2 * j + parity])

    cols = half_interval_columns(128)

    def M(l, k):
        return cols[k][l] if l <= k else Fraction(0)

    hlf = []
    for i in range(1, 65):
        for m in range(i, 65):
            hlf.append(M(2 * i, 2 * m))
    for j in range(64):
        for m in range(j, 64):
            hlf.append(M(2 * j + 1, 2 * m + 1))
    for j in range(64):
        for m in range(j, 64):
            hlf.append(M(2 * j + 1, 2 * m + 2))
    for j in range(64):
        for m in range(j, 64):
            hlf.append(M(2 * j, 2 * m + 1))

    # Gauss-Legendre nodes and half weights to ten significant digits.
    half = {
        2: [("0.5773502692", "0.5")],
        4: [("0.3399810436", "0.3260725774"), ("0.8611363116", "0.1739274226")],
        10: [("0.148874339", "0.1477621124"), ("0.4333953941", "0.1346333597"),
             ("0.6794095683", "0.1095431813"), ("0.8650633667", "0.07472567458"),
             ("0.9739065285", "0.03333567215")],
    }
    nodes, weights = [], []
    for n in (2, 4, 10):
        pos = [Fraction(x) for x, _ in half[n]]
        nodes += [-x for x in reversed(pos)] + pos
        weights += [Fraction(w) for _, w in half[n]]

    self_check(can_to_lgd, lgd_to_can, hlf)
    return [
        ("BScan_to_lgd", can_to_lgd,
         "Power to Legendre: even triangle (row i: P_2i in x^2m, m = i..63), then odd."),
        ("BSlgd_to_can", lgd_to_can,
         "Legendre to power: even triangle (row j: x^2j in P_2k, k = j..31), then odd."),
        ("BShlf_cut_lgd", hlf,
         "Re-expansion of P_k restricted to [0, 1] over [-1, 1], blocks Q0, Q1, Q2, Q3."),
        ("BSrtlgdtab", nodes, "Gauss-Legendre nodes for 2, 4 and 10 points, ascending."),
        ("BShitlgtab", weights, "Half weights for 2, 4 and 10 points, inner pair first."),
    ]


def self_check(can_to_lgd, lgd_to_can, hlf):
    for l, p in [(0, 0), (1, 3), (2, 10), (7, 33), (100, 126), (127, 127), (63, 125)]:
        assert power_to_legendre(l, p) == power_to_legendre_by_integral(l, p), (l, p)
    assert can_to_lgd[:3] == [1, Fraction(1, 3), Fraction(1, 5)]
    assert can_to_lgd[2080:2083] == [1, Fraction(3, 5), Fraction(3, 7)]
    assert lgd_to_can[:4] == [1, Fraction(-1, 2), Fraction(3, 8), Fraction(-5, 16)]
    assert lgd_to_can[528:531] == [1, Fraction(-3, 2), Fraction(15, 8)]
    firsts = [
        [Fraction(1, 4), Fraction(5, 8), Fraction(-15, 64)],
        [Fraction(1, 2), Fraction(3, 8), Fraction(-3, 16)],
        [Fraction(3, 4), Fraction(-1, 8), Fraction(3, 64)],
        [Fraction(1, 2), Fraction(-1, 8), Fraction(1, 16)],
    ]
    for b, first in enumerate(firsts):
        assert hlf[2080 * b:2080 * b + 3] == first, b


def render():
    out = [
        "// Generated by splinemath/tools/legendre_tables.py from exact rationals;",
        "// each entry is the nearest double. Do not edit: run the generator.",
        "// clang-format off",
        '#include "splinemath/bs_legendre.h"',
        "",
        "SPLINEMATH_BEGIN_DECLS",
    ]
    for name, values, comment in tables():
        out.append("")
        out.append("// " + comment)
        out.append("const double %s[%d] = {" % (name, len(values)))
        lits = [float(v).hex() for v in values]
        for i in range(0, len(lits), 4):
            out.append("    " + ", ".join(lits[i:i + 4]) + ",")
        out.append("};")
    out.append("")
    out.append("SPLINEMATH_END_DECLS")
    return "\n".join(out) + "\n"


def main():
    text = render()
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        target = Path(__file__).resolve().parent.parent / "core" / "legendre_tables.cpp"
        if target.read_text() != text:
            sys.exit("core/legendre_tables.cpp differs from the generator's output")
        return
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
