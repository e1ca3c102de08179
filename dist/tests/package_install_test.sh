#!/bin/sh
# The Debian package as an examiner's machine gets it: built with CPack from
# the build tree, checked by lintian (no errors), its desktop entries and
# metainfo validated, unpacked with dpkg-deb into a temporary root that is
# then made read-only, and run from there by an ordinary user (uid 65534
# when this runs as root, else the user running it) with a fresh HOME: an
# unattended hand-off run of varenta, an export of its subject and the
# printable card of sheetrun must work, the settings must appear in ~/.config/varenta/, and nothing may be
# written into the unpacked tree.
#
#   package_install_test.sh BUILD_DIR
#
# Exit status 77 (skipped) only when a tool the test needs is missing
# (scripts/install-deps installs them all).
set -eu
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

tmp=$(mktemp -d -t varenta-package-XXXXXX)
cleanup() {
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT INT TERM
chmod 0755 "$tmp"

# The package, from what the build made (cpack installs, it does not build).
cpack --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/package/varenta_*_amd64.deb)
echo "package: $(basename "$deb")"

# lintian: no error (the warnings left are listed in the README).
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

mkdir "$tmp/root"
dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || fail "metainfo"
for f in usr/bin/varenta usr/bin/sheetrun usr/bin/varenta-export usr/share/varenta/varenta.TXT \
         usr/share/varenta/varenta.ini usr/share/varenta/scan_card.json usr/share/varenta/help/varenta.html usr/include/marklink.h \
         usr/share/man/man1/varenta.1.gz usr/share/icons/hicolor/scalable/apps/org.varenta.Varenta.svg \
         usr/lib/udev/rules.d/60-varenta-marklink.rules; do
  [ -e "$root/$f" ] || fail "the package has no /$f"
done
ls "$root"/usr/lib/*/libmarklink.so.1 "$root"/usr/lib/libmarklink.so.1 2>/dev/null | grep -q . ||
  fail "the package has no libmarklink.so.1"

chmod -R a-w "$root"
listing() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | sort); }
listing >"$tmp/before"

# The ordinary user, the fresh HOME, the data and working directories.
if [ "$(id -u)" -eq 0 ]; then
  as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
  owner=65534:65534
else
  as_user() { "$@"; }
  owner=$(id -u):$(id -g)
fi
home=$tmp/home
data=$tmp/data
work=$tmp/work
mkdir "$home" "$data" "$work"
cp "$source_dir/data/sample/sample01.VRT" "$source_dir/data/sample/sample01.REM" "$data/"
printf '%s\r\n1\r\n' "$data/sample01" >"$work/CARD.\$\$\$"
chown -R "$owner" "$home" "$data" "$work"
chmod 0600 "$data"/* "$work"/*

run() {  # a program of the unpacked tree as the user, in $work, with a clean environment
  (cd "$work" && as_user env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
     QT_QPA_PLATFORM=offscreen VARENTA_UNATTENDED=1 VARENTA_SKIP_PRINT_QUEUE=1 \
     timeout -k 5 120 "$@")
}

version=$(run "$root/usr/bin/varenta" --version) || fail "varenta --version"
echo "$version" | grep -q '^varenta [0-9]' || fail "varenta --version printed: $version"
run "$root/usr/bin/sheetrun" --version | grep -q '^sheetrun [0-9]' || fail "sheetrun --version"

# The unattended hand-off: varenta scores and reports the subject named in
# CARD.$$$ and deletes the hand-off file. No print job is asked for
# (VARENTA_SKIP_PRINT_QUEUE), so the run ends with 3: the report made, kept
# only as its PDF.
status=0
run "$root/usr/bin/varenta" >"$tmp/varenta.out" 2>&1 || status=$?
[ "$status" -eq 3 ] || { cat "$tmp/varenta.out"; fail "the hand-off run ended with status $status"; }
[ -s "$data/sample01.pdf" ] || fail "the hand-off run kept no sample01.pdf"
[ ! -e "$work/CARD.\$\$\$" ] || fail "the hand-off file is still there"
for suffix in RAW ZSC AIM; do
  [ -s "$data/sample01.$suffix" ] || fail "the hand-off run wrote no sample01.$suffix"
done
[ -f "$home/.config/varenta/varenta.ini" ] || fail "no ~/.config/varenta/varenta.ini"
grep -q '^\[Setup\]' "$home/.config/varenta/varenta.ini" ||
  fail "~/.config/varenta/varenta.ini is not made from the shipped default"

# sheetrun finds the card geometry in share/varenta and libmarklink in lib
# of the unpacked tree: the printable card.
run "$root/usr/bin/sheetrun" --blank-card "$home/card.pdf" >"$tmp/sheetrun.out" 2>&1 ||
  { cat "$tmp/sheetrun.out"; fail "sheetrun --blank-card"; }
[ -s "$home/card.pdf" ] || fail "sheetrun wrote no card"

# The export of the subject.
status=0
run "$root/usr/bin/varenta-export" -o "$tmp/home/table.csv" "$data" >"$tmp/export.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/export.out"; fail "the export ended with status $status"; }
grep -q sample01 "$tmp/home/table.csv" || fail "the export table has no sample01"

listing >"$tmp/after"
diff "$tmp/before" "$tmp/after" || fail "the unpacked tree changed"
echo "package installs and runs read-only as an ordinary user"
