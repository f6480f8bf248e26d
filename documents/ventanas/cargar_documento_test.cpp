// The load dialog on a new installation's data folder: a document found by a typed short
// number within its kind's filter, the number bound (quotes find nothing and break nothing),
// and the provider of a number that several providers use.
#include "documents/ventanas/cargar_documento.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DatosMaestros;

class CargarDocumento : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    contexto->RutaDatos = datos.Carpeta();
    for (const auto &[numero, status] : {std::pair{"0000000123", "P"}, std::pair{"0000000124", "F"}})
      datos.Sql("INSERT INTO TRTVTAS (Documento, \"Tipo documento\", Cliente, Status) VALUES (?, 'PVT', 'C1', ?)",
                {numero, status});
    ASSERT_TRUE(AbrirTabla(tabla, datos.Carpeta(), "TRTVTAS", QString()));
    f.AgregarTipo("&Presupuestos", &tabla);
    f.Filtros << "([Tipo documento] = 'PVT') and ([Status] = 'P')";
    f.show();
    ASSERT_EQ(f.TipoElegido(), 0);  // the first kind, chosen at the start
  }

  // Types `numero` and presses "Cargar": whether the dialog closed with OK.
  bool Cargar(const QString &numero) {
    f.EDocumento->setText(numero);
    f.AceptarBtn->click();
    return f.result() == QDialog::Accepted && !f.isVisible();
  }

  TContextoInstalado contexto;
  DatosMaestros datos;
  plat::Table tabla;
  TCargarDocumentoForm f;
  tarsel_test::ScriptedDialogs dialogos;
};

TEST_F(CargarDocumento, AShortNumberIsPaddedAndFound) {
  ASSERT_TRUE(Cargar("123"));
  EXPECT_EQ(f.ObtenerNumero(), "0000000123");
  EXPECT_EQ(f.ObtenerTipo(), "PVT");
  EXPECT_TRUE(dialogos.numbers().isEmpty());
}

TEST_F(CargarDocumento, WhatTheKindsFilterLeavesOutIsNotFound) {
  EXPECT_FALSE(Cargar("124"));  // invoiced in full: not an open quote
  EXPECT_EQ(dialogos.numbers(), QList<int>{1027});
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget() : f.focusWidget(), f.EDocumento);
  // Not zero-padded for a kind outside the numbered ones: 123 is not 0000000123.
  f.TiposNumerados.reset(0);
  EXPECT_FALSE(Cargar("123"));
}

TEST_F(CargarDocumento, ANumberWithQuotesFindsNothingAndBreaksNothing) {
  for (const char *numero : {"1' OR '1'='1", "123'--", "'", "12\"3"}) {
    SCOPED_TRACE(numero);
    EXPECT_FALSE(Cargar(numero));
    EXPECT_TRUE(f.isVisible());
  }
  EXPECT_EQ(dialogos.numbers(), (QList<int>{1027, 1027, 1027, 1027}));
  // The table is as it was: no filter left behind, every row there.
  EXPECT_FALSE(tabla.filtered());
  EXPECT_EQ(tabla.recordCount(), 2);
  EXPECT_TRUE(Cargar("123"));
}

TEST(CargarDocumentoProveedor, ANumberOfSeveralProvidersAsksWhichOne) {
  TContextoInstalado contexto;
  DatosMaestros datos;
  ASSERT_TRUE(datos.Valido());
  contexto->RutaDatos = datos.Carpeta();
  for (const char *proveedor : {"PR1", "PR2"})
    datos.Sql("INSERT INTO TRTCMPS (Documento, \"Tipo documento\", Proveedor, Status) VALUES ('A-77', 'ODC', ?, 'P')",
              {proveedor});
  datos.Sql("INSERT INTO TRTCMPS (Documento, \"Tipo documento\", Proveedor, Status) VALUES ('A-78', 'ODC', 'PR3', 'P')");
  plat::Table tabla;
  ASSERT_TRUE(AbrirTabla(tabla, datos.Carpeta(), "TRTCMPS", QString()));
  TCargarDocumentoForm f;
  f.AgregarTipo("&Ordenes", &tabla);
  f.Filtros << "([Tipo documento] = 'ODC')";
  f.TiposNumerados.reset();
  f.ModoProveedor = 0;
  f.show();

  // One provider: taken without asking.
  f.EDocumento->setText("A-78");
  f.AceptarBtn->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.ProveedorDocumento, "PR3");

  // Two: the lookup, limited to that number, gives the provider.
  f.show();
  f.TipoDocumento.clear();
  QStringList vistos;
  QTimer::singleShot(0, [&] {
    auto *b = qobject_cast<TInformacionForm *>(Contexto().VentanaBusqueda.data());
    ASSERT_TRUE(b && b->isVisible());
    plat::Table *t = b->Tabla;
    for (t->first(); !t->eof(); t->next()) vistos << t->field(2).asString();
    b->Tabla->findKey({"A-77", "ODC", "PR2"});
    QTest::keyClick(b->Grid, Qt::Key_Return);
  });
  f.EDocumento->setText("A-77");
  f.AceptarBtn->click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.TipoDocumento, "ODC");
  EXPECT_EQ(f.ProveedorDocumento, "PR2");
  EXPECT_EQ(vistos, (QStringList{"PR1", "PR2"}));  // only that number's documents were offered
}

// The title is read whole: the dialog is at least as wide as its title and the frame's buttons.
TEST(CargarDocumentoTitulo, TheDialogIsWideEnoughForItsTitle) {
  for (const QString &titulo : {QString(), QStringLiteral("Cargar documento de Notas de Entrega de Venta")}) {
    TCargarDocumentoForm f;
    if (!titulo.isEmpty()) f.setWindowTitle(titulo);
    f.show();
    QApplication::processEvents();
    EXPECT_GE(f.width(), QFontMetrics(QApplication::font()).horizontalAdvance(f.windowTitle()) + 100)
        << f.windowTitle().toStdString();
  }
}

}  // namespace
