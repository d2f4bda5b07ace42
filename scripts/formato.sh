#!/usr/bin/env bash
# Formats every C++ file of the tree with clang-format 14 (other versions lay code out
# differently). With --revisar it changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
formateador=clang-format-14
command -v "$formateador" >/dev/null || { echo "formato: falta $formateador (ejecute scripts/preparar.sh)" >&2; exit 1; }
mapfile -t archivos < <(git ls-files -- '*.cpp' '*.h')
if [ "${1:-}" = "--revisar" ]; then
  if ! "$formateador" --dry-run --Werror "${archivos[@]}" 2>/tmp/formato.$$; then
    grep -o '^[^:]*\.\(cpp\|h\)' /tmp/formato.$$ | sort -u | sed 's/^/formato: sin formatear: /' >&2
    rm -f /tmp/formato.$$
    echo "formato: ejecute scripts/formato.sh" >&2
    exit 1
  fi
  rm -f /tmp/formato.$$
else
  "$formateador" -i "${archivos[@]}"
fi
