#include "core/skin/WindowShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessera {
namespace {

// A mask drawn as text: '#' is a window pixel (black), '.' is white (outside). Built as
// 4-byte pixels with a padded stride so the shape code must honour the stride.
struct TextMask {
    explicit TextMask(const std::vector<std::string>& rows, int bpp = 4, std::size_t pad = 3)
        : bytesPerPixel(bpp) {
        height = static_cast<int>(rows.size());
        width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        stride = static_cast<std::size_t>(width) * bpp + pad;
        data.assign(stride * static_cast<std::size_t>(height), 0x5A);  // padding is noise
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &data[y * stride + static_cast<std::size_t>(x) * bpp];
                std::uint8_t c = rows[y][x] == '.' ? 255 : 0;
                p[0] = p[1] = p[2] = c;
                if (bpp == 4) p[3] = 0;  // alpha is not part of the colour
            }
    }
    MaskView view() const { return MaskView{data.data(), width, height, stride, bytesPerPixel}; }
    std::vector<std::uint8_t> data;
    int width = 0, height = 0, bytesPerPixel;
    std::size_t stride = 0;
};

// Paints the rectangles back into a grid, so a case checks coverage, not the band layout.
std::vector<std::string> paint(const WindowShape& s, int w, int h) {
    std::vector<std::string> g(h, std::string(w, '.'));
    for (const SkinRect& r : s.rects())
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                EXPECT_EQ(g[y][x], '.') << "rectangles overlap at " << x << "," << y;
                g[y][x] = '#';
            }
    return g;
}

TEST(WindowShape, CoversExactlyTheNonWhitePixels) {
    const std::vector<std::vector<std::string>> masks = {
        {"....", "....", "...."},              // all white: empty shape
        {"###", "###"},                        // no white: the rectangle
        {".##.", "####", "####", ".##."},      // rounded corners
        {"#.#.#", "#.#.#", ".....", "##.##"},  // several runs per row, an empty row
        {"...#"},                              // a run that ends at the right edge
    };
    for (int bpp : {3, 4}) {
        for (const auto& rows : masks) {
            SCOPED_TRACE(testing::Message() << "bpp " << bpp << " first row " << rows[0]);
            TextMask m(rows, bpp);
            WindowShape shape;
            ASSERT_TRUE(shape.build(m.view()));
            EXPECT_EQ(paint(shape, m.width, m.height), rows);
        }
    }
}

TEST(WindowShape, WhiteMaskIsEmptyAndFullMaskIsOneRectangle) {
    TextMask white({"......", "......"});
    WindowShape shape;
    ASSERT_TRUE(shape.build(white.view()));
    EXPECT_TRUE(shape.empty());

    TextMask full(std::vector<std::string>(50, std::string(80, '#')));
    ASSERT_TRUE(shape.build(full.view()));
    ASSERT_EQ(shape.rects().size(), 1u);
    EXPECT_EQ(shape.rects()[0], (SkinRect{0, 0, 80, 50}));
}

TEST(WindowShape, OnlyExactWhiteIsOutside) {
    TextMask m({"..."});
    m.data[4] = 254;  // pixel 1, one channel off white
    WindowShape shape;
    ASSERT_TRUE(shape.build(m.view()));
    ASSERT_EQ(shape.rects().size(), 1u);
    EXPECT_EQ(shape.rects()[0], (SkinRect{1, 0, 1, 1}));
}

TEST(WindowShape, RejectsInconsistentViews) {
    std::vector<std::uint8_t> px(64, 0);
    const MaskView bad[] = {
        {nullptr, 2, 2, 8, 4},    // no pixels
        {px.data(), 4, 2, 8, 4},  // stride shorter than a row
        {px.data(), 2, 2, 8, 2},  // unsupported pixel size
        {px.data(), -1, 2, 8, 4},
    };
    for (const MaskView& v : bad) {
        WindowShape shape;
        EXPECT_FALSE(shape.build(v));
        EXPECT_TRUE(shape.empty());
    }
    WindowShape none;
    EXPECT_TRUE(none.build(MaskView{nullptr, 0, 0, 0, 4}));
    EXPECT_TRUE(none.empty());
}

TEST(WindowShape, BatchesSplitAtTheLimit) {
    // A checkerboard row pattern that never repeats from one row to the next.
    std::vector<std::string> rows;
    for (int y = 0; y < 10; ++y) {
        std::string r;
        for (int x = 0; x < 11; ++x) r += ((x + y) % 2) ? '#' : '.';
        rows.push_back(r);
    }
    TextMask m(rows);
    WindowShape shape;
    ASSERT_TRUE(shape.build(m.view()));
    ASSERT_EQ(shape.rects().size(), 55u);
    auto batches = shape.batches(20);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].size(), 20u);
    EXPECT_EQ(batches[2].size(), 15u);
    EXPECT_EQ(shape.batches().size(), 1u);
}

}  // namespace
}  // namespace tessera
