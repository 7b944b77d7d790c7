#!/bin/sh
# The main window's accessibility tree over AT-SPI, under an Xvfb of its own and the session
# bus dbus-run-session gives this script: the program runs against a vkbd and a Python AT-SPI
# client reads the tree (atspi_key_buttons.py).
#   atspi-key-buttons.sh <program folder>
# Exits 77 (skipped) when Xvfb, the AT-SPI bus launcher or pyatspi is missing.
bin=$1
here=$(dirname "$0")
# The distribution's Python, which the pyatspi package is for.
python=/usr/bin/python3
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed"; exit 77; }
launcher=$(ls /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
    2>/dev/null | head -n 1)
[ -n "$launcher" ] || { echo "at-spi2-core is not installed"; exit 77; }
"$python" -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is not installed"; exit 77; }

root=$(mktemp -d) || exit 1
export XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data \
    XDG_STATE_HOME=$root/state HOME=$root
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Xvfb names the display it took on the descriptor it is given.
exec 3>"$root/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
xvfb=$!
program=
finish() {
    [ -n "$program" ] && kill $program 2>/dev/null
    "$bin/vkbd" ctl stop >/dev/null 2>&1
    kill $xvfb 2>/dev/null
    wait 2>/dev/null
    rm -rf "$root"
    exit "$1"
}
trap 'finish 1' HUP INT TERM
tries=0
until [ -s "$root/display" ]; do
    tries=$((tries + 1))
    [ $tries -gt 300 ] && { cat "$root/xvfb.log"; finish 1; }
    sleep 0.1
done
export DISPLAY=:$(head -n 1 "$root/display")
"$bin/vkbd" --daemon || finish 1
# The toolkit's bridge talks to the AT-SPI bus only when asked to or when a reader runs.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 QT_QPA_PLATFORM=xcb QT_IM_MODULE=none \
    "$bin/tessera" >"$root/tessera.log" 2>&1 &
program=$!
if "$python" "$here/atspi_key_buttons.py"; then
    finish 0
fi
cat "$root/tessera.log"
finish 1
