#!/usr/bin/env bash
# Process start to the operation's first request, on a fresh demo tree, with
# the release build of the bench preset (see start_to_first_request.py).
#   bench/start_to_first_request.sh [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset bench >/dev/null
cmake --build build/bench --parallel 4 --target quenlo quenlo_demo_erp >/dev/null
exec /usr/bin/python3 bench/start_to_first_request.py build/bench/app/quenlo \
  build/bench/tools/demo_erp/quenlo_demo_erp "${1:-11}"
