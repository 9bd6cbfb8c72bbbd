#!/usr/bin/env bash
# Starts the fake printer and the stand-in of every online service on 127.0.0.1, points a fresh
# settings folder at them and starts orvio on it, so that every source and every kind of printer
# can be tried by hand on one machine. Arguments go to orvio (--idiom tablet, --screenshot FILE).
# Nothing outside the run's own folder changes: the user's settings, keyring and desktop stay as
# they are.
#
#   tools/try-everything.sh [ORVIO-ARGUMENTS...]
#   TRY_BUILD_DIR=DIR   the build folder (default: build/ beside this script's folder)
#   TRY_KEEP=1          keeps the run's folder (settings, logs, captured jobs) when the run ends
#
# As root the printer is announced over DNS-SD in a network namespace of its own; otherwise it
# listens on 127.0.0.1:9100 and is added with the + of the printer list.
set -euo pipefail

# The run's browser: orvio opens sign-in pages through "xdg-open", which this run finds here first.
# A stand-in's page (on 127.0.0.1) is visited as a browser would: its sign-in form asks for the test
# account's name and password in this terminal and is posted back; the page's answer sends the
# browser on, either back to orvio's listener on 127.0.0.1 or to one of orvio's own callback
# schemes, which is handed to the running orvio. Any other address goes to the desktop's own
# xdg-open.
if [[ "$(basename "$0")" == xdg-open ]]; then
    url=${1:-}
    if [[ "$url" =~ ^(http://127\.0\.0\.1:[0-9]+)/ ]]; then
        origin=${BASH_REMATCH[1]}
        log=$TRY_HOME/browser.log
        page=$(mktemp "$TRY_HOME/browser/page.XXXXXX")
        trap 'rm -f "$page"' EXIT
        next=$(curl -s -o "$page" -w '%{redirect_url}' --max-time 10 "$url" || true)
        echo "browser: $url -> ${next:-a page}" >>"$log"
        tries=0
        while [[ -z "$next" ]] && grep -q '<form' "$page"; do
            if ! (: <>/dev/tty) 2>/dev/null; then
                echo "browser: no terminal to ask for the password; the page goes to the desktop's browser" >>"$log"
                PATH=${PATH#"$TRY_HOME/browser:"} exec xdg-open "$url"
            fi
            exec 3<>/dev/tty
            ((++tries > 5)) && { echo "Sign-in given up after five tries." >&3; exit 0; }
            title=$(sed -n 's:.*<title>\(.*\)</title>.*:\1:p' "$page" | head -1)
            refusal=$(sed -n 's:.*<p class="refusal">\(.*\)</p>.*:\1:p' "$page" | head -1)
            action=$(sed -n 's:.*<form[^>]*action="\([^"]*\)".*:\1:p' "$page" | head -1 | sed 's/&amp;/\&/g')
            echo >&3
            echo "${title:-Sign in} (the accounts and passwords are listed above)" >&3
            [[ -n "$refusal" ]] && echo "$refusal" >&3
            printf 'Account: ' >&3
            read -r -u 3 account
            printf 'Password: ' >&3
            read -r -s -u 3 password
            echo >&3
            exec 3>&-
            next=$(curl -s -o "$page" -w '%{redirect_url}' --max-time 10 --data-urlencode "login=$account" \
                --data-urlencode "password=$password" "$origin$action" || true)
            echo "browser: form sent as $account -> ${next:-a page}" >>"$log"
        done
        if [[ "$next" =~ ^http://127\.0\.0\.1:[0-9]+/ ]]; then
            curl -s -o /dev/null --max-time 10 "$next" || true
        elif [[ -n "$next" ]]; then
            "$TRY_BIN/orvio" "$next" >>"$log" 2>&1 || true
        else
            sed -e 's/<[^>]*>//g' "$page" | grep -v '^\s*$' >>"$log" || true
        fi
        exit 0
    fi
    PATH=${PATH#"$TRY_HOME/browser:"} exec xdg-open "$@"
fi

root=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
build=${TRY_BUILD_DIR:-$root/build}
bin=$build/bin
for program in orvio fake-printer cloud-standin printlocations-standin box-standin dropbox-standin \
    googledrive-standin onedrive-standin notes-standin social-standin; do
    if [[ ! -x "$bin/$program" ]]; then
        echo "try-everything: $bin/$program is missing; build it first:" >&2
        echo "  cmake -S $root -B $build -G Ninja && ninja -C $build orvio fake-printer cloud-standin \\" >&2
        echo "    printlocations-standin box-standin dropbox-standin googledrive-standin onedrive-standin \\" >&2
        echo "    notes-standin social-standin" >&2
        exit 1
    fi
done
for tool in curl; do
    command -v "$tool" >/dev/null || { echo "try-everything: $tool is not installed" >&2; exit 1; }
done

# The run's own folder, private to the user: settings, caches, logs and the browser.
home=$(mktemp -d "${TMPDIR:-/tmp}/orvio-try.XXXXXX")
chmod 700 "$home"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime" "$home/browser" "$home/jobs"
chmod 700 "$home"/*
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime
export TRY_HOME=$home TRY_BIN=$bin
ln -s "$(readlink -f "$0")" "$home/browser/xdg-open"

pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [[ "${TRY_KEEP:-}" == 1 ]]; then
        echo "The run's folder stays: $home"
    else
        rm -rf "$home"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a program with its output in a log of its own and waits for the line that says it serves.
start() {
    local name=$1 ready=$2
    shift 2
    "$@" >"$home/$name.log" 2>&1 &
    pids+=("$!")
    local tries=0
    until grep -qs -- "$ready" "$home/$name.log"; do
        if ! kill -0 "${pids[-1]}" 2>/dev/null || ((++tries > 300)); then
            echo "try-everything: $name did not start:" >&2
            cat "$home/$name.log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

orvio_args=()
if [[ $(id -u) == 0 ]]; then
    start fake-printer '^try:' "$bin/fake-printer" --name "Try Printer" --output "$home/jobs/job.prn"
    bus=$(sed -n 's/^try: *DBUS_SYSTEM_BUS_ADDRESS=\([^ ]*\) .*/\1/p' "$home/fake-printer.log")
    [[ -n "$bus" ]] && export DBUS_SYSTEM_BUS_ADDRESS=$bus
    printer_note="\"Try Printer\" shows on the home screen (announced over DNS-SD)."
else
    start fake-printer '^try:' "$bin/fake-printer" --data-port 9100 --output "$home/jobs/job.prn"
    printer_note="Add the printer 127.0.0.1 with the + of the printer list (not root: not announced)."
fi
snmp=$(sed -n 's/^snmp *\([0-9]*\)$/\1/p' "$home/fake-printer.log")
ndx=$(sed -n 's/^ndx *\([0-9]*\)$/\1/p' "$home/fake-printer.log")
orvio_args+=(--snmp-port "$snmp" --ndx-port "$ndx")

# One after another: each writes its addresses into the run's settings file.
start cloud-standin 'listening on port' "$bin/cloud-standin" --write-defaults
# The print-locations service over HTTPS with a certificate authority of its own, which orvio trusts
# for this run (SSL_CERT_FILE below); it also names the device's position: its NMEA log replayed.
start printlocations-standin '^serving on' "$bin/printlocations-standin" --write-defaults \
    --ca-file "$home/printlocations-ca.pem"
for service in box dropbox googledrive onedrive; do
    start "$service-standin" '^serving on' "$bin/$service-standin" --write-defaults
done
start notes-standin '^serving on' "$bin/notes-standin" --write-defaults
start social-standin '^serving on' "$bin/social-standin" --write-defaults

# Each stand-in's sign-in page asks for its test account and the password it drew for this run.
accounts=""
for service in box:Box dropbox:Dropbox googledrive:"Google Drive" onedrive:OneDrive notes:Evernote \
    social:Facebook; do
    account=$(sed -n 's/^sign-in account \([^ ]*\) password \([^ ]*\)$/\1  password \2/p' "$home/${service%%:*}-standin.log")
    accounts+=$(printf '\n            %-13s %s' "${service#*:}" "$account")
done

cat <<EOF
Everything runs on 127.0.0.1; the run's folder is $home (logs: *.log there).

Printer     $printer_note Jobs are saved in $home/jobs.
Cloud print Sign in on the welcome screen (or Settings): type any e-mail address of your own, for
            example you@example.com. The code "mailed" to it appears in $home/cloud-standin.log
            (the line "mail to ...: code ..."); type it on the next screen. Its printers then show
            in the printer list.
Locations   The position is the NMEA log $root/tests/support/print-location-fixtures/here.nmea.
            Sign in to cloud print first (above). Then tap the printer on the home screen (or, in a
            photo's preview, the printer under it) > Locations: "Harbour Print Shop" lists nearby
            with "2 locations" (its directory's two shops); the map button at the top right shows
            both pins. Tap it, open a photo from Photos (your Pictures folder) and Print: agree to
            the terms ("Agree and Print"). The job's release code, 4711, shows in its page of the
            history (the bell on the home screen).
Storages    Cloud > Box, Dropbox, Google Drive or OneDrive. Each holds Reports/plan.pdf.
Notes       Cloud > Evernote: the notebook "Travel" with the note "Packing list".
Photos      Cloud > Facebook: the album "Harbour".
Sign-ins    The sign-in page of each service asks in this terminal for its test account:$accounts
            (what the browser did is in $home/browser.log).
Ctrl-C (or quitting orvio) ends every stand-in.
EOF

# A message bus of the run's own that starts no services: the sign-ins' tokens go to the file
# keychain in the run's folder, never to the user's keyring (nor to a keyring that asks for a
# password of its own).
cat >"$home/bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$home/runtime</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
if command -v dbus-daemon >/dev/null; then
    bus_address=$(dbus-daemon --config-file="$home/bus.conf" --fork --print-address=1 --print-pid=3 3>"$home/bus.pid" \
        | head -1)
    pids+=("$(cat "$home/bus.pid")")
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
fi
SSL_CERT_FILE=$home/printlocations-ca.pem PATH=$home/browser:$PATH "$bin/orvio" "${orvio_args[@]}" "$@" &
pids+=("$!")
wait "${pids[-1]}"
