#pragma once
// Where the application in front comes from: one small interface per display server (X11,
// wlroots compositors) or helper. A source reports each change of the focused application
// (or of its window title) on the window's thread; it never polls.

#include <functional>
#include <vector>

#include "core/apprules/AppRules.h"

namespace tessera {

class FocusSource {
  public:
    using Listener = std::function<void(const FocusedApplication&)>;
    virtual ~FocusSource() = default;
    // Starts listening; false when this display server is not there (nothing is reported).
    virtual bool start(Listener listener) = 0;
    // The applications with a window open now, for the user to pick one for a rule.
    virtual std::vector<FocusedApplication> openApplications() = 0;
};

}  // namespace tessera
