// What the pre-scan keeps of large files (its index, shared cells and
// graphic groups) and what it frees of the elements it reads for itself.
#include "read_helpers.h"

#include <cstdlib>
#include <set>
#include <string>

using namespace dgntest;

namespace {

// A header followed by `count` copies of `body` and the end-of-file word.
Bytes repeated(const Bytes& body, int count) {
    Bytes b = design({header(3)}, false);
    b.reserve(b.size() + body.size() * size_t(count) + 2);
    for (int i = 0; i < count; ++i)
        b.insert(b.end(), body.begin(), body.end());
    b.insert(b.end(), {0xFF, 0xFF});
    return b;
}

TEST(PreScan, FreesTheTextOfAnAttributeElementInPlaceOfTheHeader) {
    // The pre-scan decodes the first element to look for the header; the text
    // it allocates is its own to free (the sanitizer build checks for leaks).
    Element attr(37, 1, 86);
    attr.word(37, 1).word(75, 12);
    const std::string text = "leaked text";
    for (size_t i = 0; i < text.size(); ++i)
        attr.byte(154 + int(i), uint8_t(text[i]));
    const std::string path = write_design("attribute.dgn", {attr}, false);
    init_library();
    EXPECT_EQ(DGNXopen_dgnx_file(path.c_str()), 1);
    EXPECT_EQ(DGNX_getReadNumElements(), 0);
    // The client's own read gets a text of its own to free.
    auto e = new_record();
    ASSERT_EQ(DGNXget_ele(e.get(), 0), 0);
    ASSERT_NE(e->body.attribute.value.text, nullptr);
    EXPECT_EQ(std::string(e->body.attribute.value.text), text);
    std::free(e->body.attribute.value.text);
    EXPECT_EQ(DGNXclose_dgnx_file(), 0);
}

TEST(PreScan, CountsEveryGraphicGroupNumberInTheOrderFirstSeen) {
    // Every non-zero number (negative ones as stored), in a scrambled order,
    // twice over: 65535 groups of two elements each.
    std::vector<Element> els{header(3)};
    std::vector<int16_t> order;
    for (uint32_t i = 1; i < 65536; ++i)
        order.push_back(int16_t(uint16_t(i * 40503u)));
    for (int pass = 0; pass < 2; ++pass)
        for (int16_t g : order)
            els.push_back(Element(3, 1, 16).group(g));
    const std::string path = write_design("groups.dgn", els);
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    ASSERT_EQ(DGNXgetNumberOfGroups(), 65535);
    std::vector<int16_t> groups(65535);
    std::vector<int32_t> counts(65535);
    ASSERT_EQ(DGNXgetGroupInfo(groups.data(), counts.data()), 0);
    EXPECT_EQ(groups, order);
    EXPECT_EQ(std::set<int32_t>(counts.begin(), counts.end()), std::set<int32_t>{2});
    DGNXclose_dgnx_file();
}

TEST(PreScan, ListsSharedCellsInFileOrderAndAfreshForEachFile) {
    std::vector<Element> els{header(3)};
    std::vector<int32_t> offsets;
    int32_t off = int32_t(els[0].bytes().size());
    for (int i = 0; i < 3000; ++i) {
        Element cell(34, 1, 90);
        const std::string name = "C" + std::to_string(i % 2000); // the last 1000 names come twice
        for (size_t c = 0; c < name.size(); ++c)
            cell.byte(164 + int(c), uint8_t(name[c]));
        els.push_back(cell);
        offsets.push_back(off);
        off += int32_t(cell.bytes().size());
    }
    const std::string many = write_design("cells.dgn", els);
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(many.c_str()), 0);
    for (int i : {0, 999, 1000, 1999}) {
        int32_t at = -1;
        ASSERT_EQ(DGNX_getReadSharedCellOffset(("C" + std::to_string(i)).c_str(), &at), 0) << i;
        EXPECT_EQ(at, offsets[size_t(i)]) << i; // the first of equal names
    }
    Element one(34, 1, 90);
    one.byte(164, 'X');
    const std::string single = write_design("cell.dgn", {header(3), one});
    ASSERT_EQ(DGNXopen_dgnx_file(single.c_str()), 0);
    int32_t at = -1;
    EXPECT_EQ(DGNX_getReadSharedCellOffset("C0", &at), 1);
    EXPECT_EQ(DGNX_getReadSharedCellOffset("X", &at), 0);
    EXPECT_EQ(at, int32_t(header(3).bytes().size()));
    DGNXclose_dgnx_file();
}

TEST(PreScan, IndexGrowsGeometrically) {
    // Files of 1 to 32,001 elements: an index grown by a fixed step would
    // take a new capacity for nearly every size, one grown by a factor of at
    // least 1.5 takes no more than ten.
    const Bytes empty_cell = {1, 34, 0, 0};
    const std::string path = scratch_path("index.dgn");
    init_library();
    std::set<int32_t> capacities;
    auto gd = std::make_unique<DgnxGlobalData>();
    for (int n = 1; n <= 32001; n += 1000) {
        write_bytes(path, repeated(empty_cell, n - 1));
        ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
        DGNX_getReadGlobalData(gd.get());
        ASSERT_EQ(gd->num_elements, n);
        EXPECT_GE(gd->index_capacity, n);
        capacities.insert(gd->index_capacity);
    }
    DGNXclose_dgnx_file();
    EXPECT_LE(capacities.size(), 10u);
}

} // namespace
