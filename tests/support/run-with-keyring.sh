#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a throwaway, unlocked GNOME keyring, so
# that the keychain's Secret Service backend meets a real service. Usage:
#   tests/support/run-with-keyring.sh COMMAND [ARGS...]
# The keyring lives in a private temporary home that is removed afterwards.
set -euo pipefail

if [ -z "${ORVIO_KEYRING_INNER:-}" ]; then
  for tool in dbus-run-session gnome-keyring-daemon secret-tool; do
    command -v "$tool" >/dev/null || { echo "run-with-keyring: $tool is not installed" >&2; exit 1; }
  done
  base="${XDG_RUNTIME_DIR:-$HOME/.cache}"
  mkdir -p "$base"
  scratch=$(mktemp -d "$base/orvio-keyring-XXXXXX")
  chmod 700 "$scratch"
  trap 'rm -rf "$scratch"' EXIT
  mkdir -m 700 "$scratch/home" "$scratch/run"
  status=0
  HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_DATA_HOME="$scratch/home/.local/share" \
    ORVIO_KEYRING_INNER=1 dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the session: create and unlock the login keyring with a password used only here.
printf 'orvio-ci-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
# Wait until the collection answers (the daemon starts asynchronously).
for _ in $(seq 1 50); do
  if printf probe | secret-tool store --label=probe orvio-keyring-probe 1 2>/dev/null; then
    secret-tool clear orvio-keyring-probe 1
    break
  fi
  sleep 0.1
done
export ORVIO_TEST_KEYRING=1
exec "$@"
