#!/usr/bin/env python3
"""Builds the release preset, runs every bench three times and judges the median of each figure.

Each bench prints one line per figure, "<name>: <value> <unit> (meta <= <goal>) ...", and exits
non-zero when a figure misses its goal. This script takes the median of each figure over the runs,
prints it beside its goal and exits non-zero when a median misses it or a bench fails to run.
Figures on a shared machine are noisy: it is not part of CI.

  bench/correr.py                  build, then run every bench three times
  bench/correr.py --veces 5        five runs each
  bench/correr.py --sin-compilar   use the build as it is
  bench/correr.py bench_json ...   only the benches named
"""
import argparse
import os
import pathlib
import re
import statistics
import subprocess
import sys

RAIZ = pathlib.Path(__file__).resolve().parent.parent
LINEA = re.compile(r"^(?P<nombre>.+?): (?P<valor>-?[0-9.]+) (?P<unidad>\S+) \(meta <= (?P<meta>-?[0-9.]+)\)")


def main():
    args = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    args.add_argument("benches", nargs="*", help="names of the benches to run (all when none)")
    args.add_argument("--veces", type=int, default=3)
    args.add_argument("--sin-compilar", action="store_true")
    args.add_argument("-j", "--trabajos", default="3")
    a = args.parse_args()

    if not a.sin_compilar:
        subprocess.run(["cmake", "--preset", "rel"], cwd=RAIZ, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "rel", "-j", a.trabajos], cwd=RAIZ, check=True)
    lista = RAIZ / "build" / "rel" / "bench" / "benches.txt"
    programas = [pathlib.Path(l) for l in lista.read_text().split() if l]
    if a.benches:
        programas = [p for p in programas if p.name in a.benches]

    entorno = dict(os.environ)
    entorno.setdefault("QT_QPA_PLATFORM", "offscreen")
    entorno.setdefault("QT_FONT_DPI", "96")

    cifras = {}  # name -> (unit, goal, [values])
    errores = []
    for programa in programas:
        for vez in range(a.veces):
            print(f"== {programa.name} ({vez + 1}/{a.veces})", flush=True)
            r = subprocess.run([str(programa)], env=entorno, capture_output=True, text=True)
            sys.stdout.write(r.stdout)
            sys.stderr.write(r.stderr)
            lineas = [m for m in map(LINEA.match, r.stdout.splitlines()) if m]
            for m in lineas:
                unidad, meta, valores = cifras.setdefault(m["nombre"], (m["unidad"], float(m["meta"]), []))
                valores.append(float(m["valor"]))
            # A bench that fails without a figure that misses its goal did not measure.
            if r.returncode != 0 and not any("NO CUMPLE" in l for l in r.stdout.splitlines()):
                errores.append(f"{programa.name} terminó con {r.returncode} sin medir")

    print(f"\nMediana de {a.veces} corridas:")
    fallas = 0
    for nombre, (unidad, meta, valores) in cifras.items():
        mediana = statistics.median(valores)
        cumple = mediana <= meta
        fallas += not cumple
        corridas = ", ".join(f"{v:.2f}" for v in valores)
        print(f"{nombre}: {mediana:.2f} {unidad} (meta <= {meta:.2f}) {'cumple' if cumple else 'NO CUMPLE'}  [{corridas}]")
    for e in errores:
        print(e)
    return 1 if fallas or errores else 0


if __name__ == "__main__":
    sys.exit(main())
