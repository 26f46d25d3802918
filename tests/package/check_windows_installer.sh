#!/usr/bin/env bash
# check_windows_installer.sh prefix | install SETUP ZH_CN_PO | version SETUP
# The Windows installer under Wine, in the prefix $WINEPREFIX:
#   prefix   makes the prefix (once, before the others)
#   install  a silent install, what it puts where, a silent uninstall that
#            leaves nothing behind; then the same with the sign-in choice;
#            then one in a Chinese interface language, which writes the
#            publisher's name as ZH_CN_PO translates it
#   version  a silent install, then the installed "velumo.exe --version"
set -euo pipefail
mode=$1 setup=${2:-} chinese=${3:-}
: "${WINEPREFIX:?}"
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Velumo"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Velumo.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velumo'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
log=$(mktemp)

fail() {
  echo "$*"
  exit 1
}

if [[ $mode == prefix ]]; then
  rm -rf "$WINEPREFIX"
  wineboot --init >"$log" 2>&1 </dev/null || { cat "$log"; fail "wineboot failed"; }
  wineserver --wait
  echo "wine prefix: $WINEPREFIX"
  exit 0
fi

# Wine's services start here with their output away from ours, so that
# nothing of theirs holds the pipes of this test; one server for all.
wineserver --persistent
trap 'wineserver --kill; rm -f "$log"' EXIT
wine cmd /c exit >"$log" 2>&1 </dev/null

# A registry value as reg.exe shows it ("" when there is none).
registry_value() {
  { wine reg query "$1" /v "$2" </dev/null 2>/dev/null || true; } |
    tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^  /, ""); print }'
}

# Everything on drive C: but Windows itself and the users' temporary files.
drive_listing() {
  (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort)
}

# Installing and uninstalling log Wine's own errors too: a failure then says
# what Wine met on the way. The installer speaks the interface language that
# Wine takes from LC_ALL: English unless $language says otherwise.
language=C.UTF-8
install() {
  LC_ALL=$language WINEDEBUG=-all,err+all wine "$setup" /S "$@" </dev/null >"$log" 2>&1 ||
    { cat "$log"; fail "the silent install failed: $*"; }
}

# The uninstaller that Add/Remove Programs runs copies itself out of the
# folder it removes and starts that copy without waiting for it. This does
# the same and waits for the copy, so that its work is done when it returns.
uninstall() {
  local command copy status=0
  command=$(registry_value "$uninstall_key" QuietUninstallString)
  [[ $command == '"C:\Program Files\Velumo\uninstall.exe" /S' ]] ||
    fail "Add/Remove Programs runs: $command"
  copy=$(mktemp -d -p "$drive/users")
  cp "$folder/uninstall.exe" "$copy/uninstall.exe"
  # _?= ends the command line, spaces and all, so it goes through cmd as typed.
  WINEDEBUG=-all,err+all wine cmd /c "start /wait $(winepath -w "$copy/uninstall.exe") /S _?=C:\Program Files\Velumo" \
    </dev/null >"$log" 2>&1 || status=$?
  [[ $status -eq 0 ]] || { cat "$log"; fail "the silent uninstall failed: status $status"; }
  rm -rf "$copy"
}

[[ -f $setup ]] || fail "no installer: $setup"
before=$(drive_listing)

[[ ! -e $folder ]] || fail "Velumo is installed in the prefix already"
if [[ $mode == version ]]; then
  install
  set +e
  printed=$(timeout 30 wine "$folder/velumo.exe" --version </dev/null 2>"$log" | tr -d '\r')
  status=$?
  set -e
  uninstall
  [[ $status -eq 0 && $printed == "Velumo 1.00" ]] ||
    { cat "$log"; fail "velumo.exe --version: status $status, printed \"$printed\""; }
  echo "installed velumo.exe --version: $printed"
  exit 0
fi

check_installed() {
  local file
  for file in velumo.exe sunny.jpg rain.jpg rainy.jpg snowy.jpg LICENSE.txt uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: Program Files/Velumo/$file"
  done
  [[ -f $shortcut ]] || fail "no Start-menu shortcut"
  [[ $(registry_value "$uninstall_key" DisplayName) == Velumo ]] || fail "not in Add/Remove Programs"
  [[ $(registry_value "$uninstall_key" DisplayVersion) == 1.00 ]] || fail "Add/Remove Programs shows another version"
}

# The publisher Add/Remove Programs shows, in the installer's language. In
# Chinese, reg.exe writes to a pipe in the Chinese code page, GBK.
check_publisher() {
  local expected=$1 shown
  if [[ $language == zh_CN.UTF-8 ]]; then
    shown=$(LC_ALL=$language registry_value "$uninstall_key" Publisher | iconv -f GBK -t UTF-8)
  else
    shown=$(registry_value "$uninstall_key" Publisher)
  fi
  [[ $shown == "$expected" ]] || fail "Add/Remove Programs names the publisher \"$shown\", not \"$expected\""
}

check_nothing_left() {
  local after
  after=$(drive_listing)
  [[ $after == "$before" ]] || fail "left behind on drive C: $(diff <(echo "$before") <(echo "$after") || true)"
  [[ -z $(registry_value "$uninstall_key" DisplayName) ]] || fail "still in Add/Remove Programs"
  [[ -z $(registry_value "$run_key" Velumo) ]] || fail "still started at sign-in"
}

install
check_installed
check_publisher "The Velumo developers"
[[ -z $(registry_value "$run_key" Velumo) ]] || fail "started at sign-in though not asked to"
uninstall
check_nothing_left

install /AUTOSTART
check_installed
[[ $(registry_value "$run_key" Velumo) == '"C:\Program Files\Velumo\velumo.exe"' ]] ||
  fail "sign-in starts: $(registry_value "$run_key" Velumo)"
uninstall
check_nothing_left
[[ -f $chinese ]] || fail "no Chinese catalog: $chinese"
publisher=$(msggrep --no-wrap -K -F -e "The Velumo developers" "$chinese" | sed -n 's/^msgstr "\(.*\)"$/\1/p' | tail -1)
[[ -n $publisher && $publisher != "The Velumo developers" ]] || fail "$chinese does not translate the publisher"
language=zh_CN.UTF-8
install
check_installed
check_publisher "$publisher"
uninstall
check_nothing_left
echo "installer: installs, registers and uninstalls silently, with and without the sign-in start, in English and in Chinese"
