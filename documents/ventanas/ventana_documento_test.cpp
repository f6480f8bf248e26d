// The document window base on a small document: the grid shows the lines under its title row,
// the totals panel shows the document's totals, a function key runs its action, and an error the
// document raises is shown by the window.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/base/excepciones.h"
#include "core/base/numeros.h"
#include "core/widgets/rejilla_edicion.h"
#include "documents/documento.h"
#include "documents/ventanas/ventana_documento.h"
#include "support/cajas_reales.h"
#include "support/ventana_activa.h"
#include "support/fixtures.h"

namespace {

struct TLinea {
  QString Codigo;
  double Monto = 0;
};

class TDocumentoSimple : public TDocumento {
 public:
  TLineasDocumento<TLinea> Lineas;
  TTransacciones TipoDocumento() const override { return NET; }

 protected:
  QList<TPaso> PasosGrabacion() override { return {}; }
  plat::Table *TablaPrincipal() const override { return nullptr; }
  QList<plat::Table *> TablasGrabacion() const override { return {}; }
  QList<TImporteLinea> Importes() const override {
    QList<TImporteLinea> r;
    Lineas.ParaCada([&](const TLinea &l) { r << TImporteLinea{l.Monto, l.Monto * 0.16, 16}; });
    return r;
  }
};

class TVentanaSimple : public TVentanaDocumento {
 public:
  explicit TVentanaSimple(TDocumentoSimple *doc) : doc_(doc) {
    ECliente = new QLineEdit;
    AgregarCampo(QStringLiteral("&Cliente"), ECliente, 0, 0);
    EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Monto")}, [this] { return doc_->Lineas.size(); },
                  [this](int linea, int columna) {
                    const TLinea &l = doc_->Lineas[linea];
                    return columna == 1 ? l.Codigo : FormatearMonto(l.Monto);
                  });
    AgregarTotal(QStringLiteral("Neto"), QStringLiteral("Neto"));
    AgregarTotal(QStringLiteral("Total"), QStringLiteral("Total"));
    AgregarAccion(QStringLiteral("Registrar"), QKeySequence(Qt::Key_F9), [this] { Intentar([this] { doc_->Grabar(); }); });
  }
  QLineEdit *ECliente;

 protected:
  bool ConLineas() const override { return !doc_->Lineas.isEmpty(); }

 private:
  TDocumentoSimple *doc_;
};

TEST(VentanaDocumento, TheGridShowsTheLinesUnderItsTitlesAndThePanelTheTotals) {
  TDocumentoSimple doc;
  TVentanaSimple v(&doc);
  TEditStringGrid *g = v.Rejilla;
  // No line: the titles and one empty row.
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 0), "Código");
  EXPECT_EQ(g->Cells(2, 0), "Monto");
  EXPECT_TRUE(g->Cells(1, 1).isEmpty());

  doc.Lineas.Agregar(TLinea{"P-1", 100});
  doc.Lineas.Agregar(TLinea{"P-2", 50});
  v.EscribirLineas();
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(1, 1), "P-1");
  EXPECT_EQ(g->Cells(2, 2), FormatearMonto(50));
  EXPECT_EQ(TVentanaDocumento::LineaDeFila(2), 1);

  // A line removed leaves no stale row behind.
  doc.Lineas.Quitar(0);
  v.EscribirLineas();
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(1, 1), "P-2");

  doc.CalcularTotales();
  v.MostrarTotales(doc);
  EXPECT_EQ(v.Total("Neto")->text(), FormatearMonto(50));
  EXPECT_EQ(v.Total("Total")->text(), FormatearMonto(58));
  EXPECT_EQ(v.Total("Impuesto"), nullptr);
}

TEST(VentanaDocumento, AFunctionKeyRunsItsActionAndTheWindowShowsWhatTheDocumentRaised) {
  tarsel_test::ScriptedDialogs cajas;
  TDocumentoSimple doc;  // no tables: its save raises 1091
  TVentanaSimple v(&doc);
  v.show();
  QApplication::setActiveWindow(&v);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v));
  v.ECliente->setFocus();
  QApplication::processEvents();
  QTest::keyClick(v.ECliente, Qt::Key_F9);
  QApplication::processEvents();
  EXPECT_EQ(cajas.numbers(), QList<int>{1091});
  // The caption's letter leads to its box.
  QLabel *cliente = nullptr;
  for (QLabel *l : v.findChildren<QLabel *>())
    if (l->text() == "&Cliente") cliente = l;
  ASSERT_TRUE(cliente);
  EXPECT_EQ(cliente->buddy(), v.ECliente);
}

// Closing a window that holds typed lines asks 1144 "¿Desea cancelar el documento actual?", whose
// "Sí" throws the lines away: it opens on "No", so that Esc then Enter keeps the work. Through the
// message seam (the answer a box gives when nobody picks one) and through the real box (Enter).
TEST(VentanaDocumento, LaPreguntaQuePierdeLasLineasAbreEnNo) {
  TDocumentoSimple doc;
  doc.Lineas.Agregar(TLinea{"P-1", 100});
  {
    tarsel_test::ScriptedDialogs cajas;
    TVentanaSimple v(&doc);
    v.show();
    ASSERT_TRUE(tarsel_test::ActivarVentana(&v));
    QTest::keyClick(v.windowHandle(), Qt::Key_Escape);
    ASSERT_EQ(cajas.numbers(), QList<int>{1144});
    EXPECT_EQ(int(cajas.shown()[0].defaultButton), int(plat::Button::No));
    EXPECT_TRUE(v.isVisible());
  }
  // The real box, answered with Enter once it has the keyboard.
  tarsel_test::CajasReales cajas;
  TVentanaSimple v(&doc);
  v.show();
  ASSERT_TRUE(tarsel_test::ActivarVentana(&v));
  QTest::keyClick(v.windowHandle(), Qt::Key_Escape);
  EXPECT_EQ(cajas.numeros(), QList<int>{1144});
  EXPECT_TRUE(v.isVisible());
  EXPECT_EQ(doc.Lineas.size(), 1);
}

}  // namespace
