#!/usr/bin/env bash
# lint_deb.sh DEB: lintian finds no error in the package, the desktop entry
# and the metainfo in it pass their validators, and man sets its manual pages
# without a warning (the Chinese one has no spaces to break its lines at).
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
while read -r page; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "man warns about ${page#"$root"/}: $warnings"; status=1; }
done < <(find "$root/usr/share/man" -name '*.gz')
((status == 0)) && echo "deb: lintian, desktop-file-validate, appstreamcli and man accept it"
exit $status
