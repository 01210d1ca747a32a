// UtilGTypeLocate over fake ordinal tables that log each call.
#include "groundwork_locate.h"

#include "sorrelin/geomlibs.h"
#include "sorrelin/win32/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Names of the fake routines in the order they were called; the tests compare the whole sequence,
// so a missing, extra or swapped call fails.
std::vector<std::string> log;
int answer = 1;      // what every test routine reports located
std::string fail_at; // the routine that sets its error flag
int outstanding = 0; // buffers and fences obtained and not released
unsigned char seen_type = 0;
double seen_xy[3] = {};

// Logs the call and writes the error flag: 1 if fail_at names this routine, else 0. Routines
// without an error flag pass null and show failure, where they can, through their return value.
void note(const char* name, int* error) {
    log.push_back(name);
    if (error) *error = fail_at == name;
}

void ask322(const GeomDescriptor* g, int* flag, int* e) {
    seen_type = g->type;
    *flag = 1;
    note("g2.322", e);
}
void ask203(const GeomDescriptor* g, int* flag, int* e) {
    seen_type = g->type;
    *flag = 0;
    note("g3.203", e);
}
// Keeps x, y and the tolerance so a test can check which numbers of the region reached the
// routine.
void p233(double x, double y, double tol, const GeomDescriptor*, int* l, int* e) {
    seen_xy[0] = x, seen_xy[1] = y, seen_xy[2] = tol;
    *l = answer;
    note("g2.233", e);
}
void p345(double, double, double, const GeomDescriptor*, int* l, int* e) {
    *l = answer;
    note("g2.345", e);
}
double buffer[64];
double* a204(int) {
    note("g2.204", nullptr);
    // A refused buffer is not counted in outstanding, so a release after this failure would drive
    // the count to -1 and be noticed.
    if (fail_at == "g2.204") return nullptr;
    ++outstanding;
    return buffer;
}
void f205(double*) {
    note("g2.205", nullptr);
    --outstanding;
}
int fence_record;
void* f116(int, const double*) {
    note("g2.116", nullptr);
    // By now the caller already holds the buffer from a204, so this failure checks that the buffer
    // is still given back.
    if (fail_at == "g2.116") return nullptr;
    ++outstanding;
    return &fence_record;
}
void f117(void*) {
    note("g2.117", nullptr);
    --outstanding;
}
void f234(const GeomDescriptor*, const void*, int* l, int* e) {
    *l = answer;
    note("g2.234", e);
}

// Defines routines that differ only in number: TEST3(158) makes t158, which logs itself as
// "g3.158" and reports answer as the located value.
#define TEST3(n)                                                                                             \
    void t##n(const GeomDescriptor*, const void*, int* l, int* e) {                                          \
        *l = answer;                                                                                         \
        note("g3." #n, e);                                                                                   \
    }
TEST3(158)
TEST3(351)
TEST3(362)
TEST3(361)
TEST3(369)
void t207(const GeomDescriptor*, GeomRegion0, int* l, int* e) {
    *l = answer;
    note("g3.207", e);
}
void b218(const GeomDescriptor*, double box[6], int* e) {
    for (int i = 0; i < 6; ++i)
        box[i] = i;
    note("g3.218", e);
}
// These two steer the box path: empty_result is what n199 returns and inside_result what n205
// returns.
int empty_result = 0, inside_result = 1;
int n99(const double*, const void*) {
    note("n.99", nullptr);
    return answer;
}
void n396(const void*, NumericsRecord*) {
    note("n.396", nullptr);
}
void n420(const void*, NumericsRecord*) {
    note("n.420", nullptr);
}
void n421(const void*, NumericsRecord*) {
    note("n.421", nullptr);
}
int n204(const double*, const NumericsRecord*) {
    note("n.204", nullptr);
    return answer;
}
void n192(const double*, NumericsRecord*) {
    note("n.192", nullptr);
}
void n202(const NumericsRecord*, const NumericsRecord*, NumericsRecord*) {
    note("n.202", nullptr);
}
int n199(const NumericsRecord*) {
    note("n.199", nullptr);
    return empty_result;
}
int n205(const NumericsRecord*, const NumericsRecord*) {
    note("n.205", nullptr);
    return inside_result;
}

class Locate : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tables are filled by position, so the order here must match the order of the members
        // in the table types.
        geometry2 = {ask322, p233, p345, a204, f205, f116, f117, f234};
        geometry3 = {ask203, t158, t351, t362, t361, t369, t207, b218};
        numerics = {n99, n396, n420, n421, n204, n192, n202, n199, n205};
        reset();
    }
    void TearDown() override {
        // Empties the tables so that no fake stays bound after a test;
        // ErrorFlagsFailAndReleaseWhatWasObtained also calls this itself to get unbound routines.
        geometry2 = {};
        geometry3 = {};
        numerics = {};
    }
    // Lets one test run many cases. The seen_ values are not cleared, so they hold what the last
    // call passed.
    void reset() {
        log.clear();
        answer = 1;
        fail_at.clear();
        outstanding = 0;
        empty_result = 0;
        inside_result = 1;
    }
    double geometry[40] = {1, 2, 3};
    // The pick test reads x from index 0, y from index 1 and the tolerance from index 8.
    double region[12] = {10, 20, 0, 0, 0, 0, 0, 0, 0.5};
    double points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    LocateFence fence = {3, points, {}};
    // Kind 1 takes a LocateFence; the other kinds, unknown ones included, get the plain array of
    // doubles.
    const void* region_of(int kind) { return kind == 1 ? static_cast<const void*>(&fence) : region; }
};

// One row of the routing table: the arguments that choose the path, then the exact calls and the
// result expected.
struct Route {
    int type, kind, options;
    std::vector<std::string> calls;
    HRESULT hr;
};

} // namespace

TEST_F(Locate, CallsTheRoutinesOfEachTypeAndRegionKind) {
    // For 145 with a fence, the point buffer is released (g2.205) as soon as the fence is made
    // (g2.116) and before the test runs (g2.234); the fence itself goes last (g2.117). An unfit
    // kind gives E_INVALIDARG and an unknown kind S_FALSE, in both cases without a locate routine
    // being called.
    const Route routes[] = {
        {103, 0, 1, {"g2.322", "g2.233"}, S_OK},
        {103, 0, 0, {"g2.322", "g2.345"}, S_OK},
        {145, 1, 0, {"g2.322", "g2.204", "g2.116", "g2.205", "g2.234", "g2.117"}, S_OK},
        {103, 2, 0, {"g2.322"}, E_INVALIDARG},
        {116, 3, 0, {"g2.322"}, E_INVALIDARG},
        {3, 0, 0, {"g3.203", "g3.158"}, S_OK},
        {4, 1, 0, {"g3.203", "g3.351"}, S_OK},
        {27, 2, 0, {"g3.203", "g3.362"}, S_OK},
        {16, 3, 0, {"g3.203", "g3.361"}, S_OK},
        {14, 0, 0, {"g3.207"}, S_OK},
        {23, 1, 0, {"n.396", "g3.218", "n.192", "n.202", "n.199", "n.205"}, S_OK},
        {50, 2, 0, {"g3.369"}, S_OK},
        {33, 3, 0, {"n.421", "g3.218", "n.192", "n.202", "n.199", "n.205"}, S_OK},
        {40, 0, 0, {"n.99"}, S_OK},
        {40, 1, 0, {"n.396", "n.204"}, S_OK},
        {40, 2, 0, {"n.420", "n.204"}, S_OK},
        {40, 3, 0, {"n.421", "n.204"}, S_OK},
        {140, 0, 0, {"n.99"}, S_OK},
        {140, 1, 0, {"n.396", "n.204"}, S_OK},
        {140, 2, 0, {}, E_INVALIDARG},
        {140, 3, 0, {}, E_INVALIDARG},
        {7, 0, 0, {}, E_INVALIDARG},
        {103, 4, 0, {"g2.322"}, S_FALSE},
        {40, -1, 0, {}, S_FALSE},
    };
    for (const auto& r : routes) {
        reset();
        // Starts at a value no path returns, so the check below proves that located is also
        // written, to 0, when the call does not succeed.
        int located = 9;
        EXPECT_EQ(UtilGTypeLocate(r.options, r.type, geometry, r.kind, region_of(r.kind), &located), r.hr)
            << r.type << "/" << r.kind;
        EXPECT_EQ(log, r.calls) << r.type << "/" << r.kind;
        EXPECT_EQ(located, r.hr == S_OK ? 1 : 0) << r.type << "/" << r.kind;
        EXPECT_EQ(outstanding, 0);
    }
}

TEST_F(Locate, PassesTheDescriptorAndThePickPoint) {
    int located = 0;
    ASSERT_EQ(UtilGTypeLocate(1, 112, geometry, 0, region, &located), S_OK);
    EXPECT_EQ(seen_type, 112);
    EXPECT_EQ(seen_xy[0], 10);
    EXPECT_EQ(seen_xy[1], 20);
    EXPECT_EQ(seen_xy[2], 0.5);
    // Points (0,0,0) and (1,0,0) must arrive as 0, 0, 1, 0. Had z been kept, the 1 would stand at
    // index 3.
    fence.count = 2;
    ASSERT_EQ(UtilGTypeLocate(0, 103, geometry, 1, &fence, &located), S_OK);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[2], 1); // x, y pairs: z dropped
    EXPECT_EQ(buffer[3], 0);
}

TEST_F(Locate, MapsTheLocatedValueOntoTheResult) {
    int located = 5;
    answer = 0;
    EXPECT_EQ(UtilGTypeLocate(0, 3, geometry, 0, region, &located), S_FALSE);
    EXPECT_EQ(located, 0);
    // Boxed types: outside, partly inside, wholly inside.
    empty_result = 1;
    EXPECT_EQ(UtilGTypeLocate(0, 24, geometry, 3, region, &located), S_FALSE);
    EXPECT_EQ(located, 0);
    // A box that is not empty but fails the inside test counts as partly located and gives 2;
    // passing the inside test gives 1.
    empty_result = 0;
    inside_result = 0;
    EXPECT_EQ(UtilGTypeLocate(0, 24, geometry, 3, region, &located), S_OK);
    EXPECT_EQ(located, 2);
    inside_result = 1;
    EXPECT_EQ(UtilGTypeLocate(0, 24, geometry, 3, region, &located), S_OK);
    EXPECT_EQ(located, 1);
}

TEST_F(Locate, ErrorFlagsFailAndReleaseWhatWasObtained) {
    // Each row fails one routine at a different depth: with g2.116 only the buffer is held, with
    // g2.234 only the fence, and outstanding must come back to 0 either way.
    const struct {
        int type, kind;
        const char* failing;
    } cases[] = {
        {103, 0, "g2.322"}, {103, 0, "g2.345"}, {103, 1, "g2.204"}, {103, 1, "g2.116"}, {103, 1, "g2.234"},
        {3, 0, "g3.203"},   {3, 2, "g3.362"},   {23, 1, "g3.218"},  {14, 0, "g3.207"},
    };
    for (const auto& c : cases) {
        reset();
        fail_at = c.failing;
        int located = 7;
        EXPECT_EQ(UtilGTypeLocate(0, c.type, geometry, c.kind, region_of(c.kind), &located), E_FAIL)
            << c.failing;
        EXPECT_EQ(located, 0);
        EXPECT_EQ(outstanding, 0) << c.failing;
    }
    // Unbound routines (the libraries absent) fail the same way.
    TearDown();
    int located = 0;
    EXPECT_EQ(UtilGTypeLocate(0, 40, geometry, 0, region, &located), E_FAIL);
    EXPECT_EQ(UtilGTypeLocate(0, 103, geometry, 0, region, &located), E_FAIL);
}

TEST_F(Locate, RejectsBadArgumentsAndFences) {
    int located = 0;
    EXPECT_EQ(UtilGTypeLocate(0, 40, nullptr, 0, region, &located), E_INVALIDARG);
    EXPECT_EQ(UtilGTypeLocate(0, 40, geometry, 0, region, nullptr), E_INVALIDARG);
    EXPECT_EQ(UtilGTypeLocate(0, 40, geometry, 0, nullptr, &located), E_INVALIDARG);
    fence.count = -1;
    EXPECT_EQ(UtilGTypeLocate(0, 103, geometry, 1, &fence, &located), E_INVALIDARG);
    // A positive count with no points is refused, as is the negative count above, before a buffer
    // or fence is obtained.
    fence = {2, nullptr, {}};
    EXPECT_EQ(UtilGTypeLocate(0, 103, geometry, 1, &fence, &located), E_INVALIDARG);
    EXPECT_EQ(outstanding, 0);
}
