# Sourced by the tests that use the real program as a person does: on a
# private X server with a window manager, keys and clicks through xdotool,
# the clipboard through xclip, screenshots through import.
#
#   desktop_start              Xvfb on a free display and openbox; sets DISPLAY
#                              and a HOME and XDG folders of the test's own
#   desktop_run PROGRAM ARG... starts a program in the background; $desktop_pid
#   desktop_window TITLE       waits (20 s at most) for a visible window whose
#                              name contains TITLE and prints its id
#   desktop_keys WINDOW KEY... activates the window, then presses the keys
#   desktop_type WINDOW TEXT   activates the window, then types the text
#   desktop_shot FILE          screenshot of the whole screen
#   shot NAME                  screenshot NAME.png in $DESKTOP_SHOTS (or $work/shots)
#   desktop_wait_gone PID      waits (20 s at most) for a process to end
#   eventually COMMAND TEXT    asks again (20 s at most) until the shell command
#                              COMMAND prints TEXT: programs answer at their own
#                              pace on a busy machine, so a test waits for what
#                              it looks for rather than for a fixed time
#   desktop_track PID          ends that process with the others
#
# Every process started here is ended, by its id, when the test ends, also
# when it fails, and also when the test itself is killed (a time-out): a
# watchdog waits for the test's shell and ends what it left behind. The
# programs get no descriptor above 2 of the test's own, so none of them can
# keep a lock of whoever started the test. The scratch folder $work goes with them unless
# DESKTOP_KEEP is set.
set -eu
work=$(mktemp -d)
desktop_pids=""
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hex() { od -An -tx1 -v "$1" | tr -d " \n"; }

desktop_track() {
  desktop_pids="$1 $desktop_pids"
  echo "$1" >>"$work/pids"
}

desktop_cleanup() {
  for pid in $desktop_pids; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in $desktop_pids; do kill -9 "$pid" 2>/dev/null || true; done
  [ -n "${DESKTOP_KEEP:-}" ] && echo "desktop: kept $work" >&2 || rm -rf "$work"
}
trap desktop_cleanup EXIT

desktop_start() {
  for tool in Xvfb openbox xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop: $tool is not installed" >&2; exit 1; }
  done
  mkdir -p "$work/home" "$work/config" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
  export XDG_RUNTIME_DIR="$work/runtime"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
  # -displayfd writes the number of a display that was free.
  (
    trap '' INT TERM HUP
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    [ -f "$work/pids" ] && kill -9 $(cat "$work/pids") 2>/dev/null
    [ -n "${DESKTOP_KEEP:-}" ] || rm -rf "$work"
  ) >/dev/null 2>&1 </dev/null 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&- &
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 \
    4<&- 5<&- 6<&- 7<&- 8<&- 9<&- &
  desktop_track $!
  i=0
  while [ ! -s "$work/display" ]; do
    i=$((i + 1)); [ $i -lt 200 ] || { echo "desktop: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(cat "$work/display")"
  # The window manager grabs no keys: its defaults would close a window on
  # Alt+F4, which selects an input method here. A click focuses and raises.
  cat >"$work/openbox.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <keyboard></keyboard>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
XML
  openbox --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 \
    3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&- &
  desktop_track $!
  sleep 0.5
}

desktop_run() {
  "$@" >"$work/program.out" 2>"$work/program.err" 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&- &
  desktop_pid=$!
  desktop_track "$desktop_pid"
}

desktop_window() {
  i=0
  while :; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    i=$((i + 1))
    [ $i -lt 200 ] || { echo "desktop: no window named '$1'" >&2; return 1; }
    sleep 0.1
  done
}

# A menu opened by Alt+letter gets time to come up before the next key: on
# a busy machine a key that comes before it goes to the window instead.
desktop_keys() {
  window=$1; shift
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  for key in "$@"; do
    xdotool key "$key"
    case $key in
      alt+[a-z]) sleep 0.4 ;;
      *) sleep 0.04 ;;
    esac
  done
  sleep 0.2
}

desktop_type() {
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool type --delay 40 "$2"
  sleep 0.2
}

desktop_shot() {
  command -v import >/dev/null && import -window root "$1"
}

# shot NAME: a screenshot NAME.png in $DESKTOP_SHOTS when it is set, else in
# the scratch folder.
shot() {
  mkdir -p "${DESKTOP_SHOTS:-$work/shots}"
  desktop_shot "${DESKTOP_SHOTS:-$work/shots}/$1.png"
}

desktop_wait_gone() {
  i=0
  while kill -0 "$1" 2>/dev/null; do
    i=$((i + 1)); [ $i -lt 200 ] || return 1
    sleep 0.1
  done
}

eventually() {
  i=0
  while [ "$(eval "$1")" != "$2" ]; do
    i=$((i + 1)); [ $i -lt 100 ] || return 1
    sleep 0.2
  done
}
