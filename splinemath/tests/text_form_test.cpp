// Text form of curves and surfaces: write-then-read round trips, the
// labelled form against hand-written files, every reader code on crafted
// text, the token routines and untrusted input.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdio_ext.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Relative error of a value written with 16 significant digits and read back:
// half a unit in the 16th digit plus the conversion's rounding.
constexpr double kDecimalTol = 1e-15;

// Rewinds first, so the result is the whole stream wherever the writer left it. The rewind is also
// the positioning call that C requires between writing and reading the same stream. It leaves the
// stream at end of file, so a caller that wants to read again has to rewind.
std::string slurp(FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;)
        s.push_back(static_cast<char>(c));
    return s;
}

// Reads in binary so that line ends are compared byte for byte. A file that cannot be opened gives
// an empty string, which shows up as a mismatch in the comparison that uses it.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A stream that reads the given text, from a temporary file or a pipe (which
// cannot seek). Pipe texts stay below the pipe buffer.
class TextIn {
  public:
    // The reader sees the text from its first byte in both forms. If the pipe cannot be made, f_
    // stays null, which is why the destructor tests it.
    explicit TextIn(const std::string& text, bool pipe = false) {
        if (pipe) {
            int fd[2];
            if (::pipe(fd) != 0) return;
            EXPECT_LT(text.size(), 60000u);
            // Nothing reads the pipe yet, so a text larger than its buffer would block here for
            // good. Closing the write end afterwards is what gives the reader an end of file
            // instead of an endless wait.
            EXPECT_EQ(::write(fd[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
            ::close(fd[1]);
            f_ = fdopen(fd[0], "r");
        } else {
            f_ = std::tmpfile();
            std::fwrite(text.data(), 1, text.size(), f_);
            std::rewind(f_);
        }
    }
    // Closing also removes the temporary file, or closes the pipe's read end, which fdopen handed
    // over to the stream.
    ~TextIn() {
        if (f_) std::fclose(f_);
    }
    FILE* get() const { return f_; }
    // Starts at the current position, unlike slurp, and so returns exactly what a reader left
    // unread. It needs no seeking and works on a pipe too.
    std::string rest() {
        std::string s;
        for (int c; (c = std::fgetc(f_)) != EOF;)
            s.push_back(static_cast<char>(c));
        return s;
    }

  private:
    FILE* f_ = nullptr;
};

// Repeatable values up to about 143 in size and of both signs. value(0, 0) is exactly 0, so zero
// gets written and read back as well; the small term on k == 2 varies the low digits with i.
double value(int i, int k) {
    return std::sin(1.3 * i + 0.7 * k) * 1e3 / 7.0 + (k == 2 ? 1e-9 * i : 0.0);
}

// A curve whose arrays the test owns.
struct Curve {
    // cv points into these vectors. A copied Curve would still point at the arrays of its source,
    // and resizing a vector would leave cv with a dangling pointer, so build one in place and
    // leave the vectors alone.
    std::vector<double> poles, knots, weights, boundaries;
    BScurve cv{};

    // Weights cycle through 0.5, 0.75 and 1.0, and the poles are stored already multiplied by
    // their weight, the form the record holds. With rational false the poles are the plain points,
    // so two curves of equal size differ only by the weights.
    Curve(int16_t order, int32_t n, bool rational, int16_t nb = 0) : knots(order + n), boundaries(2 * nb) {
        for (int i = 0; i < n; ++i) {
            double w = rational ? 0.5 + 0.25 * (i % 3) : 1.0;
            if (rational) weights.push_back(w);
            for (int k = 0; k < 3; ++k)
                poles.push_back(value(i, k) * w);
        }
        // Clamped knots: `order` equal values at each end and steps of 1 between. Order 4 with 5
        // poles gives 0 0 0 0 1 2 2 2 2, nine knots, as order + n demands.
        for (int i = 0; i < order + n; ++i)
            knots[i] = i < order ? 0.0 : i >= n ? n - order + 1.0 : i - order + 1.0;
        // Two values for each boundary, so nb = 1 gives 0.1/3 and 0.2/3, neither of which has a
        // finite decimal or binary form.
        for (int i = 0; i < 2 * nb; ++i)
            boundaries[i] = 0.1 * (i + 1) / 3.0;
        cv.order = order;
        // As built, periodic and non_uniform differ and so do planar and phy_closed, so a reader
        // that swaps such a pair produces an unequal record.
        cv.non_uniform = 1;
        cv.num_poles = n;
        cv.poles = poles.data();
        cv.num_knots = order + n;
        cv.knots = knots.data();
        cv.rational = rational;
        cv.weights = rational ? weights.data() : nullptr;
        cv.planar = 0;
        cv.phy_closed = 1;
        cv.num_boundaries = nb;
        cv.boundaries = nb ? boundaries.data() : nullptr;
    }
};

struct Surface {
    // The same ownership rule as for Curve: sf points into these vectors, and bounds points into
    // the inner vectors of points.
    std::vector<double> poles, u_knots, v_knots, weights;
    std::vector<std::vector<double>> points;
    std::vector<BSboundary> bounds;
    BSsurface sf{};

    Surface(int16_t uk, int16_t vk, int32_t un, int32_t vn, bool rational, int nb = 0) {
        // The weights cycle through 1.5, 1.375, 1.25, 1.125 and 1.0, all exact in binary, and
        // again the poles are stored multiplied by them.
        for (int i = 0; i < un * vn; ++i) {
            double w = rational ? 1.5 - 0.125 * (i % 5) : 1.0;
            if (rational) weights.push_back(w);
            for (int k = 0; k < 3; ++k)
                poles.push_back(value(i, k) * w);
        }
        // The clamped pattern of Curve, once per direction. Order 3 with 4 poles gives 0 0 0 1 2 2
        // 2.
        for (int i = 0; i < uk + un; ++i)
            u_knots.push_back(i < uk ? 0.0 : i >= un ? un - uk + 1.0 : i - uk + 1.0);
        for (int i = 0; i < vk + vn; ++i)
            v_knots.push_back(i < vk ? 0.0 : i >= vn ? vn - vk + 1.0 : i - vk + 1.0);
        for (int b = 0; b < nb; ++b) {
            points.emplace_back();
            // Boundary b gets b + 2 points of two values each, so the first has 4 values from 1/9
            // to 4/9 and the second has 6. The differing counts reveal a reader that uses one
            // boundary's count for the other.
            for (int p = 0; p < 2 * (b + 2); ++p)
                points.back().push_back((p + 1) / 9.0);
            // The stored pointer survives later growth of the outer vector: growing moves the
            // inner vectors, and a moved vector keeps its buffer.
            bounds.push_back({b + 2, points.back().data()});
        }
        sf.u_order = uk;
        sf.v_order = vk;
        sf.v_periodic = 1;
        sf.u_num_poles = un;
        sf.v_num_poles = vn;
        sf.poles = poles.data();
        sf.u_num_knots = uk + un;
        sf.u_knots = u_knots.data();
        sf.v_num_knots = vk + vn;
        sf.v_knots = v_knots.data();
        sf.rational = rational;
        sf.weights = rational ? weights.data() : nullptr;
        sf.pos_orient = 1;
        sf.on_off = 1;
        sf.num_boundaries = static_cast<int16_t>(nb);
        sf.boundaries = nb ? bounds.data() : nullptr;
    }
};

// One body serves both writers, with Record deduced from the writer and the record. The text is
// collected even when the writer returns false, so a test can check that a refused record left
// nothing in the stream.
template <class Record>
std::string text_of(BSboolean (*writer)(FILE*, const char*, const Record*, BSboolean, int32_t),
                    const Record* record, BSboolean labelled, const char* name, BSboolean* result) {
    FILE* f = std::tmpfile();
    BSboolean r = writer(f, name, record, labelled, 0);
    if (result) *result = r;
    std::string s = slurp(f);
    std::fclose(f);
    return s;
}

std::string curve_text(const BScurve* cv, BSboolean labelled = FALSE, const char* name = "",
                       BSboolean* result = nullptr) {
    return text_of(BSwrbscvwhx, cv, labelled, name, result);
}

std::string surface_text(const BSsurface* sf, BSboolean labelled = FALSE, const char* name = "",
                         BSboolean* result = nullptr) {
    return text_of(BSwrbssfwhx, sf, labelled, name, result);
}

// Shared by both readers. rc starts at -99, a code no test expects, so a reader that never sets it
// fails the comparison. The stream is closed on return, but the record lives on and the caller has
// to free it.
template <class Record>
int32_t read_text(void (*reader)(FILE*, Record**, int32_t*), const std::string& text, Record** record,
                  bool pipe) {
    TextIn in(text, pipe);
    int32_t rc = -99;
    reader(in.get(), record, &rc);
    return rc;
}

int32_t read_curve(const std::string& text, BScurve** cv, bool pipe = false) {
    return read_text(BSreadcv, text, cv, pipe);
}

int32_t read_surface(const std::string& text, BSsurface** sf) {
    return read_text(BSreadsf, text, sf, false);
}

// Accepts null, so a test can call it whether or not the reader handed out a record.
void free_curve(BScurve* cv) {
    int32_t rc;
    if (cv) BSfreecv(&rc, cv);
}

void free_surface(BSsurface* sf) {
    int32_t rc;
    if (sf) BSfreesf(&rc, sf);
}

// The tolerance scales with the wanted value: 1e-15 allows about 1.4e-13 at 140. The added 1e-300
// lets a wanted 0 match 0, and with rel = 0 it is far below the gap between neighbouring doubles
// of ordinary size, so that call demands equality.
void expect_near(const double* got, const double* want, long n, double rel, const char* what) {
    for (long i = 0; i < n; ++i)
        EXPECT_NEAR(got[i], want[i], rel * std::fabs(want[i]) + 1e-300) << what << " " << i;
}

// The counts are asserted before the arrays are compared, because expect_near indexes both sides
// by the wanted count. A failed ASSERT leaves only this helper; the calling test goes on.
void expect_same_curve(const BScurve& got, const BScurve& want, double rel) {
    EXPECT_EQ(got.order, want.order);
    EXPECT_EQ(got.periodic, want.periodic);
    EXPECT_EQ(got.non_uniform, want.non_uniform);
    ASSERT_EQ(got.num_poles, want.num_poles);
    ASSERT_EQ(got.num_knots, want.num_knots);
    EXPECT_EQ(got.rational, want.rational);
    EXPECT_EQ(got.planar, want.planar);
    EXPECT_EQ(got.phy_closed, want.phy_closed);
    // Deliberately not compared with want: the reader takes the boundary values off the stream but
    // is expected to leave none in the record.
    EXPECT_EQ(got.num_boundaries, 0);
    EXPECT_EQ(got.boundaries, nullptr);
    expect_near(got.poles, want.poles, 3L * want.num_poles, rel, "pole");
    expect_near(got.knots, want.knots, want.num_knots, rel, "knot");
    // Weights must be present exactly when the wanted curve is rational. The assertion also keeps
    // the next line from reading through a null pointer.
    ASSERT_EQ(got.weights != nullptr, want.rational != 0);
    if (want.rational) expect_near(got.weights, want.weights, want.num_poles, rel, "weight");
}

// Follows expect_same_curve, with each direction compared on its own so that mixing up u and v is
// noticed. Boundaries are again expected to be gone after a read.
void expect_same_surface(const BSsurface& got, const BSsurface& want, double rel) {
    EXPECT_EQ(got.u_order, want.u_order);
    EXPECT_EQ(got.v_order, want.v_order);
    EXPECT_EQ(got.u_periodic, want.u_periodic);
    EXPECT_EQ(got.v_periodic, want.v_periodic);
    EXPECT_EQ(got.u_non_uniform, want.u_non_uniform);
    EXPECT_EQ(got.v_non_uniform, want.v_non_uniform);
    ASSERT_EQ(got.u_num_poles, want.u_num_poles);
    ASSERT_EQ(got.v_num_poles, want.v_num_poles);
    ASSERT_EQ(got.u_num_knots, want.u_num_knots);
    ASSERT_EQ(got.v_num_knots, want.v_num_knots);
    EXPECT_EQ(got.rational, want.rational);
    EXPECT_EQ(got.planar, want.planar);
    EXPECT_EQ(got.u_phy_closed, want.u_phy_closed);
    EXPECT_EQ(got.v_phy_closed, want.v_phy_closed);
    EXPECT_EQ(got.pos_orient, want.pos_orient);
    EXPECT_EQ(got.on_off, want.on_off);
    EXPECT_EQ(got.num_boundaries, 0);
    // The cast comes before the product, so the multiplication is done in long and not in 32 bits.
    long n = static_cast<long>(want.u_num_poles) * want.v_num_poles;
    expect_near(got.poles, want.poles, 3 * n, rel, "pole");
    expect_near(got.u_knots, want.u_knots, want.u_num_knots, rel, "u knot");
    expect_near(got.v_knots, want.v_knots, want.v_num_knots, rel, "v knot");
    ASSERT_EQ(got.weights != nullptr, want.rational != 0);
    if (want.rational) expect_near(got.weights, want.weights, n, rel, "weight");
}

// The values of a compact text in the order written, exactly.
std::vector<double> written_values(const double* poles, const double* weights, long n,
                                   const double* const* lists, const long* counts, int nlists) {
    // The order has to follow the writer's: weighted poles, then for a rational record the
    // unweighted poles and the weights, then the lists. A rational curve with 6 poles, 10 knots
    // and one boundary gives 18 + 18 + 6 + 10 + 2 = 54 values.
    std::vector<double> v(poles, poles + 3 * n);
    if (weights) {
        // i runs over coordinates, so i / 3 is the pole: coordinate 7 belongs to pole 2 and is
        // divided by weights[2].
        for (long i = 0; i < 3 * n; ++i)
            v.push_back(poles[i] / weights[i / 3]);
        v.insert(v.end(), weights, weights + n);
    }
    for (int l = 0; l < nlists; ++l)
        v.insert(v.end(), lists[l], lists[l] + counts[l]);
    return v;
}

// Put the exact bytes of every value after its decimal (as BSwritehex writes
// them) and the two marker tokens before the first keyword. With a fake
// decimal every decimal token is replaced, to show where a value came from.
std::string with_hex(const std::string& compact, const std::vector<double>& exact, const char* markers,
                     const char* keyword, const char* fake_decimal = nullptr) {
    // Matches a line that holds nothing but one decimal with a point and a signed exponent.
    // Keyword lines such as "num_poles 5" do not match and are copied unchanged.
    static const std::regex value_line(R"(^ ?[-+]?\d\.\d+e[-+]\d+$)");
    std::istringstream in(compact);
    std::string out, line;
    size_t next = 0;
    while (std::getline(in, line)) {
        // rfind with position 0 only tests whether the line starts with the keyword, so "order"
        // does not match the line "u_order 3".
        if (line.rfind(keyword, 0) == 0) out += std::string(markers) + "\n";
        if (!std::regex_match(line, value_line)) {
            out += line + "\n";
            continue;
        }
        EXPECT_LT(next, exact.size());
        FILE* f = std::tmpfile();
        std::fputs(fake_decimal ? fake_decimal : line.c_str(), f);
        // getline removed the line end and BSwritehex supplies a new one after the bytes. The
        // modulo keeps the index inside the array if the text holds more values than expected, a
        // case the check above has already reported.
        BSwritehex(f, &exact[next++ % exact.size()], 8);
        out += slurp(f);
        std::fclose(f);
    }
    // Together with the check in the loop this proves a one-to-one match of decimals and exact
    // values. One value too few would shift the bytes of those after it.
    EXPECT_EQ(next, exact.size());
    return out;
}

TEST(TextForm, CompactCurvesReadBackToEqualRecords) {
    // The sizes reach both ends of what reads back with code 0: order 2 with the minimum of 2
    // poles, and order 16. Rational and plain curves, streams that seek and pipes, and curves with
    // and without boundaries are mixed among them.
    struct Case {
        int16_t order;
        int32_t n;
        bool rational;
        int16_t boundaries;
        bool pipe;
    } cases[] = {{4, 5, false, 0, false},
                 {4, 5, true, 0, false},
                 {3, 7, true, 2, true},
                 {16, 20, false, 1, false},
                 {2, 2, true, 0, true}};
    for (const Case& c : cases) {
        Curve src(c.order, c.n, c.rational, c.boundaries);
        // Ties periodic to rational so that both values of the flag make the round trip.
        src.cv.periodic = c.rational;
        std::string text = curve_text(&src.cv);
        // The block of unweighted poles belongs to rational curves only; a plain curve must not
        // have it.
        EXPECT_EQ(text.find("unweighted poles") != std::string::npos, c.rational);
        BScurve* cv = nullptr;
        EXPECT_EQ(read_curve(text, &cv, c.pipe), 0) << text;
        ASSERT_NE(cv, nullptr);
        // Rational poles come back weighted once: the unweighted block is skipped.
        expect_same_curve(*cv, src.cv, kDecimalTol);
        free_curve(cv);
    }
}

TEST(TextForm, CompactSurfacesReadBackToEqualRecords) {
    for (bool rational : {false, true}) {
        // Orders 3 and 2 and pole counts 4 and 3 differ between the directions, so a reader that
        // exchanged u and v would not get an equal record.
        Surface src(3, 2, 4, 3, rational, 2);
        std::string text = surface_text(&src.sf);
        BSsurface* sf = nullptr;
        EXPECT_EQ(read_surface(text, &sf), 0) << text;
        ASSERT_NE(sf, nullptr);
        expect_same_surface(*sf, src.sf, kDecimalTol);
        EXPECT_EQ(sf->boundaries, nullptr);
        free_surface(sf);
    }
}

TEST(TextForm, HexBytesGiveExactValuesAndTheMarkersChooseTheSource) {
    // Order 4 with 6 poles has 10 knots, and one boundary adds 2 values; the counts below and the
    // 18 coordinates checked in the loop follow from this.
    Curve src(4, 6, true, 1);
    std::vector<double> exact_cv = [&] {
        const double* lists[] = {src.cv.knots, src.cv.boundaries};
        long counts[] = {src.cv.num_knots, 2};
        return written_values(src.cv.poles, src.cv.weights, 6, lists, counts, 2);
    }();
    std::string compact = curve_text(&src.cv);
    struct Case {
        const char* markers;
        const char* fake;
        bool pipe;
        bool from_bytes;
    } cases[] = {{"HEX nt", nullptr, false, true},
                 {"HEX nt", nullptr, true, true},  // the look-ahead needs no seeking
                 {"HEX nt", " 1.0", false, true},  // exact although the decimals lie
                 {"HEX no", nullptr, true, false}, // decimals, bytes skipped
                 {"HEX no", " 1.0", false, false}};
    // The same values are judged three ways. Taken from the bytes they must be equal with zero
    // tolerance, even next to a false decimal; taken from false decimals every pole coordinate
    // must be 1.0; taken from true decimals the rounding tolerance applies. The fake 1.0 also
    // serves as a weight and is accepted as one.
    for (const Case& c : cases) {
        std::string text = with_hex(compact, exact_cv, c.markers, "order", c.fake);
        BScurve* cv = nullptr;
        ASSERT_EQ(read_curve(text, &cv, c.pipe), 0) << c.markers << text.substr(0, 400);
        if (c.from_bytes) {
            expect_same_curve(*cv, src.cv, 0.0);
        } else if (c.fake) {
            for (int i = 0; i < 18; ++i)
                EXPECT_EQ(cv->poles[i], 1.0);
        } else {
            expect_same_curve(*cv, src.cv, kDecimalTol);
        }
        free_curve(cv);
    }

    Surface sfsrc(3, 3, 4, 3, true, 1);
    // The counts are 3 + 4 u knots, 3 + 3 v knots and 2 points of two values. They must match the
    // text, or with_hex reports values left over or missing.
    const double* lists[] = {sfsrc.sf.u_knots, sfsrc.sf.v_knots, sfsrc.points[0].data()};
    long counts[] = {7, 6, 4};
    std::string text =
        with_hex(surface_text(&sfsrc.sf),
                 written_values(sfsrc.sf.poles, sfsrc.sf.weights, 12, lists, counts, 3), "HEX nt", "u_order");
    BSsurface* sf = nullptr;
    ASSERT_EQ(read_surface(text, &sf), 0);
    expect_same_surface(*sf, sfsrc.sf, 0.0);
    free_surface(sf);
}

TEST(TextForm, CartesianPolesWithoutTheUnweightedBlockAreWeightedOnRead) {
    // Both curves come from the same points, so the rational one holds the products of the plain
    // poles and its weights. The reader has to form those products itself when the text has
    // weights but no unweighted block.
    Curve rational(3, 4, true);
    Curve cartesian(3, 4, false); // the same points, unweighted
    std::string text = curve_text(&cartesian.cv);
    std::string weights = "rational 1\n";
    // std::to_string prints six decimals, which is enough here because 0.5, 0.75 and 1.0 have no
    // further digits.
    for (double w : rational.weights)
        weights += " " + std::to_string(w) + "\n";
    // 11 is the length of "rational 0" with its line end. The new text puts the flag 1 and one
    // weight per pole in its place, just before the knots.
    text.replace(text.find("rational 0\n"), 11, weights);
    BScurve* cv = nullptr;
    ASSERT_EQ(read_curve(text, &cv), 0);
    // One product per coordinate on top of the decimal rounding.
    expect_same_curve(*cv, rational.cv, 2 * kDecimalTol);
    free_curve(cv);
}

TEST(TextForm, LabelledFormMatchesHandWrittenFiles) {
    // The second pole is stored weighted: (6, -8, 0.5) with weight 2 is the point (3, -4, 0.25).
    // Small round numbers keep the expected files easy to check by hand.
    double poles[] = {1, 2, 0, 6, -8, 0.5}, weights[] = {1, 2}, knots[] = {0, 0, 1, 1},
           bounds[] = {0.25, 0.75};
    // Positional initialisation, so this line depends on the order of the fields in BScurve:
    // order, periodic, non_uniform, poles, knots, rational and weights, planar, phy_closed,
    // boundaries.
    BScurve cv{2, 0, 0, 2, poles, 4, knots, 1, weights, 1, 0, 1, bounds};
    BSboolean ok = FALSE;
    // The path is joined by literal concatenation, so SPLINEMATH_TEST_DATA has to be defined as a
    // string literal.
    EXPECT_EQ(curve_text(&cv, TRUE, "arc", &ok), read_file(SPLINEMATH_TEST_DATA "/curve_labelled.txt"));
    EXPECT_TRUE(ok);

    double spoles[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, -0.5}, vknots[] = {0, 0, 2, 2};
    double points[] = {0.25, 0.25, 0.75, 1.5};
    BSboundary boundary{2, points};
    BSsurface sf{};
    sf.u_order = sf.v_order = 2;
    sf.u_num_poles = sf.v_num_poles = 2;
    sf.poles = spoles;
    sf.u_num_knots = sf.v_num_knots = 4;
    sf.u_knots = knots;
    sf.v_knots = vknots;
    sf.pos_orient = sf.on_off = 1;
    sf.num_boundaries = 1;
    sf.boundaries = &boundary;
    EXPECT_EQ(surface_text(&sf, TRUE, "patch", &ok), read_file(SPLINEMATH_TEST_DATA "/surface_labelled.txt"));
    EXPECT_TRUE(ok);
    // The thin wrappers give the same text.
    FILE* f = std::tmpfile();
    EXPECT_TRUE(BSprintbsps(f, "patch", &sf, TRUE));
    EXPECT_EQ(slurp(f), read_file(SPLINEMATH_TEST_DATA "/surface_labelled.txt"));
    std::fclose(f);
    f = std::tmpfile();
    EXPECT_TRUE(BSprintbspc(f, "", &cv, FALSE));
    EXPECT_EQ(slurp(f), curve_text(&cv));
    std::fclose(f);
}

TEST(TextForm, WritersRefuseInvalidRecordsAndWriteNothing) {
    struct Case {
        const char* what;
        // Each function breaks one rule of a valid record with order 4, 5 poles and 9 knots. Where
        // a change would also upset knots = order + poles, the knot count is adjusted with it, for
        // instance to 7 for 3 poles, so that the refusal comes from the rule named in the case.
        void (*spoil)(BScurve&);
    } cases[] = {
        {"knot count", [](BScurve& c) { c.num_knots -= 1; }},
        {"order 1",
         [](BScurve& c) {
             c.order = 1;
             c.num_knots = 1 + c.num_poles;
         }},
        {"poles below order",
         [](BScurve& c) {
             c.num_poles = 3;
             c.num_knots = 7;
         }},
        {"rational without weights", [](BScurve& c) { c.rational = 1; }},
        {"boundaries without array", [](BScurve& c) { c.num_boundaries = 2; }},
        {"negative boundaries", [](BScurve& c) { c.num_boundaries = -1; }},
        {"too many boundaries", [](BScurve& c) { c.num_boundaries = 10001; }},
        {"null poles", [](BScurve& c) { c.poles = nullptr; }},
        {"too many poles",
         [](BScurve& c) {
             // The arrays still hold only 5 poles, so the writer has to refuse on the count before
             // it reads them.
             c.num_poles = 1000001;
             c.num_knots = 1000005;
         }},
    };
    for (const Case& c : cases) {
        Curve src(4, 5, false);
        c.spoil(src.cv);
        BSboolean ok = TRUE;
        EXPECT_EQ(curve_text(&src.cv, FALSE, "", &ok), "") << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
    BSboolean ok = TRUE;
    EXPECT_EQ(curve_text(nullptr, TRUE, "x", &ok), "");
    EXPECT_FALSE(ok);

    // The function gets the whole Surface because the boundary records sit in bounds, outside sf.
    // The base has orders 3 and 3, 4 by 3 poles, 7 and 6 knots and one boundary; the order cases
    // again keep the knot count consistent.
    struct SfCase {
        const char* what;
        void (*spoil)(Surface&);
    } sf_cases[] = {
        {"v knot count", [](Surface& s) { s.sf.v_num_knots += 1; }},
        {"u order 1",
         [](Surface& s) {
             s.sf.u_order = 1;
             s.sf.u_num_knots = 5;
         }},
        {"v poles below order",
         [](Surface& s) {
             s.sf.v_order = 4;
             s.sf.v_num_knots = 7;
         }},
        {"rational without weights", [](Surface& s) { s.sf.rational = 1; }},
        {"boundary without points", [](Surface& s) { s.bounds[0].points = nullptr; }},
        {"negative point count", [](Surface& s) { s.bounds[0].num_points = -1; }},
        {"boundaries without array", [](Surface& s) { s.sf.boundaries = nullptr; }},
        {"too many poles",
         [](Surface& s) {
             // Each direction stays small; it is the product, 10001 * 10001 = 100020001 poles,
             // that has to be refused.
             s.sf.u_num_poles = s.sf.v_num_poles = 10001;
             s.sf.u_num_knots = s.sf.v_num_knots = 10004;
         }},
    };
    for (const SfCase& c : sf_cases) {
        Surface src(3, 3, 4, 3, false, 1);
        c.spoil(src);
        EXPECT_EQ(surface_text(&src.sf, FALSE, "", &ok), "") << c.what;
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST(TextForm, WritersReportAStreamThatRefusesOutput) {
    FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without a buffer the device's refusal reaches the writer at once. In a buffered stream a
    // short text could wait until fclose, after the writer had returned. setvbuf has to come
    // before any other use of the stream.
    std::setvbuf(full, nullptr, _IONBF, 0);
    Curve cv(3, 4, true);
    Surface sf(2, 2, 2, 2, false);
    EXPECT_FALSE(BSwrbscvwhx(full, "", &cv.cv, FALSE, 0));
    EXPECT_FALSE(BSwrbssfwhx(full, "", &sf.sf, TRUE, 0));
    std::fclose(full);
}

TEST(TextForm, CurveWriterWritesEveryPoleItAnnounces) {
    // One curve tests two limits: 10001 poles are still accepted by the writer but are too many
    // for the reader.
    Curve src(4, 10001, true);
    std::string text = curve_text(&src.cv);
    // poles, unweighted poles, weights and knots: one value a line.
    std::regex value_line(R"(\n ?-?\d\.\d{15}e[-+]\d+)");
    // The pattern takes the line end before a value but not the one after it, so values on
    // consecutive lines all match. Fifteen digits after the point are the 16 significant digits
    // that kDecimalTol assumes.
    auto values =
        std::distance(std::sregex_iterator(text.begin(), text.end(), value_line), std::sregex_iterator());
    EXPECT_EQ(values, 3 * 10001 + 3 * 10001 + 10001 + 10005);
    EXPECT_NE(text.find("num_knots 10005\n"), std::string::npos);
    // The reader's own limit still holds.
    BScurve* cv = nullptr;
    BSdbginit();
    EXPECT_EQ(read_curve(text, &cv), 6);
    EXPECT_EQ(cv->poles, nullptr); // refused before allocating
    free_curve(cv);
}

// A failure is logged once under the reader's name; success logs nothing.
void expect_logged_once(int32_t rc, const char* name, const char* what) {
    if (rc == 0) {
        EXPECT_EQ(BSerrcount, 0) << what;
        return;
    }
    // Asserted first, because the lines below read entry 0 of the log. The expected count of one
    // holds only if the caller runs BSdbginit before each read.
    ASSERT_EQ(BSerrcount, 1) << what;
    EXPECT_STREQ(BSfile_name[0].name, name) << what;
    EXPECT_EQ(BSfile_name[0].code, rc) << what;
}

struct ReaderCase {
    const char* what;
    const char* from; // text of the valid file to replace ("" keeps it)
    const char* to;   // null cuts the text there
    int32_t rc;
};

// Only the first occurrence is changed, so a case must name text whose first match is the intended
// place. If the text is not found, the expectation fails and the text comes back unchanged, which
// shows that a case no longer fits the writer's wording.
std::string spoil(std::string text, const ReaderCase& c) {
    if (*c.from) {
        size_t at = text.find(c.from);
        EXPECT_NE(at, std::string::npos) << c.what;
        if (at != std::string::npos && c.to) text.replace(at, std::strlen(c.from), c.to);
        if (at != std::string::npos && !c.to) text.resize(at);
    }
    return text;
}

TEST(TextForm, CurveReaderGivesTheCodeOfEachFault) {
    // The base curve has order 4, 5 poles, 9 knots and one boundary. Some cases insert a value
    // instead of replacing one: 0.0005 after "rational 1" becomes the first weight and gives 49.
    // Announcing 3 boundaries asks for 6 values where 2 exist. With order 20 the pole and knot
    // counts no longer fit either, yet the answer stays 2, so the first fault decides the code.
    const ReaderCase cases[] = {
        {"valid", "", "", 0},
        {"no keyword", "order", "ordre", -1},
        {"order not a number", "order 4", "order four", -1},
        {"order 0", "order 4", "order 0", 2},
        {"order 1001", "order 4", "order 1001", 2},
        {"missing periodic", "periodic", "periodical", -1},
        {"missing non_uniform value", "non_uniform 1", "non_uniform", -1},
        {"flag too large", "periodic 0", "periodic 40000", -1},
        {"poles below order", "num_poles 5", "num_poles 3", -1},
        {"negative poles", "num_poles 5", "num_poles -5", -1},
        {"too many poles", "num_poles 5", "num_poles 10001", 6},
        {"huge pole count", "num_poles 5", "num_poles 99999999999999999999999", -1},
        {"integer with trailing characters", "num_poles 5", "num_poles 5x", -1},
        {"flag with trailing characters", "rational 1\n", "rational 1x\n", -1},
        {"bad pole value", "unweighted poles\n", "unweighted poles\n abc\n", -1},
        {"no rational keyword", "rational 1", "rationale 1", -1},
        {"low weight", "rational 1\n", "rational 1\n 0.0005\n", 49},
        {"nan weight", "rational 1\n", "rational 1\n nan\n", 49},
        {"knot count", "num_knots 9", "num_knots 10", -1},
        {"missing planar", "planar", "", -1},
        {"missing phy_closed", "phy_closed 1", "", -1},
        {"boundary values short", "num_boundaries 1", "num_boundaries 3", -1},
        {"order 20 and a later fault", "order 4", "order 20", 2},
        {"truncated", "num_knots", nullptr, -1},
        {"empty", "BScurve", nullptr, -1},
    };
    Curve src(4, 5, true, 1);
    const std::string valid = curve_text(&src.cv);
    for (const ReaderCase& c : cases) {
        std::string text = spoil(valid, c);
        BSdbginit();
        BScurve* cv = nullptr;
        // Captured for each read and discarded, to keep the expected error messages out of the
        // test output. Each capture has to be ended before the next one starts.
        testing::internal::CaptureStderr();
        int32_t rc = read_curve(text, &cv);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc) << c.what;
        ASSERT_NE(cv, nullptr) << c.what; // the caller's record also after a failure
        expect_logged_once(c.rc, "BSreadcv", c.what);
        free_curve(cv);
    }
}

TEST(TextForm, CurveOrdersOutsideTheEvaluatorsAreReadOnOrRefusedAtOnce) {
    // Order 20 (and 1) is read to the end and still gives 2.
    for (int16_t order : {20, 1}) {
        // The writer refuses order 1, so that text is made from an order 2 curve with 3 poles and
        // altered below. Order 20 can be written directly; with 22 poles it has 42 knots.
        Curve src(order == 1 ? 2 : order, order == 1 ? 3 : 22, false);
        std::string text = curve_text(&src.cv);
        // Replaces everything from the first occurrence of the key to the end of its line. The
        // inner parentheses make the sum start with a std::string, since two char pointers cannot
        // be added.
        auto set_line = [&](const char* key, int value) {
            size_t at = text.find(key);
            text.replace(at, text.find('\n', at) - at, key + (" " + std::to_string(value)));
        };
        set_line("order", order);
        set_line("num_knots", order + src.cv.num_poles);
        // The extra word marks where the curve ends, so the test can tell whether the reader
        // stopped exactly there.
        TextIn in(text + "after");
        BScurve* cv = nullptr;
        int32_t rc = 0;
        testing::internal::CaptureStderr();
        BSreadcv(in.get(), &cv, &rc);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, 2);
        // Only order 20 can be checked this far. The altered order 1 text announces 1 + 3 = 4
        // knots but still holds the 5 of its source, so what follows the knots is out of step.
        if (order == 20) {
            EXPECT_EQ(cv->order, 20);
            EXPECT_EQ(cv->num_knots, 42);
            EXPECT_EQ(in.rest(), "after");
        }
        free_curve(cv);
    }
    // Order 0 stops at once: the next token is still in the stream.
    TextIn in("BScurve\norder 0\nperiodic 0\n");
    BScurve* cv = nullptr;
    int32_t rc = 0;
    BSreadcv(in.get(), &cv, &rc);
    EXPECT_EQ(rc, 2);
    // The line end is still there too: the reader stopped directly after the token "0".
    EXPECT_EQ(in.rest(), "\nperiodic 0\n");
    free_curve(cv);
}

TEST(TextForm, SurfaceReaderGivesTheCodeOfEachFault) {
    // The base has orders 3 and 2, 4 by 3 poles, 7 and 5 knots and boundaries with 2 and 3 points.
    // Too few poles for the order give 2 here, where the curve reader gives -1. 1001 * 1000 =
    // 1001000 poles are too many. 4611686018427387904 is 2^62, and times 4 it would wrap to 0 in
    // 64 bits, so the limit has to hold without trusting the plain product.
    const ReaderCase cases[] = {
        {"valid", "", "", 0},
        {"no keyword", "u_order", "order", -1},
        {"u order 17", "u_order 3", "u_order 17", 2},
        {"v order 1", "v_order 2", "v_order 1", 2},
        {"order with trailing characters", "u_order 3", "u_order 3x", -1},
        {"u poles below order", "u_num_poles 4", "u_num_poles 2", 2},
        {"too many poles", "u_num_poles 4\nv_num_poles 3", "u_num_poles 1001\nv_num_poles 1000", 6},
        {"pole counts that overflow", "u_num_poles 4\nv_num_poles 3",
         "u_num_poles 4611686018427387904\nv_num_poles 4", 6},
        {"missing v_periodic", "v_periodic", "w_periodic", -1},
        {"low weight", "rational 1\n", "rational 1\n 0.0\n", 49},
        {"u knot count", "u_num_knots 7", "u_num_knots 8", -1},
        {"v knot count", "v_num_knots 5", "v_num_knots 4", -1},
        {"missing on_off", "on_off 1", "onoff 1", -1},
        {"boundary index", "boundary 1 num_points", "boundary 2 num_points", -1},
        {"boundary keyword", "boundary 0 num_points", "boundary 0 points", -1},
        {"boundary points short", "boundary 1 num_points 3", "boundary 1 num_points 99", -1},
    };
    Surface src(3, 2, 4, 3, true, 2);
    const std::string valid = surface_text(&src.sf);
    for (const ReaderCase& c : cases) {
        BSdbginit();
        BSsurface* sf = nullptr;
        testing::internal::CaptureStderr();
        int32_t rc = read_surface(spoil(valid, c), &sf);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, c.rc) << c.what;
        ASSERT_NE(sf, nullptr) << c.what;
        expect_logged_once(c.rc, "BSreadsf", c.what);
        free_surface(sf);
    }
}

TEST(TextForm, ReadersRefuseANullRecordAddress) {
    TextIn in("BScurve\n");
    int32_t rc = 0;
    BSreadcv(in.get(), nullptr, &rc);
    EXPECT_EQ(rc, -1);
    BSreadsf(in.get(), nullptr, &rc);
    EXPECT_EQ(rc, -1);
}

TEST(TextForm, NumbersDoNotDependOnTheProcessLocale) {
    // Copied into a string because a later setlocale call may overwrite the text this pointer
    // refers to.
    std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale on this machine";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    Curve src(3, 4, true);
    std::string text = curve_text(&src.cv);
    BScurve* cv = nullptr;
    int32_t rc = read_curve(text, &cv);
    double d = 0;
    TextIn in(" 2.5e-01 ");
    BSboolean ok = BSreadd(in.get(), &d);
    // Restored before the first check, so neither a failed expectation nor a later test runs in
    // the comma locale. The results were collected above and are only compared from here on.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_STREQ(probe, "0,5"); // the locale really uses a comma
    EXPECT_EQ(text.find(','), std::string::npos);
    EXPECT_EQ(rc, 0);
    if (cv) expect_same_curve(*cv, src.cv, kDecimalTol);
    free_curve(cv);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, 0.25);
}

TEST(TextTokens, ReaddParsesDecimalsAndReportsBadTokens) {
    TextIn in("  1.25\n-3E2 abc");
    // The start value shows whether a call stores anything. A bad token sets v to 0.0 and prints
    // two messages, whereas end of file leaves v alone and prints only the second one.
    double v = 7.0;
    EXPECT_TRUE(BSreadd(in.get(), &v));
    EXPECT_EQ(v, 1.25);
    EXPECT_TRUE(BSreadd(in.get(), &v));
    EXPECT_EQ(v, -300.0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BSreadd(in.get(), &v));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "*** error in f_s_BSreadd: String was \"abc\" ***\n*** error in BSreadd ***\n");
    EXPECT_EQ(v, 0.0);
    v = 5.0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(BSreadd(in.get(), &v)); // end of file
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** error in BSreadd ***\n");
    EXPECT_EQ(v, 5.0);
}

TEST(TextTokens, WritehexLaysOutBytesAndReadhexTakesThemBack) {
    const double one = 1.0;
    FILE* f = std::tmpfile();
    // The result counts only the byte tokens: six of 4 characters such as " 0x0" and two of 5 such
    // as " 0xf0", 34 in all. The padding and the line end are not included.
    EXPECT_EQ(BSwritehex(f, &one, 8), 6 * 4 + 2 * 5);
    unsigned char nine[9] = {1, 2, 3, 4, 5, 6, 7, 0xAB, 0xFF};
    EXPECT_EQ(BSwritehex(f, nine, 9), 7 * 4 + 2 * 5);
    // 1.0 appears with its low byte first, as it lies in memory on a little-endian machine. Every
    // group of eight bytes starts with 12 spaces, but the line ends only after the last byte, so
    // the ninth byte stays on the same line.
    EXPECT_EQ(slurp(f), std::string(12, ' ') + " 0x0 0x0 0x0 0x0 0x0 0x0 0xf0 0x3f\n" + std::string(12, ' ') +
                            " 0x1 0x2 0x3 0x4 0x5 0x6 0x7 0xab" + std::string(12, ' ') + " 0xff\n");
    // slurp left the stream at its end. The two arrays are then read back in the order they were
    // written, which also shows that the padding between tokens is skipped.
    std::rewind(f);
    double back = 0;
    unsigned char nine_back[9] = {};
    EXPECT_EQ(BSreadhex(f, &back, 8), 8);
    EXPECT_EQ(back, 1.0);
    EXPECT_EQ(BSreadhex(f, nine_back, 9), 9);
    EXPECT_EQ(std::memcmp(nine, nine_back, 9), 0);
    EXPECT_EQ(BSreadhex(f, nine_back, 1), 0); // end of file
    std::fclose(f);

    TextIn in("0x1ff zz 0xg");
    unsigned char b[3] = {};
    EXPECT_EQ(BSreadhex(in.get(), b, 3), 1); // the low byte of 0x1ff; "0xg" has no digits
    EXPECT_EQ(b[0], 0xFF);
    TextIn tokens("a b c");
    EXPECT_EQ(BSreadhex(tokens.get(), nullptr, 5), 3); // a null array drops tokens
}

TEST(TextTokens, ReadhexdLooksAheadWithoutLosingTheStream) {
    double exact = 0.1, other = 3.0;
    FILE* f = std::tmpfile();
    std::fputs(" 1.0", f);
    BSwritehex(f, &exact, 8);
    std::fputs(" 2.5\nsome line\n", f);
    std::string text = slurp(f);
    std::fclose(f);
    // Mode 0 reads the plain decimal, mode 1 takes the bytes (0.1), and mode 2 takes the decimal
    // and passes over the bytes. Mode 3 is refused and leaves the variable at its start value of
    // 3.0.
    struct Case {
        int32_t mode;
        double first;
        BSboolean ok;
    } cases[] = {{0, 1.0, TRUE}, {1, 0.1, TRUE}, {2, 1.0, TRUE}, {3, other, FALSE}};
    for (bool pipe : {false, true}) {
        for (const Case& c : cases) {
            TextIn in(text, pipe);
            double v = other;
            testing::internal::CaptureStderr();
            EXPECT_EQ(BSreadhexd(in.get(), c.mode, 1, &v), c.ok) << c.mode;
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(v, c.first) << c.mode;
            // After mode 0 the bytes of the first value are still in the stream, so the next token
            // is not 2.5. Mode 3 read no value at all.
            if (c.mode == 0 || c.mode == 3) continue;
            // 2.5 has no bytes after it: taken as a decimal, and the look-ahead
            // is given back, so the rest of its line is still there.
            EXPECT_TRUE(BSreadhexd(in.get(), c.mode, 1, &v));
            EXPECT_EQ(v, 2.5);
            // Drops the rest of the line holding 2.5. Had the look-ahead kept that line end, this
            // call would swallow "some line" instead and the check below would fail.
            BSreadln(in.get());
            EXPECT_EQ(in.rest(), "some line\n") << c.mode << pipe;
        }
    }
    TextIn in("1.0 2.0");
    double v[2];
    EXPECT_TRUE(BSreadhexd(in.get(), 0, 2, v));
    EXPECT_EQ(v[1], 2.0);
    EXPECT_FALSE(BSreadhexd(in.get(), 0, -1, v));
}

// Console dumps read the file name from standard input.
class ConsoleInput {
  public:
    // Keeps a duplicate of descriptor 0 so that the destructor can put the original input back.
    explicit ConsoleInput(const std::string& text) : saved_(dup(0)) {
        FILE* f = std::tmpfile();
        std::fputs(text.c_str(), f);
        std::fflush(f);
        std::rewind(f);
        // Descriptor 0 now shares the open file, so closing f does not end it. The flush and
        // rewind must come first, because text still in f's own buffer would not be visible
        // through the descriptor.
        dup2(fileno(f), 0);
        std::fclose(f);
        // stdin may hold characters or an end-of-file mark from its earlier source; both have to
        // go, or the next read would not reach the new text.
        __fpurge(stdin);
        std::clearerr(stdin);
    }
    ~ConsoleInput() {
        // Throws away input the test left unread, such as the rest of the 5000 character name,
        // before the real input returns.
        __fpurge(stdin);
        dup2(saved_, 0);
        close(saved_);
        std::clearerr(stdin);
    }

  private:
    int saved_;
};

TEST(TextForm, ConsoleDumpsWriteTheNamedFileOrSayWhyNot) {
    Curve cv(3, 4, true, 1);
    Surface sf(2, 3, 3, 3, true, 1);
    std::string path = testing::TempDir() + "console_dump.txt";
    // Leading blanks are skipped and only the first word counts as the name. The failing inputs
    // are a directory that does not exist, no input at all, and a name of 5000 characters.
    struct Case {
        bool surface;
        std::string input;
        bool written;
    } cases[] = {{false, "  " + path + "\n", true},
                 {true, path + " ignored", true},
                 {false, "/no/such/dir/dump.txt\n", false},
                 {true, "/no/such/dir/dump.txt\n", false},
                 {false, "", false},
                 {false, std::string(5000, 'a'), false}};
    for (const Case& c : cases) {
        // Removed before each case, so a file from an earlier dump cannot pass for the result of
        // this one.
        std::remove(path.c_str());
        std::string out, err;
        {
            // Lives only in this block, so the real standard input is back before the results are
            // checked.
            ConsoleInput in(c.input);
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            if (c.surface)
                BSprtbspsf(&sf.sf);
            else
                BSprtbspcv(&cv.cv);
            err = testing::internal::GetCapturedStderr();
            out = testing::internal::GetCapturedStdout();
        }
        EXPECT_EQ(out, "file name?\n");
        if (c.written) {
            // The dump has to equal the compact form with an empty name, which is what the text
            // helpers produce by default.
            EXPECT_EQ(read_file(path), c.surface ? surface_text(&sf.sf) : curve_text(&cv.cv));
            EXPECT_EQ(err, "");
        } else {
            EXPECT_NE(err, "") << c.input.substr(0, 40);
        }
    }
    std::remove(path.c_str());
}

// Random damage to valid texts gives a code or a sound record, never a crash
// or an overrun (the sanitizers watch the reads).
TEST(TextForm, ReadersSurviveRandomlyDamagedText) {
    Curve cv(4, 6, true, 1);
    Surface sf(3, 2, 3, 3, true, 1);
    const double* lists[] = {cv.cv.knots, cv.cv.boundaries};
    long counts[] = {10, 2};
    // The third text carries bytes after its decimals, so the damage also reaches the look-ahead.
    // The index matters below: iter % 3 == 1 picks the surface, the other two are curves.
    const std::string texts[] = {curve_text(&cv.cv), surface_text(&sf.sf),
                                 with_hex(curve_text(&cv.cv),
                                          written_values(cv.cv.poles, cv.cv.weights, 6, lists, counts, 2),
                                          "HEX nt", "order")};
    // The 12 pieces are chosen by rng() % 12 below, so the two numbers have to change together.
    const char* pieces[] = {"0", "9", "-", "99999", " ", "\n", "x", "0x", "HEX", "e", "nan", "1e308"};
    // A fixed seed makes every run damage the texts in the same way, so a failure can be repeated.
    std::mt19937 rng(20261221);
    testing::internal::CaptureStderr();
    for (int iter = 0; iter < 600; ++iter) {
        std::string text = texts[iter % 3];
        int edits = 1 + rng() % 4;
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % text.size();
            switch (rng() % 4) {
            case 0:
                text[at] = static_cast<char>(rng() % 256);
                break;
            case 1:
                // erase stops at the end of the string, so a count that reaches past it does no
                // harm.
                text.erase(at, 1 + rng() % 8);
                break;
            case 2:
                text.insert(at, pieces[rng() % 12]);
                break;
            default:
                text.resize(at);
                break;
            }
            // An erase or a cut at position 0 can leave nothing, and the next rng() % text.size()
            // would then divide by zero.
            if (text.empty()) text = " ";
        }
        int32_t rc;
        if (iter % 3 == 1) {
            BSsurface* s = nullptr;
            rc = read_surface(text, &s);
            // Damage may leave a text that is still valid, so code 0 is allowed. The record must
            // then keep the rules later code depends on: knots = order + poles and orders from 2
            // to 16, and for a curve also enough poles and weights if it is rational.
            if (rc == 0) {
                EXPECT_EQ(s->u_num_knots, s->u_order + s->u_num_poles);
                EXPECT_EQ(s->v_num_knots, s->v_order + s->v_num_poles);
                EXPECT_TRUE(s->u_order >= 2 && s->u_order <= 16 && s->v_order >= 2 && s->v_order <= 16);
            }
            free_surface(s);
        } else {
            BScurve* c = nullptr;
            rc = read_curve(text, &c);
            if (rc == 0) {
                EXPECT_EQ(c->num_knots, c->order + c->num_poles);
                EXPECT_TRUE(c->order >= 2 && c->order <= 16 && c->num_poles >= c->order);
                EXPECT_TRUE(!c->rational || c->weights);
            }
            free_curve(c);
        }
        // No other code may appear: success, malformed text, unusable order, too many poles or a
        // weight that is too low.
        EXPECT_TRUE(rc == 0 || rc == -1 || rc == 2 || rc == 6 || rc == 49) << rc;
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
