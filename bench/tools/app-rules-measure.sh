# Shared by bench/app_rules_x11.sh and bench/app_rules_sway.sh (sourced): the program started
# against vkbd with a settle time, the focus-to-write latency read from the library's trace,
# its statistics and the wake-ups per second of a process. Expects $bin, $work, $rounds and
# $seconds, and focus_window ID to bring a window to front.

# Starts the program with the settle time given, waits until it listens, prints its pid.
start() {
    TESSERA_APP_RULES_SETTLE_MS=$1 NEXLINK_TRACE=$work/trace "$bin/tessera" /Start >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 100); do [ -e "$XDG_RUNTIME_DIR/tessera-$pid.sock" ] && break; sleep 0.1; done
    sleep 3
    echo "$pid"
}
# Ends a program started by start. It ran in start's subshell, so it is not this shell's
# child and `wait` cannot wait for it: the next start would hand over to it while it closes.
stop() {
    kill "$1" 2>/dev/null || true
    while kill -0 "$1" 2>/dev/null; do sleep 0.05; done
}
writes() { grep -c '> 04 .. .. 04 ' "$work/trace" 2>/dev/null || true; }
# Alternates the two windows given; prints one latency in ms per round.
latencies() {
    local n start target=$1
    for _ in $(seq "$rounds"); do
        n=$(writes)
        start=$(date -u +%s.%N)
        focus_window "$target"
        for _ in $(seq 400); do [ "$(writes)" -gt "$n" ] && break; sleep 0.005; done
        if [ "$(writes)" -le "$n" ]; then
            # No write within 2 s (the window was already in front): no figure, not an old one.
            echo "app-rules-measure: round without a write, left out" >&2
        else
            grep '> 04 .. .. 04 ' "$work/trace" | tail -1 | awk -v s="$start" '{
                split($1, t, "T"); split(t[2], c, ":"); sub("Z", "", c[3]);
                cmd = "date -u -d " t[1] " +%s"; cmd | getline day; close(cmd);
                printf "%.1f\n", (day + c[1] * 3600 + c[2] * 60 + c[3] - s) * 1000 }'
        fi
        [ "$target" = "$1" ] && target=$2 || target=$1
    done
}
stats() {
    sort -n | awk '{v[NR] = $1} END {
        printf "median %.1f ms, 95th percentile %.1f ms (%d rounds)\n", v[int((NR + 1) / 2)],
               v[int(NR * 0.95 + 0.5)], NR }'
}
switches() { cat /proc/"$1"/task/*/status | awk '/voluntary_ctxt_switches/ {n += $2} END {print n}'; }
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n}'; }
wakeups() {
    local before after
    before=$(switches "$1"); sleep "$seconds"; after=$(switches "$1")
    awk -v d=$((after - before)) -v s="$seconds" 'BEGIN {printf "%.2f wake-ups/s\n", d / s}'
}
