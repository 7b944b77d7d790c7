#!/usr/bin/env bash
# Profiles that follow the application in front, on a private X server with openbox against
# vkbd: the time from a focus change (xdotool windowactivate started) to the information-
# block write on the wire (the library's NEXLINK_TRACE timestamps), median and 95th
# percentile, with the settle time set to 0 ms and as shipped (500 ms); the program's
# wake-ups per second with rules but an unchanging focus, without rules for comparison; and
# its CPU while a process rule makes it read /proc every 2 s.
#   bench/app_rules_x11.sh [build-folder]      ROUNDS=40 SECONDS_PER_RUN=20
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build}/bin")
rounds=${ROUNDS:-40}
seconds=${SECONDS_PER_RUN:-20}
. bench/lib/session.sh
session_start rules
session_xvfb
export QT_QPA_PLATFORM=offscreen
openbox >/dev/null 2>&1 &
session_track $!
for _ in $(seq 100); do xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && break; sleep 0.1; done
session_vkbd

for name in first second; do
    xmessage -name "$name" "$name" >/dev/null 2>&1 &
    session_track $!
done
first=$(timeout 10 xdotool search --sync --classname '^first$' | head -1)
second=$(timeout 10 xdotool search --sync --classname '^second$' | head -1)
"$bin/tessera-cli" rules add first 1 >/dev/null
"$bin/tessera-cli" rules add second 2 >/dev/null

focus_window() { xdotool windowactivate "$1"; }
. bench/tools/app-rules-measure.sh

for settle in 0 500; do
    pid=$(start "$settle")
    echo "focus change to the write, settle ${settle} ms: $(latencies "$first" "$second" | stats)"
    stop "$pid"
done

pid=$(start 500)
echo "rules, unchanging focus: $(wakeups "$pid") (all threads, over ${seconds}s)"
stop "$pid"
mv "$XDG_CONFIG_HOME/tessera/app-rules.json" "$work/rules.json"
pid=$(start 500)
echo "no rules at all:         $(wakeups "$pid")"
stop "$pid"
mv "$work/rules.json" "$XDG_CONFIG_HOME/tessera/app-rules.json"

"$bin/tessera-cli" rules add --process no-such-game.exe 0 >/dev/null
pid=$(start 500)
before=$(cpu_ns "$pid")
w=$(wakeups "$pid")
after=$(cpu_ns "$pid")
awk -v d=$((after - before)) -v s="$seconds" -v w="$w" -v p="$(ls -d /proc/[0-9]* | wc -l)" \
    'BEGIN {printf "process rule: %.3f %% of one core, %s (%d processes on the machine)\n",
            100 * d / 1e9 / s, w, p}'
stop "$pid"
