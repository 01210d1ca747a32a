// Tolerance table, integer settings, error trace and the tolerance dialogue.
#include "splinemath/bs_memory.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"

#include <cstdio>
#include <cstring>
#include <string>

// Keeps a global tolerance table that geometric tests elsewhere compare against, together with a
// bounded error trace and a console dialogue for editing the table. BSchangepar stores one entry,
// while BSchgdeppar recomputes the whole family of entries that depend on one basis value by
// calling it repeatedly. The dialogue reads answers line by line and passes accepted numbers to
// these two setters. Failures travel back through rc, and BSdbgrc appends them to the trace until
// it is reset. Table and trace are plain globals, so a change is seen by every later reader.
double BSparameters[19] = {
    5e-7,  // 0: basis_tol/2
    1e-6,  // dist_tol
    1e-12, // dist_sqtol
    5e-7,  // angle_tol
    5e-7,  // parallel_tol
    2.5e-13, // angle_sqtol
    1e-9,  // fine_tol
    1e-6,  // 7: basis_tol
    1e-6,  // knot_tol
    0.001, // offset_tol
    0.001, // chrdht_tol
    0.01,  // 11
    1e-6,  // basis_tol
    1e-7,  // 13: basis_tol/10
    0.25,  // 14
    0.001, // arclen_tol
    1e-14, // zero_tol
    0.41421356237309503, // 17: the double nearest tan(pi/8)
    1e-6,  // endpt_tol
};

int32_t BSiparameters[3] = {100, 8, 1};

BSerrentry BSfile_name[100] = {};
int32_t BSerrcount = 0;

// A bad index leaves the table untouched and puts BSINVTOLINDEX in rc. The value is stored as
// given and no related entry follows it, so a caller changing a distance must also store its
// square.
BSboolean BSchangepar(int32_t* rc, int32_t index, double value) {
    *rc = 0;
    if (index < 0 || index >= BSNUMTOLS) {
        *rc = BSINVTOLINDEX;
        return FALSE;
    }
    BSparameters[index] = value;
    return TRUE;
}

// Entries are fixed multiples of b or of its square. With b = 1e-6, entry 0 becomes 5e-7, entry 2
// becomes 1e-12, entry 5 becomes 2.5e-13 and entry 16 becomes 1e-14, which are the table's initial
// values. Entries 9, 10, 11, 14, 15 and 17 do not depend on b and keep their values.
BSboolean BSchgdeppar(double b, int32_t* rc) {
    *rc = 0;
    const struct {
        int32_t index;
        double value;
    } derived[] = {
        {0, b * 0.5},  {3, b * 0.5},  {4, b * 0.5},          {8, b},  {13, b * 0.1},
        {2, b * b},    {5, (b * b) * 0.25}, {6, b * 0.001},  {1, b},  {7, b},
        {12, b},       {16, (b * b) * 0.01}, {18, b},
    };
    for (const auto& d : derived) {
        // BSchangepar clears rc on each call, so the loop has to stop at the first failure or the
        // next success would erase the code.
        if (!BSchangepar(rc, d.index, d.value)) {
            BSdbgrc(*rc, "BSchgdeppar");
            return FALSE;
        }
    }
    return TRUE;
}

void BSdbgrc(int32_t code, const char* name) {
    // Once 100 entries are held, later errors are dropped, so the trace keeps the earliest ones,
    // which lie closest to the cause.
    if (BSerrcount < 0 || BSerrcount >= 100) return;
    BSerrentry& e = BSfile_name[BSerrcount];
    std::strncpy(e.name, name ? name : "", sizeof e.name);
    e.code = code;
    ++BSerrcount;
}

// Only the count is reset; old entries stay in the array until new ones overwrite them.
void BSdbginit(void) { BSerrcount = 0; }

void BSinit20(void) { BSdbglev = 0; }

void BSinit(void) {}
void BSglobals(void) {}
void BSlgdcantab(void) {}
void BSrootdatas(void) {}

namespace {

// One whole input line; false at end of input.
bool read_line(std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n') return true;
        line.push_back(static_cast<char>(c));
    }
    // A last line that ends without a newline still counts as a line; false means nothing at all
    // was read.
    return any;
}

// First character of an answer line; end of input answers "n".
char read_answer() {
    std::string line;
    std::fflush(stdout);
    // Just pressing Enter gives an empty line and so takes the bracketed default in the prompts.
    if (!read_line(line) || line.empty()) return 'n';
    return line[0];
}

// A number on its own line; false when it does not scan (or input ended).
bool read_number(double& value) {
    std::string line;
    std::fflush(stdout);
    if (!read_line(line)) return false;
    splinemath::detail::CLocaleScope c_locale;
    // Scanning stops after the number, so "0.01 mm" yields 0.01.
    return std::sscanf(line.c_str(), "%lf", &value) == 1;
}

bool is_yes(char c) { return c == 'y' || c == 'Y'; }

} // namespace

void BSchangetol(void) {
    splinemath::detail::CLocaleScope c_locale;
    const char* rule = "\n ==============================\n";
    std::printf("%s", rule);
    std::printf("\n Modify tolerances (y/[n]) : ");
    char first = read_answer();
    bool basis = false, dist = false, chrdht = false, offset = false;
    if (first == 'n' || first == 'N') {
        std::printf("\n No tolerances were modified.\n");
    } else {
        int32_t rc = 0;
        double v = 0.0;
        std::printf("\n Modify basis_tol (y/[n])  : ");
        if (is_yes(read_answer())) {
            std::printf(" Key in new basis_tol    : ");
            if (read_number(v)) {
                BSchgdeppar(v, &rc);
                if (rc != 0) {
                    std::printf("\n *** error in BSchgdeppar ***\n");
                    return;
                }
                basis = true;
            }
        }
        // These questions come after basis_tol because BSchgdeppar also rewrites entries 1 and 2,
        // the distance tolerance and its square; asked earlier, a dist_tol typed by the user would
        // be overwritten.
        struct Question {
            const char* ask;
            const char* key_in;
            int32_t index;
            bool squared;
            bool* changed;
        } questions[] = {
            {"\n Modify dist_tol (y/[n])   : ", " Key in new dist_tol     : ", BSTOLDIST, true, &dist},
            {"\n Modify chrdht_tol (y/[n]) : ", " Key in new chrdht_tol   : ", BSTOLCHRDHT, false, &chrdht},
            {"\n Modify offset_tol (y/[n]) : ", " Key in new offset_tol   : ", BSTOLOFFSET, false, &offset},
        };
        for (auto& q : questions) {
            std::printf("%s", q.ask);
            if (!is_yes(read_answer())) continue;
            std::printf("%s", q.key_in);
            if (!read_number(v)) continue;
            bool ok = BSchangepar(&rc, q.index, v) != 0;
            // The squared entry must follow the distance, since BSdistnct2 compares squared
            // distances with it: 0.01 stores 0.0001.
            if (ok && q.squared) ok = BSchangepar(&rc, BSTOLSQDIST, v * v) != 0;
            if (!ok) {
                std::printf("\n *** error in BSchangepar ***\n");
                return;
            }
            *q.changed = true;
        }
        std::printf("%s", rule);
        // A flag is set only after its value was stored, so answering y and then typing something
        // that is not a number reports no change.
        if (basis || dist || chrdht || offset) {
            std::printf("\n Modified tolerances are:\n");
            if (basis) std::printf("    New basis_tol    = %lf\n", BSparameters[BSTOLBASIS]);
            if (dist) {
                std::printf("    New dist_tol     = %lf\n", BSparameters[BSTOLDIST]);
                std::printf("    New dist_sqtol   = %lf\n", BSparameters[BSTOLSQDIST]);
            }
            if (chrdht) std::printf("    New chrdht_tol   = %lf\n", BSparameters[BSTOLCHRDHT]);
            if (offset) std::printf("    New offset_tol   = %lf\n", BSparameters[BSTOLOFFSET]);
        } else {
            std::printf("\n No tolerances were modified.\n");
        }
    }
    std::printf("%s\n", rule);
    std::fflush(stdout);
}
