#!/bin/sh
# The whole system on scanned answer cards instead of the reader: the card
# PDF (sheetrun --blank-card) rendered by poppler, a few filled-in pages made
# up from it by scan-pages, read by sheetrun --images --start, every card
# handed to varenta. Headless when there is no display.
#
#   sheetrun/scan_demo.sh [BIN_DIR] [COUNT]
# BIN_DIR defaults to build/default/bin (sheetrun, varenta, varenta.TXT,
# scan_card.json and scan-pages); COUNT pages, 3 by default.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/default/bin}
count=${2:-3}

demo=$root/build/demo-scans
rm -rf "$demo"
mkdir -p "$demo/install" "$demo/subjects" "$demo/work" "$demo/scans"
cp "$bin/sheetrun" "$bin/libsheetrun-scan.so" "$bin/varenta" "$bin/varenta.TXT" "$bin/scan_card.json" "$demo/install/"
printf '[Setup]\r\ndirectory=%s\r\nai=ON\r\ngraphic=OFF\r\nconnect=ON\r\n[Reader]\r\ndelaytime=0\r\n' \
  "$demo/subjects" > "$demo/install/varenta.ini"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi

"$demo/install/sheetrun" --blank-card "$demo/card.pdf"
for dpi in 150 200 300; do
  pdftoppm -r "$dpi" -gray -png -singlefile "$demo/card.pdf" "$demo/card-$dpi"
done
"$bin/scan-pages" generate --plain --card "$demo" --out "$demo/scans" --count "$count" --seed 7
rm "$demo/scans/truth.txt"

status=0
(cd "$demo/work" && "$demo/install/sheetrun" --images "$demo/scans" --start) || status=$?
echo "sheetrun ended with status $status (0: every page was read and reported)"
echo "Printable card: $demo/card.pdf; scanned pages: $demo/scans"
echo "Subject files (Shift-JIS, CR LF) in $demo/subjects:"
for answers in "$demo"/subjects/*.VRT; do
  [ -e "$answers" ] || continue
  echo "  $(basename "${answers%.VRT}"): answers .VRT, remarks .REM, raw scores .RAW, standard scores .ZSC, interpretation .AIM"
done
exit $status
