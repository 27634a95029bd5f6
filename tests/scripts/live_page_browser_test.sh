#!/usr/bin/env bash
# The live page (korvane-sim --serve) in Debian's headless Chromium, driven by puppeteer-core
# as a user drives it: inputs pressed with the mouse, forces, two tabs, a reload, a timer's
# count, the session downloaded and replayed, SIGINT. The driver comes from npm at the version
# tests/browser/package-lock.json pins, installed once into the build folder. Skipped (77),
# saying why, where Chromium or Node.js is missing or npm cannot install the driver.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"
sim="$(dirname "$binary")/korvane-sim"

if [[ ! -x /usr/bin/chromium ]]; then
  echo "skipped: Chromium is not installed (tools/install-deps.sh test installs Debian's package)"
  exit 77
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: Node.js and npm are not installed (tools/install-deps.sh test installs them)"
  exit 77
fi
modules="$(dirname "$binary")/browser-node"
lock="$source_dir/tests/browser/package-lock.json"
if ! cmp -s "$lock" "$modules/package-lock.json" || [[ ! -d $modules/node_modules/puppeteer-core ]]; then
  rm -rf "$modules" && mkdir -p "$modules"
  cp "$source_dir/tests/browser/package.json" "$lock" "$modules/"
  if ! (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts >npm.log 2>&1); then
    tail -5 "$modules/npm.log"
    rm -f "$modules/package-lock.json"
    echo "skipped: npm could not install puppeteer-core (see above)"
    exit 77
  fi
fi
# The test is run from beside its modules, where Node finds them.
cp "$source_dir/tests/browser/live_page_test.mjs" "$modules/"
timeout 300 node "$modules/live_page_test.mjs" "$sim" "$source_dir/examples" "$work"
