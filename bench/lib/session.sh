# shellcheck shell=bash
# A session of its own for a benchmark script, sourced after the script has set $bin (the
# folder of the built programs):
#   session_start NAME       a fresh folder $work, the XDG folders and HOME inside it, the
#                            library on the simulated keyboard; all of it gone at exit
#   session_vkbd [ARGS...]   vkbd as a daemon on that folder's socket, stopped at exit
#   session_xvfb [WxH]       a private X server on a free display (1024x768 by default),
#                            kept up when its last client leaves; exports DISPLAY
#   session_sway             a headless sway (as "nobody" when run as root, which sway
#                            refuses); exports WAYLAND_DISPLAY and sets $sway_ipc
#   session_track PID        a background process to end at exit

: "${bin:?set bin to the folder of the built programs before sourcing}"
session_pids=()

session_track() { session_pids+=("$1"); }

session_cleanup() {
    for pid in "${session_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    "$bin/vkbd" ctl stop >/dev/null 2>&1 || true
    rm -rf "$work"
}

session_start() {
    work=$(mktemp -d "/tmp/tessera-$1-XXXXXX")
    trap session_cleanup EXIT
    mkdir -p -m 0700 "$work/run"
    export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
           XDG_STATE_HOME=$work/state HOME=$work/home NEXLINK_BACKEND=sim
    export NEXLINK_SIM_SOCKET=$work/run/nexlink/vkbd.sock
}

session_vkbd() {
    "$bin/vkbd" --daemon --state "$work/vkbd.state" "$@" >/dev/null
}

session_xvfb() {
    # The server picks a free display and writes its number once it takes connections.
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset \
        3>"$work/displayfd" >/dev/null 2>&1 &
    session_track $!
    local display
    read -r display <"$work/displayfd"
    export DISPLAY=":$display"
}

session_sway() {
    local folder=$work/sway runas=() socket='' ipc=''
    mkdir -p -m 0700 "$folder"
    if [ "$(id -u)" = 0 ]; then
        chmod 0711 "$work"
        chown 65534:65534 "$folder"
        runas=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    env -i PATH="$PATH" XDG_RUNTIME_DIR="$folder" HOME="$folder" WLR_BACKENDS=headless \
        WLR_LIBINPUT_NO_DEVICES=1 "${runas[@]}" sway -c /dev/null >"$work/sway.log" 2>&1 &
    session_track $!
    for _ in $(seq 100); do
        socket=$(ls "$folder" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1 || true)
        ipc=$(ls "$folder" 2>/dev/null | grep '^sway-ipc' | head -1 || true)
        [ -n "$socket" ] && [ -n "$ipc" ] && break
        sleep 0.1
    done
    [ -n "$socket" ] && [ -n "$ipc" ] || { cat "$work/sway.log" >&2; return 1; }
    export WAYLAND_DISPLAY=$folder/$socket
    unset DISPLAY
    sway_ipc=$folder/$ipc
}
