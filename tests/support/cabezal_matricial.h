#pragma once
// An IBM-style dot-matrix printer as the test emulations' sequences drive it: ESC P 10 cpi, ESC :
// 12 cpi (each ends compressed and expanded print), SI compressed (17 or 20 cpi), DC2 its end,
// ESC W 1/0 expanded (5 or 6 cpi), ESC E / ESC F bold, ESC - 1/0 underline, ESC @ reset. Where
// each printed character lands and how: what a customer sees on the paper.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tarsel_test {

// The emulation those sequences make, as a section of "control.ini" (its name's line left to the
// caller). A page feed ends each sheet.
inline const char *EmulacionIbmPrueba() {
  return "ProcesoImpresión=IBM\n"
         "Letra10cpi=27 80\n"
         "Letra12cpi=27 58\n"
         "ActivaComprimida=15\n"
         "DesactivaComprimida=18\n"
         "ActivaExpandida=27 87 1\n"
         "DesactivaExpandida=27 87 0\n"
         "ActivaNegrita=27 69\n"
         "DesactivaNegrita=27 70\n"
         "ActivaSubrayado=27 45 1\n"
         "DesactivaSubrayado=27 45 0\n"
         "ActivaItalica=\n"
         "DesactivaItalica=\n"
         "InicializarImpresion=27 64\n"
         "FinalizarImpresion=12\n"
         "LargoPágina=27 67\n";
}

struct Glyph {
  char c;
  double x;  // inches from the line's start
  int cpi;
  bool bold, underline;
};

inline QList<Glyph> Head(const QByteArray &line) {
  QList<Glyph> out;
  int base = 10;
  bool comp = false, exp = false, bold = false, under = false;
  double x = 0;
  for (qsizetype i = 0; i < line.size();) {
    const uchar b = static_cast<uchar>(line[i]);
    const auto at = [&](const char *s, int n) { return line.mid(i, n) == QByteArray(s, n); };
    if (b >= 32) {
      const int cpi = exp ? base / 2 : comp ? (base == 10 ? 17 : 20) : base;
      out.append({line[i], x, cpi, bold, under});
      x += 1.0 / cpi;
      ++i;
    } else if (at("\x1b" "P", 2)) { base = 10; comp = exp = false; i += 2; }
    else if (at("\x1b:", 2)) { base = 12; comp = exp = false; i += 2; }
    else if (b == 15) { comp = true; exp = false; ++i; }
    else if (b == 18) { comp = false; ++i; }
    else if (at("\x1bW\x01", 3)) { exp = true; comp = false; i += 3; }
    else if (at("\x1bW\x00", 3)) { exp = false; i += 3; }
    else if (at("\x1b" "E", 2)) { bold = true; i += 2; }
    else if (at("\x1b" "F", 2)) { bold = false; i += 2; }
    else if (at("\x1b-\x01", 3)) { under = true; i += 3; }
    else if (at("\x1b-\x00", 3)) { under = false; i += 3; }
    else if (at("\x1b@", 2)) { base = 10; comp = exp = bold = under = false; i += 2; }
    else { ADD_FAILURE() << "byte the printer does not know at " << i << ": " << line.toHex(' ').toStdString(); ++i; }
  }
  return out;
}

// The README's Epson LX as a section of "control.ini" (its name's line left to the caller).
inline const char *EmulacionEpsonLx() {
  return "ProcesoImpresión=EPSON\n"
         "TipoLetras=3=8,10,12\n"
         "TamañoLetras=17.14,12,10\n"
         "TipoLetra1=27 33 4\n"
         "TipoLetra2=27 33 1\n"
         "TipoLetra3=27 33 0\n"
         "ActivaNegrita=8\n"
         "InicializarImpresion=27 64\n"
         "SaltoPágina=12\n";
}

// An Epson printer's head: ESC ! n chooses the print mode (bit 0 elite 12 cpi, bit 2 condensed,
// 17.14 cpi or 20 with elite, bit 3 bold, bit 5 double width, bit 7 underline), ESC @ resets.
inline QList<Glyph> HeadEpson(const QByteArray &line) {
  QList<Glyph> out;
  double cpi = 10;
  bool bold = false, under = false;
  double x = 0;
  for (qsizetype i = 0; i < line.size();) {
    const uchar b = static_cast<uchar>(line[i]);
    if (b >= 32) {
      out.append({line[i], x, static_cast<int>(cpi), bold, under});
      x += 1.0 / cpi;
      ++i;
    } else if (line.mid(i, 2) == QByteArray("\x1b!") && i + 2 < line.size()) {
      const uchar n = static_cast<uchar>(line[i + 2]);
      cpi = (n & 4) ? ((n & 1) ? 20 : 17.14) : ((n & 1) ? 12 : 10);
      if (n & 32) cpi /= 2;
      bold = n & 8;
      under = n & 128;
      i += 3;
    } else if (line.mid(i, 2) == QByteArray("\x1b@")) {
      cpi = 10;
      bold = under = false;
      i += 2;
    } else {
      ADD_FAILURE() << "byte the printer does not know at " << i << ": " << line.toHex(' ').toStdString();
      ++i;
    }
  }
  return out;
}

// One printed line: its bytes as sent and the characters the head put on paper, each at the
// column of its own width (a blank fills where nothing printed).
struct Renglon {
  QByteArray bytes;
  QList<Glyph> glifos;
  QString Texto() const {
    QString s;
    for (const Glyph &g : glifos) s += QLatin1Char(g.c);
    return s;
  }
};

// A job as it comes out: its sheets (split at the page feed), each a list of lines. The job's
// start (reset, page length and its count) is left out.
// `epson`: the job of an Epson emulation (reset alone at its start, no page length).
inline QList<QList<Renglon>> HojasImpresas(QByteArray trabajo, bool epson = false) {
  const QByteArray inicio("\x1b@\x1b" "C");
  QList<QList<Renglon>> hojas;
  while (trabajo.startsWith(inicio)) trabajo.remove(0, inicio.size() + 1);
  if (epson && trabajo.startsWith("\x1b@")) trabajo.remove(0, 2);
  // A page feed ends a sheet; the same byte after an Epson's ESC ! is a print mode.
  QList<QByteArray> partes(1);
  for (qsizetype i = 0; i < trabajo.size(); ++i) {
    if (epson && trabajo.mid(i, 2) == QByteArray("\x1b!") && i + 2 < trabajo.size()) {
      partes.last() += trabajo.mid(i, 3);
      i += 2;
    } else if (trabajo[i] == '\x0c') {
      partes.append(QByteArray());
    } else {
      partes.last() += trabajo[i];
    }
  }
  for (const QByteArray &hoja : partes) {
    QList<Renglon> lineas;
    QByteArray resto = hoja;
    while (resto.startsWith(inicio)) resto.remove(0, inicio.size() + 1);
    for (const QByteArray &l : resto.split('\n')) {
      QByteArray b = l;
      if (b.endsWith('\r')) b.chop(1);
      lineas.append({b, epson ? HeadEpson(b) : Head(b)});
    }
    // The page feed after the last line leaves an empty remainder behind.
    if (lineas.size() == 1 && lineas[0].bytes.isEmpty()) continue;
    hojas.append(lineas);
  }
  return hojas;
}

}  // namespace tarsel_test
