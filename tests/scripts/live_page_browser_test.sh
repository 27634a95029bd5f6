#!/usr/bin/env bash
# The live page (korvane-sim --serve) in Debian's headless Chromium, driven by puppeteer-core
# as a user drives it: inputs pressed with the mouse, forces, two tabs, a reload, a timer's
# count, the session downloaded and replayed, SIGINT. The driver comes from npm at the version
# tests/browser/package-lock.json pins, installed once into the build folder. Skipped (77),
# saying why, where Chromium or Node.js is missing or npm cannot install the driver.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

source "$(dirname "$0")/browser_driver.sh"
# The test is run from beside its modules, where Node finds them.
cp "$source_dir/tests/browser/live_page_test.mjs" "$modules/"
timeout 300 node "$modules/live_page_test.mjs" "$sim" "$source_dir/examples" "$work"
