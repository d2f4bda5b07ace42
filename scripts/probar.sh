#!/usr/bin/env bash
# Sets up, builds every target under AddressSanitizer, LeakSanitizer and UBSan and runs every test,
# headless; a sanitizer finding fails its test. Before building it checks the format and runs the
# static checks of scripts/analisis.sh. This is what CI runs, where warnings are also errors
# (preset ci); elsewhere the same build without -Werror (preset asan). One build does both jobs, so a
# cold run on a small CI machine stays well within its time.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
bash scripts/preparar.sh
bash scripts/formato.sh --revisar
bash scripts/analisis.sh
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96
preset=asan
[ "${CI:-}" = "true" ] && preset=ci
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
