#!/usr/bin/env bash
# Registers orvio with the desktop: the desktop entry (its URL schemes and document types) and the
# icon go below DATA_DIR (a prefix's "share", or the user's ~/.local/share), the entry runs
# PROGRAM, and the sign-in callback schemes are handed to it, so that xdg-open of a callback URL
# reaches the running application.
#   register-desktop.sh PROGRAM DATA_DIR [--files-only]
# --files-only writes the files and registers nothing (a staged install into DESTDIR).
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 PROGRAM DATA_DIR [--files-only]" >&2
    exit 2
fi
program=$1
data=$2
files_only=${3:-}
resources=$(cd "$(dirname "$0")/../Resources" && pwd)
applications=$data/applications
icons=$data/icons/hicolor/scalable/apps
mkdir -p "$applications" "$icons"

# The entry runs this program by its full path: no PATH is needed. The path is quoted for the
# desktop entry's Exec key: a double quote, a back quote and a dollar sign escaped, a backslash
# written as four (string escape, then quoting) and a percent sign doubled.
quoted=$(printf '%s' "$program" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g' -e 's/%/%%/g')
EXEC_LINE="Exec=\"$quoted\" %U" awk '/^Exec=/ { print ENVIRON["EXEC_LINE"]; next } { print }' \
    "$resources/orvio.desktop" > "$applications/orvio.desktop.new"
mv "$applications/orvio.desktop.new" "$applications/orvio.desktop"
install -m 0644 "$resources/orvio.svg" "$icons/orvio.svg"

[ "$files_only" = "--files-only" ] && exit 0

# The desktop's list of which entry opens which type.
if command -v update-desktop-database > /dev/null; then
    update-desktop-database "$applications"
else
    echo "update-desktop-database is not installed: the types are not registered." >&2
fi
# The callback schemes go to orvio; document types stay with the person's own choice.
schemes=$(sed -n 's/^MimeType=//p' "$resources/orvio.desktop" | tr ';' '\n' | grep '^x-scheme-handler/' || true)
if command -v xdg-mime > /dev/null; then
    for scheme in $schemes; do
        xdg-mime default orvio.desktop "$scheme"
    done
else
    echo "xdg-mime is not installed: the sign-in callbacks are not registered." >&2
fi
