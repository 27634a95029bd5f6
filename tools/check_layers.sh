#!/usr/bin/env bash
# Checks that every folder of the compiler includes only itself and the folders allowed below
# it, so the rooms depend on each other one way. Usage: check_layers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

declare -A allowed=(
  [text]="text"
  [io]="io text"
  [vm]="vm io text"
  [elements]="elements vm io text"
  [reader]="reader elements vm io text"
  [writer]="writer elements vm io text"
  [compile]="compile elements vm io text"
  [compiler]="compiler elements vm io text"
  [diagram]="diagram checks elements vm io text"
  [checks]="checks elements vm io text"
  [emitc]="emitc machine vm io text"
  [driver]="driver emitc firmware image machine diagram checks compiler compile writer reader elements vm io text"
  [machine]="machine vm io text"
  [runtime]="runtime"
  [image]="image runtime machine vm io text"
  [firmware]="firmware image runtime machine vm io text"
  [live]="live machine vm io text"
  [sim]="sim image live machine driver diagram checks compiler compile writer reader elements vm io text"
  [prove]="prove machine driver diagram checks compiler compile writer reader elements vm io text"
)

status=0
for folder in "${!allowed[@]}"; do
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [[ -e $file ]] || continue
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%/*}
      if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
        echo "$file includes \"${line#*\"}: $folder/ may include only ${allowed[$folder]}" >&2
        status=1
      fi
    done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
  done
done
exit $status
