#!/usr/bin/env bash
# Starts the program and ends it as soon as one of its windows is mapped on the X server in
# DISPLAY: one run of bench/startup_visible.sh. The poll costs a few milliseconds a round.
#   bench/tools/start-until-visible.sh BIN-FOLDER
set -euo pipefail
"$1/tessera" >/dev/null 2>&1 &
pid=$!
until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "start-until-visible: the program ended" >&2; exit 1; }
    sleep 0.005
done
kill "$pid"
wait "$pid" 2>/dev/null || true
