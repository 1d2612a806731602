#!/usr/bin/env bash
# Makes docs/watch-notification.png: a computer joined to a company department, the watcher
# started as the window's state starts it, a file put in the seal folder, and the notice it gives,
# as a notification server (dunst) shows it on an X display of its own.
#
#   docs/shots/notification.sh <path of corvellseal> <output png>
set -euo pipefail
engine=$(realpath "${1:?give the path of corvellseal}")
out=$(realpath -m "${2:?give the picture to write}")
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-shot-XXXXXX")
cleanup() {
  [ -n "${notifier:-}" ] && kill "$notifier" 2>/dev/null || true
  [ -n "${bus:-}" ] && kill "$bus" 2>/dev/null || true
  [ -n "${screen:-}" ] && kill "$screen" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME/dunst" "$XDG_RUNTIME_DIR" "$work/share"
chmod 700 "$XDG_RUNTIME_DIR"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 720x200x24 -nolisten tcp &
screen=$!
export DISPLAY=$display
dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-address=1 >"$work/bus" &
bus=$!
for _ in $(seq 600); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
cat >"$XDG_CONFIG_HOME/dunst/dunstrc" <<'CONF'
[global]
    origin = top-right
    offset = 20x20
    width = 440
    font = Inter 11
    frame_width = 1
    frame_color = "#c9ccd3"
    corner_radius = 10
    padding = 14
    horizontal_padding = 16
    background = "#ffffff"
    foreground = "#1d2330"
    format = "<b>%s</b>\n%b"
    show_indicators = no
[urgency_normal]
    background = "#ffffff"
    foreground = "#1d2330"
    timeout = 0
CONF
dunst -config "$XDG_CONFIG_HOME/dunst/dunstrc" >/dev/null 2>&1 &
notifier=$!

"$engine" admin new-company --name "Example Company" --share "$work/share" >/dev/null
line=$("$engine" admin setup-line --share "$work/share" --department Marketing | tail -n 1)
key=$("$engine" window join --line "$line" --department Marketing | tail -n 1 | sed -n 's/.*"key":"\([^"]*\)".*/\1/p')
"$engine" admin approve --share "$work/share" --key "$key" >/dev/null
"$engine" window state >/dev/null   # takes in the approval and starts the watcher
for _ in $(seq 600); do [ -d "$HOME/Tolvane Seal" ] && break; sleep 0.1; done
sleep 1
printf 'The rent is 900 a month.\n' >"$work/lease.txt"
mv "$work/lease.txt" "$HOME/Tolvane Seal/Lease for Flat 2.txt"
for _ in $(seq 600); do [ -e "$HOME/Tolvane Seal/Lease for Flat 2.sealed.txt" ] && break; sleep 0.1; done
sleep 2
import -display "$display" -window root -crop 476x108+236+16 +repage "$out"
# A withdrawal, once the state is asked for, ends the watcher.
"$engine" admin withdraw --share "$work/share" --key "$key" >/dev/null
"$engine" window state >/dev/null
echo "wrote $out"
