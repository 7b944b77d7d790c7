#!/usr/bin/env bash
# Profiles that follow the application in front, on a headless sway against vkbd: the time
# from a focus change (swaymsg started) to the information-block write on the wire (the
# library's NEXLINK_TRACE timestamps), median and 95th percentile, with the settle time set to
# 0 ms and as shipped (500 ms); the program's wake-ups per second with rules but an unchanging
# focus. The two windows are Qt windows with their own app ids (tst_apprules --window ID).
# Sway refuses to run as root: as root it runs as "nobody".
#   bench/app_rules_sway.sh [build-folder]      ROUNDS=40 SECONDS_PER_RUN=20
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build}/bin")
rounds=${ROUNDS:-40}
seconds=${SECONDS_PER_RUN:-20}
work=$(mktemp -d /tmp/tessera-rules-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$bin/vkbd" ctl stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p -m 0700 "$work/run" "$work/sway"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
       XDG_STATE_HOME=$work/state HOME=$work/home NEXLINK_BACKEND=sim
export NEXLINK_SIM_SOCKET=$work/run/nexlink/vkbd.sock
swayrun=()
if [ "$(id -u)" = 0 ]; then
    chmod 0711 "$work"
    chown 65534:65534 "$work/sway"
    swayrun=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 0700 "$work/sway"
env -i PATH="$PATH" XDG_RUNTIME_DIR="$work/sway" HOME="$work/sway" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 "${swayrun[@]}" sway -c /dev/null >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    socket=$(ls "$work/sway" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1 || true)
    ipc=$(ls "$work/sway" 2>/dev/null | grep '^sway-ipc' | head -1 || true)
    [ -n "$socket" ] && [ -n "$ipc" ] && break
    sleep 0.1
done
export WAYLAND_DISPLAY=$work/sway/$socket
unset DISPLAY
ipc=$work/sway/$ipc
msg() { swaymsg -s "$ipc" "$@" >/dev/null; }
"$bin/vkbd" --daemon --state "$work/vkbd.state" >/dev/null

for id in tessera-first tessera-second; do
    "$bin/tst_apprules" --window "$id" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do swaymsg -s "$ipc" -t get_tree | grep -q "\"$id\"" && break; sleep 0.1; done
done
"$bin/tessera-cli" rules add tessera-first 1 >/dev/null
"$bin/tessera-cli" rules add tessera-second 2 >/dev/null

focus_window() { msg "[app_id=\"$1\"] focus"; }
export QT_QPA_PLATFORM=offscreen
. bench/tools/app-rules-measure.sh

for settle in 0 500; do
    pid=$(start "$settle")
    echo "sway: focus change to the write, settle ${settle} ms: $(latencies tessera-first tessera-second | stats)"
    kill "$pid"; wait "$pid" 2>/dev/null || true
done
pid=$(start 500)
echo "sway: rules, unchanging focus: $(wakeups "$pid") (all threads, over ${seconds}s)"
kill "$pid"; wait "$pid" 2>/dev/null || true
