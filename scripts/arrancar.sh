#!/usr/bin/env bash
# Sets up, builds, starts the local fake service and runs the client against it, signed out.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
bash scripts/preparar.sh
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake --preset dev >/dev/null
cmake --build --preset dev --target tavia servicio_de_prueba

puerto="${TAVIA_PUERTO_DE_PRUEBA:-8765}"
build/dev/tools/servicio_de_prueba/servicio_de_prueba --puerto "$puerto" \
  ${TAVIA_CAUSAS_DEL_RADAR:+--causas-del-radar "$TAVIA_CAUSAS_DEL_RADAR"} &
servicio=$!
trap 'kill "$servicio" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$puerto") 2>/dev/null && break
  sleep 0.1
done

export TAVIA_DIRECTORIO="http://127.0.0.1:$((puerto + 1))"
export TAVIA_CODIGO_DE_VALIDACION="PRUEBAEC"
export TAVIA_CLIENT_SECRET="clave-de-prueba"
export TAVIA_SITIO="http://127.0.0.1:$((puerto + 2))"
# Log-in data stays in memory: the fake service's users are not worth a place in the keyring.
export TAVIA_ALMACEN=memoria
export TAVIA_ACTUALIZACIONES="http://127.0.0.1:$((puerto + 2))/actualizaciones"
build/dev/src/tavia "$@"
