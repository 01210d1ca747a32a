// Opening fixtures and reading their elements back.
#ifndef DGNXFER_TESTS_READ_HELPERS_H
#define DGNXFER_TESTS_READ_HELPERS_H

#include "dgn_builder.h"

#include <gtest/gtest.h>

namespace dgntest {

inline void init_library() {
    ASSERT_EQ(DGNX_initialize((std::string(DGNXFER_SCRATCH_DIR) + "/none/").c_str()), 0);
}

// Every element after the header, decoded (or raw), until the end code.
inline std::vector<std::unique_ptr<DgnxElem>> read_rest(int raw = 0, int* end_code = nullptr) {
    std::vector<std::unique_ptr<DgnxElem>> out;
    int rc;
    for (;;) {
        auto r = new_record();
        if ((rc = DGNXget_ele(r.get(), raw)) != 0) break;
        if ((r->type & 0x7F) == 9) continue;
        out.push_back(std::move(r));
    }
    if (end_code) *end_code = rc;
    return out;
}

inline std::vector<std::unique_ptr<DgnxElem>> open_and_read(const std::string& path, int raw = 0) {
    init_library();
    EXPECT_EQ(DGNXopen_dgnx_file(path.c_str()), 0) << path;
    int end = 0;
    auto v = read_rest(raw, &end);
    EXPECT_EQ(end, DGNX_ENDOFDESIGN);
    return v;
}

using P = std::vector<int32_t>;

} // namespace dgntest

#endif
