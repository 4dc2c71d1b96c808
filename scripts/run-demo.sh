#!/usr/bin/env bash
# Installs what is missing, builds, starts the bundled demo server on 127.0.0.1 and opens
# Calyra against it. The demo server stops when Calyra closes.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
port=${CALYRA_DEMO_PORT:-8765}
build/tools/demo-server/calyra-demo-server --port "$port" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && break
  sleep 0.1
done
build/src/calyra --server "http://127.0.0.1:$port" "$@"
