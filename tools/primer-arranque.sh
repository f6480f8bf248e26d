#!/bin/sh
# First run: when no installation file exists yet, write one that puts every folder under
# ~/Tarsel, and create the data files there. The program itself, at every start and after
# "CREARDB", writes the default layouts the reports folder lacks (a layout already there is never
# replaced), so nothing else is needed here.
build="${1:-build}"
reg="${TARSEL_REGISTRO:-$HOME/.config/Maretonics/Tarsel.ini}"
instalada=no
[ -f "$reg" ] && instalada=si
[ -f "/etc/xdg/Maretonics/Tarsel.ini" ] && [ -z "$TARSEL_REGISTRO" ] && instalada=si
if [ "$instalada" = no ]; then
  base="$HOME/Tarsel"
  mkdir -p "$(dirname "$reg")" "$base/Datos" "$base/Original" "$base/Reportes" "$base/Exportar" \
           "$base/Historico" "$base/Respaldos"
  cat > "$reg" <<INI
[Tarsel]
Datos=$base/Datos
Original=$base/Original
Reportes=$base/Reportes
Exportar=$base/Exportar
Historicos=$base/Historico
Respaldos=$base/Respaldos
INI
  echo "Instalación creada en $base ($reg)"
  # A new data folder has no working month yet: "99999" lets the first module opened take
  # today's month, as a fresh installation does.
  [ -f "$base/Datos/control.ini" ] || printf '[Cierre]\nMT=99999\n' > "$base/Datos/control.ini"
  # A creation that fails is said, and the installation file goes, so that the next run tries
  # again instead of starting on a folder without data.
  if ! "$build/tarsel" CREARDB NR; then
    rm -f "$reg"
    echo "No fue posible crear los archivos de datos en $base/Datos; la instalación no quedó hecha." >&2
    exit 1
  fi
fi
exit 0
