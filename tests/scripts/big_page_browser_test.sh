#!/usr/bin/env bash
# The live page of a program of 20,000 rungs (korvane-sim --serve) opens in Debian's headless
# Chromium: it loads, every rung is drawn, and a click on an input's contact in the last rung
# lights the coil it drives. Driven by puppeteer-core (see browser_driver.sh); skipped (77),
# saying why, where Chromium, Node.js or the driver is missing. It reports how long the page
# took on this machine, and asserts no time: make bench measures the page's size.
# It takes a minute or two on a loaded machine: the page is some 70 MB.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

source "$(dirname "$0")/browser_driver.sh"
cp "$source_dir/tests/browser/big_page_test.mjs" "$modules/"
timeout 1200 node "$modules/big_page_test.mjs" "$sim" "$work" 20000
