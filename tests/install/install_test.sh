#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves away from the build
# tree, and runs the installed programs from there.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$work"

for f in bin/pellinor-batch bin/pellinor share/quorvane-pellinor/mappings/drake.json \
         share/quorvane-pellinor/assets/QVN-Logo-V2-transparency.png \
         share/quorvane-pellinor/assets/QVN-windows-icon-16x16.ico \
         share/applications/quorvane-pellinor.desktop share/icons/hicolor/256x256/apps/quorvane-pellinor.png; do
  [[ -e "$prefix/$f" ]] || { echo "missing after install: $f"; exit 1; }
done

"$prefix/bin/pellinor-batch" --list-items --package Drake | grep -q "Interest and Dividends | S_INC2.LD"

mkdir organizers
cp "$source"/samples/drake/*.pdf organizers/
"$prefix/bin/pellinor-batch" organizers --package drake --no-timestamp >out.txt
grep -q "Data exported to $work/organizers/Document Request List" out.txt
[[ -s "organizers/Document Request List.xlsx" ]]

# The window finds its logo and icon from where it is installed: it starts
# and keeps running until stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$prefix/bin/pellinor" >/dev/null 2>err.txt || status=$?
if [[ $status -ne 124 ]]; then
  echo "the window program ended with status $status:"; cat err.txt; exit 1
fi
echo "installed programs work from $prefix"
