#!/usr/bin/env bash
# Sets up, builds and runs every test, headless; then builds the tests again under AddressSanitizer,
# LeakSanitizer and UBSan (preset asan) and runs them all once more. This is what CI runs.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
bash scripts/preparar.sh
bash scripts/formato.sh --revisar
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96
preset=dev
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"

# The asan preset builds only the tests and what they link; a sanitizer finding fails its test.
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
