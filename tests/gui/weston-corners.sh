#!/bin/sh
# The main window under a headless Weston: its shaped corners let the desktop show through.
# A screenshot of the desktop alone and one with the window (Weston's own screenshooter) are
# compared: the window is the area where they differ, once that area is as large as the
# window's skin, and the corner pixels of that area are the desktop's.
#   weston-corners.sh <program folder> [file to keep the screenshot in]
# Exits 77 (skipped) when Weston, its screenshooter, Qt's Wayland platform or ImageMagick is
# missing.
bin=$1
keep=$2
for tool in weston weston-screenshooter convert identify compare; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

root=$(mktemp -d) || exit 1
export XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
    XDG_STATE_HOME=$root/state HOME=$root WAYLAND_DISPLAY=wayland-0
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No panel: its clock would change between the screenshots.
printf '[shell]\npanel-position=none\n' >"$root/weston.ini"
weston --backend=headless-backend.so --use-pixman --idle-time=0 --socket=wayland-0 --debug \
    --width=1920 --height=1200 --config="$root/weston.ini" >"$root/weston.log" 2>&1 &
weston=$!
program=
finish() {
    [ -n "$program" ] && kill $program 2>/dev/null
    "$bin/vkbd" ctl stop >/dev/null 2>&1
    kill $weston 2>/dev/null
    wait 2>/dev/null
    rm -rf "$root"
    exit "$1"
}
trap 'finish 1' HUP INT TERM
# Runs the command until it succeeds, for thirty seconds at most.
until_true() {
    tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ $tries -gt 300 ] && return 1
        sleep 0.1
    done
}
pixel() { convert "$1" -alpha off -format "%[pixel:p{$2,$3}]" info:; }
# One screenshot into $1.
shoot() {
    rm -rf "$root/shots"
    mkdir "$root/shots"
    (cd "$root/shots" && weston-screenshooter >/dev/null 2>&1) || return 1
    for shot in "$root"/shots/*.png; do
        [ -f "$shot" ] && mv "$shot" "$1" && return 0
    done
    return 1
}
until_true test -S "$XDG_RUNTIME_DIR/wayland-0" || { cat "$root/weston.log"; finish 1; }
# The desktop, once its background is drawn (black before): two screenshots in a row alike,
# not black at either end.
desktop_drawn() {
    shoot "$root/next.png" || return 1
    [ "$(pixel "$root/next.png" 10 10)" != "srgb(0,0,0)" ] || return 1
    [ "$(pixel "$root/next.png" 1910 1190)" != "srgb(0,0,0)" ] || return 1
    if [ -f "$root/desktop.png" ] &&
        [ "$(compare -metric AE "$root/next.png" "$root/desktop.png" null: 2>&1)" = 0 ]; then
        return 0
    fi
    mv "$root/next.png" "$root/desktop.png"
    return 1
}
until_true desktop_drawn || { echo "no screenshot of the desktop"; finish 1; }

"$bin/vkbd" --daemon || finish 1
# With a keyboard attached and no switch, the window opens by itself.
QT_QPA_PLATFORM=wayland QT_IM_MODULE=none "$bin/tessera" >"$root/tessera.log" 2>&1 &
program=$!
size=$(identify -format '%wx%h' "$bin/Skins/main_bg.jpg") || finish 1
# Drawn: the area is as large as the skin, or reaches the output's right or bottom edge (Weston
# may place a window partly outside the output).
window_drawn() {
    shoot "$root/window.png" || return 1
    area=$(convert "$root/desktop.png" "$root/window.png" -compose difference -composite \
        -alpha off -colorspace gray -threshold 5% -format '%@' info: 2>/dev/null)
    case $area in
    "$size"+*) return 0 ;;
    0x0* | "") return 1 ;;
    esac
    aw=${area%%x*}
    rest=${area#*x}
    ah=${rest%%+*}
    rest=${rest#*+}
    ax=${rest%%+*}
    ay=${rest#*+}
    [ "$aw" -le "${size%x*}" ] && [ "$ah" -le "${size#*x}" ] || return 1
    { [ $((ax + aw)) -eq 1920 ] && [ "$ah" -eq "${size#*x}" ]; } ||
        { [ $((ay + ah)) -eq 1200 ] && [ "$aw" -eq "${size%x*}" ]; } ||
        { [ $((ax + aw)) -eq 1920 ] && [ $((ay + ah)) -eq 1200 ]; }
}
until_true window_drawn || {
    echo "no window of $size (last: $area)"
    [ -n "$keep" ] && cp "$root/window.png" "$keep"
    cat "$root/tessera.log"
    finish 1
}
[ -n "$keep" ] && cp "$root/window.png" "$keep"

# Whether the pixel at x y shows the desktop (within a few percent: the corner's edge is
# smoothed against it).
desktop_at() {
    convert "$root/window.png" -alpha off -crop "1x1+$1+$2" +repage "$root/a.png"
    convert "$root/desktop.png" -alpha off -crop "1x1+$1+$2" +repage "$root/b.png"
    [ "$(compare -metric AE -fuzz 8% "$root/a.png" "$root/b.png" null: 2>&1)" = 0 ]
}
w=${size%x*}
h=${size#*x}
rest=${area#*+}
x=${rest%%+*}
y=${rest#*+}
failed=0
for corner in "$x $y" "$((x + w - 1)) $y" "$x $((y + h - 1))" "$((x + w - 1)) $((y + h - 1))"; do
    set -- $corner
    [ "$1" -lt 1920 ] && [ "$2" -lt 1200 ] || continue  # outside the output
    if ! desktop_at "$1" "$2"; then
        echo "the corner at $1,$2 hides the desktop"
        failed=1
    fi
done
echo "window $size at $x,$y"
finish $failed
