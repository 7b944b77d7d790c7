#pragma once
// A skinned window's shape from its mask image: every pixel whose colour is exactly white
// (255, 255, 255) lies outside the window, every other pixel inside. The shape is the union
// of the horizontal runs of non-white pixels of each row. Rows with identical runs are
// merged into one band, so a mostly rectangular window costs a handful of rectangles; the
// toolkit side adds them to its region in batches of at most kShapeBatchSize.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/skin/SkinRect.h"

namespace tessera {

inline constexpr std::size_t kShapeBatchSize = 2000;

// A plain view of a decoded mask: `height` rows of `stride` bytes, each pixel
// `bytesPerPixel` (3 or 4) bytes whose first three are the colour channels in any order (a
// fourth byte, alpha or padding, is ignored).
struct MaskView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    int bytesPerPixel = 4;
};

class WindowShape {
  public:
    // Builds the shape; false (and an empty shape) when the view is inconsistent: a negative
    // size, 3 or 4 bytes per pixel not given, a stride shorter than a row, or no pixels for a
    // non-empty image.
    bool build(const MaskView& mask);

    const std::vector<SkinRect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }

    // The rectangles in consecutive batches of at most `batchSize` (the last may be shorter).
    std::vector<std::span<const SkinRect>> batches(std::size_t batchSize = kShapeBatchSize) const;

  private:
    std::vector<SkinRect> rects_;
};

}  // namespace tessera
