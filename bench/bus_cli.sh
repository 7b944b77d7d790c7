#!/usr/bin/env bash
# tessera-cli through the running program (the session bus) against opening the keyboard
# itself (--direct), with hyperfine, vkbd at 1 ms a report; then the round trip of a property
# read (median and 99th percentile over many reads); last, the time from `vkbd ctl plug` to the
# first call through the bus that succeeds, the calls made back to back (at 1 ms a report and
# at 50 ms). Runs in a session bus of its own.
#   bench/bus_cli.sh [build-folder]          RUNS=50 READS=5000 PLUGS=10
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${TESSERA_BENCH_BUS:-}" ]; then
    TESSERA_BENCH_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
bin=$(realpath "${1:-build}/bin")
runs=${RUNS:-50}
reads=${READS:-5000}
plugs=${PLUGS:-10}
work=$(mktemp -d /tmp/tessera-bus-XXXXXX)
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    "$bin/vkbd" ctl stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p -m 0700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
       XDG_STATE_HOME=$work/state HOME=$work/home NEXLINK_BACKEND=sim QT_QPA_PLATFORM=offscreen
"$bin/vkbd" --daemon --state "$work/vkbd.state"
"$bin/vkbd" ctl latency 1 >/dev/null
"$bin/tessera" /Start 2>"$work/tessera.err" &
program=$!
until busctl --user status org.tessera.Tessera1 >/dev/null 2>&1; do sleep 0.1; done
# The program's own reads at the keyboard's arrival are over once info answers through it.
"$bin/tessera-cli" info >/dev/null

cli=$bin/tessera-cli
hyperfine -N --warmup 3 --runs "$runs" "$cli info" "$cli --direct info"
# After a switch through the bus the window turns to the profile without reading its key
# maps and macros again; after a --direct switch it is told and reads them (after the
# tool's answer). One at a time and back to back.
hyperfine -N --warmup 3 --runs "$runs" --prepare "sleep 0.3" -n "profile 1 (one at a time)" \
    "$cli profile 1" -n "profile 1 --direct (one at a time)" "$cli --direct profile 1"
hyperfine -N --warmup 3 --runs "$runs" -n "profile 1 (back to back)" "$cli profile 1" \
    -n "profile 1 --direct (back to back)" "$cli --direct profile 1"

/usr/bin/python3 - "$reads" <<'PY'
import statistics, sys, time
from gi.repository import Gio, GLib
reads = int(sys.argv[1])
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
arguments = GLib.Variant("(ss)", ("org.tessera.Tessera1.Keyboard", "ActiveProfile"))
times = []
for _ in range(reads):
    start = time.perf_counter_ns()
    bus.call_sync("org.tessera.Tessera1", "/org/tessera/Tessera1",
                  "org.freedesktop.DBus.Properties", "Get", arguments, None,
                  Gio.DBusCallFlags.NONE, -1, None)
    times.append(time.perf_counter_ns() - start)
times.sort()
p99 = times[int(len(times) * 0.99) - 1]
print(f"property read round trip over {reads} reads: median {statistics.median(times) / 1000:.0f} us,"
      f" 99th percentile {p99 / 1000:.0f} us")
PY

# From the plug to the first answer from the keyboard, `tessera-cli info` made back to back.
connected() {
    busctl --user get-property org.tessera.Tessera1 /org/tessera/Tessera1 \
        org.tessera.Tessera1.Keyboard Connected
}
for latency in 1:1 32:50; do  # vkbd takes hex: 1 ms and 50 ms a report
    "$bin/vkbd" ctl latency "${latency%%:*}" >/dev/null
    times=()
    for _ in $(seq "$plugs"); do
        "$bin/vkbd" ctl unplug >/dev/null
        until [ "$(connected)" = "b false" ]; do sleep 0.05; done
        start=$(date +%s%N)
        "$bin/vkbd" ctl plug >/dev/null
        calls=1
        until "$cli" info >/dev/null 2>&1; do calls=$((calls + 1)); done
        times+=("$(( ($(date +%s%N) - start) / 1000000 )) $calls")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v latency="${latency##*:}" '
        { ms[NR] = $1; calls[NR] = $2 }
        END { printf "plug to the first answer, vkbd latency %s ms: median %d ms (%d calls), min %d ms, max %d ms over %d plugs\n",
                     latency, ms[int((NR + 1) / 2)], calls[int((NR + 1) / 2)], ms[1], ms[NR], NR }'
done
