// Tells Tessera which application is in front: GNOME Shell offers its clients no way to ask.
// The program's application rules decide, once focus has settled.

import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

export default class TesseraFocusExtension extends Extension {
    enable() {
        this._focusHandler = global.display.connect('notify::focus-window', () => this._tell());
    }

    disable() {
        global.display.disconnect(this._focusHandler);
        this._focusHandler = 0;
    }

    _tell() {
        const window = global.display.focus_window;
        if (!window) return;
        // Wayland clients have a GTK or sandbox app id; X11 ones a WM_CLASS.
        const appId = window.get_gtk_application_id() || window.get_sandboxed_app_id() ||
            window.get_wm_class_instance() || window.get_wm_class();
        if (!appId) return;
        // Without the program running there is nobody to tell: it is not started for this.
        Gio.DBus.session.call('org.tessera.Tessera1', '/org/tessera/Tessera1',
            'org.tessera.Tessera1.Keyboard', 'SetFocusedApplication',
            new GLib.Variant('(ss)', [appId, window.get_title() ?? '']), null,
            Gio.DBusCallFlags.NO_AUTO_START, -1, null, null);
    }
}
