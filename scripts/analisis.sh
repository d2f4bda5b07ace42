#!/usr/bin/env bash
# Static checks over the program's own sources (src/ and app_services/), failing on any finding:
# - clang-tidy: members a constructor leaves without a value, uses after a move, views that
#   outlive what they point into (the checks in .clang-tidy);
# - every pointer, number, bool or enum member has an initial value where it is declared. A
#   constructor that assigns a member on one branch only passes clang-tidy's check and still leaves
#   it holding garbage on the other branch; an initial value at the declaration closes that.
# It needs a compile database and no build: a configure of its own under build/analisis, where
# nothing is compiled, so the precompiled headers stay the plain header text clang can read.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$raiz"
for h in clang-tidy-14 run-clang-tidy-14 clang-query-14; do
  command -v "$h" >/dev/null || { echo "analisis: falta $h (ejecute scripts/preparar.sh)" >&2; exit 1; }
done
dir=build/analisis
trabajos=$(nproc)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER= -DTAVIA_CLAVE_DE_PRUEBA=ON >/dev/null

# The files the program itself compiles, and the two that include their own moc output: moc runs
# here by hand, with the same include paths and definitions, since nothing is built.
mapfile -t fuentes < <(python3 - "$dir/compile_commands.json" "$raiz" <<'PY'
import json, sys, re, shlex, os, subprocess
datos = json.load(open(sys.argv[1]))
raiz = sys.argv[2]
for e in datos:
    f = e["file"]
    if not re.match(re.escape(raiz) + r"/(src|app_services)/.*\.cpp$", f):
        continue
    print(f)
    texto = open(f, encoding="utf-8").read()
    m = re.search(r'#include "([a-z_]+)\.moc"', texto)
    if m:
        args = shlex.split(e["command"])
        incl = [a for a in args if a.startswith(("-I", "-D"))]
        isys = [a for i, a in enumerate(args) if i > 0 and args[i - 1] == "-isystem"]
        autogen = [a[2:] for a in incl if a.endswith("_autogen/include")][0]
        os.makedirs(autogen, exist_ok=True)
        subprocess.run(["/usr/lib/qt6/libexec/moc", *incl, *["-I" + s for s in isys], f,
                        "-o", os.path.join(autogen, m.group(1) + ".moc")], check=True)
PY
)

fallo=0
echo "analisis: clang-tidy sobre ${#fuentes[@]} archivos"
if ! run-clang-tidy-14 -p "$dir" -j "$trabajos" -quiet \
    -header-filter="^$raiz/(src|app_services)/" "${fuentes[@]}" >"$dir/clang-tidy.txt" 2>&1; then
  grep -E '(warning|error):' "$dir/clang-tidy.txt" | sed 's/\x1b\[[0-9;]*m//g' | sort -u >&2 || true
  fallo=1
fi

cat >"$dir/miembros.query" <<Q
set output diag
match fieldDecl(unless(isImplicit()), unless(isInstantiated()), unless(hasInClassInitializer(anything())), anyOf(hasType(hasCanonicalType(pointerType())), hasType(hasCanonicalType(memberPointerType())), hasType(hasCanonicalType(builtinType())), hasType(hasCanonicalType(enumType()))), isExpansionInFileMatching("^$raiz/(src|app_services)/")).bind("sin_valor_inicial")
Q
printf '%s\n' "${fuentes[@]}" | xargs -P "$trabajos" -n 4 clang-query-14 -p "$dir" -f "$dir/miembros.query" \
  >"$dir/miembros.txt" 2>&1 || { echo "analisis: clang-query falló" >&2; tail -20 "$dir/miembros.txt" >&2; fallo=1; }
sin_valor=$(grep -E '"sin_valor_inicial" binds here' "$dir/miembros.txt" | sed 's/: note:.*//' | sort -u || true)
if [ -n "$sin_valor" ]; then
  echo "analisis: miembros sin valor inicial (= nullptr, {}):" >&2
  echo "$sin_valor" >&2
  fallo=1
fi
[ "$fallo" = 0 ] && echo "analisis: sin hallazgos"
exit "$fallo"
