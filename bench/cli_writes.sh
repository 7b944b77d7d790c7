#!/usr/bin/env bash
# tessera-cli's writes of key maps and macros against vkbd answering each report after 1 ms,
# with hyperfine, beside the reports each sends (from vkbd's trace): `key A key B` and
# `restore FILE` (a capture of a keyboard with two macros). Each keeps a history entry first.
#   bench/cli_writes.sh [bin-folder]   (default build/bin)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/bin}")
. bench/lib/session.sh
session_start cli-writes
session_vkbd --trace "$work/trace" --latency-ms 1
# Two macros on the keyboard, then its capture as the file to restore.
macro() {
    echo "{\"number\": $1, \"name\": \"$2\", \"cycles\": 1, \"playMode\": 0, \"actions\": [
      {\"keyCode\": 30, \"key\": \"A\", \"action\": \"press\", \"delayMs\": 50},
      {\"keyCode\": 30, \"key\": \"A\", \"action\": \"release\", \"delayMs\": 50}]}"
}
cat >"$work/two.json" <<JSON
{"format": "tessera-profile", "formatVersion": 2,
 "profiles": [{"profile": 0, "keys": []}, {"profile": 1, "keys": []}, {"profile": 2, "keys": []}],
 "macros": [$(macro 1 Swap), $(macro 2 Combo)]}
JSON
"$bin/tessera-cli" import "$work/two.json" "$work/two.tpf" >/dev/null
"$bin/tessera-cli" restore "$work/two.tpf" >/dev/null
"$bin/tessera-cli" capture "$work/keyboard.tpf" >/dev/null

for command in "key A key B" "restore $work/keyboard.tpf"; do
    : >"$work/trace"
    "$bin/tessera-cli" $command >/dev/null
    reports=$(grep -c '^>' "$work/trace")
    ends=$(awk '$1 == ">" && $5 == "02"' "$work/trace" | wc -l)
    echo "$command: $reports reports, $ends frame ends: lower bound $((reports + 10 * ends)) ms"
done
hyperfine -N --warmup 2 --runs ${RUNS:-20} "$bin/tessera-cli key A key B" \
    "$bin/tessera-cli restore $work/keyboard.tpf"
