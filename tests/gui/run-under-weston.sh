#!/bin/sh
# Runs one GUI test program under a headless Weston of its own, on Qt's Wayland platform.
# Exits 77 (the test counts as skipped) when Weston or Qt's Wayland platform is missing.
command -v weston >/dev/null 2>&1 || { echo "weston is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform (qt6-wayland) is not installed"; exit 77; }

runtime=$(mktemp -d) || exit 1
chmod 700 "$runtime"
socket="$runtime/wayland-0"
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --use-pixman --idle-time=0 \
    --socket=wayland-0 >"$runtime/weston.log" 2>&1 &
weston=$!
trap 'kill $weston 2>/dev/null; rm -rf "$runtime"; exit 1' HUP INT TERM
# Weston is ready when its socket exists; give up after ten seconds.
tries=0
until [ -S "$socket" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 $weston 2>/dev/null; then
        cat "$runtime/weston.log"
        kill $weston 2>/dev/null
        rm -rf "$runtime"
        echo "weston did not start"
        exit 1
    fi
    sleep 0.05
done

# Headless Weston has no seat, and Qt 6.4's Wayland text input then reads a seat that is not
# there: the tests type through Qt's own key events, without an input method.
WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_IM_MODULE=none "$@"
status=$?
kill $weston 2>/dev/null
wait $weston 2>/dev/null
rm -rf "$runtime"
exit $status
