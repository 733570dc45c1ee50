#!/usr/bin/env bash
# Builds and runs the benchmarks under Wine in a virtual display; prints their figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$root/build/runner_benchmark.exe" "$@"
# d) runs in a process of its own, so its peak memory is its own.
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/wine-run.sh" "$root/build/runner_benchmark.exe" --no-line-feeds
