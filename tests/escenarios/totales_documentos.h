#pragma once
// Documents built from fixed seeds through the real document objects and their payment or
// registration rules, then read back: the total the dialog showed, the stored header, the
// printed page, the cash part plus the credit part, and the book row must be one amount to the
// cent. What the sales and the purchase tables share: the draws, the masters, and the reading
// back of one saved document.
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "platform/report/render.h"
#include "printing/ventanas/impresion_documento.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/pdf_prueba.h"
#include "support/carpeta_prueba.h"

namespace tarsel_test {

// mt19937's output is fixed by the standard, its distributions are not: the draws are made here
// so that a seed builds the same documents everywhere.
class Azar {
 public:
  explicit Azar(std::uint32_t semilla) : g_(semilla) {}
  int Entero(int desde, int hasta) { return desde + static_cast<int>(g_() % static_cast<std::uint32_t>(hasta - desde + 1)); }
  bool Sale(int porciento) { return Entero(1, 100) <= porciento; }
  // A whole number of cents between the two amounts.
  double Centimos(double desde, double hasta) {
    const auto a = static_cast<int>(std::llround(desde * 100)), b = static_cast<int>(std::llround(hasta * 100));
    return b <= a ? a / 100.0 : Entero(a, b) / 100.0;
  }
  template <class T, std::size_t N>
  const T &Uno(const T (&lista)[N]) {
    return lista[static_cast<std::size_t>(Entero(0, static_cast<int>(N) - 1))];
  }

 private:
  std::mt19937 g_;
};

// What one saved document is read back by, and what its dialog showed.
struct Guardado {
  QString traza;
  QString tabla;      // its header's table
  QString numero, tipo, proveedor;
  int tipoImpresion = 0, formato = 0;
  double mostrado = 0;
  // Where its money went: the cash-register row (sales) or the header's cash part
  // (purchases), the receivable or payable row of its credit part, and the book row.
  enum { Ninguna, Caja, ContadoEncabezado } contado = Ninguna;
  QString tablaCuenta, numeroCuenta, tipoCuenta;  // the credit part's row, when it has one
  bool libro = false;
  double esperado = -1;  // worked out by hand, when it was
};

// Products: every rate (0, 8, 12, 16, 16.5 %), a product discount, fractions, a box sold by the
// unit, one priced in dollars and a large amount.
struct Producto {
  const char *id;
  double precio, impuesto;
  QVariantMap extra;
};

class TotalesDocumentos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    tarsel_test::SesionPrueba(contexto, carpeta);
    contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
    tarsel_test::ImprimirEnPdf(QDir(dir.path()).filePath("pdf"), "doc", impresoras);
    Fila(carpeta, "TBMONEDA", {{"Id", "BS"}, {"Nombre", "Bolívar"}, {"Factor cambio", 1.0}, {"Moneda principal", true}});
    Fila(carpeta, "TBCATEGO", {{"Id", "GEN"}, {"Nombre", "General"}, {"Tipo comisión", "0"}});
    Fila(carpeta, "TBVENDED", {{"Id", "V1"}, {"Nombre", "Vendedor Uno"}});
    Fila(carpeta, "TBMONEDA", {{"Id", "US"}, {"Nombre", "Dólar"}, {"Factor cambio", 4.37}, {"Moneda principal", false}});
    tarsel_test::CuentasDeCadaClase(carpeta, true);
    for (const Producto &p : kProductos) {
      QVariantMap c = p.extra;
      c.insert("Id", p.id);
      c.insert("Tipo", "P");
      c.insert("Categoría", "GEN");
      if (!c.contains("Moneda")) c.insert("Moneda", "BS");
      c.insert("Descripción", QStringLiteral("Producto %1").arg(p.id));
      c.insert("Precio máximo", p.precio);
      c.insert("Impuesto", p.impuesto);
      c.insert("Exento de Impuesto", p.impuesto == 0);
      c.insert("Costo actual", 0.01);
      c.insert("Costo promedio", 0.01);
      c.insert("Cantidad máxima", 1e7);
      if (!c.contains("Cantidad")) {
        c.insert("Cantidad", 1e6);
        c.insert("Existencia Deposito 1", 1e6);
      }
      Fila(carpeta, "TBINVENT", c);
    }
  }

  static inline const Producto kProductos[] = {
      {"T16", 137.93, 16, {}},
      {"T08", 12.47, 8, {{"% Descuento", 7}}},
      {"T12", 1999.99, 12, {{"Fraccionado", "T"}}},
      {"T165", 0.99, 16.5, {}},
      {"EX0", 45.55, 0, {}},
      {"USD", 23.19, 16, {{"Moneda", "US"}}},
      {"DET", 120.37, 16, {{"Precio empaque", 10.03}, {"Cantidad detallado", 12}, {"Vender al Detal", "T"},
                           {"Unidad", "CAJA"}, {"Unidad detllado", "UND"}, {"Cantidad", 1e5},
                           {"Existencia Deposito 1", 1e5}}},
      {"BIG", 98765.43, 16, {}},
  };

  // What the person does in the payment dialog: a discount and freight, part on credit.
  struct Pago {
    double descuento = 0, flete = 0, fraccionCredito = 0;
  };
  static Pago PagoAlAzar(Azar &a, double items, bool credito) {
    Pago p;
    if (a.Sale(40)) p.descuento = a.Centimos(0.01, items * 0.15);
    if (a.Sale(30)) p.flete = a.Centimos(0.01, 250);
    if (credito && a.Sale(70)) p.fraccionCredito = a.Entero(1, 100) / 100.0;
    return p;
  }
  // ---- Reading back -----------------------------------------------------------------------------

  double Num(const QString &sql, const QVariantList &valores) const {
    bool ok = false;
    QSqlQuery q = tarsel_test::ConsultaSql(carpeta, sql, valores, &ok);
    EXPECT_TRUE(ok) << sql.toStdString();
    return ok && q.next() ? q.value(0).toDouble() : std::nan("");
  }

  // The printed page's "Total Operación": the document printed through its format.
  double Impreso(const Guardado &g) {
    TImpresionDocumento impresion(g.tipoImpresion);
    impresion.Preliminar = true;
    rpt::RenderedReport r;
    impresion.MostrarPreliminar = [&](rpt::Report &reporte, const std::function<void()> &) { r = rpt::Render(reporte); };
    if (!impresion.Imprimir(g.formato, kImprimirDocumento, {g.numero, g.tipo, g.proveedor})) return std::nan("");
    // The amount printed on the caption's line, the nearest to its right.
    for (const rpt::Page &p : r.pages)
      for (const rpt::Primitive &rotulo : p.items) {
        if (rotulo.kind != rpt::Primitive::Kind::Text || rotulo.text.trimmed() != QStringLiteral("Total Operación")) continue;
        const rpt::Primitive *valor = nullptr;
        for (const rpt::Primitive &x : p.items)
          if (x.kind == rpt::Primitive::Kind::Text && std::fabs(x.rect.top() - rotulo.rect.top()) < 1 &&
              x.rect.left() > rotulo.rect.left() && (!valor || x.rect.left() < valor->rect.left()))
            valor = &x;
        if (valor) return LeerMonto(valor->text);
      }
    ADD_FAILURE() << "sin total impreso " << g.traza.toStdString();
    return std::nan("");
  }
  static double LeerMonto(QString texto) {
    texto.remove(QLatin1Char(','));
    return texto.trimmed().toDouble();
  }

  void Comprobar(Guardado &g) {
    SCOPED_TRACE(g.traza.toStdString());
    const QString clave = QStringLiteral(" WHERE Documento = ? AND \"Tipo documento\" = ?");
    const QVariantList valores = {g.numero, g.tipo};
    const double total = RedondearDosDecimales(g.mostrado);
    EXPECT_GT(total, 0);
    if (g.esperado >= 0) {
      EXPECT_DOUBLE_EQ(total, g.esperado) << "a mano";
    }
    const auto centimos = [](double x) { return RedondearDosDecimales(std::fabs(x)); };
    QString enc = "SELECT \"Total Operación\" FROM " + g.tabla + clave;
    QVariantList ve = valores;
    if (!g.proveedor.isEmpty()) {
      enc += " AND Proveedor = ?";
      ve << g.proveedor;
    }
    EXPECT_DOUBLE_EQ(centimos(Num(enc, ve)), total) << "encabezado";
    EXPECT_DOUBLE_EQ(centimos(Impreso(g)), total) << "impreso";
    if (g.contado != Guardado::Ninguna) {
      const double contado =
          g.contado == Guardado::Caja
              ? Num("SELECT Contado FROM TRCAJDIA" + clave, valores)
              : Num(enc.replace("\"Total Operación\"", "Contado"), ve);
      const double credito =
          g.tablaCuenta.isEmpty()
              ? 0
              : Num("SELECT \"Monto total\" FROM " + g.tablaCuenta + clave, {g.numeroCuenta, g.tipoCuenta});
      EXPECT_DOUBLE_EQ(centimos(std::fabs(contado) + std::fabs(credito)), total)
          << "contado " << contado << " + crédito " << credito;
    }
    if (g.libro) {
      QString libro = "SELECT \"Total con impuesto\" FROM TRLIBROS" + clave;
      EXPECT_DOUBLE_EQ(centimos(Num(libro, valores)), total) << "libro";
    }
  }

  // ---- Whole cents at rest -----------------------------------------------------------------------

  // The money columns of one kind of row.
  struct ColumnasMonto {
    const char *tabla;
    QStringList campos;
  };
  static bool EnCentimos(double x) { return std::fabs(x * 100 - std::round(x * 100)) < 1e-6; }
  // Every money column of the rows `donde` selects in `tabla` holds whole cents; answers the rows'
  // count.
  int ComprobarColumnasEnCentimos(const QString &tabla, const QStringList &campos, const QString &donde,
                                  const QVariantList &valores) const {
    QStringList columnas;
    for (const QString &c : campos) columnas << QStringLiteral("\"%1\"").arg(c);
    bool ok = false;
    QSqlQuery q = tarsel_test::ConsultaSql(carpeta, "SELECT " + columnas.join(", ") + " FROM " + tabla + donde, valores, &ok);
    EXPECT_TRUE(ok) << tabla.toStdString();
    int filas = 0;
    while (ok && q.next()) {
      ++filas;
      for (int i = 0; i < campos.size(); ++i) {
        const double x = q.value(i).toDouble();
        EXPECT_TRUE(EnCentimos(x)) << tabla.toStdString() << " \"" << campos[i].toStdString() << "\" = " << x;
      }
    }
    return filas;
  }

  // Every stored money column of the document's header, lines, cash row, book row and the credit
  // part's account row is whole cents, and each row splits net and tax as the header does: the
  // header's net ("Total Factura Sin Imp.") and its tax (the rest of "Total Operación"); the book
  // row's base and tax the header's; an account row its share of them, adding up to its amount;
  // the lines add up to the header's "Total Items".
  void ComprobarCentimosVenta(const Guardado &g, const QString &tablaLineas) {
    SCOPED_TRACE(g.traza.toStdString() + " (céntimos)");
    const QString clave = QStringLiteral(" WHERE Documento = ? AND \"Tipo documento\" = ?");
    const QVariantList valores = {g.numero, g.tipo};
    const QStringList encabezado = {"Total Items", "Flete", "Descuento items", "Descuento", "Total Factura",
                                    "Total Factura Sin Imp.", "Impuesto", "Total Operación", "Base imponible",
                                    "Impuesto fiscal", "Contado", "Crédito", "Retención", "Efectivo", "Cheque",
                                    "Tarjeta", "Comisión", "Costo"};
    EXPECT_EQ(ComprobarColumnasEnCentimos(g.tabla, encabezado, clave, valores), 1);
    EXPECT_GT(ComprobarColumnasEnCentimos(tablaLineas, {"Total", "Total Sin Imp.", "Impuesto", "Descuento",
                                                        "Descuento en cantidad", "Base imponible", "Impuesto fiscal",
                                                        "Comisión", "Costo"},
                                          clave, valores),
              0);
    const auto num = [&](const QString &sql, const QVariantList &v) { return Num(sql, v); };
    const double neto = num("SELECT \"Total Factura Sin Imp.\" FROM " + g.tabla + clave, valores);
    const double total = num("SELECT \"Total Operación\" FROM " + g.tabla + clave, valores);
    const double impuesto = total - neto;
    EXPECT_NEAR(num("SELECT SUM(Total) FROM " + tablaLineas + clave, valores),
                num("SELECT \"Total Items\" FROM " + g.tabla + clave, valores), 1e-6);
    if (g.contado == Guardado::Caja) {
      const QStringList caja = {"Monto Sin Impuesto", "Impuesto", "Monto Total", "Contado sin Impuesto",
                                "Crédito sin Impuesto", "Contado", "Crédito", "Retención", "Efectivo", "Cheque", "Tarjeta"};
      EXPECT_EQ(ComprobarColumnasEnCentimos("TRCAJDIA", caja, clave, valores), 1);
      EXPECT_NEAR(num("SELECT \"Monto Sin Impuesto\" FROM TRCAJDIA" + clave, valores), neto, 1e-6);
      EXPECT_NEAR(num("SELECT Impuesto FROM TRCAJDIA" + clave, valores), impuesto, 1e-6);
      EXPECT_NEAR(num("SELECT \"Monto Total\" FROM TRCAJDIA" + clave, valores), total, 1e-6);
      // Cash and credit that make the whole split the net between them; a return's are its
      // shares of its source's instead, so that the two net per column.
      const double contado = num("SELECT Contado FROM TRCAJDIA" + clave, valores),
                   credito = num("SELECT \"Crédito\" FROM TRCAJDIA" + clave, valores);
      if (std::fabs(contado + credito - total) < 1e-6 && g.tipo != QLatin1String("DEV")) {
        EXPECT_NEAR(num("SELECT \"Contado sin Impuesto\" + \"Crédito sin Impuesto\" FROM TRCAJDIA" + clave, valores),
                    neto, 1e-6);
      }
    }
    if (g.libro) {
      const QStringList libro = {"Total con impuesto", "Total sin impuesto", "Base imp. contribuyente",
                                 "Impuesto contribuyente", "Base imp. no contrib.", "Impuesto no contrib."};
      EXPECT_EQ(ComprobarColumnasEnCentimos("TRLIBROS", libro, clave, valores), 1);
      EXPECT_NEAR(std::fabs(num("SELECT \"Total sin impuesto\" FROM TRLIBROS" + clave, valores)), neto, 1e-6);
      EXPECT_NEAR(std::fabs(num("SELECT \"Total con impuesto\" FROM TRLIBROS" + clave, valores)), total, 1e-6);
      const double base = num("SELECT \"Base imponible\" FROM " + g.tabla + clave, valores),
                   fiscal = num("SELECT \"Impuesto fiscal\" FROM " + g.tabla + clave, valores);
      // A row with a fiscal class (an export has none) holds the header's base and tax.
      if (num("SELECT COUNT(*) FROM TRLIBROS" + clave + " AND TRIM(IFNULL(\"Tipo impuesto\", '')) <> ''", valores) == 1) {
        EXPECT_NEAR(std::fabs(num("SELECT IFNULL(\"Base imp. contribuyente\", 0) + IFNULL(\"Base imp. no contrib.\", 0) FROM TRLIBROS" + clave,
                                  valores)),
                    base, 1e-6);
        EXPECT_NEAR(std::fabs(num("SELECT IFNULL(\"Impuesto contribuyente\", 0) + IFNULL(\"Impuesto no contrib.\", 0) FROM TRLIBROS" + clave,
                                  valores)),
                    fiscal, 1e-6);
      }
      // A document whose tax goes to the book splits its total as its base and that tax.
      if (fiscal != 0) {
        EXPECT_NEAR(base + fiscal, total, 1e-6);
      }
    }
    if (!g.tablaCuenta.isEmpty()) {
      const QVariantList cuenta = {g.numeroCuenta, g.tipoCuenta};
      EXPECT_EQ(ComprobarColumnasEnCentimos(g.tablaCuenta, {"Monto neto", "Impuesto", "Monto total", "Saldo"}, clave, cuenta),
                1);
      const double montoNeto = num("SELECT \"Monto neto\" FROM " + g.tablaCuenta + clave, cuenta),
                   montoImpuesto = num("SELECT Impuesto FROM " + g.tablaCuenta + clave, cuenta),
                   monto = num("SELECT \"Monto total\" FROM " + g.tablaCuenta + clave, cuenta);
      EXPECT_NEAR(montoNeto + montoImpuesto, monto, 1e-6);
      if (g.tipoCuenta == QLatin1String("NCR")) {
        // A return's credit note is a part of its source's receivable, here the first: its share
        // of that receivable's net, to the cent; a non-contributor's, like his payments, all net.
        const QString fuente = " FROM " + g.tablaCuenta +
                               " WHERE \"Documento cancelado\" = Documento AND \"Tipo documento cancelado\" = \"Tipo documento\" "
                               "AND Documento = (SELECT \"Documento cancelado\" FROM " + g.tablaCuenta + clave +
                               ") AND \"Tipo documento\" = (SELECT \"Tipo documento cancelado\" FROM " + g.tablaCuenta + clave + ")";
        const double netoFuente = num("SELECT \"Monto neto\"" + fuente, cuenta + cuenta),
                     totalFuente = num("SELECT \"Monto total\"" + fuente, cuenta + cuenta);
        if (num("SELECT COUNT(*) FROM " + g.tablaCuenta + clave + " AND \"Tipo impuesto\" = 'CN'", cuenta) == 0) {
          EXPECT_EQ(montoImpuesto, 0);
        } else if (totalFuente != 0) {
          EXPECT_LE(std::fabs(montoNeto - monto * netoFuente / totalFuente), 0.005 + 1e-9);
        }
      } else if (total != 0) {
        // Its share of the header's net, to the cent.
        EXPECT_LE(std::fabs(montoNeto - monto * neto / total), 0.005 + 1e-9);
      }
    }
  }

  tarsel_test::DatosMaestros datos;
  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
  std::unique_ptr<tarsel_test::ScopedEnv> impresoras;
};

}  // namespace tarsel_test

