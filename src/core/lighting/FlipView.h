#pragma once
// The flip view of the on-screen keyboard: setting "Flip" of the application settings section
// "PROFILES" ("0" or "1", default "0"). Either of the Flip1 and Flip2 buttons toggles it;
// flip 0 enables the F1..F4 buttons and disables D1..D6, flip 1 the reverse.

#include <array>

namespace tessera {

class AppSettings;

inline constexpr std::array<int, 4> kFlipFunctionButtons = {1010, 1011, 1012, 1013};  // F1..F4
inline constexpr std::array<int, 6> kFlipDigitButtons = {1016, 1017, 1018, 1019, 1020, 1021};

struct FlipButtons {
    bool functionKeysEnabled;  // F1..F4
    bool digitKeysEnabled;     // D1..D6
};

class FlipView {
  public:
    explicit FlipView(AppSettings& settings) : settings_(settings) {}

    // The stored value ("%d"); 0 when missing or not a number.
    int stored() const;
    // Flip1 or Flip2 clicked: 1 when the stored value is 0, else 0; written back and returned.
    int toggle();
    // Which buttons the view enables for a flip value (any value but 0 counts as flipped).
    static FlipButtons buttonsFor(int flip);

  private:
    AppSettings& settings_;
};

}  // namespace tessera
