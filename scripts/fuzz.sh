#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 14 (preset fuzz) and runs each one in turn.
#
#   bash scripts/fuzz.sh [--ejecuciones N | --segundos S] [--paralelos P] [--nucleos C] [objetivo ...]
#
# Each target runs N inputs (100000 unless told) or for S seconds; P targets run at once (1 unless
# told), each on C processes (1 unless told: libFuzzer's fork mode, P x C processes in all). With no
# target named, all of them run. The corpus each run grows is kept in build/fuzz/corpus/<objetivo>/
# and the next run starts from it, the input of a finding in build/fuzz/hallazgos/<objetivo>/, and
# the whole output in build/fuzz/registros/<objetivo>.log. Exits non-zero when any target found something.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"

uso() { sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; }

ejecuciones=100000
segundos=""
paralelos=1
nucleos=1
objetivos=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ejecuciones) ejecuciones="$2"; segundos=""; shift 2 ;;
    --segundos) segundos="$2"; shift 2 ;;
    --paralelos) paralelos="$2"; shift 2 ;;
    --nucleos) nucleos="$2"; shift 2 ;;
    -h|--help) uso; exit 0 ;;
    -*) echo "fuzz: opción desconocida: $1" >&2; uso >&2; exit 2 ;;
    *) objetivos+=("$1"); shift ;;
  esac
done

bash scripts/preparar.sh

# libFuzzer comes with clang's runtime libraries; only this script needs them.
sudo_si_hace_falta() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
faltan=()
for p in clang-14 libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltan+=("$p")
done
if [ "${#faltan[@]}" -gt 0 ]; then
  echo "fuzz: instalando ${faltan[*]}"
  sudo_si_hace_falta apt-get update -qq
  sudo_si_hace_falta env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${faltan[@]}"
fi

todos=(fuzz_sobre fuzz_eventos_del_chat fuzz_rotulos_guardados fuzz_enlace_del_radar fuzz_fecha_iso8601 fuzz_respuesta)
[ "${#objetivos[@]}" -gt 0 ] || objetivos=("${todos[@]}")
for o in "${objetivos[@]}"; do
  [[ " ${todos[*]} " == *" $o "* ]] || { echo "fuzz: no hay objetivo $o (hay: ${todos[*]})" >&2; exit 2; }
done

export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${objetivos[@]}"

salida="$raiz/build/fuzz"
mkdir -p "$salida/registros"
limite=(-runs="$ejecuciones")
[ -z "$segundos" ] || limite=(-max_total_time="$segundos")
# In fork mode each process fuzzes a while on a sample of the corpus and the parent merges what it
# found into the first corpus directory, the kept one; the limits count for all of them together.
reparto=()
[ "$nucleos" -le 1 ] || reparto=(-fork="$nucleos")

# Most of an execution's time is AddressSanitizer keeping freed memory aside and recording where
# each block came from. One input allocates well under a megabyte (the largest of the answer
# target's corpus, 2 KB, about 0.8 MB), so a 64 MB quarantine still holds every block freed during
# many inputs, and two frames of allocation stack are enough to start a search from. Together
# they make a run about 2.5 times faster without missing a use after free within an input.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=2:quarantine_size_mb=64}"

# Inputs run, from the final statistics of one process or the last status line of the fork mode's
# parent ("#<inputs>: cov: ...").
cuantas() {
  if [ "$nucleos" -le 1 ]; then
    grep -o 'stat::number_of_executed_units: *[0-9]*' "$1" | grep -o '[0-9]*$'
  else
    grep -o '^#[0-9]*: cov:' "$1" | tail -n 1 | grep -o '[0-9]*'
  fi
}

correr() {
  local o="$1" semillas="$raiz/fuzz/semillas/${1#fuzz_}"
  mkdir -p "$salida/corpus/$o" "$salida/hallazgos/$o"
  local diccionario=()
  case "$o" in
    fuzz_sobre|fuzz_eventos_del_chat|fuzz_rotulos_guardados) diccionario=(-dict="$raiz/fuzz/json.dict") ;;
  esac
  if TZ=America/Guayaquil UBSAN_OPTIONS=print_stacktrace=1 "$salida/fuzz/$o" "${limite[@]}" \
      "${reparto[@]}" -timeout=60 -print_final_stats=1 -artifact_prefix="$salida/hallazgos/$o/" \
      "${diccionario[@]}" "$salida/corpus/$o" "$semillas" >"$salida/registros/$o.log" 2>&1; then
    echo "fuzz: $o: $(cuantas "$salida/registros/$o.log") entradas, sin hallazgos"
  else
    echo "fuzz: $o: HALLAZGO, vea $salida/registros/$o.log y $salida/hallazgos/$o/" >&2
    return 1
  fi
}

fallos=0
activos=0
for o in "${objetivos[@]}"; do
  correr "$o" &
  activos=$((activos + 1))
  if [ "$activos" -ge "$paralelos" ]; then
    wait -n || fallos=$((fallos + 1))
    activos=$((activos - 1))
  fi
done
while [ "$activos" -gt 0 ]; do
  wait -n || fallos=$((fallos + 1))
  activos=$((activos - 1))
done
[ "$fallos" -eq 0 ]
