#pragma once
// Reading a dialog's skin layout file ("Main.ini", "Profile.ini", ...): the background and
// mask images of section "SCREEN" and the control rectangles of "BUTTONINFO" and
// "BUTTONINFO2". Sections and keys are matched without regard to case. A rectangle that is
// missing, or has fewer than four numbers, reads as the placeholder "1,1,1,1,x"; a control
// placed at (1, 1) is an image button the skin does not offer, so it is disabled.

#include <optional>
#include <string>
#include <string_view>

#include "core/skin/SkinRect.h"

namespace tessera {

inline constexpr std::string_view kSkinScreenSection = "SCREEN";
inline constexpr std::string_view kSkinButtonSection = "BUTTONINFO";
inline constexpr std::string_view kSkinArrowSection = "BUTTONINFO2";
inline constexpr std::string_view kSkinMissingRect = "1,1,1,1,x";

class SkinLayout {
  public:
    explicit SkinLayout(std::string iniPath);

    const std::string& path() const { return iniPath_; }

    // The value of a key, up to 2047 characters; an empty value counts as missing.
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue) const;

    // "SCREEN": the background image's file name (empty when missing) and the mask's, which
    // defaults to the background.
    std::string backgroundName() const;
    std::string maskName() const;
    // "SCREEN" "Link": the address of the web link button, at most 259 characters.
    std::string link(std::string_view defaultAddress) const;

    // A control's rectangle from `section` ("BUTTONINFO" unless told otherwise).
    SkinRect rect(std::string_view key, std::string_view section = kSkinButtonSection) const;

    // "x,y,w,h" with anything after the fourth number ignored; nullopt when fewer than four
    // numbers lead the text.
    static std::optional<SkinRect> parseRect(std::string_view text);
    // What a missing or broken value reads as: (1, 1) with size 1 x 1.
    static SkinRect missingRect() { return SkinRect{1, 1, 1, 1}; }
    // An image button whose rectangle starts at (1, 1) is disabled.
    static bool isPlaceholder(const SkinRect& r) { return r.x == 1 && r.y == 1; }
    // The part of a full-window state image a button at `r` shows: its top-left corner is one
    // pixel up and left of the button's origin.
    static SkinRect faceRect(const SkinRect& r) {
        return SkinRect{r.x - 1, r.y - 1, r.width, r.height};
    }

  private:
    std::string iniPath_;
};

}  // namespace tessera
