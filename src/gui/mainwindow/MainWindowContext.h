#pragma once
// Everything a window opened from the main window works with (the key editor, the lighting
// panel, the profile manager). One instance lives as long as the main window; it exists once
// the device library is bound and the controls are placed.
//
// Threads: the objects are used from the window's thread. Device transactions go through
// `runner` (off the window's thread, one at a time); the working profile is reached only
// through app.working.lock() or app.working.copy().

namespace tessera {

struct AppServices;
class CBaseDialog;
class DeviceLink;
class KeyAssignments;
class KeyColourModel;
class LightingBlock;
class MainWindowControls;
class MainWindowEvents;
class ProfileManager;
class SkinStateImages;
class Prompter;
class TransactionRunner;
struct ProfileContext;

struct MainWindowContext {
    AppServices& app;  // paths, settings, language, keyboard state, working profile
    DeviceLink& link;
    TransactionRunner& runner;
    Prompter& prompter;  // questions and messages over the main window
    ProfileContext& profiles;
    KeyAssignments& assignments;     // PendingChanges, apply, colour-selection mode
    ProfileManager& profileManager;  // profile switch and reload, the profile menu
    LightingBlock& lighting;         // the lighting records and the panel's state
    KeyColourModel& colours;         // per-key colours
    MainWindowControls& controls;    // the buttons, the key buttons, the menus
    const SkinStateImages& images;   // the main skin's state images, for image buttons
    MainWindowEvents& events;
    CBaseDialog& window;  // owner of the windows opened from it; its skin folder and layout
};

}  // namespace tessera
