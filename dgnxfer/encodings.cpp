// VAX reals, hi-lo integers, RAD50 text, quaternions, matrices and ranges.
#include "detail.h"

#include <cctype>
#include <climits>
#include <cmath>

namespace {

// Stores a 16-bit word low byte first whatever the host's byte order. The VAX converters build on
// this and get_word: inside a word the bytes are little-endian, but the words of a value run from
// most to least significant.
void put_word(uint8_t* p, uint16_t w) {
    p[0] = uint8_t(w & 0xFF);
    p[1] = uint8_t(w >> 8);
}
uint16_t get_word(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// Used as the saturated magnitude, so the sign bit (63) is left clear for the encoder to OR in.
constexpr uint64_t kVaxDMax = 0x7FFFFFFFFFFFFFFFull; // exponent 255, fraction all ones
constexpr uint32_t kVaxFMax = 0x7FFFFFFFu;

// Maps a character to its RAD50 code, 0 to 39. Lower case folds to upper case, and a character
// outside the set gives 0, the same code as a blank. Code 29 is not produced here. The cast to
// unsigned char is needed because isalpha and toupper are undefined for negative values.
int rad50_code(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalpha(c)) return std::toupper(c) - 'A' + 1;
    if (c == '$') return 27;
    if (c == '.') return 28;
    if (c >= '0' && c <= '9') return c - '0' + 30;
    return 0;
}

bool rad50_significant(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '.';
}

// The largest int32, so a component of exactly 1.0 still fits when it is scaled to an integer.
constexpr double kQuatScale = 2147483647.0;

} // namespace

extern "C" {

int fltvax_to_flt32(int32_t n, const void* vax, double* out) {
    if (!vax || !out) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(vax);
    for (int32_t i = 0; i < n; ++i, p += 8) {
        // Joins the four words with the first one on top, which puts the sign at bit 63, the
        // exponent at bits 55-62 and the fraction at bits 0-54.
        const uint64_t v = (uint64_t(get_word(p)) << 48) | (uint64_t(get_word(p + 2)) << 32) |
                           (uint64_t(get_word(p + 4)) << 16) | get_word(p + 6);
        const uint64_t exp = (v >> 55) & 0xFF;
        uint64_t bits = 0;
        // A D value is 1.f x 2^(exp - 129) and a double is 1.f x 2^(exp - 1023), hence the added
        // 894: 1.0 is stored with exponent 129, and 129 + 894 = 1023. The results run from 895 to
        // 1149, so no overflow is possible. The 55-bit fraction loses its low three bits to fit in
        // 52; it is cut, not rounded.
        if (exp != 0) bits = (v & (1ull << 63)) | ((exp + 894) << 52) | ((v & ((1ull << 55) - 1)) >> 3);
        std::memcpy(&out[i], &bits, 8);
    }
    return 0;
}

void flt32_to_fltvax(int32_t n, const double* in, void* vax) {
    if (!in || !vax) return;
    uint8_t* p = static_cast<uint8_t*>(vax);
    for (int32_t i = 0; i < n; ++i, p += 8) {
        uint64_t bits;
        std::memcpy(&bits, &in[i], 8);
        const uint64_t sign = bits & (1ull << 63);
        const uint64_t exp = (bits >> 52) & 0x7FF;
        uint64_t v = 0;
        // Exponents 895 to 1149 are those that map to 1-255. NaN must be tested first, since its
        // exponent of 2047 would otherwise saturate. The sign is dropped with the value here
        // because a VAX real with a zero exponent and the sign set is a reserved operand, not a
        // negative zero.
        if (std::isnan(in[i]) || exp < 895)
            v = 0;
        else if (exp > 1149)
            v = sign | kVaxDMax;
        else
            v = sign | ((exp - 894) << 55) | ((bits & ((1ull << 52) - 1)) << 3);
        put_word(p, uint16_t(v >> 48));
        put_word(p + 2, uint16_t(v >> 32));
        put_word(p + 4, uint16_t(v >> 16));
        put_word(p + 6, uint16_t(v));
    }
}

int UTFVaxTo32(int32_t n, const void* vax, float* out) {
    if (!vax || !out) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(vax);
    for (int32_t i = 0; i < n; ++i, p += 4) {
        const uint32_t v = (uint32_t(get_word(p)) << 16) | get_word(p + 2);
        const uint32_t exp = (v >> 23) & 0xFF;
        // The sign is ignored here, so a reserved operand (sign set, exponent 0) also gives 0.
        if (exp == 0) {
            out[i] = 0.0f;
        } else if (exp <= 2) { // below the normal singles: exact as a subnormal where it can be
            const double m = 1.0 + double(v & 0x7FFFFF) / 8388608.0;
            // F exponents are biased by 129 against 127 for singles, so 1 and 2 would become -1
            // and 0 if they were just lowered by 2. The value is built as a double instead, and
            // the conversion to float rounds it to a subnormal; exponent 2 with a zero fraction
            // gives 2^-127.
            const double mag = std::ldexp(m, int(exp) - 129);
            out[i] = float((v & 0x80000000u) ? -mag : mag);
        } else {
            // Lowering the exponent field by 2 leaves sign and fraction alone, as both formats
            // have 23 fraction bits. Exponent 3 becomes 1, the smallest normal single, so nothing
            // borrows from the sign bit.
            const uint32_t bits = v - (2u << 23);
            std::memcpy(&out[i], &bits, 4);
        }
    }
    return 0;
}

int UTF32ToFVax(int32_t n, const float* in, void* vax) {
    if (!in || !vax) return 0;
    uint8_t* p = static_cast<uint8_t*>(vax);
    for (int32_t i = 0; i < n; ++i, p += 4) {
        uint32_t bits;
        std::memcpy(&bits, &in[i], 4);
        const uint32_t exp = (bits >> 23) & 0xFF;
        uint32_t v;
        // Raising the exponent by 2 is possible up to 253, which becomes 255; 254 would carry into
        // the sign bit, so it saturates together with infinity. NaN also has exponent 255 and has
        // to be caught before that branch.
        if (std::isnan(in[i]) || exp == 0)
            v = 0;
        else if (exp >= 254)
            v = (bits & 0x80000000u) | kVaxFMax;
        else
            v = bits + (2u << 23);
        put_word(p, uint16_t(v >> 16));
        put_word(p + 2, uint16_t(v));
    }
    return 0;
}

void DGNXswap_words(const void* src, void* dst, int32_t w) {
    if (!src || !dst || w <= 0) return;
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (int32_t i = 0; i + 1 < w; i += 2, s += 4, d += 4) {
        // The temporary holds all four bytes before any is written, which is what allows dst to
        // equal src. Working in bytes also frees both pointers from alignment needs.
        uint8_t t[4] = {s[2], s[3], s[0], s[1]};
        std::memcpy(d, t, 4);
    }
}

// Turns offset-binary values into two's complement and back: 0x80000000 becomes 0 and 0 becomes
// -2147483648. Applying it twice restores the input. The XOR is done unsigned to keep clear of
// signed overflow.
void DGNXunsign_sign_int(int32_t* values, int32_t n) {
    if (!values) return;
    for (int32_t i = 0; i < n; ++i)
        values[i] = int32_t(uint32_t(values[i]) ^ 0x80000000u);
}

void DGNXascii_to_rad50(const int32_t* count, const char* text, uint16_t* words) {
    if (!count || !words || *count <= 0) return;
    const int32_t n = *count;
    bool ended = !text;
    // Once the terminator is met, ended stays set and no later byte is read, so the text may be
    // shorter than the count. This holds only while positions are asked for in ascending order.
    auto code_at = [&](int32_t j) {
        if (ended || j >= n) return 0;
        if (text[j] == '\0') {
            ended = true;
            return 0;
        }
        return rad50_code(text[j]);
    };
    for (int32_t i = 0; i < (n + 2) / 3; ++i) {
        // Separate declarators are evaluated left to right, which gives code_at the order it
        // depends on.
        const int c1 = code_at(3 * i), c2 = code_at(3 * i + 1), c3 = code_at(3 * i + 2);
        // Base-40 packing: "AB" with a count of 3 gives 1 x 1600 + 2 x 40 + 0 = 1680. The largest
        // result, 39 in all three places, is 63999 and fits the word.
        words[i] = uint16_t(c1 * 1600 + c2 * 40 + c3);
    }
}

int32_t DGNXrad50_to_ascii(const int32_t* nwords, const uint16_t* words, char* text) {
    static const char table[] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ$. 0123456789";
    if (!nwords || !words || !text || *nwords <= 0) {
        if (text) text[0] = '\0';
        return 0;
    }
    const int32_t n = *nwords;
    int32_t end = 0;
    for (int32_t i = 0; i < n; ++i) {
        const unsigned w = words[i];
        // Undoes the packing: 1680 gives 1, 2 and 0, that is "AB ". Words from 64000 up give a
        // first code of 40, one past the table, which is why the lookup below is guarded; the
        // other two codes are remainders and stay below 40.
        const unsigned codes[3] = {w / 1600, (w / 40) % 40, w % 40};
        for (int k = 0; k < 3; ++k) {
            const char c = codes[k] < 40 ? table[codes[k]] : ' ';
            text[3 * i + k] = c;
            if (rad50_significant(c)) end = 3 * i + k + 1;
        }
    }
    // Cuts trailing blanks but keeps inner and leading ones. The return value still counts them:
    // 1680 leaves "AB" and returns 3, so it is not the length of the text.
    text[end] = '\0';
    return 3 * n;
}

// The result is a pure rotation only for a unit quaternion; otherwise it is scaled by the squared
// length. For (cos a/2, 0, 0, sin a/2), m[1] is +sin a, the opposite sign to
// DGNXmatrix_from_angle(a), so the two conventions must not be mixed.
double* DGNXquaternion_to_matrix(const int32_t* q, double* m) {
    if (!q || !m) return m;
    const double w = q[0] / kQuatScale, x = q[1] / kQuatScale, y = q[2] / kQuatScale, z = q[3] / kQuatScale;
    m[0] = w * w + x * x - y * y - z * z;
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z);
    m[4] = w * w + y * y - z * z - x * x;
    m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y);
    m[7] = 2 * (y * z - w * x);
    m[8] = w * w + z * z - x * x - y * y;
    return m;
}

void DGNXmatrix_to_quaternion(const double* m, int32_t* q) {
    if (!q) return;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (!m) m = identity;
    // For a rotation, the diagonal sum plus 1 equals 4w². Rounding near a half turn can make it
    // slightly negative, so small values become 0 before the square root.
    double t = m[0] + m[4] + m[8] + 1;
    if (t < 1e-9) t = 0;
    const double w = std::sqrt(t) / 2, s = w * w;
    // Treats terms below 2^-32, negative ones included, as 0, so rounding noise yields neither NaN
    // nor a stray component.
    auto root = [](double term) { return term < 2.3283064365386963e-10 ? 0.0 : std::sqrt(term); };
    // Each term is a squared component: m[4] + m[8] = 2w² - 2x², so s minus half of it is x². A
    // quarter turn about z has s = 0.5 and m[0] + m[4] = 0, giving z² = 0.5.
    double x = root(s - (m[4] + m[8]) / 2), y = root(s - (m[0] + m[8]) / 2), z = root(s - (m[0] + m[4]) / 2);
    // The roots lose the signs. With w positive they come from the differences 4wx, 4wy and 4wz.
    // In a half turn w is 0 and those vanish, so x (or y, when x is 0 too) is taken as positive
    // and the others follow from the products 2xy, 2xz and 2yz.
    if (w != 0) {
        if (m[5] - m[7] < 0) x = -x;
        if (m[6] - m[2] < 0) y = -y;
        if (m[1] - m[3] < 0) z = -z;
    } else if (x != 0) {
        if (m[1] < 0) y = -y;
        if (m[2] < 0) z = -z;
    } else if (m[5] < 0) {
        z = -z;
    }
    const double len = std::sqrt(w * w + x * x + y * y + z * z);
    if (len == 0) { // no rotation can be read from it
        q[0] = 2147483647;
        q[1] = q[2] = q[3] = 0;
        return;
    }
    const double v[4] = {w, x, y, z};
    // Dividing by the length keeps every component within -1 to 1, so the scaled value fits an
    // int32.
    for (int i = 0; i < 4; ++i)
        q[i] = int32_t(std::trunc(v[i] / len * kQuatScale));
}

void DGNXdimension_quaternion_to_matrix(const int32_t* q, int32_t dim, double* m) {
    if (!q || !m) return;
    if (dim == 3) {
        DGNXquaternion_to_matrix(q, m);
        return;
    }
    const double r[9] = {
        q[0] / kQuatScale, q[1] / kQuatScale, 0, q[2] / kQuatScale, q[3] / kQuatScale, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

void DGNXcell_matrix_to_real_world(const int32_t* in, double* out) {
    if (!in || !out) return;
    for (int i = 0; i < 9; ++i)
        out[i] = in[i] * 4.6566e-6;
}

void DGNXmatrix_from_angle(double angle, double* m) {
    if (!m) return;
    const double c = std::cos(angle), s = std::sin(angle);
    const double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::memcpy(m, r, sizeof r);
}

void DGNXidmx(int32_t n, double* m) {
    if (!m) return;
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            m[i * n + j] = i == j ? 1.0 : 0.0;
}

int DGNXget_matrix_n_scale(const double* m, double* rot, double* scale) {
    if (!m || !rot || !scale) return 1;
    // Works in locals so that rot may be the same array as m.
    double r[9], s[3];
    for (int j = 0; j < 3; ++j) {
        // The lengths are never negative, so a mirroring in m stays in rot and does not show up in
        // scale.
        s[j] = std::sqrt(m[j] * m[j] + m[3 + j] * m[3 + j] + m[6 + j] * m[6 + j]);
        for (int i = 0; i < 3; ++i)
            r[3 * i + j] = s[j] != 0 ? m[3 * i + j] / s[j] : 0.0;
    }
    std::memcpy(rot, r, sizeof r);
    std::memcpy(scale, s, sizeof s);
    return 0;
}

int DGNXxform_points(int32_t n, const double* m, const double* offset, const double* in, double* out) {
    if ((!m && !offset) || n <= 0 || !in || !out) return 1;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    static const double zero[3] = {0, 0, 0};
    if (!m) m = identity;
    if (!offset) offset = zero;
    for (int32_t k = 0; k < n; ++k) {
        // All three coordinates are saved first, because with in equal to out the first row's
        // result would overwrite a value the next rows need.
        const double p[3] = {in[3 * k], in[3 * k + 1], in[3 * k + 2]};
        for (int i = 0; i < 3; ++i)
            out[3 * k + i] = m[3 * i] * p[0] + m[3 * i + 1] * p[1] + m[3 * i + 2] * p[2] + offset[i];
    }
    return 0;
}

int DGNXintersect_two_lines(double a, double b, double c, double d, double e, double f, double* x,
                            double* y) {
    // Cramer's rule. For x - 2 = 0 and y - 3 = 0, det is 1 and the result is (2, 3). The limit on
    // det is absolute, so the scale of the coefficients affects which lines count as parallel.
    const double det = a * e - b * d;
    if (std::fabs(det) < 1e-6 || !x || !y) return 1;
    *x = (b * f - e * c) / det;
    *y = (c * d - a * f) / det;
    return 0;
}

int DGNXflip_two_points_matrix(const double* p1, const double* p2, const double* origin, double* m,
                               double* offset) {
    if (!p1 || !p2) return 1;
    const double o[2] = {origin ? origin[0] : 0.0, origin ? origin[1] : 0.0};
    const double u[2] = {p1[0] - o[0], p1[1] - o[1]}, v[2] = {p2[0] - o[0], p2[1] - o[1]};
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The unknowns of these "lines" are matrix entries, not points. The first call solves row 0
    // from r0 u0 + r1 u1 = v0 and r0 v0 + r1 v1 = u0, the second does row 1 the same way for y.
    // For (1, 0) and (0, 1) about the origin the rows are (0, 1) and (1, 0). It fails when both
    // points and the origin lie on one line, and then m and offset are untouched.
    if (DGNXintersect_two_lines(u[0], u[1], -v[0], v[0], v[1], -u[0], &r[0], &r[1]) ||
        DGNXintersect_two_lines(u[0], u[1], -v[1], v[0], v[1], -u[1], &r[3], &r[4]))
        return 1;
    if (m) std::memcpy(m, r, sizeof r);
    if (offset) {
        // The offset is o - R o, so DGNXxform_points with m and offset maps the origin onto
        // itself.
        offset[0] = (1 - r[0]) * o[0] - r[1] * o[1];
        offset[1] = (1 - r[4]) * o[1] - r[3] * o[0];
        offset[2] = 0;
    }
    return 0;
}

void DGNXdbls_to_ints(int32_t n, const double* in, int32_t* out) {
    if (!in || !out) return;
    for (int32_t i = 0; i < n; ++i) {
        // NaN and out-of-range values are sorted out before the cast, since converting them to
        // int32_t is undefined.
        const double v = std::trunc(in[i] + 0.5);
        if (std::isnan(v))
            out[i] = 0;
        else if (v >= 2147483647.0)
            out[i] = INT32_MAX;
        else if (v <= -2147483648.0)
            out[i] = INT32_MIN;
        else
            out[i] = int32_t(v);
    }
}

void DGNXints_to_dbls(int32_t n, const int32_t* in, double* out) {
    if (!in || !out) return;
    for (int32_t i = 0; i < n; ++i)
        out[i] = in[i];
}

// The inverted limits make the first DGNXaccumulate_range replace all six values. Such an empty
// range also counts as lying inside every range in DGNXis_within_range.
void DGNXinit_range(int32_t* range) {
    if (!range) return;
    for (int i = 0; i < 3; ++i) {
        range[i] = INT32_MAX;
        range[3 + i] = INT32_MIN;
    }
}

void DGNXaccumulate_range(const int32_t* src, int32_t* dst) {
    if (!src || !dst) return;
    for (int i = 0; i < 3; ++i) {
        if (src[i] < dst[i]) dst[i] = src[i];
        if (src[3 + i] > dst[3 + i]) dst[3 + i] = src[3 + i];
    }
}

void DGNXpoints_range(int32_t n, const int32_t* points, int32_t* low, int32_t* high) {
    if (n <= 0 || !points || !low || !high) return;
    // Starts from the first point, so whatever low and high held before is not merged in.
    for (int i = 0; i < 3; ++i)
        low[i] = high[i] = points[i];
    for (int32_t k = 1; k < n; ++k)
        for (int i = 0; i < 3; ++i) {
            const int32_t v = points[3 * k + i];
            if (v < low[i]) low[i] = v;
            if (v > high[i]) high[i] = v;
        }
}

int DGNXis_within_range(const int32_t* a, const int32_t* b) {
    if (!a || !b) return 0;
    for (int i = 0; i < 3; ++i)
        if (b[i] < a[i] || b[3 + i] > a[3 + i]) return 0;
    return 1;
}

void DGNXinit_ints(int32_t n, int32_t* values, int32_t value) {
    if (!values) return;
    for (int32_t i = 0; i < n; ++i)
        values[i] = value;
}

void DGNXinit_dbls(int32_t n, double* values, double value) {
    if (!values) return;
    for (int32_t i = 0; i < n; ++i)
        values[i] = value;
}

int32_t DGNXstring_strip(char* text) {
    if (!text) return 0;
    const size_t len = std::strlen(text);
    size_t first = 0, last = len;
    while (first < len && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    // Leaves before anything is changed. A kept text has at least one character and returns 2 or
    // more, so 0 is unambiguous.
    if (first == len) return 0;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    // Source and target overlap, hence memmove. " ab " becomes "ab" and returns 3; only spaces and
    // tabs are stripped, so a line end stays.
    std::memmove(text, text + first, last - first);
    text[last - first] = '\0';
    return int32_t(last - first + 1);
}

void DGNX_2upper(char* text) {
    if (!text) return;
    for (; *text; ++text)
        *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

} // extern "C"
