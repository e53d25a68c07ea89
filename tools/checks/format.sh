#!/usr/bin/env bash
# The layout check: native sources against .clang-format, the page against its
# prettier settings. Lists the files that differ; with --strict their number
# is the exit status's reason to fail. Never rewrites a file.
set -uo pipefail
cd "$(dirname "$0")/../.."
strict=0
[ "${1:-}" = "--strict" ] && strict=1

native=$(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
  'bench/*.cpp' 'bench/*.h' 'config/*.cpp' 'config/*.h' 'e2e/tools/*.cpp' 'e2e/tools/*.h')
clang_format=$(command -v clang-format-14 || command -v clang-format)
differ=()
for f in $native; do
  "$clang_format" --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done
page=$(cd page && npx prettier --list-different '**/*.{ts,tsx}' | sed 's|^|page/|')
for f in $page; do differ+=("$f"); done

count=${#differ[@]}
if [ "$count" -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "layout: $count files differ from .clang-format / page/.prettierrc.json"
  [ "$strict" = 1 ] && exit 1
else
  echo "layout: every file matches"
fi
exit 0
