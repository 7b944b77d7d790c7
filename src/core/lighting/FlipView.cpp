/*
 * Reads and flips the stored flip value through the application settings. Each call reads the
 * setting afresh, so the view keeps no copy of its own.
 */
#include "core/lighting/FlipView.h"

#include <string>

#include "core/platform/Registry.h"
#include "nexlink/common/TextNumbers.h"

namespace tessera {

namespace {
constexpr std::string_view kSection = "PROFILES";
constexpr std::string_view kEntry = "Flip";
}  // namespace

int FlipView::stored() const {
    return parseLeadingInt(settings_.getString(kSection, kEntry, "0")).value_or(0);
}

int FlipView::toggle() {
    const int flip = stored() == 0 ? 1 : 0;
    settings_.setString(kSection, kEntry, std::to_string(flip));
    return flip;
}

FlipButtons FlipView::buttonsFor(int flip) {
    return {flip == 0, flip != 0};
}

}  // namespace tessera
