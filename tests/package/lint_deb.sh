#!/usr/bin/env bash
# lint_deb.sh DEB: lintian finds no error in the package, and the desktop
# entry and the metainfo in it pass their validators.
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
[[ -f $deb ]] || { echo "no package: $deb"; exit 1; }
dpkg-deb -x "$deb" "$root"
status=0

report=$(lintian --fail-on error --allow-root --display-level '>=warning' "$deb" 2>&1) || {
  echo "lintian: $report"; status=1; }
[[ -n $report ]] && echo "lintian says: $report"
desktop-file-validate "$root/usr/share/applications/velumo.desktop" || {
  echo "desktop-file-validate rejects the desktop entry"; status=1; }
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
  appstreamcli validate --no-net "$metainfo" || { echo "appstreamcli rejects ${metainfo##*/}"; status=1; }
done
((status == 0)) && echo "deb: lintian, desktop-file-validate and appstreamcli accept it"
exit $status
