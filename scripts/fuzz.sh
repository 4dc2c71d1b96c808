#!/usr/bin/env bash
# Builds every fuzz entry point with clang as a libFuzzer binary under ASan and UBSan (in
# ./build-fuzz) and runs each for the given number of seconds (default 60), one after the other.
# The seeds in tests/fuzz/corpus/<name>/ are only read; new inputs go to build-fuzz/corpus/<name>/
# and crashing ones to build-fuzz/findings/<name>/ (copy those into the seed folder once fixed).
# Further arguments go to every fuzzer, e.g. -runs=10000000 or -jobs=2.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift $(($# > 0 ? 1 : 0))

if [[ ! -f build-fuzz/build.ninja ]]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B build-fuzz -G Ninja -DCALYRA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build build-fuzz

status=0
for fuzzer in build-fuzz/tests/fuzz/fuzz_*; do
  [[ -f $fuzzer && -x $fuzzer ]] || continue
  name=${fuzzer##*/fuzz_}
  mkdir -p "build-fuzz/corpus/$name" "build-fuzz/findings/$name"
  echo "== fuzz_$name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
       -artifact_prefix="build-fuzz/findings/$name/" "$@" \
       "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name"; then
    echo "== fuzz_$name: FINDING (see build-fuzz/findings/$name/)"
    status=1
  fi
done
exit $status
