#!/usr/bin/env bash
# Runs a stage of make test and notes its name, seconds and outcome in the log:
# timed.sh LOG NAME COMMAND...
log=$1 name=$2
shift 2
start=$(date +%s)
"$@"
rc=$?
echo "$name $(( $(date +%s) - start )) $rc" >> "$log"
exit $rc
