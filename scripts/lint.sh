#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over our sources in src/ (or the files given), two at a
# time, with the build's compile_commands.json (configure the build first: scripts/build.sh).
# Generated sources (moc, QML type registration, protobuf) are not ours and are skipped. Exits
# non-zero when clang-tidy reports anything.
#
#   scripts/lint.sh                 every .cpp under src/
#   scripts/lint.sh FILE...         those files only (headers are checked through the .cpp files)
#   CALYRA_BUILD_DIR=dir scripts/lint.sh   another build folder
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${CALYRA_BUILD_DIR:-build}
if [[ ! -f $build_dir/compile_commands.json ]]; then
  echo "lint: $build_dir/compile_commands.json is missing; configure the build first (scripts/build.sh)" >&2
  exit 2
fi
command -v clang-tidy >/dev/null || { echo "lint: clang-tidy is missing (scripts/setup.sh installs it)" >&2; exit 2; }

if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- 'src/*.cpp')
fi
((${#files[@]})) || exit 0

log=$(mktemp)
commands=$(mktemp -d)
trap 'rm -rf "$log" "$commands"' EXIT
# The build's precompiled headers are GCC's, which clang cannot read: give clang-tidy the compile
# commands without them (our sources include what they use).
python3 - "$build_dir/compile_commands.json" "$commands/compile_commands.json" <<'PY'
import json, re, sys
entries = json.load(open(sys.argv[1]))
for entry in entries:
    entry["command"] = re.sub(r" -Winvalid-pch| -include \S*cmake_pch\.hxx", "", entry["command"])
json.dump(entries, open(sys.argv[2], "w"))
PY
# The build compiles with g++: clang ignores the warning flags it does not know.
extra=-Wno-unknown-warning-option
start=$SECONDS
if command -v run-clang-tidy >/dev/null; then
  # run-clang-tidy takes regular expressions: match each file by its whole path.
  patterns=()
  for f in "${files[@]}"; do
    patterns+=("^$(realpath "$f" | sed 's/[.[\*^$()+?{|]/\\&/g')\$")
  done
  run-clang-tidy -quiet -j 2 -p "$commands" -extra-arg="$extra" "${patterns[@]}" 2>&1 | tee "$log" || true
else
  printf '%s\0' "${files[@]}" \
    | xargs -0 -P2 -n 1 clang-tidy --quiet -p "$commands" --extra-arg="$extra" 2>&1 | tee "$log" || true
fi
# run-clang-tidy colours its output: compare without the escape sequences.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -cE '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' || true)
echo "lint: ${#files[@]} files in $((SECONDS - start)) s, $findings findings" >&2
[[ $findings -eq 0 ]]
