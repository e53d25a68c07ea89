#!/usr/bin/env bash
# Runs `make test` while niced load keeps every core busy, as on a shared CI
# machine; the load ends with the run however the run ends, and the exit code
# is the run's. Extra arguments go to make: tests/under_load.sh JOBS=4
set -u
cd "$(dirname "$0")/.."

# The timeout is a backstop should this script itself be killed outright.
nice -n 19 stress-ng --cpu "$(nproc)" --timeout 4h --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

make test "$@"
