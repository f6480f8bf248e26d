#!/bin/sh
# en-x.sh <program> [arguments...]: runs a test program on a desktop as a shop has it, an X server
# of its own (Xvfb) with a window manager (openbox), and ends both after it; the program's exit
# status is the script's. Several may run at once: each takes the first display number from
# TARSEL_X_DESDE (100) up that no other server holds (the server itself refuses a number whose
# lock another holds, and the next is tried), with an authority file of its own.
set -u
# On the test server the program finds the run's installation file by the process that started
# the tests: this script's parent, not the script.
if [ -n "${TARSEL_SERVIDOR_PRUEBAS:-}" ] && [ -z "${TARSEL_REGISTRO:-}" ]; then
  TARSEL_REGISTRO="$TARSEL_SERVIDOR_PRUEBAS/Tarsel-$PPID.ini"
  export TARSEL_REGISTRO
fi
desde="${TARSEL_X_DESDE:-100}"
carpeta="$(mktemp -d "${TMPDIR:-/tmp}/tarsel-x.XXXXXX")" || exit 1
autoridad="$carpeta/autoridad"
servidor=""
gestor=""
sonda=""

terminar() {
  [ -n "$sonda" ] && kill "$sonda" 2>/dev/null
  [ -n "$gestor" ] && kill "$gestor" 2>/dev/null
  [ -n "$servidor" ] && kill "$servidor" 2>/dev/null
  [ -n "$gestor" ] && wait "$gestor" 2>/dev/null
  [ -n "$servidor" ] && wait "$servidor" 2>/dev/null
  rm -rf "$carpeta"
}
trap terminar EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

clientes() {
  DISPLAY="$1" XAUTHORITY="$autoridad" xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -c '0x'
}

# gestor_maneja <display>: shows a probe window until the window manager lists it among its
# windows (a new probe every 5 s, until the minute of hasta_gestor ends), closes it and waits until
# the window manager has let it go; answers whether it did.
gestor_maneja() {
  while kill -0 "$gestor" 2>/dev/null && [ "$(date +%s)" -lt "$hasta_gestor" ]; do
    DISPLAY="$1" XAUTHORITY="$autoridad" xmessage -name tarsel-sonda -timeout 60 . >/dev/null 2>&1 &
    sonda=$!
    hasta_sonda=$(($(date +%s) + 5))
    while kill -0 "$sonda" 2>/dev/null && [ "$(date +%s)" -lt "$hasta_sonda" ] &&
          [ "$(clientes "$1")" -eq 0 ]; do
      sleep 0.05
    done
    manejada=0
    [ "$(clientes "$1")" -gt 0 ] && manejada=1
    kill "$sonda" 2>/dev/null
    wait "$sonda" 2>/dev/null
    sonda=""
    if [ "$manejada" -eq 1 ]; then
      while [ "$(clientes "$1")" -gt 0 ]; do
        [ "$(date +%s)" -lt "$hasta_gestor" ] && kill -0 "$gestor" 2>/dev/null || return 1
        sleep 0.05
      done
      return 0
    fi
  done
  return 1
}

# The server says its display number on a descriptor once it accepts connections; one that
# finds the number taken ends without a word there. The display is this run's once its own
# server runs and the window manager has named itself on the root window (a window shown before
# would be mapped without it and never be given the focus). Where either fails (several runs
# starting at once on a loaded machine have been seen to lose a display to each other a moment
# after it was named), both are ended and the next number is tried.
n="$desde"
hasta=$((desde + 200))
while :; do
  if [ "$n" -ge "$hasta" ]; then
    echo "en-x: no free display from :$desde to :$hasta" >&2
    [ -f "$carpeta/openbox.log" ] && cat "$carpeta/openbox.log" >&2
    exit 1
  fi
  : > "$autoridad"
  xauth -q -f "$autoridad" add ":$n" . "$(mcookie)" 2>/dev/null
  rm -f "$carpeta/pantalla"
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -auth "$autoridad" -displayfd 3 \
       3>"$carpeta/pantalla" 2>"$carpeta/xvfb.log" &
  servidor=$!
  while kill -0 "$servidor" 2>/dev/null && [ ! -s "$carpeta/pantalla" ]; do sleep 0.05; done
  if [ -s "$carpeta/pantalla" ] && kill -0 "$servidor" 2>/dev/null; then
    # The machine's window manager settings, not a user's.
    DISPLAY=":$n" XAUTHORITY="$autoridad" XDG_CONFIG_HOME="$carpeta" \
      openbox --sm-disable >"$carpeta/openbox.log" 2>&1 &
    gestor=$!
    # A loaded machine starts it late: the wait ends when it is up, or after a minute. It names
    # itself on the root window early in its start, before it handles a window's request to be
    # shown: a window shown in between has been seen never to be shown nor given the focus, so
    # it is up once it has managed a window of its own (a probe, shown again if its request was
    # lost that way) and let it go.
    hasta_gestor=$(($(date +%s) + 60))
    while kill -0 "$gestor" 2>/dev/null && kill -0 "$servidor" 2>/dev/null &&
          [ "$(date +%s)" -lt "$hasta_gestor" ]; do
      if DISPLAY=":$n" XAUTHORITY="$autoridad" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
         grep -q 'window id'; then
        if gestor_maneja ":$n"; then
          break 2
        fi
      fi
      sleep 0.05
    done
    echo "en-x: the window manager did not start on :$n; trying the next display" >&2
    kill "$gestor" 2>/dev/null
    wait "$gestor" 2>/dev/null
    gestor=""
  fi
  kill "$servidor" 2>/dev/null
  wait "$servidor" 2>/dev/null
  servidor=""
  n=$((n + 1))
done

DISPLAY=":$n"
XAUTHORITY="$autoridad"
export DISPLAY XAUTHORITY

QT_QPA_PLATFORM=xcb "$@"
estado=$?
exit "$estado"
