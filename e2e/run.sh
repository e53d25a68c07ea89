#!/usr/bin/env bash
# Browser, endpoint and real-window tests (node's test runner), under Xvfb.
# The second argument picks a group: "window" (files that start the program or
# its window harness), "browser" (the rest: headless Chromium and the endpoint),
# or "all". The groups share nothing and may run side by side.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export ORADEL_BUILD="${1:-$here/../build}"
export ORADEL_BIN="$ORADEL_BUILD/oradel"
export ORADEL_ROOT="$here/.."
group="${2:-all}"
mapfile -t all < <(find "$here" -path "$here/node_modules" -prune -o -name '*.test.mjs' -print | sort)
files=()
for f in "${all[@]}"; do
  if grep -qE 'webdriver|ORADEL_BIN' "$f"; then kind=window; else kind=browser; fi
  if [ "$group" = all ] || [ "$group" = "$kind" ]; then files+=("$f"); fi
done
if [ ${#files[@]} -eq 0 ]; then echo "no end-to-end tests"; exit 0; fi
cd "$here"
exec xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 "${files[@]}"
