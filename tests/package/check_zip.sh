#!/usr/bin/env bash
# check_zip.sh ZIP ASSETS-DIR: the zip holds one folder Velumo/ with the
# 64-bit velumo.exe, its four pictures and the licence.
set -euo pipefail
zip=$1 assets=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
[[ -f $zip ]] || { echo "no zip: $zip"; exit 1; }
unzip -q "$zip" -d "$out"
status=0
listing=$(cd "$out" && find . -mindepth 1 | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' Velumo Velumo/velumo.exe Velumo/sunny.jpg Velumo/rain.jpg Velumo/rainy.jpg \
  Velumo/snowy.jpg Velumo/LICENSE.txt | sort)
[[ $listing == "$wanted" ]] || { echo "the zip holds:"; echo "$listing"; status=1; }
file "$out/Velumo/velumo.exe" | grep -q 'PE32+ executable (GUI) x86-64' || {
  echo "velumo.exe: $(file -b "$out/Velumo/velumo.exe")"; status=1; }
for picture in sunny rain rainy snowy; do
  cmp -s "$out/Velumo/$picture.jpg" "$assets/$picture.jpg" || { echo "$picture.jpg differs from assets/"; status=1; }
done
cmp -s "$out/Velumo/LICENSE.txt" "$assets/../LICENSE" || { echo "LICENSE.txt is not the licence"; status=1; }
((status == 0)) && echo "zip: velumo.exe, its pictures and the licence"
exit $status
