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
. bench/lib/session.sh
session_start rules
session_sway
msg() { swaymsg -s "$sway_ipc" "$@" >/dev/null; }
session_vkbd

for id in tessera-first tessera-second; do
    "$bin/tst_apprules" --window "$id" >/dev/null 2>&1 &
    session_track $!
    for _ in $(seq 100); do swaymsg -s "$sway_ipc" -t get_tree | grep -q "\"$id\"" && break; sleep 0.1; done
done
"$bin/tessera-cli" rules add tessera-first 1 >/dev/null
"$bin/tessera-cli" rules add tessera-second 2 >/dev/null

focus_window() { msg "[app_id=\"$1\"] focus"; }
export QT_QPA_PLATFORM=offscreen
. bench/tools/app-rules-measure.sh

for settle in 0 500; do
    pid=$(start "$settle")
    echo "sway: focus change to the write, settle ${settle} ms: $(latencies tessera-first tessera-second | stats)"
    stop "$pid"
done
pid=$(start 500)
echo "sway: rules, unchanging focus: $(wakeups "$pid") (all threads, over ${seconds}s)"
stop "$pid"
