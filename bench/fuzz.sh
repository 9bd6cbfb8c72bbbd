#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# over every library they reach) and runs one or all of them from their seed corpus. Prints for
# each the inputs run, inputs per second, final coverage and any crash, hang or leak with the
# file that reproduces it.
#
# Usage: bench/fuzz.sh [TARGET|all] [SECONDS]
#   TARGET   one of the targets below (default: all, one after the other)
#   SECONDS  how long each target runs (default 60)
# Environment:
#   ORVIO_FUZZ_BUILD  the build folder (default ~/.cache/orvio-fuzz/<source folder name>); never
#                     the source tree's build/
#   FUZZ_RSS_MB       memory limit of a run in megabytes (default 2048)
#   FUZZ_ARGS         more libFuzzer arguments
#   FUZZ_NO_BUILD=1   run what is built, without building first
#   FUZZ_BUILD_JOBS   compile jobs of the build (default 3)
#   FUZZ_NO_DICT=1    run without the targets' dictionaries
# A reproducer runs on its own with: <build>/bin/<target> <file>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVIO_FUZZ_BUILD:-${XDG_CACHE_HOME:-$HOME/.cache}/orvio-fuzz/$(basename "$root")}
case "$build" in
"$root"/build | "$root"/build/*)
  echo "fuzz.sh: the fuzz build needs a folder of its own, not $build" >&2
  exit 2
  ;;
esac
target=${1:-all}
seconds=${2:-60}
rss=${FUZZ_RSS_MB:-2048}

# Target, seed corpus folder under tests/fuzz/corpus, longest input. A dictionary of the input's
# words, tests/fuzz/dict/<corpus folder>.dict, is used where there is one.
targets=(
  "ipp_decoder_fuzzer ipp 4096"
  "snmp_ber_fuzzer snmp_ber 1024"
  "trak_device_id_fuzzer trak_device_id_fuzzer 1024"
  "trak_status_reply_fuzzer trak_status_reply 1024"
  "txt_record_fuzzer txt_record 2048"
  "ndx_xml_fuzzer ndx_xml 16384"
  "keyed_archive_fuzzer keyed_archive 8192"
  "property_list_fuzzer property_list 8192"
  "url_host_fuzzer url_host 1024"
  "image_file_fuzzer image_file 32768"
  "pdf_fuzzer pdf 32768"
  "saved_page_fuzzer saved_page 8192"
  "HalvardFuzzer halvard 4096"
  "imap_response_fuzzer imap_response 8192"
  "imap_session_fuzzer imap_session 16384"
  "mime_message_fuzzer mime_message 16384"
  "thrift_note_store_fuzzer thrift_note_store 16384"
  "storage_json_fuzzer storage_json 8192"
  "cloud_print_xml_fuzzer cloud_print_xml 16384"
  "print_location_xml_fuzzer print_location_xml 16384"
  "oauth_answer_fuzzer oauth_answer 4096"
  "social_graph_json_fuzzer social_graph_json 8192"
  "open_url_fuzzer open_url 4096"
  "open_url_handler_fuzzer open_url_handler 4096"
  "http_exchange_fuzzer http_exchange 8192"
  "snmp_status_fuzzer snmp_status 2048"
  "photo_metadata_fuzzer photo_metadata 16384"
  "pop3_session_fuzzer pop3_session 8192"
  "sdk_executor_fuzzer sdk_executor 16384"
)

names=()
for entry in "${targets[@]}"; do
  names+=("${entry%% *}")
done
if [ "$target" = all ]; then
  chosen=("${names[@]}")
else
  found=no
  for name in "${names[@]}"; do
    [ "$name" = "$target" ] && found=yes
  done
  if [ "$found" = no ]; then
    echo "fuzz.sh: unknown target $target; one of: ${names[*]}" >&2
    exit 2
  fi
  chosen=("$target")
fi

# Configure once (clang, fuzz instrumentation, line tables for readable stacks); build only the
# fuzz targets and what they link.
if [ -n "${FUZZ_NO_BUILD:-}" ]; then
  :
elif [ ! -f "$build/build.ninja" ]; then
  mkdir -p "$build"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DORVIO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
    >"$build/configure.log" || { cat "$build/configure.log" >&2; exit 1; }
fi
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  ninja -C "$build" -j"${FUZZ_BUILD_JOBS:-3}" "${chosen[@]}"
fi

# UndefinedBehaviorSanitizer findings stop the run like a crash does.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export QT_QPA_PLATFORM=offscreen
# Targets write each input (and what they decode from it) to files: a memory-backed folder keeps
# the disk and its flushes out of the measured rate.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  TMPDIR=$(mktemp -d /dev/shm/orvio-fuzz-XXXXXX)
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi

summary=()
status=0
for name in "${chosen[@]}"; do
  for entry in "${targets[@]}"; do
    [ "${entry%% *}" = "$name" ] || continue
    read -r _ seeds maxlen <<<"$entry"
  done
  # New inputs go to a working corpus in the build folder; the seeds stay as they are.
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/logs/$name.log"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  dictionary=()
  if [ -z "${FUZZ_NO_DICT:-}" ] && [ -f "$root/tests/fuzz/dict/$seeds.dict" ]; then
    dictionary=(-dict="$root/tests/fuzz/dict/$seeds.dict")
  fi
  echo "== $name: $seconds s from tests/fuzz/corpus/$seeds${dictionary:+ with its dictionary} (log: $log)"
  set +e
  "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$rss" -malloc_limit_mb="$rss" \
    -max_len="$maxlen" -print_final_stats=1 -artifact_prefix="$artifacts/" "${dictionary[@]}" ${FUZZ_ARGS:-} \
    "$corpus" "$root/tests/fuzz/corpus/$seeds" >"$log" 2>&1
  result=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  coverage=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
  if [ "$result" -eq 0 ]; then
    outcome="no crash, no hang, no leak"
  else
    status=1
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    kind=$(grep -oE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)[^(]*|runtime error: .*|Timeout|out-of-memory' "$log" | head -1)
    outcome="FOUND: ${kind:-exit $result}; reproducer: ${reproducer:-none} (run: $build/bin/$name ${reproducer:-})"
    grep -E 'ERROR:|runtime error:|SUMMARY:|^    #[0-9]+ ' "$log" | head -30
  fi
  line="$name: ${runs:-?} inputs, ${rate:-?}/s, ${coverage:-cov: ?}; $outcome"
  echo "$line"
  summary+=("$line")
done

echo
echo "== Summary"
printf '%s\n' "${summary[@]}"
exit $status
