// Tells Tessera which application is in front: KWin offers its clients no way to ask.
// The program's application rules decide, once focus has settled.

function tellTessera(window) {
    if (!window) return;
    // Wayland clients have their app id in the desktop file name; X11 ones a WM_CLASS.
    const appId = window.desktopFileName || window.resourceName || window.resourceClass;
    if (!appId) return;
    callDBus("org.tessera.Tessera1", "/org/tessera/Tessera1", "org.tessera.Tessera1.Keyboard",
             "SetFocusedApplication", String(appId), String(window.caption || ""));
}

// Plasma 6 names the signal windowActivated, Plasma 5 clientActivated.
(workspace.windowActivated || workspace.clientActivated).connect(tellTessera);
