#!/usr/bin/env bash
# check_deb.sh DEB ASSETS-DIR RELEASE APP-ID PO-DIR: the Debian package holds
# what the program needs where Debian expects it, and its control data is
# right.
set -euo pipefail
# The program's lines below are compared in English, whatever the caller's locale.
export LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
deb=$1 assets=$2 release=$3 app_id=$4 po=$5
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}
[[ -f $deb ]] || { echo "no package: $deb"; exit 1; }
dpkg-deb -x "$deb" "$root"
field() { dpkg-deb -f "$deb" "$1"; }

# Control data. Depends is what dpkg-shlibdeps finds in the binaries.
[[ $(field Package) == velumo ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$release-1" ]] || fail "Version: $(field Version)"
[[ $(field Architecture) == amd64 ]] || fail "Architecture: $(field Architecture)"
work=$(mktemp -d)
trap 'rm -rf "$root" "$work"' EXIT
shlibdeps=$(cd "$work" && mkdir debian && touch debian/control &&
  dpkg-shlibdeps -O -e "$root/usr/libexec/velumo/velumo" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n $shlibdeps && $(field Depends) == "$shlibdeps" ]] ||
  fail "Depends: $(field Depends); the binaries need: $shlibdeps"
depends=", $(field Depends),"
for library in libgtk-3-0 libwebkit2gtk-4.1-0 libx11-6 libc6; do
  [[ $depends =~ ,\ ${library}[\ ,] ]] || fail "Depends lacks $library"
done
recommends=$(field Recommends)
for package in gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav fonts-noto-cjk dbus-daemon; do
  [[ $recommends == *"$package"* ]] || fail "Recommends lacks $package"
done
[[ -z $(field Depends | grep -E 'gstreamer1.0-plugins|fonts-noto' || true) ]] || fail "codecs or font in Depends"

# Files: the program, its pictures, the launcher, the desktop entry, the
# metainfo, the icons, the manual pages, the catalog of each language and
# the documentation; no demo site.
expected=(usr/bin/velumo usr/libexec/velumo/velumo usr/share/applications/velumo.desktop
  "usr/share/metainfo/$app_id.metainfo.xml" usr/share/man/man1/velumo.1.gz usr/share/man/zh_CN/man1/velumo.1.gz
  usr/share/doc/velumo/copyright usr/share/doc/velumo/changelog.Debian.gz usr/share/lintian/overrides/velumo)
for picture in sunny rain rainy snowy; do
  expected+=("usr/libexec/velumo/$picture.jpg")
  cmp -s "$root/usr/libexec/velumo/$picture.jpg" "$assets/$picture.jpg" || fail "$picture.jpg differs from assets/"
done
languages=$(grep -E '^[A-Za-z_@]+$' "$po/LINGUAS")
for language in $languages; do
  expected+=("usr/share/locale/$language/LC_MESSAGES/velumo.mo")
done
for size in 16 24 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/velumo.png
  expected+=("$icon")
  cmp -s "$root/$icon" "$assets/velumo-$size.png" || fail "$icon is not assets/velumo-$size.png"
done
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $actual == "$wanted" ]] || fail "files differ from the expected list:
$(diff <(echo "$wanted") <(echo "$actual") || true)"
[[ -x $root/usr/bin/velumo && -x $root/usr/libexec/velumo/velumo ]] || fail "the program is not executable"
file "$root/usr/libexec/velumo/velumo" | grep -q ', stripped' || fail "the program is not stripped"

# The manual page covers what Velumo takes and gives.
manual=$(zcat "$root/usr/share/man/man1/velumo.1.gz")
for part in '.SH OPTIONS' '.SH FILES' '.SH ENVIRONMENT' '.SH "EXIT STATUS"\|.SH EXIT STATUS' \
  'weather\\-host' 'radio\\-host' 'autostart' 'help' 'version' 'velumo.conf' 'XDG_CONFIG_HOME' \
  'XDG_RUNTIME_DIR'; do
  grep -q -e "$part" <<<"$manual" || fail "the manual page lacks $part"
done

# The English manual page names the options --help lists; the Chinese one
# names every option and variable the English one does, and its sections are
# in Chinese.
options() { sed 's/\\-/-/g' | grep -oE -- '--[a-z-]+' | sort -u; }
help_options=$("$root/usr/bin/velumo" --help | head -1 | options)
[[ $(options <<<"$manual") == "$help_options" ]] || fail "the manual page's options are not those of --help:
$(diff <(echo "$help_options") <(options <<<"$manual") || true)"
chinese_manual=$(zcat "$root/usr/share/man/zh_CN/man1/velumo.1.gz")
names() { sed 's/\\-/-/g' | grep -oE -- '--[a-z-]+|\<[A-Z]+_[A-Z_]+\>' | sort -u; }
[[ $(names <<<"$chinese_manual") == "$(names <<<"$manual")" ]] || fail "the Chinese manual page names other options:
$(diff <(names <<<"$manual") <(names <<<"$chinese_manual") || true)"
for part in '.SH 名称' '.SH 选项' '.SH 文件' '.SH 环境' '.SH 退出状态'; do
  grep -q -e "$part" <<<"$chinese_manual" || fail "the Chinese manual page lacks $part"
done

# Each language's catalog holds po/LANG.po's translations, and the desktop
# entry and the metainfo carry the same ones: Name[zh_CN]=, Comment[zh_CN]=
# and the Chinese summary, as gettext finds them in the packaged catalog.
for language in $languages; do
  msgfmt -o "$work/$language.mo" "$po/$language.po"
  [[ $(msgunfmt "$root/usr/share/locale/$language/LC_MESSAGES/velumo.mo") == "$(msgunfmt "$work/$language.mo")" ]] ||
    fail "the packaged $language catalog is not po/$language.po"
done
in_chinese() { TEXTDOMAINDIR=$root/usr/share/locale LANGUAGE=zh_CN LC_ALL=zh_CN.UTF-8 gettext velumo "$1"; }
entry=$root/usr/share/applications/velumo.desktop
for key in Name Comment GenericName Keywords; do
  english=$(sed -n "s/^$key=//p" "$entry")
  chinese=$(sed -n "s/^$key\[zh_CN\]=//p" "$entry")
  [[ -n $chinese && $chinese == "$(in_chinese "$english")" ]] ||
    fail "the desktop entry's $key[zh_CN] is '$chinese', the catalog's translation of '$english' is '$(in_chinese "$english")'"
done
comment=$(sed -n 's/^Comment=//p' "$entry")
[[ $(in_chinese "$comment") != "$comment" ]] || fail "the catalog has no Chinese for the desktop entry's comment"
# The packaged program finds the packaged catalog: under zh_CN its usage line
# is the catalog's.
usage=$("$root/usr/bin/velumo" --help | head -1)
chinese_usage=$(LANG=zh_CN.UTF-8 "$root/usr/bin/velumo" --help | head -1)
pattern=$(in_chinese 'usage: {0}')
[[ $pattern != 'usage: {0}' && $chinese_usage == "${pattern/'{0}'/${usage#usage: }}" ]] ||
  fail "under zh_CN the packaged program's usage line is: $chinese_usage"
# text_of TAG [ATTRIBUTES]: the text of the metainfo's first one-line <TAG ATTRIBUTES>.
text_of() { sed -n "s|^ *<$1${2:+ $2}>\\(.*\\)</$1>\$|\\1|p" "$metainfo" | head -1; }
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
summary=$(text_of summary)
[[ -n $summary && $(text_of summary 'xml:lang="zh_CN"') == "$(in_chinese "$summary")" ]] ||
  fail "the metainfo's Chinese summary is '$(text_of summary 'xml:lang="zh_CN"')'"
[[ $(grep -c '<p>' "$metainfo") == $(grep -c '<p xml:lang="zh_CN">' "$metainfo") ]] ||
  fail "the metainfo's paragraphs are not all in Chinese too"

# The licence is named in the copyright file and the metainfo.
copyright=$root/usr/share/doc/velumo/copyright
grep -qx 'License: MIT' "$copyright" || fail "the copyright file names no MIT licence"
grep -q 'Permission is hereby granted' "$copyright" || fail "the copyright file lacks the licence text"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
grep -q "<release version=\"$release\"" "$metainfo" || fail "the metainfo has no release $release"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no screenshot"
grep -q '<description>' "$metainfo" || fail "the metainfo has no description"
zcat "$root/usr/share/doc/velumo/changelog.Debian.gz" | head -1 | grep -q "^velumo ($release-1)" ||
  fail "the changelog does not start with $release-1"

# The launcher starts the packaged program, which needs a display.
message=$(env -u DISPLAY -u WAYLAND_DISPLAY GDK_BACKEND=x11 "$root/usr/bin/velumo" 2>&1) && fail "started without a display"
[[ $message == "velumo: cannot open a display"* ]] || fail "the launcher did not start the program: $message"

((status == 0)) && echo "deb: files and control data as expected"
exit $status
