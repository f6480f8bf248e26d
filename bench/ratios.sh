#!/bin/sh
# Every ratio the goals are measured by, in one run: each benchmark program behind them is run
# RUNS times (5 unless told) and each ratio is printed as its median, then its runs in order:
#   venta_registro, venta_linea (venta_bench), compra_registro (compra_bench),
#   pg_documento and estaciones_pg_sqlite (servidor_bench: the eight stations' saves per second
#   on the server over those on tarsel.db), pos_escaneo (pos_bench), informe_ventas and
#   ventas_categoria (informe_ventas_bench).
# Usage: bench/ratios.sh [build folder] [runs], after `cmake --build build --target benches`.
# Each program's whole output is kept in the folder named by $RATIOS_SALIDA (else a temporary one,
# named at the end). Under `taskset -c <cores>` every run is pinned to those cores.
set -eu
BUILD=${1:-build}
RUNS=${2:-5}
PROGRAMAS="venta_bench compra_bench servidor_bench pos_bench informe_ventas_bench"
SALIDA=${RATIOS_SALIDA:-$(mktemp -d "${TMPDIR:-/tmp}/ratios.XXXXXX")}
mkdir -p "$SALIDA"
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM

for p in $PROGRAMAS; do
  if [ ! -x "$BUILD/$p" ]; then
    echo "falta $BUILD/$p: cmake --build $BUILD --target benches" >&2
    exit 1
  fi
done

for p in $PROGRAMAS; do
  n=1
  while [ "$n" -le "$RUNS" ]; do
    "$BUILD/$p" > "$SALIDA/$p.$n.txt" 2>&1 || echo "$p (corrida $n) terminó con error: $SALIDA/$p.$n.txt" >&2
    n=$((n + 1))
  done
done

# "name value" per run, in the order of the runs (the colours of Google Benchmark's table taken
# out); the stations' ratio from their two lines.
for p in $PROGRAMAS; do
  n=1
  while [ "$n" -le "$RUNS" ]; do
    awk '{ gsub(/\033\[[0-9;]*m/, "") }
         $1 == "ratio:" { print $2, $3 }
         $1 == "estaciones:" { e[$2] = $3 }
         END { if (e["pg"] > 0 && e["sqlite"] > 0) printf "estaciones_pg_sqlite %.2f\n", e["pg"] / e["sqlite"] }' \
      "$SALIDA/$p.$n.txt"
    n=$((n + 1))
  done
done | awk '
  { if (!($1 in cuenta)) orden[++nombres] = $1; v[$1, ++cuenta[$1]] = $2 }
  END {
    for (i = 1; i <= nombres; i++) {
      k = orden[i]; m = cuenta[k]; corridas = ""
      for (j = 1; j <= m; j++) { a[j] = v[k, j]; corridas = corridas " " v[k, j] }
      for (j = 2; j <= m; j++) for (h = j; h > 1 && a[h - 1] + 0 > a[h] + 0; h--) { t = a[h]; a[h] = a[h - 1]; a[h - 1] = t }
      mediana = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
      printf "%s %.2f (%s)\n", k, mediana, substr(corridas, 2)
    }
  }'
echo "salidas: $SALIDA"
