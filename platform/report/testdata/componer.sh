#!/bin/sh
# The expected bytes of the text-mode tests, composed by hand from the printing rules (not by
# running the program): each line below is one printed line of the page buffer. Run it from this
# folder to write the .bin files again.
set -e
sp() { i=0; while [ $i -lt $1 ]; do printf ' '; i=$((i+1)); done; }
rep() { i=0; while [ $i -lt $2 ]; do printf "$1"; i=$((i+1)); done; }
nl() { printf '\r\n'; }

# IBM kind, Letter (2794 tenths of mm: 66 lines), report font 10 pt (pitch 2, 1/12 inch).
{
  printf '\033@\033C\102'                     # initialize, page length, 66 lines
  printf '\033:FACTURA'; nl                   # line 0: 10 pt at the left edge, 12 cpi
  nl; nl                                      # lines 1, 2
  printf '\033:'; sp 12; printf 'Cliente'; nl # line 3: one inch in, 12 columns at 12 cpi
  nl                                          # line 4
  printf '\033:\033ETOTAL\033F'; nl           # line 5: bold on before, off after
  printf '\033:'; rep - 25; nl                # line 6: band top, 2 inches of dashes + 1
  nl; nl                                      # lines 7, 8
  printf '\033:'; rep - 25; nl                # line 9: band bottom
  printf '\014'                               # line 10 (empty) and the page feed
} > ibm_carta.bin

# IBM kind, A4 (2970 tenths: 70 lines), page feed "manual": every line of the page, no feed.
{
  printf '\033@\033C\106'                     # 70 lines
  nl                                          # line 0
  printf '\033:\245\240\202\241\242\243\250'; nl   # line 1: "Ñáéíóú¿" in code page 850
  printf '\033P\017'; sp 17; printf 'Nota'; nl     # line 2: 8 pt = compressed on 10 cpi, 1 inch = 17 columns
  rep '\r\n' 67                               # lines 3 to 69
} > ibm_a4_manual.bin

# IBM kind, custom page of 1000 tenths (24 lines), "TamañoLetras=10,15": pitch 2 at 15 cpi
# from the list, compressed (pitch 3) keeps its usual 17 cpi.
{
  printf '\033@\033C\030'                     # 24 lines
  nl                                          # page 1, line 0
  printf '\033:'; sp 15; printf 'Uno'; nl     # line 1: one inch at 15 cpi
  nl                                          # line 2
  printf '\033P\017'; sp 34; printf 'dos'; nl # line 3: two inches at 17 cpi
  rep '\r\n' 19                               # lines 4 to 22
  printf '\033:Fin'; nl                       # line 23, the last: no page feed after it
  nl                                          # page 2, line 0
  printf '\033:'; sp 24; printf '123,45'; nl  # line 1: ends at 2 inches: 2 - 6/15 = 1.6 in = 24 columns
  printf '\014'                               # line 2 and the page feed
} > ibm_corta.bin

# EPSON kind, Letter, fonts 8/10/12 pt = ESC ! 4 / ESC ! 1 / ESC ! 0 at 17.14/12/10 cpi, bold 8,
# no page-length sequence (so no line count either), report font 10 pt.
{
  printf '\033@'                              # initialize only
  printf '\033!\000REMITO'; nl                # line 0: 12 pt = pica, mode byte 0
  nl                                          # line 1
  printf '\033!\001'; sp 12; printf '\033!\011Total\033!\001'; nl  # line 2: bold on, then off
  nl                                          # line 3
  printf '\033!\001'; sp 8; printf 'Gracias'; nl   # line 4: centred in 2 inches: 1 - 7/24 in = 8 columns
  nl                                          # line 5
  printf '\033!\004nota'; nl                  # line 6: 8 pt = condensed
  printf '\033@\014'                          # line 7 and the page end: initialize + feed
} > epson_carta.bin
