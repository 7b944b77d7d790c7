#!/usr/bin/env bash
# CPU of the program while the lighting panel previews each effect, and the main thread's
# wake-ups with the panel closed and with the window hidden. The real program on a private
# X server against vkbd; figures from /proc (the run time of all the program's threads in
# nanoseconds from schedstat, context switches of the window's thread). The tick-sampled
# utime and stime are too coarse for a program busy a few milliseconds a second. Beside them,
# the floor: what the toolkit alone takes for the same repaints (bench_repaint_floor).
# Both at each device pixel ratio of RATIOS (the toolkit's scale factor).
#   bench/lighting_preview_cpu.sh [build-folder]     SECONDS=30 EFFECTS="1 2 ... 20" RATIOS="1 2"
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build}/bin")
seconds=${SECONDS_PER_RUN:-30}
effects=${EFFECTS:-"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 20"}
ratios=${RATIOS:-"1 2"}
. bench/lib/session.sh
session_start cpu
session_xvfb 2400x1600
export QT_QPA_PLATFORM=xcb
session_vkbd

user=$XDG_DATA_HOME/TZ740LUX-MK
mkdir -p "$user"
for p in 0 1 2; do cp "$bin/Skins/UserDengColor_3.userd" "$user/UserDengColor_$p.userd"; done

# Starts the program (arguments passed on), lets it settle, prints its pid.
start() {
    "$bin/tessera" "$@" >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 100); do [ -e "$XDG_RUNTIME_DIR/tessera-$pid.sock" ] && break; sleep 0.1; done
    sleep 3
    echo "$pid"
}
# Each thread's run time: "thread nanoseconds" a line. A thread may end between the listing
# and the read (an idle pool thread expires), so one gone missing is skipped.
cpu_ns() {
    local task
    for task in /proc/"$1"/task/*; do
        read -r ns _ 2>/dev/null <"$task/schedstat" && echo "${task##*/} $ns"
    done
    return 0
}
# Prints LABEL (right-aligned to WIDTH) and the CPU PID takes over the next $seconds: the sum
# of each thread's growth, a thread started meanwhile from zero. A thread that ends meanwhile
# is left out rather than counted as giving its time back.
measure_cpu() {
    local label=$1 width=$2 pid=$3 before
    before=$(cpu_ns "$pid")
    sleep "$seconds"
    cpu_ns "$pid" | awk -v s="$seconds" -v l="$label" -v w="$width" -v before="$before" '
        BEGIN { n = split(before, lines, "\n"); for (i = 1; i <= n; i++) { split(lines[i], f, " "); was[f[1]] = f[2] } }
        { d += $2 - ($1 in was ? was[$1] : 0) }
        END { printf "%*s  %6.2f\n", w, l, 100 * d / 1e9 / s }'
}
switches() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/task/$1/status"; }

for ratio in $ratios; do
    export QT_SCALE_FACTOR=$ratio
    echo "device pixel ratio $ratio"
    echo "effect  cpu-%-of-one-core  (over ${seconds}s, panel open, window shown)"
    printf '[KEYCOLOR]\nDengCheck=1\n' >"$user/wskb.ini"
    for effect in $effects; do
        "$bin/tessera-cli" lighting effect "$effect" >/dev/null
        pid=$(start)
        measure_cpu "$effect" 6 "$pid"
        "$bin/tessera" /Kill >/dev/null 2>&1 || true
        wait "$pid" 2>/dev/null || true
    done

    # The floor: the toolkit alone repainting an area of the keyboard's size as often, drawing
    # nothing and drawing one copy of the area.
    if [ -x "$bin/bench_repaint_floor" ]; then
        echo "toolkit floor  cpu-%-of-one-core  (over ${seconds}s, the same repaints)"
        for mode in nothing copy; do
            "$bin/bench_repaint_floor" "$mode" >/dev/null 2>&1 &
            pid=$!
            sleep 3
            measure_cpu "$mode" 13 "$pid"
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        done
    fi
done
export QT_SCALE_FACTOR=1

echo "state                      main-thread wake-ups per second (over ${seconds}s)"
measure_wakeups() {
    local label=$1 pid=$2 before after
    before=$(switches "$pid")
    sleep "$seconds"
    after=$(switches "$pid")
    awk -v d=$((after - before)) -v s="$seconds" -v l="$label" 'BEGIN {printf "%-26s %6.2f\n", l, d / s}'
}
printf '[KEYCOLOR]\nDengCheck=0\n' >"$user/wskb.ini"
pid=$(start)
measure_wakeups "panel closed, shown" "$pid"
"$bin/tessera" /Kill >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
printf '[KEYCOLOR]\nDengCheck=1\n' >"$user/wskb.ini"
pid=$(start /Start)
measure_wakeups "panel open, hidden" "$pid"
"$bin/tessera" /Kill >/dev/null 2>&1 || true
wait "$pid" 2>/dev/null || true
