# Sourced by a bench script: a private X server and a vkbd of its own, every per-user folder
# in a fresh temporary folder, all ended when the script exits. Needs `bin` (the program
# folder) set; sets `work` (the temporary folder) and `pids` (processes to end), DISPLAY
# and QT_QPA_PLATFORM=xcb. SCREEN_SIZE (default 2560x1600) is the X screen's size. The server
# keeps running when its last client leaves (-noreset), so programs can come and go.
work=$(mktemp -d /tmp/tessera-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$bin/vkbd" ctl stop >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p -m 0700 "$work/run"
export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
       XDG_STATE_HOME=$work/state HOME=$work/home NEXLINK_BACKEND=sim
export NEXLINK_SIM_SOCKET=$work/run/nexlink/vkbd.sock
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${SCREEN_SIZE:-2560x1600}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
"$bin/vkbd" --daemon --state "$work/vkbd.state" >/dev/null
