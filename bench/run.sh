#!/usr/bin/env bash
# Runs every benchmark and prints its figures.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export ORADEL_BUILD="${1:-$here/../build}"
export ORADEL_BIN="$ORADEL_BUILD/oradel"
export ORADEL_ROOT="$here/.."
status=0
for exe in $(find "$ORADEL_BUILD/bench" -type f -name 'bench_*' -perm -u+x 2>/dev/null | sort); do
  echo "== $(basename "$exe")"; "$exe" || status=1
done
for script in $(find "$here" -name '*.bench.mjs' -not -path '*/node_modules/*' | sort); do
  echo "== $(basename "$script")"; xvfb-run -a node "$script" || status=1
done
exit $status
