// A keyboard and a pointer for a Wayland compositor's seat, made by a client through the
// virtual keyboard and virtual pointer protocols: input that takes the compositor's own path
// to the focused window, as a real device's would. Reads one command a line from standard
// input and answers "ok" once the compositor has taken it (a round trip), "error" otherwise:
//   key CODE 1|0        a Linux input key code pressed or released (the usual evdev keymap)
//   move X Y            the pointer to X,Y of the output
//   motion DX DY        the pointer moved by DX,DY
//   button 1|0          the left button pressed or released
// "ready" is printed once both devices exist.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    wl_output* output = nullptr;
    zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
    zwlr_virtual_pointer_manager_v1* pointers = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t) {
    auto* g = static_cast<Globals*>(data);
    const std::string which = interface;
    if (which == wl_seat_interface.name && !g->seat) {
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (which == wl_output_interface.name && !g->output) {
        g->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
        g->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
        g->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}

void onGeometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::int32_t, const char*, const char*, std::int32_t) {}

void onMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
            std::int32_t) {
    auto* g = static_cast<Globals*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        g->width = static_cast<std::uint32_t>(width);
        g->height = static_cast<std::uint32_t>(height);
    }
}

void onDone(void*, wl_output*) {}
void onScale(void*, wl_output*, std::int32_t) {}

std::uint32_t milliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The keymap a compositor gives a plain keyboard: the evdev rules with the default layout.
bool sendKeymap(zwp_virtual_keyboard_v1* keyboard) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return false;
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS);
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    bool sent = false;
    if (text) {
        const std::size_t size = std::strlen(text) + 1;
        const int fd = memfd_create("keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size)) {
            zwp_virtual_keyboard_v1_keymap(keyboard, XKB_KEYMAP_FORMAT_TEXT_V1, fd,
                                           static_cast<std::uint32_t>(size));
            sent = true;
        }
        if (fd >= 0) close(fd);
        std::free(text);
    }
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return sent;
}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland-input: no Wayland display\n");
        return 1;
    }
    Globals g;
    const wl_registry_listener registryListener{onGlobal, onGlobalRemove};
    const wl_output_listener outputListener{onGeometry, onMode, onDone, onScale, nullptr, nullptr};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    wl_display_roundtrip(display);
    if (!g.seat || !g.output || !g.keyboards || !g.pointers) {
        std::fprintf(stderr,
                     "wayland-input: the compositor lacks a seat, an output or the "
                     "virtual keyboard and pointer protocols\n");
        return 1;
    }
    wl_output_add_listener(g.output, &outputListener, &g);
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(g.keyboards, g.seat);
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.pointers, g.seat);
    if (!sendKeymap(keyboard) || wl_display_roundtrip(display) < 0 || g.width == 0) {
        std::fprintf(stderr, "wayland-input: the devices could not be set up\n");
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        bool understood = true;
        if (std::uint32_t code = 0, down = 0; command == "key" && in >> code >> down) {
            zwp_virtual_keyboard_v1_key(keyboard, milliseconds(), code, down);
        } else if (std::uint32_t x = 0, y = 0; command == "move" && in >> x >> y) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, milliseconds(), x, y, g.width,
                                                    g.height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (double dx = 0, dy = 0; command == "motion" && in >> dx >> dy) {
            zwlr_virtual_pointer_v1_motion(pointer, milliseconds(), wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (std::uint32_t pressed = 0; command == "button" && in >> pressed) {
            zwlr_virtual_pointer_v1_button(pointer, milliseconds(), BTN_LEFT, pressed);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else {
            understood = false;
        }
        const bool taken = understood && wl_display_roundtrip(display) >= 0;
        std::cout << (taken ? "ok" : "error") << std::endl;
        if (!taken && understood) return 1;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwp_virtual_keyboard_v1_destroy(keyboard);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
