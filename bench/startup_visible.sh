#!/usr/bin/env bash
# Start-up to the visible main window, on a private X server against vkbd, at each device
# pixel ratio of RATIOS (the toolkit's scale factor): hyperfine over whole runs of the
# program, each ended as soon as its window is mapped (bench/tools/start-until-visible.sh).
#   bench/startup_visible.sh [build-folder]      RUNS=20 RATIOS="1 2"
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build}/bin")
runs=${RUNS:-20}
. bench/lib/session.sh
session_start startup
session_xvfb 2560x1600
export QT_QPA_PLATFORM=xcb
session_vkbd

for ratio in ${RATIOS:-1 2}; do
    QT_SCALE_FACTOR=$ratio hyperfine -N --warmup 2 --runs "$runs" \
        --export-json "$work/startup-$ratio.json" -n "start-up to visible at ratio $ratio" \
        "bench/tools/start-until-visible.sh $bin" | grep -E 'Time|Range'
done
