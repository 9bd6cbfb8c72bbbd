#!/usr/bin/env bash
# Draws the interface images of Resources/Images again (commit the result).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/tools"
mkdir -p "$out"
for tool in DrawResourceImages DrawWelcomeImages DrawPrintersImages DrawSettingsImages DrawPrintConfigImages DrawTabletSettingsImages DrawPhotosImages DrawEmailImages DrawWebImages DrawMessageImages DrawPageRangeImages DrawPhotoToolImages DrawGadgetImages DrawHomeScreenImages DrawCloudImages DrawPreviewImages DrawJobStatusImages DrawJobHistoryImages DrawPrintLocationImages DrawPrintLocationMapImages DrawSocialPhotosImages DrawNotesServiceImages; do
  g++ -std=c++20 -O1 -fPIC "$root/tools/resource-images/$tool.cpp" \
    $(pkg-config --cflags --libs Qt6Gui) -o "$out/$tool"
  "$out/$tool" "$root/Resources/Images"
done
