#!/usr/bin/env bash
# URL loading (platform::URLConnection, driven by bench/http-fetch.cpp) against the curl program,
# both fetching from a local nginx over https (a throw-away authority made with openssl), each a
# whole process pinned to two cores (taskset -c 0,1), timed by /usr/bin/time over several runs:
#   - 200 small GETs one after another to one host (curl is given all 200 in one command line, so
#     it keeps its connection; start-up included on both sides): target ours/curl <= 1.5
#   - 50 small GETs through a relay that adds 20 ms to every round trip (bench/tcp-delay-relay.py,
#     10 ms each way): target <= 1.2
#   - one 200 MiB download: target <= 1.5, and our peak resident memory under 64 MiB
#   - ours alone, one 64 MiB download whose reader turns a nested event loop for 3 s on the first
#     piece of the body, over HTTP/2 and over HTTP/1.1 (a second port of the server without
#     HTTP/2): how far our resident memory rises from just before the download to its peak
#     (http-fetch --peak-growth), beside that of the same download read at once. While the reader
#     is behind, the transfer is paused and the server held back, so the two stay near each other
#     (what is buffered is 256 KiB; the socket's buffers are the kernel's).
#   - ours alone, two 64 MiB downloads at once over HTTP/2 on one thread: the second starts when
#     the first's body begins and is read at once while the first's reader turns the nested loop
#     for 3 s (http-fetch --together): the same rise of resident memory, beside that of both read
#     at once, and how long the second took. Were they streams of one connection, the paused
#     one's data would pile up in the process; each has a connection of its own.
# The runs of the two sides take turns. Prints the median wall time and peak memory of each side,
# then ours/curl. The wall time is taken around /usr/bin/time to the microsecond (its own %e counts
# in steps of 10 ms, a fifth of curl's 200 requests); the peak memory is its %M. A missed target is
# a figure, not a failure: the script exits non-zero only when something could not run.
#
# Usage: bench/http.sh [BUILD [RUNS]]
#   BUILD: a build folder configured with -DORVIO_BUILD_BENCH=ON, where http-fetch is built
#   (default build-bench/, configured here when missing: build/ has the benchmarks off).
#   RUNS: runs of each side per case (default 5; the median counts).
#   HTTP_FETCH (environment): a built http-fetch to time instead of BUILD's (nothing is built then;
#   BUILD only holds the inputs), e.g. one kept from before a change.
# nginx and the relay run on the cores after the two clients' when the machine has them. Inputs,
# certificates and logs go to BUILD/bench-http/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
mkdir -p "$build"
build=$(cd "$build" && pwd)
runs=${2:-5}
work="$build/bench-http"
client_cores=0,1

missing=()
for program in nginx curl openssl taskset python3; do
  command -v "$program" >/dev/null || missing+=("$program")
done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "missing: ${missing[*]} (apt-get install nginx-light curl openssl util-linux python3 time)" >&2
  exit 1
fi

mkdir -p "$work/www" "$work/tmp"
chmod 700 "$work"
if [ -n "${HTTP_FETCH:-}" ]; then
  fetch=$(realpath "$HTTP_FETCH")
  [ -x "$fetch" ] || { echo "HTTP_FETCH: not a program: $HTTP_FETCH" >&2; exit 1; }
else
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIO_BUILD_BENCH=ON -DORVIO_BUILD_TESTS=OFF >/dev/null
  elif ! grep -q '^ORVIO_BUILD_BENCH:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "$build has the benchmarks off: give a build folder configured with -DORVIO_BUILD_BENCH=ON" >&2
    exit 1
  fi
  if ! cmake --build "$build" --target http-fetch >"$work/build.log" 2>&1; then
    tail -20 "$work/build.log" >&2
    exit 1
  fi
  fetch="$build/bin/http-fetch"
fi
echo "client: $fetch"

small_bytes=2048
large_bytes=$((200 * 1024 * 1024))
mid_bytes=$((64 * 1024 * 1024))
[ "$(stat -c %s "$work/www/small.bin" 2>/dev/null || echo 0)" -eq "$small_bytes" ] \
  || head -c "$small_bytes" /dev/urandom >"$work/www/small.bin"
[ "$(stat -c %s "$work/www/large.bin" 2>/dev/null || echo 0)" -eq "$large_bytes" ] \
  || head -c "$large_bytes" /dev/urandom >"$work/www/large.bin"
[ "$(stat -c %s "$work/www/mid.bin" 2>/dev/null || echo 0)" -eq "$mid_bytes" ] \
  || head -c "$mid_bytes" /dev/urandom >"$work/www/mid.bin"

# The authority and the server's certificate, for 127.0.0.1, made afresh each run.
(
  cd "$work"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=http bench authority" \
    -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=127.0.0.1" \
    -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
    -out server.pem 2>/dev/null
)

# Servers go on the cores after the clients' when there are any.
server_run=()
[ "$(nproc)" -ge 4 ] && server_run=(taskset -c 2,3)
pids=()
stop_servers() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_servers EXIT

# Started by root, nginx's workers would drop to a user that cannot read the private folder.
user_line=""
[ "$(id -u)" -ne 0 ] || user_line="user root;"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
# The same files on a second port that speaks HTTP/1.1 only.
http1_port=$(free_port)
while [ "$http1_port" = "$port" ]; do http1_port=$(free_port); done
cat >"$work/nginx.conf" <<EOF
daemon off;
$user_line
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  default_type application/octet-stream;
  sendfile on;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port ssl http2;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    root $work/www;
  }
  server {
    listen 127.0.0.1:$http1_port ssl;
    ssl_certificate $work/server.pem;
    ssl_certificate_key $work/server.key;
    root $work/www;
  }
}
EOF
"${server_run[@]}" nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
pids+=($!)
"${server_run[@]}" python3 "$root/bench/tcp-delay-relay.py" "$port" 10 >"$work/relay.port" &
pids+=($!)

base="https://127.0.0.1:$port"
http1_base="https://127.0.0.1:$http1_port"
for _ in $(seq 1 100); do
  curl -sf --cacert "$work/ca.pem" -o /dev/null "$base/small.bin" && [ -s "$work/relay.port" ] && break
  sleep 0.1
done
if ! curl -sf --cacert "$work/ca.pem" -o /dev/null "$base/small.bin" \
  || ! curl -sf --cacert "$work/ca.pem" -o /dev/null "$http1_base/small.bin"; then
  echo "nginx did not start:" >&2
  cat "$work/nginx-error.log" >&2
  exit 1
fi
relayed="https://127.0.0.1:$(head -1 "$work/relay.port")"

# run_once SIDE BYTES COMMAND...: one whole run of the command pinned to the client cores, checked
# to have fetched BYTES (the sum of the numbers it prints); sets $wall_s and $rss_kib, false when
# the run failed.
failed=0
run_once() {
  local side=$1 bytes=$2
  shift 2
  local started ended status=0 got
  started=$EPOCHREALTIME
  SSL_CERT_FILE="$work/ca.pem" /usr/bin/time -f '%e %M' -o "$work/time.out" \
    taskset -c "$client_cores" "$@" >"$work/run.out" 2>"$work/run.err" || status=$?
  ended=$EPOCHREALTIME
  if [ "$status" -ne 0 ]; then
    echo "  $side failed ($status): $(tail -3 "$work/run.err")" >&2
    return 1
  fi
  got=$(awk '{ s += $1 } END { printf "%d", s }' "$work/run.out")
  if [ "$got" -ne "$bytes" ]; then
    echo "  $side fetched $got bytes, not $bytes" >&2
    return 1
  fi
  wall_s=$(echo "$ended - $started" | bc -l | xargs printf '%.3f')
  rss_kib=$(awk '{ print $2 }' "$work/time.out" | tail -1)
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare NAME TARGET URL COUNT BYTES_EACH: RUNS runs of ours and of curl in turn on the same
# addresses; prints each side's medians and keeps a line of ratios.
ratios=()
compare() {
  local name=$1 target=$2 url=$3 count=$4 each=$5
  local ours=("$fetch") theirs=(curl -sS --fail --cacert "$work/ca.pem" -w '%{size_download}\n') i
  for i in $(seq 1 "$count"); do
    ours+=("$url")
    theirs+=(-o /dev/null "$url")
  done
  local ours_walls=() ours_rss=() curl_walls=() curl_rss=() run
  echo "== $name"
  for run in $(seq 1 "$runs"); do
    if ! run_once ours $((count * each)) "${ours[@]}"; then
      failed=1
      ratios+=("$(printf '%-34s not comparable (a run failed)' "$name")")
      return
    fi
    ours_walls+=("$wall_s") ours_rss+=("$rss_kib")
    if ! run_once curl $((count * each)) "${theirs[@]}"; then
      failed=1
      ratios+=("$(printf '%-34s not comparable (a run failed)' "$name")")
      return
    fi
    curl_walls+=("$wall_s") curl_rss+=("$rss_kib")
  done
  local ow or cw cr ratio verdict
  ow=$(median "${ours_walls[@]}") or=$(median "${ours_rss[@]}")
  cw=$(median "${curl_walls[@]}") cr=$(median "${curl_rss[@]}")
  printf '  %-5s %8.3f s %7.1f MiB   (walls: %s)\n' ours "$ow" "$(echo "$or / 1024" | bc -l)" "${ours_walls[*]}"
  printf '  %-5s %8.3f s %7.1f MiB   (walls: %s)\n' curl "$cw" "$(echo "$cr / 1024" | bc -l)" "${curl_walls[*]}"
  ratio=$(echo "$ow / $cw" | bc -l)
  verdict=missed
  [ "$(echo "$ratio <= $target" | bc -l)" -eq 1 ] && verdict=met
  ratios+=("$(printf '%-34s wall %5.2f (target %s: %s)  memory %5.2f' "$name" "$ratio" "$target" "$verdict" \
    "$(echo "$or / $cr" | bc -l)")")
  last_ours_rss=$or
}

# growth NAME BYTES URL...: RUNS runs of ours alone fetching the URLs with a reader that turns a
# nested event loop for 3 s on the first piece, each beside a run that reads at once; prints the
# median wall time and rise of resident memory from just before the download to its peak of both,
# and keeps a line of them. BYTES is what all of them bring. With two URLs, the second is fetched
# beside the first, read at once (http-fetch --together), and its median time is printed too.
growths=()
growth() {
  local name=$1 bytes=$2
  shift 2
  local urls=("$@")
  local walls=() rises=() plain_walls=() plain_rises=() besides=() plain_besides=() run kind rise beside
  echo "== $name"
  for run in $(seq 1 "$runs"); do
    for kind in nested plain; do
      local options=(--peak-growth)
      [ ${#urls[@]} -gt 1 ] && options+=(--together)
      [ "$kind" = nested ] && options+=(--nested-loop-ms 3000)
      if ! run_once ours "$bytes" "$fetch" "${options[@]}" "${urls[@]}"; then
        failed=1
        growths+=("$(printf '%-34s not measured (a run failed)' "$name")")
        return
      fi
      rise=$(awk '$1 == "peak-growth-kib" { print $2 }' "$work/run.err" | tail -1)
      if [ -z "$rise" ]; then
        echo "  ours printed no peak growth: $(tail -3 "$work/run.err")" >&2
        failed=1
        growths+=("$(printf '%-34s not measured (no figure)' "$name")")
        return
      fi
      beside=$(awk '$1 == "beside-ms" { print $2 }' "$work/run.err" | tail -1)
      if [ "$kind" = nested ]; then
        walls+=("$wall_s") rises+=("$rise") besides+=(${beside:+"$beside"})
      else
        plain_walls+=("$wall_s") plain_rises+=("$rise") plain_besides+=(${beside:+"$beside"})
      fi
    done
  done
  local w r pw pr second=""
  w=$(median "${walls[@]}") r=$(median "${rises[@]}")
  pw=$(median "${plain_walls[@]}") pr=$(median "${plain_rises[@]}")
  printf '  %-7s %8.3f s  peak growth %6.1f MiB   (KiB: %s)\n' "3 s" "$w" "$(echo "$r / 1024" | bc -l)" "${rises[*]}"
  printf '  %-7s %8.3f s  peak growth %6.1f MiB   (KiB: %s)\n' "at once" "$pw" "$(echo "$pr / 1024" | bc -l)" \
    "${plain_rises[*]}"
  if [ ${#besides[@]} -gt 0 ] && [ ${#plain_besides[@]} -gt 0 ]; then
    printf '  the second download took %d ms beside the one 3 s behind, %d ms beside one read at once (ms: %s; %s)\n' \
      "$(median "${besides[@]}")" "$(median "${plain_besides[@]}")" "${besides[*]}" "${plain_besides[*]}"
    second="; the second took $(median "${besides[@]}") ms"
  fi
  growths+=("$(printf '%-34s peak growth %6d KiB (%5.1f MiB); reading at once %6d KiB (%5.1f MiB)%s' "$name" \
    "$r" "$(echo "$r / 1024" | bc -l)" "$pr" "$(echo "$pr / 1024" | bc -l)" "$second")")
}

last_ours_rss=0
echo "runs of each side per case: $runs (medians); clients on cores $client_cores"
compare "200 small GETs, one host" 1.5 "$base/small.bin" 200 "$small_bytes"
compare "50 small GETs, 20 ms round trip" 1.2 "$relayed/small.bin" 50 "$small_bytes"
last_ours_rss=0
compare "a 200 MiB download" 1.5 "$base/large.bin" 1 "$large_bytes"
large_rss=$last_ours_rss
growth "64 MiB, 3 s behind, HTTP/2" "$mid_bytes" "$base/mid.bin"
growth "64 MiB, 3 s behind, HTTP/1.1" "$mid_bytes" "$http1_base/mid.bin"
growth "2 x 64 MiB, one HTTP/2 connection" $((2 * mid_bytes)) "$base/mid.bin" "$base/mid.bin"

echo "== ours / curl (below 1: ours is faster, leaner)"
printf '%s\n' "${ratios[@]}"
limit_kib=$((64 * 1024))
if [ "$large_rss" -gt 0 ]; then
  verdict=missed
  [ "$large_rss" -lt "$limit_kib" ] && verdict=met
  echo "our peak memory over the 200 MiB download: $large_rss KiB (target under $limit_kib KiB: $verdict)"
fi
echo "== ours, a reader 3 s behind (rise of resident memory from just before the download to its peak)"
printf '%s\n' "${growths[@]}"
exit "$failed"
