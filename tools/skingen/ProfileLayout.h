#pragma once
// The default profile manager window, described once: its controls with their skin keys
// and looks, and its background. The pictures are drawn from the positions the layout
// file data/Skins/Profile.ini holds.

#include <QPainter>
#include <QString>
#include <vector>

#include "MainLayout.h"
#include "PictureWriter.h"

namespace skingen {

class ProfileLayout {
  public:
    ProfileLayout();

    static constexpr int kWidth = 520;
    static constexpr int kHeight = 432;
    static constexpr int kCornerRadius = 14;

    const std::vector<ControlSpec>& controls() const { return controls_; }
    // Body, title bar and the separator above the buttons.
    static void paintBackground(QPainter& p);

  private:
    std::vector<ControlSpec> controls_;
};

// Draws Profile_bg.jpg (the layout file's "Main"), its mask and the button pictures through
// `out`. An empty result means the layout file was usable (`out` keeps failed writes);
// otherwise it says what is wrong.
QString generateProfileSkin(const QString& iniPath, PictureWriter& out);

}  // namespace skingen
