# Sourced by the scripts: starts a private desktop session for the player and its tests
# (an X server, a session D-Bus and a PulseAudio daemon with a null sink) and stops it again.
#   qm_session_start   exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, PULSE_SERVER, XDG_RUNTIME_DIR
#                      (QM_SCREEN sets the screen, WIDTHxHEIGHTxDEPTH; 1280x1024x24 unless set)
#   qm_session_stop    ends what qm_session_start started

qm_session_start() {
    QM_SESSION_DIR=$(mktemp -d /tmp/qm-session.XXXXXX)
    chmod 700 "$QM_SESSION_DIR"
    export XDG_RUNTIME_DIR="$QM_SESSION_DIR/runtime"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 "${QM_SCREEN:-1280x1024x24}" -nolisten tcp -noreset >"$QM_SESSION_DIR/xvfb.log" 2>&1 &
    QM_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done

    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r addr; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$addr'; QM_DBUS_PID=$pid"; })"

    export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
    export PULSE_STATE_PATH="$QM_SESSION_DIR/pulse-state"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --load="module-native-protocol-unix socket=$QM_SESSION_DIR/pulse.sock auth-anonymous=1" \
        --load="module-null-sink sink_name=qm_null" \
        --load="module-always-sink" >"$QM_SESSION_DIR/pulse.log" 2>&1 &
    QM_PULSE_PID=$!
    export PULSE_SERVER="unix:$QM_SESSION_DIR/pulse.sock"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
    pactl set-default-sink qm_null >/dev/null 2>&1 || true
}

qm_session_stop() {
    [ -n "${QM_PULSE_PID:-}" ] && kill "$QM_PULSE_PID" 2>/dev/null
    [ -n "${QM_DBUS_PID:-}" ] && kill "$QM_DBUS_PID" 2>/dev/null
    [ -n "${QM_XVFB_PID:-}" ] && kill "$QM_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    [ -n "${QM_SESSION_DIR:-}" ] && rm -rf "$QM_SESSION_DIR"
    unset QM_PULSE_PID QM_DBUS_PID QM_XVFB_PID QM_SESSION_DIR
}
