#!/usr/bin/env bash
# scripts/with-session-bus gives its command a bus and runtime folder of its
# own, hides the caller's, and leaves nothing behind: not the bus, not what
# the command left running, not the folder.
set -euo pipefail
with_session_bus=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "with-session-bus: $*"; exit 1; }

DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/caller AT_SPI_BUS_ADDRESS=unix:path=/nonexistent/a11y \
  "$with_session_bus" sh -c '
    echo "$DBUS_SESSION_BUS_ADDRESS" > "$0/address"
    echo "$XDG_RUNTIME_DIR" > "$0/runtime"
    echo "${AT_SPI_BUS_ADDRESS:-unset}" > "$0/a11y"
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId > "$0/id"
    # Where the document portal is installed, the bus starts it on demand and
    # it mounts a file system in the runtime folder, as it does for the engine.
    gdbus call --session --dest org.freedesktop.portal.Documents \
      --object-path /org/freedesktop/portal/documents \
      --method org.freedesktop.portal.Documents.GetMountPoint > /dev/null 2>&1 || true
    setsid sleep 600 < /dev/null > /dev/null 2>&1 &
    echo $! > "$0/left"
    exit 3' "$out" || status=$?

[[ ${status:-0} == 3 ]] || fail "the command's status was not passed on: ${status:-0}"
[[ $(cat "$out/address") == unix:path=* && $(cat "$out/address") != *nonexistent* ]] ||
  fail "the caller's bus was seen: $(cat "$out/address")"
grep -q string "$out/id" || fail "the private bus did not answer"
[[ $(cat "$out/a11y") == unset ]] || fail "the caller's accessibility bus was seen"
runtime=$(cat "$out/runtime")
[[ -n $runtime && ! -e $runtime ]] || fail "the runtime folder $runtime is left"
left=$(cat "$out/left")  # stopped before with-session-bus ended; at most a zombie is left
[[ ! -e /proc/$left || $(cut -d' ' -f3 "/proc/$left/stat" 2>/dev/null) == Z ]] ||
  fail "process $left outlived its bus"
bus_dir=$(sed 's/^unix:path=//; s/,.*//' "$out/address")
[[ ! -e $bus_dir ]] || fail "the bus's socket $bus_dir is left"
echo "with-session-bus: own bus, own folder, nothing left"
