// Allocations and writes of complex elements made to fail in turn: a failed
// allocation leaves its array null and later arrays unread, with nothing
// leaked (the sanitizer build checks); a failed write gives its code, and the
// file's close gives 6 and leaves no file.
#include "../complex_helpers.h"
#include "complex.h"
#include "writer.h"

using namespace dgntest;
using namespace dgnxfer::detail;

namespace {

// The arrays of a record in the order they are read, as written or null.
std::vector<std::vector<int32_t>> arrays_of(const DgnxElem& r) {
    std::vector<std::vector<int32_t>> out;
    if (r.type == DGNX_BSPCURHDR) {
        const DgnxBsplineCurveBody& c = r.body.bsp_curve;
        out.push_back(flat(c.knots, size_t(c.num_knots)));
        out.push_back(flat(c.poles ? &c.poles[0][0] : nullptr, 3 * size_t(c.num_poles)));
        out.push_back(flat(c.weights, size_t(c.num_poles)));
        return out;
    }
    const DgnxBsplineSurfaceBody& s = r.body.bsp_surface;
    const size_t n = size_t(s.u_poles) * size_t(s.v_poles);
    out.push_back(flat(s.knots, size_t(s.u_knots + s.v_knots)));
    std::vector<int32_t> bounds;
    for (int i = 0; s.boundaries && i < s.num_boundaries; ++i) {
        bounds.push_back(s.boundaries[i]->num_points);
        const auto p = flat(&s.boundaries[i]->points[0][0], 2 * size_t(s.boundaries[i]->num_points));
        bounds.insert(bounds.end(), p.begin(), p.end());
    }
    out.push_back(bounds);
    out.push_back(flat(s.poles ? &s.poles[0][0] : nullptr, 3 * n));
    out.push_back(flat(s.weights, n));
    return out;
}

TEST(ComplexFailures, EachFailedAllocationLeavesItsArrayAndLaterOnesNull) {
    Curve curve(3, 8, 12, true);
    Surface sf(3, 4, 3, 6, 5, true, {2, 400});
    const std::string out = create_from_header(3, "alloc.dgn");
    ASSERT_EQ(DGNXput_complex_data(curve.rec.get()), 0);
    ASSERT_EQ(DGNXput_complex_data(sf.rec.get()), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    const std::vector<std::vector<std::vector<int32_t>>> want = {arrays_of(*curve.rec), arrays_of(*sf.rec)};

    long allocs = 0;
    auto read_all = [&](long fail_at, std::vector<int>* codes) {
        init_library();
        EXPECT_EQ(DGNXopen_dgnx_file(out.c_str()), 0);
        auto r = new_record();
        EXPECT_EQ(DGNXget_ele(r.get(), 0), 0);
        fail_nth_complex_alloc(fail_at);
        std::vector<std::vector<std::vector<int32_t>>> got;
        for (int k = 0; k < 2; ++k) {
            // Components after a failure are not read: the next header comes later.
            do
                EXPECT_EQ(DGNXget_ele(r.get(), 0), 0);
            while (r->level & 0x80);
            codes->push_back(DGNXget_complex_data(r.get()));
            got.push_back(arrays_of(*r));
            DGNXfree_complex_data(r.get());
        }
        allocs = complex_allocs_done();
        fail_nth_complex_alloc(0);
        DGNXclose_dgnx_file();
        return got;
    };
    std::vector<int> codes;
    ASSERT_EQ(read_all(0, &codes), want);
    ASSERT_EQ(codes, (std::vector<int>{0, 0}));
    const long total = allocs;
    // Curve: knots, poles, weights; surface: knots, boundary list, two
    // boundaries, their points (the long one grown thrice), poles, weights.
    ASSERT_EQ(total, 3 + 1 + 1 + 2 + 4 + 2);

    for (long n = 1; n <= total; ++n) {
        codes.clear();
        const auto got = read_all(n, &codes);
        const size_t failing = n <= 3 ? 0 : 1;
        for (size_t k = 0; k < 2; ++k) {
            const std::string what = "allocation " + std::to_string(n) + ", record " + std::to_string(k);
            EXPECT_EQ(codes[k], k == failing ? DGNX_BADARG : DGNX_OK) << what;
            bool gone = false;
            // Arrays before the failure are whole; the failing one and all after it are null.
            for (size_t a = 0; a < want[k].size(); ++a) {
                gone = gone || got[k][a] != want[k][a];
                EXPECT_TRUE(!gone || got[k][a].empty()) << what << ", array " << a;
            }
            EXPECT_EQ(gone, k == failing) << what;
        }
    }
}

TEST(ComplexFailures, SolidWhoseArraysCannotBeAllocated) {
    Element h(DGNX_SOLID, 1, 21);
    h.word(18, 93).word(19, 3);
    std::vector<Element> els{header(3), h};
    for (int cls : {0, 0, 4}) {
        Element p(DGNX_LINESTRING, 0x81, 31);
        els.push_back(p.word(18, 2).properties(uint16_t(cls)));
    }
    const std::string path = write_design("solid.dgn", els);
    const char* messages[] = {"", "DGNXparse_surface_data: cannot allocate memory for boundaries\n",
                              "DGNXparse_surface_data: cannot allocate memory for rule lines\n"};
    for (long n = 1; n <= 3; ++n) {
        init_library();
        ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
        auto r = new_record();
        ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
        ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
        fail_nth_complex_alloc(n);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(DGNXget_complex_data(r.get()), DGNX_BADARG) << n;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), messages[n - 1]) << n;
        fail_nth_complex_alloc(0);
        const DgnxSurfaceBody& s = r->body.surface;
        EXPECT_EQ(s.components != nullptr, n > 1) << n;
        EXPECT_EQ(s.boundaries, nullptr) << n;
        EXPECT_EQ(s.rule_lines, nullptr) << n;
        DGNXfree_complex_data(r.get());
        DGNXclose_dgnx_file();
    }
}

TEST(ComplexFailures, FailedWriteGivesItsCodeAndTheCloseSix) {
    Curve curve(3, 5, 3, true);
    Surface sf(2, 3, 2, 2, 2, true, {200});
    const std::string target = scratch_path("written.dgn");
    auto run = [&](long fail_at, std::vector<int>* codes) {
        std::filesystem::remove(target);
        create_from_header(3, "written.dgn");
        fail_nth_write_op(fail_at);
        codes->push_back(DGNXput_complex_data(curve.rec.get()));
        codes->push_back(DGNXput_complex_data(sf.rec.get()));
        codes->push_back(DGNXwrtEofClose(nullptr));
        const long ops = write_ops_done();
        fail_nth_write_op(0);
        return ops;
    };
    std::vector<int> codes;
    const long total = run(0, &codes);
    ASSERT_EQ(codes, (std::vector<int>{0, 0, 0}));
    // Curve: 4 elements and the patch; surface: 1 + 1 + 2 + 4 and the patch;
    // close: end-of-file word, flush and close.
    ASSERT_EQ(total, 5 + 9 + 3);
    for (long n = 1; n <= total - 2; ++n) { // the last two are the close's flush and close
        codes.clear();
        run(n, &codes);
        const size_t failing = n <= 5 ? 0 : (n <= 14 ? 1 : 2);
        for (size_t k = 0; k < 3; ++k) {
            const int want = k < failing ? DGNX_OK : DGNX_WRITEERR;
            EXPECT_EQ(codes[k], want) << "write " << n << ", call " << k;
        }
        EXPECT_FALSE(exists(target)) << n;
    }
}

} // namespace
