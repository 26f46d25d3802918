#!/usr/bin/env bash
# check_assets.sh PAINTER ASSETS-DIR: the committed pictures and icons are
# exactly what the painter paints, with the desktop's icon in every size.
set -euo pipefail
painter=$1 assets=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$painter" "$out"

status=0
for file in "$out"/*; do
  name=${file##*/}
  cmp -s "$file" "$assets/$name" || { echo "assets/$name is not what the painter paints"; status=1; }
done
for size in 16 24 32 48 64 128 256; do
  [[ -e $out/velumo-$size.png ]] || { echo "the painter paints no ${size}x${size} icon"; status=1; continue; }
  got=$(identify -format '%wx%h %[channels]' "$out/velumo-$size.png")
  [[ $got == "${size}x${size} srgba" ]] || { echo "velumo-$size.png: $got, want ${size}x${size} srgba"; status=1; }
done
((status == 0)) && echo "assets: what the painter paints"
exit $status
