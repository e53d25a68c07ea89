#!/usr/bin/env bash
# The stages of make test with their times, from the log timed.sh writes.
log=$1
[ -f "$log" ] || exit 0
echo "stage times:"
while read -r name seconds rc; do
  printf '  %-18s %4dm%02ds  %s\n' "$name" $((seconds / 60)) $((seconds % 60)) "$([ "$rc" = 0 ] && echo ok || echo "FAILED ($rc)")"
done < "$log"
