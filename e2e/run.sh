#!/usr/bin/env bash
# Browser, endpoint and real-window tests (node's test runner), under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export ORADEL_BUILD="${1:-$here/../build}"
export ORADEL_BIN="$ORADEL_BUILD/oradel"
export ORADEL_ROOT="$here/.."
mapfile -t files < <(find "$here" -path "$here/node_modules" -prune -o -name '*.test.mjs' -print | sort)
if [ ${#files[@]} -eq 0 ]; then echo "no end-to-end tests"; exit 0; fi
cd "$here"
exec xvfb-run -a -s "-screen 0 1600x1000x24" node --test --test-concurrency=1 "${files[@]}"
