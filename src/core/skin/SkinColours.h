#pragma once
// The default skin's colours for what the toolkit draws itself (the GUI's palette is built from
// them), and the pairs of them that carry text, so that their contrast can be checked.

#include <cstdint>
#include <string_view>

namespace tessera {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

namespace skin_colour {

// Surfaces.
inline constexpr Rgb kWindow{0x18, 0x1b, 0x21};
inline constexpr Rgb kBase{0x0f, 0x11, 0x15};
inline constexpr Rgb kAlternateBase{0x1d, 0x21, 0x29};
inline constexpr Rgb kButton{0x23, 0x27, 0x31};
inline constexpr Rgb kToolTip{0x26, 0x2a, 0x34};
// Text and accents.
inline constexpr Rgb kText{0xe9, 0xec, 0xf2};
inline constexpr Rgb kMuted{0x8a, 0x91, 0xa0};
inline constexpr Rgb kDim{0x5d, 0x63, 0x6e};  // disabled text, which needs no contrast
inline constexpr Rgb kAccent{0x36, 0xd6, 0xc3};
inline constexpr Rgb kHighlight{0x10, 0x6b, 0x61};  // a selected row behind white text
inline constexpr Rgb kWhite{0xff, 0xff, 0xff};

}  // namespace skin_colour

// Text in `text` shown on `background`; `what` names the place for a message.
struct TextOnSurface {
    std::string_view what;
    Rgb text;
    Rgb background;
};

inline constexpr TextOnSurface kSkinTexts[] = {
    {"window text", skin_colour::kText, skin_colour::kWindow},
    {"text in a field", skin_colour::kText, skin_colour::kBase},
    {"text in an alternate row", skin_colour::kText, skin_colour::kAlternateBase},
    {"button text", skin_colour::kText, skin_colour::kButton},
    {"tooltip text", skin_colour::kText, skin_colour::kToolTip},
    {"placeholder text", skin_colour::kMuted, skin_colour::kBase},
    {"selected text", skin_colour::kWhite, skin_colour::kHighlight},
    {"link", skin_colour::kAccent, skin_colour::kBase},
    {"link on the window", skin_colour::kAccent, skin_colour::kWindow},
};

// The contrast ratio of two colours as the web's accessibility guidelines define it: (L1 +
// 0.05) / (L2 + 0.05) of their relative luminances, the lighter above; 1 to 21.
double contrastRatio(Rgb a, Rgb b);
// The guidelines' least ratio for normal-sized text at level AA.
inline constexpr double kMinimumTextContrast = 4.5;

}  // namespace tessera
