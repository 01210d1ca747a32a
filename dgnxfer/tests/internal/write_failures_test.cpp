// Every write, flush and close of a write file is made to fail in turn: the
// call gives its code, later writes to that file and its close give 6, the
// file never takes its name and an existing file of that name is kept.
#include "../write_helpers.h"
#include "writer.h"

#include <functional>

using namespace dgntest;

namespace {

// One call of the sequence under test, with what is needed to work out the code it should give
// when an operation fails in it or in an earlier step.
struct Step {
    const char* what;
    char file;                // 'D' design file, 'C' cell library, 'T' colour table file
    bool finishes;            // its last two operations flush and close the file
    std::function<int()> run; // the call's code
    // Code expected when the creation of this step's file has failed; a step that gives another
    // code than the write error then names it here.
    int without_file = DGNX_WRITEERR;
};

// A first run without failures counts the operations up to the end of each step; the sequence is
// then run again once per operation, with that operation failing.
TEST(WriteFailures, EveryFailureIsReportedAndLeavesNoFile) {
    Element ls(4, 1, 19 + 12);
    ls.word(18, 2).group(3);
    Element ct(5, 1, 436);
    Element tn(7, 1, 43);
    const std::string seed = write_design("seed.dgn", {header(3), ls, ct, tn});
    Element lib_header(5, 2, 40);
    const std::string seed_lib = write_design("seed.cel", {lib_header, ls});
    const std::string design = scratch_path("out.dgn"), lib = scratch_path("out.cel"),
                      table = scratch_path("out.tbl");
    // Stands in all three target paths before each run, so an untouched file can be told from a
    // replaced one.
    const Bytes old = {1, 2, 3};

    auto rec = new_record();
    rec->type = DGNX_LINE;
    rec->level = 2;
    DgnxType9 t9 = {};
    const uint8_t two[2] = {9, 9};
    // The order matters: the cell library is opened, written and closed while the design file is
    // still open, so a failure in one must not show in the codes of the other.
    const std::vector<Step> steps = {
        {"create", 'D', false, [&] { return DGNXcreate_dgnx_file(seed.c_str(), design.c_str(), &t9); }},
        {"put", 'D', false, [&] { return DGNXput_ele(rec.get(), 0); }},
        {"dummy", 'D', false, [&] { return DGNXwrite_dummy(4); }},
        {"bytes at an offset", 'D', false, [&] { return DGNXat_offset_wrt_buf(1536, two, 2); }, DGNX_SEEKERR},
        {"create cell library", 'C', false,
         [&] { return DGNXcreate_cell_lib(seed_lib.c_str(), lib.c_str()); }},
        {"put into the cell library", 'C', false,
         [&] {
             DGNXset_cur_w_file(lib.c_str());
             return DGNXput_ele(rec.get(), 0);
         }},
        {"close cell library", 'C', true, [&] { return DGNXclose_cell_lib(); }},
        {"colour-table file", 'T', true,
         [&] {
             DgnxColorTable t = {};
             return DGNXcreateColorTableFile(table.c_str(), t);
         }},
        {"put into the design file", 'D', false,
         [&] {
             // Both files take elements through the same call, so the design file is selected
             // again before this put.
             DGNXset_cur_w_file(design.c_str());
             return DGNXput_ele(rec.get(), 0);
         }},
        {"close", 'D', true, [&] { return DGNXwrtEofClose(&t9); }},
    };

    auto run_all = [&](long fail_at, std::vector<long>* ops_after) {
        for (const std::string& p : {design, lib, table})
            write_bytes(p, old);
        init_library();
        dgnxfer::detail::fail_nth_write_op(fail_at);
        std::vector<int> codes;
        for (const Step& s : steps) {
            codes.push_back(s.run());
            // The count runs on over the steps: an entry is the number of the last operation done
            // by the end of its step.
            if (ops_after) ops_after->push_back(dgnxfer::detail::write_ops_done());
        }
        dgnxfer::detail::fail_nth_write_op(0);
        return codes;
    };

    std::vector<long> ops_after;
    const std::vector<int> good = run_all(0, &ops_after);
    ASSERT_EQ(good, std::vector<int>(steps.size(), 0));
    EXPECT_NE(load_file(design), old);
    const long total = ops_after.back();
    ASSERT_GT(total, 12);

    for (long n = 1; n <= total; ++n) {
        const std::vector<int> codes = run_all(n, nullptr);
        size_t k = 0;
        // Finds the step that does operation n: with counts 3, 4, 6, operation 4 belongs to the
        // second step and 5 to the third. The loop ends because n is at most the last count.
        while (ops_after[k] < n)
            ++k;
        const Step& failing = steps[k];
        // If a finishing step ends at count 20, operations 19 and 20 are its flush and close and
        // give the close error; 18 is still a write.
        const bool flush_or_close = failing.finishes && n > ops_after[k] - 2;
        const std::string what = std::string("operation ") + std::to_string(n) + " in " + failing.what;
        EXPECT_EQ(codes[k], flush_or_close ? DGNX_CLOSEERR : DGNX_WRITEERR) << what;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (i == k) continue;
            // After a failed creation there is no file; after a failed write the file is failed.
            const bool created = std::string(failing.what).find("create") == 0;
            // Only later steps on the same file are affected; earlier steps and those on other
            // files must succeed.
            const int want = steps[i].file == failing.file && i > k
                                 ? (created ? steps[i].without_file : DGNX_WRITEERR)
                                 : DGNX_OK;
            EXPECT_EQ(codes[i], want) << what << ", then " << steps[i].what;
        }
        // The old bytes must remain in exactly the file whose operation failed; the other two must
        // have been replaced.
        for (const auto& [file, path] : {std::pair{'D', design}, {'C', lib}, {'T', table}})
            EXPECT_EQ(load_file(path) == old, file == failing.file) << what << ", file " << file;
    }
    const std::string mine = scratch_path("");
    // Temporary files of this test must be gone too; the prefix check passes over other files in
    // the directory.
    for (auto& e : std::filesystem::directory_iterator(DGNXFER_SCRATCH_DIR)) {
        const std::string p = e.path().string();
        EXPECT_FALSE(p.find(mine) == 0 && p.find(".tmp") != std::string::npos) << p;
    }
}

} // namespace
