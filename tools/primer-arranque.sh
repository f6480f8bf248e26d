#!/bin/sh
# First run: when no installation file exists yet, write one that puts every folder under
# ~/Tarsel, and create the data files there.
build="${1:-build}"
reg="${TARSEL_REGISTRO:-$HOME/.config/Maretonics/Tarsel.ini}"
[ -f "$reg" ] && [ -z "$TARSEL_REGISTRO" ] && exit 0
[ -f "/etc/xdg/Maretonics/Tarsel.ini" ] && [ -z "$TARSEL_REGISTRO" ] && exit 0
[ -f "$reg" ] && exit 0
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
if "$build/tarsel" CREARDB NR 2>/dev/null; then :; fi
exit 0
