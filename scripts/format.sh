#!/usr/bin/env bash
# Formats our C++ (every tracked .cpp and .h) with the root .clang-format, in place.
#
#   scripts/format.sh                 format every file
#   scripts/format.sh FILE...         format those files only
#   scripts/format.sh --check [FILE...]
#                                     change nothing; list the files whose layout differs and exit
#                                     non-zero when there is one
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [[ ${1:-} == --check ]]; then
  check=true
  shift
fi
command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 2; }

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi
((${#files[@]})) || exit 0

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -P2 -n 50 clang-format -i --style=file
  exit 0
fi

# One warning per differing spot, "file:line:col: warning: ...", in a single process so that the
# lines never interleave; the files are what counts.
report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --style=file 2>&1 \
           | sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): code should be clang-formatted.*/\1/p' \
           | sort | uniq -c) || true
if [[ -z $report ]]; then
  echo "format: ${#files[@]} files, all formatted"
  exit 0
fi
echo "$report" | awk '{ printf "%s (%d spots)\n", $2, $1 }'
echo "format: $(echo "$report" | wc -l) of ${#files[@]} files differ; scripts/format.sh formats them" >&2
exit 1
