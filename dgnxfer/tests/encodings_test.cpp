// Number encodings and the small geometry routines.
#include "dgnxfer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using Bytes8 = std::array<uint8_t, 8>;

// Pins down the number conversions to and from the stored formats, and the small matrix, range and
// string helpers. The VAX tests compare exact byte patterns first, then round trips, then values
// outside the range, where results go to zero or to the largest number. The matrix tests use
// tolerances, because quaternions are stored as 32-bit integers. Outputs are often preset to a
// value that is not expected, so a routine that writes too little or too much is noticed. The
// calls here work on plain arrays and need no design file.
Bytes8 to_vaxd(double d) {
    Bytes8 b{};
    flt32_to_fltvax(1, &d, b.data());
    return b;
}

double from_vaxd(const Bytes8& b) {
    // The preset of -1 shows up if the conversion writes nothing.
    double d = -1;
    fltvax_to_flt32(1, b.data(), &d);
    return d;
}

TEST(VaxD, BytePatternsOfKnownValues) {
    // Word 1 holds sign, excess-128 exponent and the top fraction bits;
    // 1.0 is 0.5 x 2^1, so its exponent is 129.
    const struct {
        double v;
        Bytes8 b;
    } cases[] = {
        {1.0, {0x80, 0x40, 0, 0, 0, 0, 0, 0}}, {-1.0, {0x80, 0xC0, 0, 0, 0, 0, 0, 0}},
        {0.5, {0x00, 0x40, 0, 0, 0, 0, 0, 0}}, {2.0, {0x00, 0x41, 0, 0, 0, 0, 0, 0}},
        {3.0, {0x40, 0x41, 0, 0, 0, 0, 0, 0}}, {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // 3.0 is 0.75 x 2^2: exponent 130 shifted left by 7 gives 0x4100, and the fraction bit after
    // the hidden one adds 0x40. The word 0x4140 is stored low byte first. Negative zero is written
    // as plain zero, since a sign with exponent 0 is a reserved operand.
    for (const auto& c : cases) {
        EXPECT_EQ(to_vaxd(c.v), c.b) << c.v;
        EXPECT_EQ(from_vaxd(c.b), c.v == 0 ? 0.0 : c.v) << c.v;
    }
}

TEST(VaxD, RoundTripIsExactInsideTheRange) {
    // 55 VAX fraction bits hold the 52 IEEE bits followed by zeros.
    const double values[] = {-2.5,   0.1,   3.141592653589793,       1e30, -1e-30, 123456.789,
                             1.7e38, 3e-39, std::nextafter(1.0, 2.0)};
    for (double v : values)
        EXPECT_EQ(from_vaxd(to_vaxd(v)), v) << v;
    // Several values in one call lie 8 bytes apart, in order.
    double many[4] = {1, -2, 4, -8}, back[4];
    uint8_t buf[32];
    flt32_to_fltvax(4, many, buf);
    fltvax_to_flt32(4, buf, back);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i], many[i]);
}

TEST(VaxD, OutOfRangeGoesToZeroOrLargestAndDirtyZeroReadsZero) {
    const Bytes8 largest = {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(to_vaxd(1e300), largest);
    EXPECT_EQ(to_vaxd(std::numeric_limits<double>::infinity()), largest);
    // The sign is the top bit of the second byte, so the negative limit differs from the positive
    // one in that byte alone.
    Bytes8 neg = largest;
    neg[1] = 0xFF;
    EXPECT_EQ(to_vaxd(-1e300), neg);
    EXPECT_EQ(to_vaxd(1e-300), Bytes8{});
    EXPECT_EQ(to_vaxd(std::numeric_limits<double>::quiet_NaN()), Bytes8{});
    EXPECT_EQ(from_vaxd({0x12, 0x00, 0x34, 0x56, 0, 0, 0, 1}), 0.0); // exponent 0, fraction set
    EXPECT_EQ(from_vaxd({0x00, 0x80, 0x34, 0x56, 0, 0, 0, 1}), 0.0); // reserved operand
    // The largest value has 56 significant bits and a double holds 53, so it cannot be read
    // exactly. The tolerance covers a few steps of the doubles just below 2^127, which are 2^74 or
    // about 1.9e22 apart.
    EXPECT_NEAR(from_vaxd(largest), 1.7014118346046923e38, 1e23);
}

TEST(VaxD, ValuesFrom2To127OnGoToTheLargestOfTheirSign) {
    // 2^127 needs VAX exponent 256: past the largest, which must not wrap
    // into the sign; just below it the conversion is exact.
    const Bytes8 largest = {0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes8 negative = largest;
    negative[1] = 0xFF;
    const double two127 = std::ldexp(1.0, 127);
    for (double v : {two127, 1.5 * two127, std::nextafter(2 * two127, 0.0)}) {
        EXPECT_EQ(to_vaxd(v), largest) << v;
        EXPECT_EQ(to_vaxd(-v), negative) << v;
    }
    const double below = std::nextafter(two127, 0.0);
    // The 52 fraction bits are all ones and three zero bits follow, so the last word is 0xFFF8,
    // stored as F8 FF.
    EXPECT_EQ(to_vaxd(below), (Bytes8{0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF}));
    EXPECT_EQ(from_vaxd(to_vaxd(below)), below);
    EXPECT_EQ(from_vaxd(to_vaxd(-below)), -below);
}

TEST(VaxF, ExponentsOneAndTwoReadAsSubnormalSingles) {
    // A VAX F value is 0.1f x 2^(e - 128): exponents 1 and 2 lie below the
    // normal singles (a plain exponent shift would wrap). Exact where the
    // subnormal holds the fraction, else rounded to nearest, ties to even.
    const struct {
        std::array<uint8_t, 4> b;
        float v;
    } cases[] = {
        {{0x80, 0x00, 0x00, 0x00}, std::ldexp(1.0f, -128)},
        {{0x80, 0x80, 0x00, 0x00}, -std::ldexp(1.0f, -128)},
        {{0xC0, 0x00, 0x00, 0x00}, std::ldexp(1.5f, -128)},
        {{0x00, 0x01, 0x00, 0x00}, std::ldexp(1.0f, -127)},
        {{0x00, 0x81, 0x00, 0x00}, -std::ldexp(1.0f, -127)},
        {{0x00, 0x01, 0x02, 0x00}, std::ldexp(1.0f, -127) + std::ldexp(1.0f, -149)},
        {{0x00, 0x01, 0x01, 0x00}, std::ldexp(1.0f, -127)},  // half a step: to even
        {{0x7F, 0x01, 0xFF, 0xFF}, std::ldexp(1.0f, -126)},  // rounds up to the first normal
        {{0x80, 0x01, 0x00, 0x00}, std::ldexp(1.0f, -126)},  // exponent 3: the first normal
    };
    // With exponent 2 the lowest fraction bit is worth 2^-150, half the subnormal step of 2^-149.
    // A 2 in the third byte is therefore kept exactly, a 1 is a tie that goes down to the even
    // neighbour, and a full fraction rounds up to 2^-126.
    for (const auto& c : cases) {
        float back = -1;
        EXPECT_EQ(UTFVaxTo32(1, c.b.data(), &back), 0);
        EXPECT_EQ(back, c.v) << int(c.b[0]) << " " << int(c.b[1]) << " " << int(c.b[2]);
    }
}

TEST(VaxF, BytePatternsRoundTripAndRange) {
    const struct {
        float v;
        std::array<uint8_t, 4> b;
    } cases[] = {{1.0f, {0x80, 0x40, 0, 0}}, {-2.0f, {0x00, 0xC1, 0, 0}}, {0.0f, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        std::array<uint8_t, 4> b{};
        float back = -1;
        EXPECT_EQ(UTF32ToFVax(1, &c.v, b.data()), 0);
        EXPECT_EQ(b, c.b) << c.v;
        EXPECT_EQ(UTFVaxTo32(1, b.data(), &back), 0);
        EXPECT_EQ(back, c.v);
    }
    // Both formats carry 24 significant bits, so values inside the range come back unchanged.
    for (float v : {0.1f, -123.456f, 1e30f, 1e-30f}) {
        uint8_t b[4];
        float back;
        UTF32ToFVax(1, &v, b);
        UTFVaxTo32(1, b, &back);
        EXPECT_EQ(back, v);
    }
    uint8_t b[4];
    // VAX F ends near 1.7e38, so 3e38 goes to the largest value, while 1e-45 lies below the
    // smallest, 2^-128, and becomes zero.
    const float big = 3e38f, tiny = 1e-45f;
    UTF32ToFVax(1, &big, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0xFF, 0x7F, 0xFF, 0xFF}));
    UTF32ToFVax(1, &tiny, b);
    EXPECT_EQ(std::vector<uint8_t>(b, b + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Exponent 1 lies below the normal singles: it reads as the subnormal 2^-128.
    const uint8_t lowest[4] = {0x80, 0x00, 0x00, 0x00};
    float sub = 0;
    UTFVaxTo32(1, lowest, &sub);
    EXPECT_EQ(sub, std::ldexp(1.0f, -128));
    // Exponent 0 with the sign clear means zero, even though fraction bits are set.
    const uint8_t dirty[4] = {0x12, 0x00, 0x34, 0x56};
    float back = -1;
    UTFVaxTo32(1, dirty, &back);
    EXPECT_EQ(back, 0.0f);
}

TEST(HiLo, SwapWordsAndToggleSigns) {
    // A stored integer has its high word first, each word low byte first: 0x0001 and 0x0002 make
    // 0x00010002.
    const uint8_t stored[10] = {0x01, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFE, 0xFF, 0xAA, 0xBB};
    // The sevens reveal whether the third integer is touched.
    int32_t native[3] = {7, 7, 7};
    DGNXswap_words(stored, native, 5); // the odd fifth word is not copied
    EXPECT_EQ(native[0], 0x00010002);
    EXPECT_EQ(native[1], int32_t(0xFFFFFFFE));
    EXPECT_EQ(native[2], 7);
    // Source and target are the same array here, and a count of 0 must leave it as it is.
    DGNXswap_words(native, native, 0);
    EXPECT_EQ(native[0], 0x00010002);
    int32_t v[3] = {0, -1, INT32_MIN};
    // Flipping the top bit maps signed order onto unsigned order, so 0 becomes INT32_MIN and -1
    // becomes INT32_MAX. A second call would undo it.
    DGNXunsign_sign_int(v, 3);
    EXPECT_EQ(v[0], INT32_MIN);
    EXPECT_EQ(v[1], INT32_MAX);
    EXPECT_EQ(v[2], 0);
}

TEST(Rad50, PacksAndUnpacks) {
    const struct {
        const char* text;
        int32_t count;
        std::vector<uint16_t> words;
        const char* back;
    } cases[] = {
        {"AB1", 3, {1711}, "AB1"},
        {"ab1", 3, {1711}, "AB1"},
        {"ABCD", 4, {1 * 1600 + 2 * 40 + 3, 4 * 1600}, "ABCD"},
        {"$.9", 3, {27 * 1600 + 28 * 40 + 39}, "$.9"},
        {"A B", 3, {1600 + 2}, "A B"},
        {"X", 5, {24 * 1600, 0}, "X"}, // positions past the text pack as 0
    };
    for (const auto& c : cases) {
        // Three characters go into a word, with letters from 1, $ as 27, . as 28 and digits from
        // 30: AB1 is 1 x 1600 + 2 x 40 + 31 = 1711. The 0xEEEE fill shows a word that was not
        // written.
        std::vector<uint16_t> w(c.words.size(), 0xEEEE);
        DGNXascii_to_rad50(&c.count, c.text, w.data());
        EXPECT_EQ(w, c.words) << c.text;
        const int32_t n = int32_t(w.size());
        char text[16];
        // The return value counts three characters per word, including the trailing blanks that
        // are missing from the text: X gives 6.
        EXPECT_EQ(DGNXrad50_to_ascii(&n, w.data(), text), 3 * n);
        EXPECT_STREQ(text, c.back);
    }
    const uint16_t zero = 0, bad = 65535;
    const int32_t one = 1;
    char text[8];
    // Three codes of 0 are three blanks, which are trimmed away to an empty string.
    DGNXrad50_to_ascii(&one, &zero, text);
    EXPECT_STREQ(text, "");
    DGNXrad50_to_ascii(&one, &bad, text); // 40, 38, 15: the first code is outside the table
    EXPECT_STREQ(text, " 8O");
}

// Largest absolute difference over n entries, so that one bound serves a whole matrix.
double max_diff(const double* a, const double* b, int n) {
    double d = 0;
    for (int i = 0; i < n; ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

TEST(Quaternion, IdentityAndQuarterTurn) {
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t q[4];
    DGNXmatrix_to_quaternion(id, q);
    EXPECT_EQ(std::vector<int32_t>(q, q + 4), (std::vector<int32_t>{2147483647, 0, 0, 0}));
    // A null matrix stands for the identity, whose first component is 1.0 scaled to 2147483647.
    DGNXmatrix_to_quaternion(nullptr, q);
    EXPECT_EQ(q[0], 2147483647);
    double m[9];
    // The function returns its output array.
    EXPECT_EQ(DGNXquaternion_to_matrix(q, m), m);
    EXPECT_LT(max_diff(m, id, 9), 1e-9);

    double r[9];
    DGNXmatrix_from_angle(M_PI / 2, r);
    EXPECT_NEAR(r[1], -1, 1e-15);
    EXPECT_NEAR(r[3], 1, 1e-15);
    DGNXmatrix_to_quaternion(r, q);
    EXPECT_LT(q[3], 0); // m01 - m10 < 0
    EXPECT_EQ(q[1], 0);
    EXPECT_EQ(q[2], 0);
    DGNXquaternion_to_matrix(q, m);
    // The quaternion carries 31 bits: about 5e-10 per component.
    EXPECT_LT(max_diff(m, r, 9), 2e-9);
}

TEST(Quaternion, RandomRotationsAreOrthonormalAndRoundTrip) {
    // The fixed seed gives the same 200 rotations on each run.
    std::mt19937 gen(7);
    std::normal_distribution<double> nd;
    for (int k = 0; k < 200; ++k) {
        double v[4] = {nd(gen), nd(gen), nd(gen), nd(gen)};
        // Four normal deviates divided by their length give a unit quaternion of random direction,
        // then scaled to integers.
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        int32_t q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = int32_t(v[i] / len * 2147483647.0);
        double m[9];
        DGNXquaternion_to_matrix(q, m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Dot product of rows i and j, which is 1 for a row with itself and 0 for two
                // different rows of a rotation.
                const double dot =
                    m[3 * i] * m[3 * j] + m[3 * i + 1] * m[3 * j + 1] + m[3 * i + 2] * m[3 * j + 2];
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 4e-9); // integer quaternion: ~1e-9 per entry
            }
        int32_t back[4];
        double m2[9];
        // Matrices are compared, not quaternions, because q and -q describe the same rotation and
        // the sign may change on the way.
        DGNXmatrix_to_quaternion(m, back);
        DGNXquaternion_to_matrix(back, m2);
        // Each component comes back as the square root of a difference of
        // entries: the 1e-9 rounding of the entries grows to about 1e-7 for
        // components near 0.
        EXPECT_LT(max_diff(m, m2, 9), 1e-6) << k;
    }
}

TEST(Matrices, TwoDimensionalCellScaleFlipAndTransform) {
    // In 2-D the four integers are the rows of a 2 x 2 matrix, here the identity. Read as a
    // quaternion, equal first and last components would mean a quarter turn.
    const int32_t q[4] = {2147483647, 0, 0, 2147483647};
    double m[9];
    DGNXdimension_quaternion_to_matrix(q, 2, m);
    const double want2d[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_LT(max_diff(m, want2d, 9), 1e-15);

    const int32_t cell[9] = {214748, 0, 0, 0, -214748, 0, 0, 0, 429496};
    double real[9];
    DGNXcell_matrix_to_real_world(cell, real);
    EXPECT_NEAR(real[0], 1.0, 1e-5); // 214748 is 1.0 to six digits
    EXPECT_NEAR(real[4], -1.0, 1e-5);
    EXPECT_NEAR(real[8], 2.0, 1e-5);

    const double diag[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    double rot[9], scale[3];
    // The diagonal matrix splits into scales of 2, 3 and 4 and a rotation that is the identity.
    EXPECT_EQ(DGNXget_matrix_n_scale(diag, rot, scale), 0);
    EXPECT_EQ(std::vector<double>(scale, scale + 3), (std::vector<double>{2, 3, 4}));
    EXPECT_LT(max_diff(rot, want2d, 9), 1e-15);

    const double p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    double flip[9], off[3];
    // A null origin means 0, 0: swapping (1, 0) and (0, 1) exchanges x and y and needs no offset.
    EXPECT_EQ(DGNXflip_two_points_matrix(p1, p2, nullptr, flip, off), 0);
    const double want_flip[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_LT(max_diff(flip, want_flip, 9), 1e-15);
    EXPECT_EQ(std::vector<double>(off, off + 3), (std::vector<double>{0, 0, 0}));
    // About an origin the map still swaps the points and fixes the origin.
    const double o[2] = {5, 5}, a[3] = {6, 5, 0}, b[3] = {5, 7, 0};
    EXPECT_EQ(DGNXflip_two_points_matrix(a, b, o, flip, off), 0);
    double pts[9] = {6, 5, 0, 5, 7, 0, 5, 5, 0}, out[9];
    DGNXxform_points(3, flip, off, pts, out);
    const double want_pts[9] = {5, 7, 0, 6, 5, 0, 5, 5, 0};
    EXPECT_LT(max_diff(out, want_pts, 9), 1e-12);
    // The same point twice gives two parallel directions, which do not determine a map.
    EXPECT_EQ(DGNXflip_two_points_matrix(a, a, o, nullptr, nullptr), 1); // parallel lines

    // In place, with only an offset.
    const double shift[3] = {1, 2, 3};
    EXPECT_EQ(DGNXxform_points(3, nullptr, shift, pts, pts), 0);
    EXPECT_EQ(pts[0], 7);
    EXPECT_EQ(pts[8], 3);
    // With neither matrix nor offset there is nothing to apply, and with no points nothing to
    // apply it to; both return 1.
    EXPECT_EQ(DGNXxform_points(3, nullptr, nullptr, pts, pts), 1);
    EXPECT_EQ(DGNXxform_points(0, diag, nullptr, pts, pts), 1);

    double x = 0, y = 0;
    // Lines are given as ax + by + c = 0, so these are x = 2 and y = 3. The second pair below is
    // parallel and returns 1.
    EXPECT_EQ(DGNXintersect_two_lines(1, 0, -2, 0, 1, -3, &x, &y), 0);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(DGNXintersect_two_lines(1, 1, 0, 2, 2, 1, &x, &y), 1);
}

TEST(Conversions, RoundingRangesAndText) {
    // Rounding matches adding 0.5 and cutting toward zero: -1.7 becomes -1.2 and then -1, not -2.
    // Values beyond the integer range are clamped, and NaN gives 0.
    const double d[6] = {1.5, -1.7, -0.5, 1e12, -1e12, std::nan("")};
    int32_t i[6];
    DGNXdbls_to_ints(6, d, i);
    EXPECT_EQ(std::vector<int32_t>(i, i + 6), (std::vector<int32_t>{2, -1, 0, INT32_MAX, INT32_MIN, 0}));

    int32_t r[6];
    // The empty range is inside out, lows at the maximum and highs at the minimum, so the first
    // box accumulated replaces it entirely.
    DGNXinit_range(r);
    EXPECT_EQ(std::vector<int32_t>(r, r + 6),
              (std::vector<int32_t>{INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN}));
    const int32_t box[6] = {-1, 2, 3, 4, 5, 6}, other[6] = {0, 0, 10, 2, 8, 12};
    DGNXaccumulate_range(box, r);
    DGNXaccumulate_range(other, r);
    EXPECT_EQ(std::vector<int32_t>(r, r + 6), (std::vector<int32_t>{-1, 0, 3, 4, 8, 12}));
    EXPECT_EQ(DGNXis_within_range(box, box), 1);
    // The first argument is the outer range and the second the one tested; shared borders count as
    // inside.
    EXPECT_EQ(DGNXis_within_range(r, box), 1);
    EXPECT_EQ(DGNXis_within_range(box, r), 0);

    const int32_t pts[9] = {1, 5, -2, 3, -4, 0, 2, 2, 9};
    int32_t lo[3] = {7, 7, 7}, hi[3] = {7, 7, 7};
    // With no points the outputs stay as they were, so a caller has to set them beforehand.
    DGNXpoints_range(0, pts, lo, hi);
    EXPECT_EQ(lo[0], 7);
    DGNXpoints_range(3, pts, lo, hi);
    EXPECT_EQ(std::vector<int32_t>(lo, lo + 3), (std::vector<int32_t>{1, -4, -2}));
    EXPECT_EQ(std::vector<int32_t>(hi, hi + 3), (std::vector<int32_t>{3, 5, 9}));

    char t1[] = "  ab c  ", t2[] = "   ", t3[] = "x";
    // The result is the stripped length plus 1, here 4 + 1. A text of blanks gives 0 and is left
    // unchanged, and null gives 0 too.
    EXPECT_EQ(DGNXstring_strip(t1), 5);
    EXPECT_STREQ(t1, "ab c");
    EXPECT_EQ(DGNXstring_strip(t2), 0);
    EXPECT_STREQ(t2, "   ");
    EXPECT_EQ(DGNXstring_strip(t3), 2);
    EXPECT_EQ(DGNXstring_strip(nullptr), 0);
    DGNX_2upper(t1);
    EXPECT_STREQ(t1, "AB C");
    DGNX_2upper(nullptr);
}

} // namespace
