#include "core/base/mensajes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <gtest/gtest.h>

#include "support/fixtures.h"

TEST(Mensajes, FormatearMensaje) {
  struct Caso {
    QString formato;
    QVariantList args;
    QString esperado;
  };
  const Caso casos[] = {
      {"Reporte Incompleto. Falta algún componente", {}, "Reporte Incompleto. Falta algún componente"},
      {"Reporte Incompleto. Falta algún componente", {"extra", 3}, "Reporte Incompleto. Falta algún componente"},
      {"Error al tratar de abrir el archivo %s.", {"TBCLIENT"}, "Error al tratar de abrir el archivo TBCLIENT."},
      {"Factura No. '%s' de %s.", {"0000000057", "Juan", "sobra"}, "Factura No. '0000000057' de Juan."},
      {"Error, cantidad mínima %f", {2.5}, "Error, cantidad mínima 2.50"},
      {"Error, cantidad mínima %f", {0.125}, "Error, cantidad mínima 0.13"},
      {"Error, cantidad mínima %f", {-0.125}, "Error, cantidad mínima -0.13"},
      {"%.3f|%.0f|%.1f", {1.0, 2.5, 2.675}, "1.000|3|2.7"},
      {"Espacio Libre en unidad %s %f, requeridos %f", {"/", 1024.0, 2048.5},
       "Espacio Libre en unidad / 1024.00, requeridos 2048.50"},
      {"[%d]", {9}, "[9]"},
      {"[%d]", {-42}, "[-42]"},
      {"[%5d][%-4s][%.4d]", {7, "ab", 12}, "[    7][ab  ][0012]"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%m", {-1234.5}, "Bs -1,234.50"},
      {"100%% seguro", {}, "100% seguro"},
      {"falta %s y %s", {"uno"}, "falta uno y "},
      {"%x", {255}, "FF"},
      {"sin tipo %q", {1}, "sin tipo %q"},
      {"%.2s", {"abcdef"}, "ab"},
      // Widths and precisions count characters: an emoji is one, never cut in two.
      {"%.2s|", {QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81x")},
       QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81|")},
      {"[%-3s][%3s]", {QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("ñ")},
       QString::fromUtf8("[\xF0\x9F\x98\x80  ][  ñ]")},
  };
  for (const auto &c : casos)
    EXPECT_EQ(FormatearMensaje(c.formato, c.args), c.esperado) << c.formato.toStdString();
}

TEST(Mensajes, TextosDeLaTabla) {
  struct Caso {
    int numero;
    QString texto;
  };
  const Caso casos[] = {
      {1088, "El mes de trabajo no coincide con el mes de la fecha actual. Mes de trabajo : "},
      {1158, "No es posible identificar el mes de trabajo actual. Por favor verifique que exista el archivo 'Control.Ini'"},
      {1113, "La ruta de ubicación de los datos de esta estación es distinta a comparación de las otras estaciones de red.\n"
             "Consulte el manual en el sistema 'Solución a Problemas de Configuración'"},
      {2048, "Favor confirmar la eliminación del registro ... "},
      {389, "del día %s"},
      {0, ""},
      {99998, ""},
  };
  for (const auto &c : casos) EXPECT_EQ(TextoMensaje(c.numero), c.texto) << c.numero;
}

// Each number has one text across every file of the table, so no module can change another's
// message by accident.
TEST(Mensajes, CadaNumeroApareceUnaSolaVez) {
  const QDir dir(QStringLiteral(":/mensajes"));
  const QStringList archivos = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(archivos.isEmpty());
  QMap<int, QString> donde;
  for (const QString &nombre : archivos) {
    QFile f(dir.filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int linea = 0;
    while (!in.atEnd()) {
      const QString texto = in.readLine();
      ++linea;
      if (texto.trimmed().isEmpty()) continue;
      const int bar = texto.indexOf('|');
      bool ok = false;
      const int numero = bar > 0 ? texto.left(bar).toInt(&ok) : 0;
      EXPECT_TRUE(ok && numero > 0) << nombre.toStdString() << ":" << linea << " no es <número>|<texto>";
      if (!ok) continue;
      EXPECT_FALSE(donde.contains(numero))
          << "el mensaje " << numero << " está en " << donde.value(numero).toStdString() << " y en "
          << nombre.toStdString() << ":" << linea;
      donde.insert(numero, nombre + ":" + QString::number(linea));
    }
  }
}

// The message files are one table: a number given in two files would lose one of its texts.
TEST(Mensajes, CadaNumeroEstaEnUnSoloArchivo) {
  const QDir dir(QStringLiteral(":/mensajes"));
  QMap<int, QString> dueno;
  for (const QString &nombre : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    QFile f(dir.filePath(nombre));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray &linea : f.readAll().split('\n')) {
      bool ok = false;
      const int numero = linea.left(linea.indexOf('|')).toInt(&ok);
      if (!ok) continue;
      EXPECT_FALSE(dueno.contains(numero)) << numero << " en " << nombre.toStdString() << " y "
                                           << dueno.value(numero).toStdString();
      dueno.insert(numero, nombre);
    }
  }
  EXPECT_GT(dueno.size(), 100);
}

// A text the program composes from a list fits its field: the items that fit whole, then how
// many more. Message 381 "Pago a factura(s) o nota(s) de Débito # %s" is 40 characters before
// its list; each number is 10.
TEST(Mensajes, UnaListaCompuestaCabeEnSuCampo) {
  const QStringList tres{"0000000001", "0000000003", "0000000004"};
  struct Caso {
    QStringList items;
    int tamano;
    QString esperado;
  } casos[] = {
      // 40 + 10 + 1 + 10 + 1 + 10 = 72 > 60: with two numbers 40 + 21 + " y 1 más" (8) = 69, with one
      // 40 + 10 + " y 2 más" (8) = 58.
      {tres, 60, "Pago a factura(s) o nota(s) de Débito # 0000000001 y 2 más"},
      // 72 fits a field of 72 whole.
      {tres, 72, "Pago a factura(s) o nota(s) de Débito # 0000000001,0000000003,0000000004"},
      // 69 is the two numbers and one more.
      {tres, 69, "Pago a factura(s) o nota(s) de Débito # 0000000001,0000000003 y 1 más"},
      // 50 takes no number whole with its count (58): only the count, 40 + "y 3 más" (7) = 47.
      {tres, 50, "Pago a factura(s) o nota(s) de Débito # y 3 más"},
      // A field without a size takes the whole list.
      {tres, 0, "Pago a factura(s) o nota(s) de Débito # 0000000001,0000000003,0000000004"},
      // Not even the count: the words that fit, never more than the field.
      {tres, 20, "Pago a factura(s) o "},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.tamano);
    const QString t = TextoMensajeConLista(381, c.items, QStringLiteral(","), c.tamano);
    EXPECT_EQ(t, c.esperado);
    if (c.tamano > 0) {
      EXPECT_LE(t.size(), c.tamano);
    }
  }
}
