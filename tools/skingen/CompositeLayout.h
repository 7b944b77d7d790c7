#pragma once
// The default key editor window, described once: every control of the composite editor
// with its skin key, look, position and the pages it shows on. `skingen
// --write-composite-ini` turns it into data/Skins/Composite.ini; the five sets of state
// images ("key_", "macro_", "macro2_", "media_", "function_") are drawn from the positions
// that file holds.

#include <QRect>
#include <QString>
#include <vector>

#include "MainLayout.h"

namespace skingen {

// The image sets: one per page, and the macro page of the macro-only editor.
enum class CompositeSet { Key, Macro, Macro2, Media, Function };
inline constexpr CompositeSet kCompositeSets[] = {CompositeSet::Key, CompositeSet::Macro,
                                                  CompositeSet::Macro2, CompositeSet::Media,
                                                  CompositeSet::Function};

struct CompositeControl {
    ControlSpec control;
    unsigned pages;  // bit per CompositeSet the control's surface is drawn in; 0: all
};

class CompositeLayout {
  public:
    CompositeLayout();

    static constexpr int kWidth = 760;
    static constexpr int kHeight = 540;

    const std::vector<CompositeControl>& controls() const { return controls_; }
    // The raised panel behind the pages.
    static QRectF pagePanel();

    // "key_", "macro_", "macro2_", "media_" or "function_".
    static QString prefix(CompositeSet set);
    // The page button lit in a set's images.
    static QString pageButtonKey(CompositeSet set);
    static bool shows(const CompositeControl& c, CompositeSet set);
    // The controls of every page, without their pages.
    static std::vector<ControlSpec> allPages(const std::vector<CompositeControl>& controls);

    QString iniText() const;

  private:
    void add(const QString& key, Look look, QRect rect, unsigned pages = 0,
             const QString& legend = {});

    std::vector<CompositeControl> controls_;
};

}  // namespace skingen
