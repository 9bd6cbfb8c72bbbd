#!/usr/bin/env bash
# The raster print path against Ghostscript on the same inputs: a 10-page PDF and an A4 photo at
# 600 dpi, to PCLm and to a PCL colour family (ours: orvio-print, theirs: the pclm and pcl3
# devices), in seconds per page and peak resident memory (/usr/bin/time -v), then for each case
# ours/Ghostscript as ratios of time, output size and peak memory (below 1: ours is faster,
# smaller, leaner). Also checks that an A3 page at 600 dpi prints in under 64 MiB resident:
# memory follows the band, not the page; exits non-zero when it does not.
#
# Usage: bench/raster-print.sh [PCL_FAMILY [LASER_FAMILY]]   (families of the kit; skipped when absent)
# Builds orvio-print in build/ and writes its inputs and outputs to build/bench-print/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
work="$build/bench-print"
pcl_family=${1:-}
laser_family=${2:-}
limit_kib=$((64 * 1024))

cmake --build "$build" --target orvio-print >/dev/null
print="$build/bin/orvio-print"
mkdir -p "$work"
[ -f "$work/document.pdf" ] || python3 "$root/bench/make-print-inputs.py" "$work"

# run NAME PAGES OUTPUT COMMAND...: one line of the table; sets $rss_kib, $wall_s and $size_b.
run() {
  local name=$1 pages=$2 output=$3
  shift 3
  local log="$work/time.log"
  rm -f "$output"
  if ! /usr/bin/time -v "$@" >/dev/null 2>"$log"; then
    printf '%-44s failed: %s\n' "$name" "$(grep -v '^\s' "$log" | tail -1)"
    rss_kib=0 wall_s=0 size_b=0
    return
  fi
  local wall rss
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s }' "$log")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$log")
  rss_kib=$rss wall_s=$wall size_b=$(stat -c %s "$output" 2>/dev/null || echo 0)
  local note=""
  # A job with almost no bytes printed nothing: its time is not comparable.
  [ "$(stat -c %s "$output" 2>/dev/null || echo 0)" -ge 1024 ] || note="  (empty output: not comparable)"
  printf '%-44s %3d pages %8.2f s %7.2f s/page %8.1f MiB%s\n' "$name" "$pages" "$wall" \
    "$(echo "$wall / $pages" | bc -l)" "$(echo "$rss / 1024" | bc -l)" "$note"
}

# ratio NAME: ours (the run before last) over theirs (the last run) for time, size and memory.
ratios=()
keep() { kept_wall=$wall_s kept_size=$size_b kept_rss=$rss_kib; }
ratio() {
  local name=$1
  if [ "$kept_rss" -eq 0 ] || [ "$rss_kib" -eq 0 ] || [ "$kept_size" -lt 1024 ] || [ "$size_b" -lt 1024 ]; then
    ratios+=("$(printf '%-44s not comparable (a run failed or printed nothing)' "$name")")
    return
  fi
  ratios+=("$(printf '%-44s time %5.2f  size %5.2f  memory %5.2f' "$name" \
    "$(echo "$kept_wall / $wall_s" | bc -l)" "$(echo "$kept_size / $size_b" | bc -l)" \
    "$(echo "$kept_rss / $rss_kib" | bc -l)")")
}
gs_run=(gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -sPAPERSIZE=a4)
# The pcl3 device prints grey unless told otherwise; the families print colour, so it prints
# cyan, magenta, yellow and black too (the cheaper of its two four-ink models).
pcl3=(-sDEVICE=pcl3 -sColourModel=CMY+K)

# gs_pcl3_pages PAGES OUTPUT INPUT: Ghostscript's pcl3 device writes the later pages of a run of
# several empty (and keeps only the last in the file), so each page is a run of its own, the pages
# joined in OUTPUT; the time of the extra start-ups, measured once, is taken off.
gs_pcl3_pages() {
  local pages=$1 output=$2 input=$3
  local startup
  /usr/bin/time -f %e -o "$work/startup.time" "${gs_run[@]}" "${pcl3[@]}" -o /dev/null -c quit >/dev/null 2>&1
  startup=$(tail -1 "$work/startup.time")
  run "gs pcl3, $pages-page PDF (a run a page)" "$pages" "$output" bash -c '
    pages=$1 output=$2 input=$3
    shift 3
    : >"$output"
    for page in $(seq 1 "$pages"); do
      "$@" -dFirstPage="$page" -dLastPage="$page" -o "$output.page" "$input" || exit 1
      cat "$output.page" >>"$output"
    done
    rm -f "$output.page"' _ "$pages" "$output" "$input" "${gs_run[@]}" "${pcl3[@]}"
  if [ "$rss_kib" -ne 0 ]; then
    wall_s=$(echo "$wall_s - ($pages - 1) * $startup" | bc -l)
    printf '%-44s %3d pages %8.2f s  (start-up of %.2f s taken off %d times)\n' "" "$pages" "$wall_s" "$startup" $((pages - 1))
  fi
}

echo "== A4 at 600 dpi"
run "orvio-print PCLm, 10-page PDF" 10 "$work/ours-doc.pclm" "$print" --quiet --family PCLm --paper iso-a4 --output "$work/ours-doc.pclm" "$work/document.pdf"
keep
run "gs pclm, 10-page PDF" 10 "$work/gs-doc.pclm" "${gs_run[@]}" -sDEVICE=pclm -o "$work/gs-doc.pclm" "$work/document.pdf"
ratio "PCLm, 10-page PDF"
run "orvio-print PCLm, A4 photo (PNG)" 1 "$work/ours-photo.pclm" "$print" --quiet --family PCLm --paper iso-a4 --output "$work/ours-photo.pclm" "$work/photo.png"
keep
run "gs pclm, A4 photo (PDF)" 1 "$work/gs-photo.pclm" "${gs_run[@]}" -sDEVICE=pclm -o "$work/gs-photo.pclm" "$work/photo.pdf"
ratio "PCLm, A4 photo"
families=()
[ -z "$pcl_family" ] || families+=("$pcl_family")
[ -z "$laser_family" ] || families+=("$laser_family")
for family in "${families[@]}"; do
  run "orvio-print $family, 10-page PDF" 10 "$work/ours-doc.pcl" "$print" --quiet --family "$family" --paper iso-a4 --output "$work/ours-doc.pcl" "$work/document.pdf"
  keep
  gs_pcl3_pages 10 "$work/gs-doc.pcl" "$work/document.pdf"
  ratio "$family / pcl3, 10-page PDF"
  run "orvio-print $family, A4 photo (PNG)" 1 "$work/ours-photo.pcl" "$print" --quiet --family "$family" --paper iso-a4 --output "$work/ours-photo.pcl" "$work/photo.png"
  keep
  run "gs pcl3, A4 photo (PDF)" 1 "$work/gs-photo.pcl" "${gs_run[@]}" "${pcl3[@]}" -o "$work/gs-photo.pcl" "$work/photo.pdf"
  ratio "$family / pcl3, A4 photo"
done
[ -n "$pcl_family" ] || echo "(no PCL family given: the pcl3 comparison is skipped; pass one as the first argument)"

echo "== ours / Ghostscript (time, output size, peak memory)"
printf '%s\n' "${ratios[@]}"

echo "== A3 at 600 dpi, peak memory (limit 64 MiB)"
run "orvio-print PCLm, A3 page" 1 "$work/ours-a3.pclm" "$print" --quiet --family PCLm --paper iso-a3 --pages 1 --output "$work/ours-a3.pclm" "$work/document.pdf"
if [ "$rss_kib" -eq 0 ] || [ "$rss_kib" -gt "$limit_kib" ]; then
  echo "FAIL: an A3 page took ${rss_kib} KiB resident (limit ${limit_kib} KiB)"
  exit 1
fi
echo "ok: an A3 page took ${rss_kib} KiB resident (limit ${limit_kib} KiB)"
