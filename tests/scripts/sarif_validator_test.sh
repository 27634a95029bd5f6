#!/usr/bin/env bash
# The SARIF output as the SARIF Multitool's validator sees it, with the rules code-scanning
# services add (--rule-kind "Gh;Sarif"): no errors and no warnings but the one for the tool's
# missing web address, on every golden program at once (every rule that fires there), a
# hostile one, an absolute path and a file that cannot be read. The validator comes from npm
# at the version tests/sarif/package-lock.json pins, installed once into the build folder.
# Skipped (77), saying why, where npm is missing or cannot install it.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
source "$(dirname "$0")/lib.sh"

if ! command -v npm >/dev/null; then
  echo "skipped: npm is not installed (tools/install-deps.sh test installs it)"
  exit 77
fi
modules="$(dirname "$binary")/sarif-node"
lock="$source_dir/tests/sarif/package-lock.json"
validator="$modules/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
if ! cmp -s "$lock" "$modules/package-lock.json" || [[ ! -f $validator ]]; then
  rm -rf "$modules" && mkdir -p "$modules"
  cp "$source_dir/tests/sarif/package.json" "$lock" "$modules/"
  if ! (cd "$modules" && npm ci --no-audit --no-fund --ignore-scripts >npm.log 2>&1); then
    tail -5 "$modules/npm.log"
    rm -f "$modules/package-lock.json"
    echo "skipped: npm could not install @microsoft/sarif-multitool-linux (see above)"
    exit 77
  fi
fi
# What the package's own install script would do, which --ignore-scripts leaves out.
chmod u+x "$validator"
# Without ICU, .NET runs in its invariant mode rather than stopping.
export DOTNET_SYSTEM_GLOBALIZATION_INVARIANT=1 DOTNET_CLI_TELEMETRY_OPTOUT=1

# A name that would retitle the terminal, coloured text, and a file name that needs escaping.
printf 'Korvane0.1\nIO LIST\n    Xa at 10\nEND\nPROGRAM\nRUNG\n    CONTACTS X\033]0;t\007q 0\n    COIL Y\033[31mb 0 0 0\nEND\nRUNG\n    CONTACT Xa 0\nEND\n' \
  > "hostile name.ld"
mapfile -t programs < <(find "$source_dir/tests/golden" -path '*/input/*' -name '*.ld' | LC_ALL=C sort)
"$binary" --check --diagnostics-format=sarif "${programs[@]}" "hostile name.ld" "$work/hostile name.ld" \
  missing.ld </dev/null >/dev/null 2>log.sarif
check "the run ends with 1 (golden programs hold errors)" test $? -eq 1
results=$(grep -c '"ruleId"' log.sarif)
check "the log holds findings of several rules ($results results)" test "$results" -gt 20

timeout 300 "$validator" validate log.sarif --rule-kind "Gh;Sarif" --output checked.sarif >validator.txt 2>&1
rc=$?
check "the validator ran (exit $rc)" test "$rc" -eq 0
check "the validator analysed the file" grep -q 'Analysis completed successfully' validator.txt
findings=$(grep -E ': (error|warning) [A-Z]+[0-9]+:' validator.txt | grep -v 'SARIF2005.*informationUri')
check "no error and no warning but the missing web address" test -z "$findings"
[[ -z $findings ]] || echo "$findings" | head -20
finish
