#!/usr/bin/env bash
# tessera-cli snapshot save and load against vkbd answering each report after 1 ms, with
# hyperfine, beside the reports each sends (from vkbd's trace): the wire's lower bound is
# reports x 1 ms plus 10 ms before each end of a frame.
#   bench/snapshot_cli.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build}/bin")
. bench/lib/session.sh
session_start snapshot
session_vkbd --trace "$work/trace" --latency-ms 1
"$bin/tessera-cli" lighting effect 20 >/dev/null
"$bin/tessera-cli" snapshot save "$work/a.json" >/dev/null

for command in "snapshot save $work/s.json" "snapshot load $work/a.json"; do
    : >"$work/trace"
    "$bin/tessera-cli" $command >/dev/null
    reports=$(grep -c '^>' "$work/trace")
    ends=$(awk '$1 == ">" && $5 == "02"' "$work/trace" | wc -l)
    echo "$command: $reports reports, $ends frame ends: lower bound $((reports + 10 * ends)) ms"
done
echo "full snapshot: $(stat -c %s "$work/a.json") bytes"
hyperfine -N --warmup 2 --runs 20 "$bin/tessera-cli snapshot save $work/s.json" \
    "$bin/tessera-cli snapshot load $work/a.json"
