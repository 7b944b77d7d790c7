/*
 * Turns a mask picture into rectangles that cover its non-white pixels, one for each horizontal
 * run. Consecutive rows with identical runs are merged into taller bands. batches then splits the
 * list into spans of at most a given size.
 */
#include "core/skin/WindowShape.h"

#include <algorithm>

namespace tessera {

namespace {

bool isWhite(const std::uint8_t* p) {
    // Only the first three bytes are compared, so the fourth byte of a 4-byte pixel plays no part.
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

struct Run {
    int begin;
    int end;  // one past the last pixel
    friend bool operator==(const Run&, const Run&) = default;
};

void rowRuns(const std::uint8_t* row, int width, int bpp, std::vector<Run>& out) {
    out.clear();
    int x = 0;
    while (x < width) {
        while (x < width && isWhite(row + static_cast<std::size_t>(x) * bpp)) ++x;
        if (x == width) break;
        int begin = x;
        while (x < width && !isWhite(row + static_cast<std::size_t>(x) * bpp)) ++x;
        // Example: a row of white, dark, dark, white, dark gives the runs {1,3} and {4,5}.
        out.push_back(Run{begin, x});
    }
}

}  // namespace

bool WindowShape::build(const MaskView& mask) {
    rects_.clear();
    if (mask.width < 0 || mask.height < 0) return false;
    if (mask.bytesPerPixel != 3 && mask.bytesPerPixel != 4) return false;
    // An empty mask is a valid shape with no rectangles.
    if (mask.width == 0 || mask.height == 0) return true;
    if (mask.pixels == nullptr) return false;
    if (mask.stride < static_cast<std::size_t>(mask.width) * mask.bytesPerPixel) return false;

    std::vector<Run> band;  // the runs of the band still open
    std::vector<Run> current;
    std::size_t bandFirstRect = 0;
    for (int y = 0; y < mask.height; ++y) {
        rowRuns(mask.pixels + static_cast<std::size_t>(y) * mask.stride, mask.width,
                mask.bytesPerPixel, current);
        if (y > 0 && current == band) {
            // Same runs as the row above: grow the band instead of adding rectangles.
            for (std::size_t i = bandFirstRect; i < rects_.size(); ++i) ++rects_[i].height;
            continue;
        }
        band.swap(current);
        bandFirstRect = rects_.size();
        for (const Run& r : band) rects_.push_back(SkinRect{r.begin, y, r.end - r.begin, 1});
    }
    return true;
}

std::vector<std::span<const SkinRect>> WindowShape::batches(std::size_t batchSize) const {
    std::vector<std::span<const SkinRect>> out;
    if (batchSize == 0) batchSize = kShapeBatchSize;
    std::span<const SkinRect> all(rects_);
    // The spans point into rects_, so a later build changes them; 250 rectangles in batches of 100
    // give 100, 100 and 50.
    for (std::size_t i = 0; i < all.size(); i += batchSize)
        out.push_back(all.subspan(i, std::min(batchSize, all.size() - i)));
    return out;
}

}  // namespace tessera
