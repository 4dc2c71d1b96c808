#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless inside a private D-Bus session
# with an unlocked throw-away keyring. Extra arguments go to ctest.
#
#   scripts/test.sh --sanitize          the whole suite built with ASan and UBSan, in build-asan/
#   scripts/test.sh --sanitize=thread   the tests whose code runs on worker threads, with TSan,
#                                       in build-tsan/ (pass ctest arguments to choose others)
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=
case "${1:-}" in
  --sanitize) sanitize=address,undefined; shift ;;
  --sanitize=thread) sanitize=thread; shift ;;
esac

scripts/setup.sh
if [[ -n $sanitize ]]; then
  export CALYRA_BUILD_DIR=build-asan
  [[ $sanitize == thread ]] && CALYRA_BUILD_DIR=build-tsan
  if [[ $sanitize == thread && $# -eq 0 ]]; then
    # JSON parsing on the thread pool, mpv engines made on workers, the address guard, the cover
    # cache's decoding and the HTTP transport; only the suites holding them are built.
    set -- -R 'tst_(json_value|rest_clients|http_client|mpv_backend|audio_player|audio_playback|track|list_models|cover)'
    export CALYRA_BUILD_TARGETS="tst_core_suite tst_features_suite tst_shared_suite"
  fi
  scripts/build.sh -DCALYRA_SANITIZE="$sanitize"
  supp=$PWD/tests/sanitizers
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp
else
  scripts/build.sh
fi
build_dir=${CALYRA_BUILD_DIR:-build}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{config,cache,data,runtime}
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen

dbus-run-session -- sh -c '
  eval "$(printf %s calyra-test | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
  build_dir=$1; shift
  ctest --test-dir "$build_dir" --output-on-failure "$@"
' ctest-run "$build_dir" "$@"
