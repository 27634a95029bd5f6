# Shared by the tests that drive Debian's headless Chromium with puppeteer-core: installs the
# driver from npm, at the version tests/browser/package-lock.json pins, once into the build
# folder (under a lock, as two such tests may start together), and sets $modules, where the
# tests' scripts run so that Node finds it. Exits 77 (skipped), saying why, where Chromium or
# Node.js is missing or npm cannot install the driver. Source it after lib.sh.
if [[ ! -x /usr/bin/chromium ]]; then
  echo "skipped: Chromium is not installed (tools/install-deps.sh test installs Debian's package)"
  exit 77
fi
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "skipped: Node.js and npm are not installed (tools/install-deps.sh test installs them)"
  exit 77
fi
modules="$(dirname "$binary")/browser-node"
install_driver() {
  local lock="$source_dir/tests/browser/package-lock.json"
  if cmp -s "$lock" "$modules/package-lock.json" && [[ -d $modules/node_modules/puppeteer-core ]]; then return 0; fi
  rm -rf "$modules" && mkdir -p "$modules"
  cp "$source_dir/tests/browser/package.json" "$lock" "$modules/"
  if ! (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts >npm.log 2>&1); then
    tail -5 "$modules/npm.log"
    rm -f "$modules/package-lock.json"
    return 1
  fi
}
mkdir -p "$(dirname "$modules")"
exec {driver_lock}>"$(dirname "$binary")/browser-node.lock"
flock "$driver_lock"
if ! install_driver; then
  echo "skipped: npm could not install puppeteer-core (see above)"
  exit 77
fi
flock -u "$driver_lock"
