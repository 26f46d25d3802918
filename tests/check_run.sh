#!/usr/bin/env bash
# check_run.sh SOURCE-DIR: scripts/run as a newcomer runs it, in a fresh
# clone of SOURCE-DIR on a machine with no display and no session bus: it
# builds, runs Velumo headless and saves the screenshot, and its stderr holds
# only Velumo's lines and its own. The demo site listens on ports the system
# picked, given to the clone's build in place of the built-in ones.
set -euo pipefail
source=$1
# The lines compared below are the English ones, whatever the caller's locale.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git clone -q "$source" "$scratch/velumo"
cd "$scratch/velumo"
free_port() {
  perl -MIO::Socket::INET -e 'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1:0")->sockport'
}
cmake -S . -B build -G Ninja -DVELUMO_WEATHER_HOST="127.0.0.1:$(free_port)" \
  -DVELUMO_RADIO_HOST="127.0.0.1:$(free_port)" >/dev/null
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS \
  scripts/run >"$scratch/out" 2>"$scratch/err" || status=$?
[[ $status -eq 0 ]] || { echo "scripts/run ended with $status:"; cat "$scratch/err"; exit 1; }
[[ -s build/screenshot.png ]] || { echo "no screenshot"; exit 1; }
grep -q '^run: screenshot saved to ' "$scratch/out" || { echo "run did not say where the screenshot is"; exit 1; }
if grep -v -e '^velumo: ' -e '^run: ' "$scratch/err"; then
  echo "scripts/run's stderr holds the lines above, which are neither Velumo's nor its own"
  exit 1
fi
echo "scripts/run in a fresh clone: only Velumo's lines and its own"
