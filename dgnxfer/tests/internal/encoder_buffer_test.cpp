// A line string longer than its element is refused before the encoder
// stores a byte of it: nothing past the element buffer is ever written (the
// bytes after the buffer here are a guard, checked after each call).
#include "writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace dgnxfer::detail;

TEST(EncoderBuffer, LineStringsPastTheElementAreRefusedBeforeAnyStore) {
    constexpr size_t kGuard = 1024; // more than 187 points of 3-D reach past the buffer
    const struct {
        int dim, points, code;
    } cases[] = {
        {3, 124, 0}, // 19 + 6 x 124 = 763 words
        {3, 125, 1}, // 769 words
        {3, 187, 1},
        {2, 187, 0}, // 19 + 4 x 187 = 767 words
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> buf(size_t(kElemBytes) + kGuard, 0xA5);
        auto rec = std::make_unique<DgnxElem>();
        rec->type = DGNX_LINESTRING;
        rec->level = 1;
        rec->body.points.num_points = int16_t(c.points);
        for (int i = 0; i < c.points; ++i)
            rec->body.points.points[i][0] = rec->body.points.points[i][2] = -1;
        int bytes = -1;
        EXPECT_EQ(encode_element(rec.get(), c.dim, false, false, buf.data(), &bytes), c.code)
            << c.points << " points in " << c.dim << "-D";
        EXPECT_TRUE(std::all_of(buf.begin() + kElemBytes, buf.end(), [](uint8_t b) { return b == 0xA5; }))
            << c.points << " points in " << c.dim << "-D: written past the buffer";
        if (c.code == 0) {
            EXPECT_EQ(bytes, 2 * (19 + (c.dim == 3 ? 6 : 4) * c.points));
        }
    }
}
