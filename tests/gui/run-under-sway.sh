#!/bin/sh
# Runs one GUI test program under a headless sway of its own (its defaults: no configuration
# file), on Qt's Wayland platform; the program finds sway's IPC socket in SWAYSOCK. Sway refuses
# to run as root: as root it runs as the unprivileged user "nobody", and the test (root) still
# connects to it. Exits 77 (the test counts as skipped) when sway or Qt's Wayland platform is
# missing.
command -v sway >/dev/null 2>&1 && command -v swaymsg >/dev/null 2>&1 ||
    { echo "sway is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }
asUser=""
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null 2>&1 || { echo "sway cannot run as root and setpriv is missing"; exit 77; }
    asUser="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi

runtime=$(mktemp -d) || exit 1
chmod 700 "$runtime"
[ -n "$asUser" ] && chown 65534:65534 "$runtime"
env -i PATH="$PATH" XDG_RUNTIME_DIR="$runtime" HOME="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 $asUser sway -c /dev/null >"$runtime/sway.log" 2>&1 &
sway=$!
trap 'kill $sway 2>/dev/null; rm -rf "$runtime"; exit 1' HUP INT TERM
# Sway is ready when both its sockets exist; give up after ten seconds.
tries=0
while :; do
    socket=$(ls "$runtime" | grep -E '^wayland-[0-9]+$' | head -1)
    ipc=$(ls "$runtime" | grep '^sway-ipc' | head -1)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $sway 2>/dev/null; then
        cat "$runtime/sway.log"
        kill $sway 2>/dev/null
        rm -rf "$runtime"
        echo "sway did not start"
        exit 1
    fi
    sleep 0.05
done

WAYLAND_DISPLAY=$runtime/$socket SWAYSOCK=$runtime/$ipc QT_QPA_PLATFORM=wayland "$@"
status=$?
kill $sway 2>/dev/null
wait $sway 2>/dev/null
rm -rf "$runtime"
exit $status
