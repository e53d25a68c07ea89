#!/usr/bin/env bash
# Browser, endpoint and real-window tests (node's test runner), under Xvfb.
# The second argument picks a group: "window" (files that start the program or
# its window harness), "browser" (the rest: headless Chromium and the endpoint),
# or "all"; or it names one test file, which runs alone. The groups share
# nothing and may run side by side.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export ORADEL_BUILD="${1:-$here/../build}"
export ORADEL_BIN="$ORADEL_BUILD/oradel"
export ORADEL_ROOT="$here/.."
group="${2:-all}"
kind_of() { if grep -qE 'webdriver|ORADEL_BIN' "$1"; then echo window; else echo browser; fi; }
files=()
if [ -f "$group" ]; then
  files=("$(realpath "$group")")
  echo "${files[0]#"$here/"}: $(kind_of "${files[0]}")"
else
  mapfile -t all < <(find "$here" -path "$here/node_modules" -prune -o -name '*.test.mjs' -print | sort)
  for f in "${all[@]}"; do
    if [ "$group" = all ] || [ "$group" = "$(kind_of "$f")" ]; then files+=("$f"); fi
  done
fi
if [ ${#files[@]} -eq 0 ]; then echo "no end-to-end tests"; exit 0; fi
cd "$here"
# The tests' own status decides: xvfb-run can fail its own clean-up of the
# display's temporary folder after every test has passed.
status_file="$(mktemp)"
trap 'rm -f "$status_file"' EXIT
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c 'node --test --test-concurrency=1 "${@:2}"; echo $? > "$1"' \
  _ "$status_file" "${files[@]}" || true
status="$(cat "$status_file")"
exit "${status:-1}"
