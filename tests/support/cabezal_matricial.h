#pragma once
// A dot-matrix printer's head fed a text-mode job: where each printed character lands and how,
// what a customer sees on the paper. The printer is the one an emulation of "control.ini"
// describes, read as the program reads it; the emulations a new installation writes are at hand
// too, so that documents and reports are checked on the printers the program ships for.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "core/widgets/impresoras.h"
#include "core/widgets/modo_dos.h"
#include "platform/report/layoutfile.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "platform/report/pages.h"
#include "platform/report/textmode.h"

namespace tarsel_test {

// "control.ini" of a new installation: its emulations exactly as the program writes them.
inline QString EmulacionesInstaladas() {
  QTemporaryDir d;
  const QString control = d.filePath(QStringLiteral("control.ini"));
  EXPECT_TRUE(InstalarEmulacionesPredeterminadas(control));
  QFile f(control);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

// The emulation `nombre` of the settings `control`, as the program reads it.
inline rpt::DosEmulation Emulacion(const QString &control, const QString &nombre) {
  rpt::DosEmulation e;
  EXPECT_EQ(rpt::ReadDosEmulation(plat::IniDocument::FromText(control), QString::fromUtf8(kSeccionEmulaciones), nombre, e),
            rpt::DosEmulationStatus::Ok)
      << nombre.toStdString();
  return e;
}

struct Glyph {
  char c;
  double x;  // inches from the line's start
  int cpi;
  bool bold, underline;
};

// An IBM printer's head. Each sequence does what the emulation names it for: the 10 and 12 cpi
// ones select that pitch and end compressed and expanded print; compressed print is 17 cpi on
// 10 and 20 on 12, expanded half the pitch. A sequence that both ends compressed print and
// selects 10 cpi (the Proprinter's DC2) leaves the head at 10 cpi, whatever it was based on.
inline QList<Glyph> HeadIbm(const QByteArray &line, const rpt::DosEmulation &e) {
  QList<Glyph> out;
  int base = 10;
  bool comp = false, exp = false, bold = false, under = false;
  double x = 0;
  for (qsizetype i = 0; i < line.size();) {
    const uchar b = static_cast<uchar>(line[i]);
    const auto at = [&](const QByteArray &s) { return !s.isEmpty() && line.mid(i, s.size()) == s; };
    if (b >= 32) {
      const int cpi = exp ? base / 2 : comp ? (base == 10 ? 17 : 20) : base;
      out.append({line[i], x, cpi, bold, under});
      x += 1.0 / cpi;
      ++i;
    } else if (at(e.initialize)) { base = 10; comp = exp = bold = under = false; i += e.initialize.size(); }
    else if (at(e.on[1])) { base = 10; comp = exp = false; i += e.on[1].size(); }
    else if (at(e.on[2])) { base = 12; comp = exp = false; i += e.on[2].size(); }
    else if (at(e.on[3])) { comp = true; exp = false; i += e.on[3].size(); }
    else if (at(e.off[3])) { comp = false; i += e.off[3].size(); }
    else if (at(e.on[5])) { exp = true; comp = false; i += e.on[5].size(); }
    else if (at(e.off[5])) { exp = false; i += e.off[5].size(); }
    else if (at(e.on[7])) { bold = true; i += e.on[7].size(); }
    else if (at(e.off[7])) { bold = false; i += e.off[7].size(); }
    else if (at(e.on[8])) { under = true; i += e.on[8].size(); }
    else if (at(e.off[8])) { under = false; i += e.off[8].size(); }
    else { ADD_FAILURE() << "byte the printer does not know at " << i << ": " << line.toHex(' ').toStdString(); ++i; }
  }
  return out;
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

inline QList<Glyph> Head(const QByteArray &line, const rpt::DosEmulation &e) {
  return e.kind == rpt::DosEmulation::Kind::Epson ? HeadEpson(line) : HeadIbm(line, e);
}

// A word on paper: blank-separated characters and where they stand, in inches.
struct Palabra {
  QString texto;
  double x0 = 0, x1 = 0;
};

// One printed line: its bytes as sent, the characters the head put on paper, each at the
// column of its own width (a blank fills where nothing printed), and the line of the continuous
// form it printed on, counted from where the job started (the form's first top).
struct Renglon {
  QByteArray bytes;
  QList<Glyph> glifos;
  int papel = 0;
  QString Texto() const {
    QString s;
    for (const Glyph &g : glifos) s += QLatin1Char(g.c);
    return s;
  }
  // The line as a person reads it: its characters one after another, the blanks between them
  // counted in columns of 1/12 inch, so that gaps and alignment read as on the paper whatever
  // pitch printed them.
  QString Dibujo() const {
    QString s;
    double fin = 0;
    for (const Glyph &g : glifos) {
      if (g.c == ' ') continue;
      s += QString(std::max(0, static_cast<int>(std::lround((g.x - fin) * 12))), QLatin1Char(' '));
      s += QLatin1Char(g.c);
      fin = g.x + 1.0 / g.cpi;
    }
    return s;
  }
  QList<Palabra> Palabras() const {
    QList<Palabra> out;
    bool dentro = false;
    for (const Glyph &g : glifos) {
      if (g.c == ' ') {
        dentro = false;
        continue;
      }
      if (!dentro) out.append({QString(), g.x, g.x});
      dentro = true;
      out.last().texto += QLatin1Char(g.c);
      out.last().x1 = g.x + 1.0 / g.cpi;
    }
    return out;
  }
};

// A job's sheets as they come out of the printer, each a list of lines.
using Hojas = QList<QList<Renglon>>;

// The page length a 9-pin printer keeps of its own (its switch: 11 inches, six lines to the
// inch) until a job sets another.
constexpr int kLargoPropioImpresora = 66;

// A job as it comes out of a printer of the emulation `e` on continuous forms loaded at their
// top: its sheets (split at the page feed), each a list of lines with the form's line each
// printed on. The printer reads the job's control codes as a 9-pin printer does: the page length
// (`LargoPágina` and its count of lines, or 0 and a count of inches) sets the length of a page
// and makes the line the head stands on the top of the form; the reset (`InicializarImpresion`)
// puts the length back to the printer's own, `largoPropio`, and also makes the current line the
// top of the form, as several models do; a line feed moves one line; a page feed moves to the
// next top of the form.
inline Hojas HojasImpresas(const QByteArray &trabajo, const rpt::DosEmulation &e,
                           int largoPropio = kLargoPropioImpresora) {
  const bool epson = e.kind == rpt::DosEmulation::Kind::Epson;
  int largo = largoPropio, tope = 0, linea = 0;
  Hojas hojas(1);
  QByteArray actual;
  auto cerrar = [&] {
    hojas.last().append({actual, Head(actual, e), linea});
    actual.clear();
  };
  const auto en = [&](qsizetype i, const QByteArray &s) { return !s.isEmpty() && trabajo.mid(i, s.size()) == s; };
  for (qsizetype i = 0; i < trabajo.size();) {
    if (epson && trabajo.mid(i, 2) == QByteArray("\x1b!") && i + 2 < trabajo.size()) {
      // The page feed's byte inside an Epson's ESC ! is a print mode.
      actual += trabajo.mid(i, 3);
      i += 3;
    } else if (en(i, e.initialize)) {
      largo = largoPropio;
      tope = linea;
      i += e.initialize.size();
    } else if (en(i, e.pageLength)) {
      i += e.pageLength.size();
      int n = i < trabajo.size() ? static_cast<uchar>(trabajo[i++]) : 0;
      if (n == 0 && i < trabajo.size()) n = 6 * static_cast<uchar>(trabajo[i++]);  // in inches
      if (n > 0) largo = n;
      tope = linea;
    } else if (trabajo[i] == '\r') {
      ++i;
    } else if (trabajo[i] == '\n') {
      cerrar();
      ++linea;
      ++i;
    } else if (trabajo[i] == '\f') {
      cerrar();
      linea = tope + ((linea - tope) / largo + 1) * largo;
      hojas.append(QList<Renglon>());
      ++i;
    } else {
      actual += trabajo[i++];
    }
  }
  if (!actual.isEmpty()) cerrar();
  // The page feed after the last line leaves nothing behind.
  if (hojas.last().isEmpty()) hojas.removeLast();
  return hojas;
}

// The sheets drawn as text, a line of dashes between them: what to look at when a check fails.
inline QString Dibujo(const QList<QList<Renglon>> &hojas) {
  QString s;
  for (qsizetype h = 0; h < hojas.size(); ++h) {
    s += QStringLiteral("---- hoja %1 ----\n").arg(h + 1);
    for (const Renglon &r : hojas[h]) s += r.Dibujo() + QLatin1Char('\n');
  }
  return s;
}

// Whether `monto` stands on paper right after `titulo` on one line, nothing printed between
// them and a blank at least apart: a caption and its figure read as one row. The caption as the
// program writes it; the printer gets it in the code page 850.
inline bool JuntoASuTitulo(const QList<QList<Renglon>> &hojas, const QString &titulo, const QString &monto) {
  const QStringList partes =
      QString::fromLatin1(plat::ToCodePage850(titulo)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QList<Renglon> &hoja : hojas)
    for (const Renglon &r : hoja) {
      const QList<Palabra> p = r.Palabras();
      for (qsizetype i = 0; i + partes.size() < p.size(); ++i) {
        bool es = true;
        for (qsizetype k = 0; k < partes.size() && es; ++k) es = p[i + k].texto == partes[k];
        if (es && p[i + partes.size()].texto == QString::fromLatin1(plat::ToCodePage850(monto))) return true;
      }
    }
  return false;
}

// A figure as the program prints it: digits with thousands commas and two decimals.
inline bool Cifra(const QString &t) {
  static const QRegularExpression cifra(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]{2}$"));
  return cifra.match(t).hasMatch();
}

// The pairs the page laid out side by side on one row, nothing between them: a figure and the
// text left of it (its caption, or the figure of the column before), and the header's captions
// and their values. Answers them as caption -> value; a wrapped text is no one's caption.
inline QList<QPair<QString, QString>> ParesDeFila(const rpt::RenderedReport &vista) {
  static const QStringList titulos{"Cliente", "Proveedor", "R.I.F.", "N.I.T.", "Emisión", "Vencimiento", "Vendedor"};
  QList<QPair<QString, QString>> out;
  for (const rpt::Page &p : vista.pages) {
    QList<const rpt::Primitive *> textos;
    for (const rpt::Primitive &x : p.items)
      if (x.kind == rpt::Primitive::Kind::Text && !x.text.trimmed().isEmpty()) textos << &x;
    for (const rpt::Primitive *v : textos) {
      const QString valor = v->text.trimmed();
      if (valor.contains(QLatin1Char(' ')) || v->wordWrap) continue;
      const rpt::Primitive *titulo = nullptr;
      bool encima = false;  // a text of the row reaches over its start: no one is beside it
      for (const rpt::Primitive *t : textos) {
        if (t == v || std::abs(t->rect.top() - v->rect.top()) > 1) continue;
        if (t->rect.right() > v->rect.left() + 1) {
          encima = encima || t->rect.left() < v->rect.left();
          continue;
        }
        if (!titulo || t->rect.right() > titulo->rect.right()) titulo = t;
      }
      if (encima || !titulo || titulo->wordWrap || titulo->text.contains(QLatin1Char('\n'))) continue;
      if (Cifra(valor) || titulos.contains(titulo->text.trimmed())) out.append({titulo->text.trimmed(), valor});
    }
  }
  return out;
}

// The layout file `formato` saved to print in text mode on `emulacion`, as its print settings
// would have it.
inline void ImprimirEnModoTexto(const QString &formato, const QString &emulacion) {
  rpt::Report r;
  ConfiguracionImpresion c;
  ASSERT_TRUE(CargarReporte(formato, r, c)) << formato.toStdString();
  c.FijarModoTexto(true);
  c.FijarEmulacion(emulacion);
  ASSERT_TRUE(rpt::LayoutFile::save(formato, r, [&] { return BloqueImpresion(c); }));
}

// Each pair the page laid out side by side (ParesDeFila) stands so on the paper `hojas`, a
// failure naming `caso` and drawing the sheets. Answers how many of the pairs end in a figure.
inline int CadaCifraJuntoASuTitulo(const rpt::RenderedReport &vista, const Hojas &hojas, const std::string &caso) {
  int cifras = 0;
  for (const auto &[titulo, valor] : ParesDeFila(vista)) {
    // A figure a report works out of several amounts (a product of two) may pass what a
    // document keeps (18 characters); those are not what these checks are about.
    if (valor.size() > 18 || (Cifra(titulo) && titulo.size() > 18)) continue;
    cifras += Cifra(valor);
    EXPECT_TRUE(JuntoASuTitulo(hojas, titulo, valor))
        << caso << ": \"" << valor.toStdString() << "\" not beside \"" << titulo.toStdString() << "\"\n"
        << Dibujo(hojas).toStdString();
  }
  return cifras;
}

}  // namespace tarsel_test
