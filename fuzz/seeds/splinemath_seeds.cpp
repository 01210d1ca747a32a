// Writes the seed corpora of the text-form targets with the library's own
// writers: splinemath_seeds curve|surface|tokens DIR.
#include "support/owned_surface.h"

#include <splinemath.h>
#include <splinemath/bs_text.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace splinemath_test;

namespace {

// Set by main before a generator runs. create puts it in front of each file name, and since fopen
// makes no directories it must already exist.
std::string dir;

// Ends the process when the file can't be opened, so callers use the stream without a null check.
std::FILE* create(const std::string& name) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) {
        std::perror(name.c_str());
        std::exit(1);
    }
    return f;
}

// The compact form, also behind the number-mode markers the reader accepts.
template <class Record, class Writer> void write_forms(const std::string& name, Record* r, Writer writer) {
    // The marker goes in front of the same compact record, and the file that has it gets -hexno in
    // its name.
    for (const char* prefix : {"", "HEX no\n"}) {
        std::FILE* f = create(name + (*prefix ? "-hexno" : "") + ".txt");
        std::fputs(prefix, f);
        writer(f, name.c_str(), r, FALSE, 0);
        std::fclose(f);
    }
    std::FILE* f = create(name + "-labelled.txt");
    writer(f, name.c_str(), r, TRUE, 0);
    std::fclose(f);
}

void curves() {
    // One engine with a fixed seed feeds the cases in turn, so a case added in the middle changes
    // the data of those after it. The third case is written as curve-3-5r.txt,
    // curve-3-5r-hexno.txt and curve-3-5r-labelled.txt.
    std::mt19937 rng(7);
    const struct {
        int order, poles;
        bool rational;
    } cases[] = {{2, 2, false}, {4, 7, false}, {3, 5, true}, {6, 9, true}};
    for (const auto& c : cases) {
        const CurveData d = random_curve_data(rng, c.order, c.poles, c.rational, 2);
        OwnedCurve cv(d.order, d.knots, d.cartesian, d.weights);
        write_forms("curve-" + std::to_string(c.order) + "-" + std::to_string(c.poles) +
                        (c.rational ? "r" : ""),
                    cv.get(), BSwrbscvwhx);
    }
}

void surfaces() {
    std::mt19937 rng(11);
    const struct {
        int ku, kv, nu, nv;
        bool rational;
        int boundaries;
    } cases[] = {{2, 2, 2, 2, false, 0}, {3, 4, 4, 5, true, 0}, {4, 3, 5, 4, false, 2}};
    for (const auto& c : cases) {
        DataSurface sf(random_surface_data(rng, c.ku, c.kv, c.nu, c.nv, c.rational, 2));
        double points[2][8] = {{0.1, 0.1, 0.9, 0.1, 0.5, 0.8}, {0.2, 0.2, 0.4, 0.2, 0.4, 0.4, 0.2, 0.4}};
        // Each count is in pairs of doubles: 3 pairs take the first six numbers of points[0], 4
        // pairs fill points[1].
        BSboundary bounds[2] = {{3, points[0]}, {4, points[1]}};
        sf->num_boundaries = int16_t(c.boundaries);
        sf->boundaries = c.boundaries ? bounds : nullptr;
        write_forms("surface-" + std::to_string(c.ku) + std::to_string(c.kv) + "-" + std::to_string(c.nu) +
                        std::to_string(c.nv) + (c.rational ? "r" : "") + "-b" + std::to_string(c.boundaries),
                    sf.get(), BSwrbssfwhx);
        // bounds and points are locals destroyed before sf, so the borrowed pointer is taken back
        // while they still exist.
        sf->num_boundaries = 0;
        sf->boundaries = nullptr;
    }
}

// The token target reads its first byte as the routine: 8 x (count - 1) +
// routine (0 decimal, 1 and 2 hex bytes, 3 to 5 number modes, 6 lines).
void tokens() {
    const double values[] = {1.5, -2.25e-7, 3e300, 0.0};
    for (int routine = 0; routine < 7; ++routine) {
        std::FILE* f = create("tokens-" + std::to_string(routine) + ".txt");
        // The 3 stands for a count of 4, matching the four values below: routine 5 gives byte 29,
        // and 29 >> 3 is 3, 29 & 7 is 5.
        std::fputc(8 * 3 + routine, f);
        for (double v : values) {
            // Seventeen significant digits are enough for a double to read back exactly.
            std::fprintf(f, " %.17g\n", v);
            BSwritehex(f, &v, 8);
        }
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s curve|surface|tokens DIR\n", argv[0]);
        return 2;
    }
    dir = argv[2];
    const std::string kind = argv[1];
    if (kind == "curve")
        curves();
    else if (kind == "surface")
        surfaces();
    else if (kind == "tokens")
        tokens();
    else
        return 2;
    return 0;
}
