#pragma once
// A control's rectangle in pixels of a dialog's client area, as the skin layout gives it.

namespace tessera {

struct SkinRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

}  // namespace tessera
