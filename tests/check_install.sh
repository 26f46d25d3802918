#!/usr/bin/env bash
# check_install.sh BUILD-DIR: installs into a scratch prefix and checks what
# lands there; the launcher on PATH must start the installed program.
set -euo pipefail
# The program's lines below are compared in English, whatever the caller's locale.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/velumo bin/velumo-demo-site libexec/velumo/velumo \
            libexec/velumo/sunny.jpg libexec/velumo/rain.jpg libexec/velumo/rainy.jpg libexec/velumo/snowy.jpg \
            share/applications/velumo.desktop share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/velumo.png \
            share/man/man1/velumo.1.gz share/man/zh_CN/man1/velumo.1.gz \
            share/locale/zh_CN/LC_MESSAGES/velumo.mo share/metainfo/org.example.velumo.metainfo.xml share/doc/velumo/copyright; do
  [[ -e $prefix/$file ]] || { echo "missing after install: $file"; exit 1; }
done
grep -qx 'Exec=velumo' "$prefix/share/applications/velumo.desktop" || { echo "desktop entry does not start velumo"; exit 1; }

# Through a link elsewhere on PATH, as packagers do, the launcher still finds the program.
mkdir "$prefix/elsewhere"
ln -s "$prefix/bin/velumo" "$prefix/elsewhere/velumo"
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 PATH="$prefix/elsewhere:$PATH" velumo 2>&1)
status=$?
set -e
# That one line only: the buses are looked at once there is a display.
[[ $status -ne 0 && $message == "velumo: cannot open a display"* && $message != *$'\n'* ]] || {
  echo "the launcher did not start the installed program: status $status: $message"; exit 1; }
# The installed program finds its catalog: under a Chinese locale it speaks Chinese.
set +e
message=$(env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 LANG=zh_CN.UTF-8 PATH="$prefix/elsewhere:$PATH" velumo 2>&1)
status=$?
set -e
[[ $status -ne 0 && $message == "velumo: 无法打开显示器：已尝试 X11（未设置 DISPLAY）" ]] || {
  echo "the installed program did not speak Chinese under zh_CN: status $status: $message"; exit 1; }
# The launcher hands its arguments on.
version=$(env -u DISPLAY PATH="$prefix/elsewhere:$PATH" velumo --version)
[[ $version == "Velumo 1.00" ]] || { echo "the launcher did not hand on --version: $version"; exit 1; }
echo "install layout and launcher: ok"
