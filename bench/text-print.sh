#!/usr/bin/env bash
# Text documents and a photo to PCLm at 600 dpi on A4: orvio-print beside Ghostscript's pclm
# device, the two run in turns (ours, theirs, ours, theirs, ...) on the same processors, so that a
# machine whose speed drifts moves both alike. For every input and processor set it prints the
# median of each side's wall time, CPU time (user + system), peak resident memory and output
# bytes (MiB), then the median of the pair-by-pair ratios ours/Ghostscript (below 1: ours is faster,
# cheaper, leaner or smaller). Every PCLm written by orvio-print is checked with qpdf --check, and
# its pages of a text document with check-printed-pages.py: they read upright and fill the sheet,
# a landscape page turned onto it.
#
# Inputs: the manuals and the photo of make-print-inputs.py, and real text manuals that Debian
# ships under /usr/share/doc when they are installed (Letter and odd sizes, fitted to A4 by both).
# Landscape documents: the generated A4 landscape manual, and portrait manuals turned by their
# /Rotate key (qpdf --rotate=+90), which both turn onto the portrait sheet.
#
# Usage: bench/text-print.sh [-n PAIRS] [-c CPUS]... [-o ORVIO_PRINT] [PDF ...]
#   -n PAIRS   runs of each side per case (default 3)
#   -c CPUS    a processor list for taskset; repeat for several sets (default: 0,1 and all)
#   -o PATH    the orvio-print to measure (default: build/bin/orvio-print, built first)
#   PDF ...    the text documents (default: the generated manuals and the Debian manuals found)
# Writes its inputs and outputs to build/bench-text/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
work="$build/bench-text"
pairs=3
cpu_sets=()
print=""
while getopts "n:c:o:" option; do
  case $option in
    n) pairs=$OPTARG ;;
    c) cpu_sets+=("$OPTARG") ;;
    o) print=$OPTARG ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ ${#cpu_sets[@]} -gt 0 ] || cpu_sets=(0,1 "0-$(($(nproc) - 1))")
if [ -z "$print" ]; then
  cmake --build "$build" --target orvio-print >/dev/null
  print="$build/bin/orvio-print"
fi
for tool in gs qpdf pdftoppm pdfinfo taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
mkdir -p "$work"
[ -f "$work/manual-landscape.pdf" ] || python3 "$root/bench/make-print-inputs.py" "$work"

# The text documents: given, or the generated manuals and the Debian manuals of 10 to 40 pages.
documents=("$@")
if [ ${#documents[@]} -eq 0 ]; then
  documents=("$work/manual-letter.pdf" "$work/manual-odd.pdf")
  for shipped in /usr/share/doc/libtasn1-doc/libtasn1.pdf /usr/share/doc/zlib1g-dev/crc-doc.1.0.pdf.gz \
    /usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf; do
    [ -f "$shipped" ] || continue
    name=$(basename "$shipped" .gz)
    case $shipped in
      *.gz) [ -f "$work/$name" ] || gzip -dc "$shipped" >"$work/$name" ;;
      *) cp -f "$shipped" "$work/$name" ;;
    esac
    documents+=("$work/$name")
  done
  # Landscape pages: wide ones, and portrait ones turned by their /Rotate key.
  documents+=("$work/manual-landscape.pdf")
  for portrait in "$work/manual-letter.pdf" "$work/libtasn1.pdf"; do
    [ -f "$portrait" ] || continue
    turned="$work/$(basename "$portrait" .pdf)-rotated.pdf"
    [ -f "$turned" ] || qpdf --rotate=+90 "$portrait" "$turned"
    documents+=("$turned")
  done
fi

# measure OUTPUT CPUS COMMAND...: one run; prints "wall cpu peak_kib bytes" (zeros when it failed).
measure() {
  local output=$1 cpus=$2
  shift 2
  local log="$work/time.log"
  rm -f "$output"
  if ! taskset -c "$cpus" /usr/bin/time -v "$@" >/dev/null 2>"$log"; then
    echo "0 0 0 0"
    return
  fi
  awk -F': ' -v bytes="$(stat -c %s "$output" 2>/dev/null || echo 0)" '
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i] }
    /User time \(seconds\)/ { u = $2 }
    /System time \(seconds\)/ { s = $2 }
    /Maximum resident set size/ { m = $2 }
    END { printf "%.2f %.2f %d %d\n", w, u + s, m, bytes }' "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.4f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

gs_pclm=(gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sPAPERSIZE=a4 -dFIXEDMEDIA -dPDFFitPage -sDEVICE=pclm)
failed=0

# compare NAME CPUS INPUT_OURS INPUT_THEIRS [text]: the pairs of one case and its table line; a
# text document's pages are checked to read upright and fill the sheet.
compare() {
  local name=$1 cpus=$2 ours_in=$3 theirs_in=$4 kind=${5:-}
  local ours_out="$work/ours.pclm" theirs_out="$work/gs.pclm"
  local rows="$work/pairs.txt"
  : >"$rows"
  for _ in $(seq 1 "$pairs"); do
    read -r ow oc om ob < <(measure "$ours_out" "$cpus" "$print" --quiet --family PCLm --paper iso-a4 --fit \
      --output "$ours_out" "$ours_in")
    read -r tw tc tm tb < <(measure "$theirs_out" "$cpus" "${gs_pclm[@]}" -o "$theirs_out" "$theirs_in")
    echo "$ow $oc $om $ob $tw $tc $tm $tb" >>"$rows"
  done
  if awk '$3 == 0 || $7 == 0 || $4 < 1024 || $8 < 1024 { bad = 1 } END { exit !bad }' "$rows"; then
    printf '%-26s %-6s a run failed or printed nothing\n' "$name" "$cpus"
    failed=1
    return
  fi
  if ! qpdf --check "$ours_out" >"$work/qpdf.log" 2>&1; then
    printf '%-26s %-6s qpdf --check refused our PCLm (see %s)\n' "$name" "$cpus" "$work/qpdf.log"
    failed=1
  fi
  if [ "$kind" = text ] \
    && ! python3 "$root/bench/check-printed-pages.py" "$ours_out" "$ours_in" >"$work/pages.log" 2>&1; then
    printf '%-26s %-6s our pages do not read upright and fill the sheet: %s\n' "$name" "$cpus" \
      "$(head -1 "$work/pages.log")"
    failed=1
  fi
  local pages
  pages=$(awk '/^\/Count/ { print $2; exit }' "$ours_out")
  col() { awk -v c="$1" '{ print $c }' "$rows" | median; }
  ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$rows" | median; }
  printf '%-26s %-6s %3s | %7.2f %7.2f %6.1f %6.2f | %7.2f %7.2f %6.1f %6.2f | %5.2f %5.2f %5.2f %5.2f\n' \
    "$name" "$cpus" "$pages" \
    "$(col 1)" "$(col 2)" "$(echo "$(col 3) / 1024" | bc -l)" "$(echo "$(col 4) / 1048576" | bc -l)" \
    "$(col 5)" "$(col 6)" "$(echo "$(col 7) / 1024" | bc -l)" "$(echo "$(col 8) / 1048576" | bc -l)" \
    "$(ratio 1 5)" "$(ratio 2 6)" "$(ratio 3 7)" "$(ratio 4 8)"
}

echo "== PCLm at 600 dpi on A4, $pairs pairs a case, medians (ours: $print)"
printf '%-26s %-6s %3s | %-30s | %-30s | %s\n' "input" "cpus" "pp" "ours: wall s, cpu s, peak MiB, out MiB" \
  "Ghostscript: wall, cpu, peak, out" "ours/Ghostscript: wall cpu peak bytes"
for cpus in "${cpu_sets[@]}"; do
  for document in "${documents[@]}"; do
    compare "$(basename "$document")" "$cpus" "$document" "$document" text
  done
  compare "photo (PNG / PDF)" "$cpus" "$work/photo.png" "$work/photo.pdf"
done
exit $failed
