// An attempt to register a goods document: what its dialogs changed is put back unless the
// attempt ends registered, the layer's part and the kind's own alike.
#include <gtest/gtest.h>

#include <functional>

#include "core/base/excepciones.h"
#include "documents/documento_mercancia.h"

namespace {

// A kind whose dialog sets one value of its own beside the shared ones.
class TMercanciaPrueba : public TDocumentoMercancia {
 public:
  double Descuento = 0;
  double RetencionPago = 0;  // the kind's own figure of the retention in its payment
  int Dias() const { return diasVencimiento_; }
  // What a payment dialog takes: another date, days of credit, note, freight and discount.
  void TomarDialogo() {
    Emision = QDateTime(QDate(2024, 3, 9), QTime(10, 0));
    diasVencimiento_ = 30;
    FechaVencimiento();
    Nota = QStringLiteral("del diálogo");
    Flete = 2.5;
    Descuento = 1.35;
  }
  TTransacciones TipoDocumento() const override { return FCN; }
  TItemsDocumento Items() const override { return {}; }
  bool Registrar() override { return false; }

 protected:
  double &RetencionDelPago() override { return RetencionPago; }
  std::function<void()> Restauracion() override {
    return [this, comun = TDocumentoMercancia::Restauracion(), descuento = Descuento] {
      comun();
      Descuento = descuento;
    };
  }
  QList<plat::Table *> TablasGrabacion() const override { return {}; }
  TInterfazItem *InterfazDocumento() const override { return nullptr; }
  void EscribirEncabezado(plat::Table &) override {}
  bool AsignarNumero() override { return true; }
  bool GrabarItems() override { return true; }
  bool ActualizarDocumentosOrigen() override { return true; }
  bool VerificarCantidadesOrigen() override { return true; }
};

enum class TFin { Rehusado, Fallido, Registrado };

TEST(IntentoRegistro, PutsBackWhatTheDialogChangedUnlessTheAttemptEndsRegistered) {
  for (TFin fin : {TFin::Rehusado, TFin::Fallido, TFin::Registrado}) {
    SCOPED_TRACE(static_cast<int>(fin));
    TMercanciaPrueba d;
    d.Emision = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
    d.FechaVencimiento();  // no days of credit: due the same day
    d.Nota = QStringLiteral("antes");
    try {
      TIntentoRegistro intento(d);
      d.TomarDialogo();
      if (fin == TFin::Fallido) throw ETarsel(QStringLiteral("falla"), 1091);
      intento.Terminar(fin == TFin::Registrado);
    } catch (const ETarsel &) {
    }
    if (fin == TFin::Registrado) {
      // 9 March plus 30 days of credit: 8 April.
      EXPECT_EQ(d.Emision.date(), QDate(2024, 3, 9));
      EXPECT_EQ(d.Vence.date(), QDate(2024, 4, 8));
      EXPECT_EQ(d.Dias(), 30);
      EXPECT_EQ(d.Nota, QStringLiteral("del diálogo"));
      EXPECT_EQ(d.Flete, 2.5);
      EXPECT_EQ(d.Descuento, 1.35);
    } else {
      EXPECT_EQ(d.Emision, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
      EXPECT_EQ(d.Vence.date(), QDate(2024, 3, 1));
      EXPECT_EQ(d.Dias(), 0);
      EXPECT_EQ(d.Nota, QStringLiteral("antes"));
      EXPECT_EQ(d.Flete, 0);
      EXPECT_EQ(d.Descuento, 0);
    }
  }
}

// The retention the person accepted in a payment step, 0 included, is the document's own for the
// attempt it was accepted in: registered, it stays; refused, failed or left, the acceptance and
// the figure go back to what they were (a proposal of 1.83 standing), and the rate proposes again.
// The till's page hands its retention over just before its attempt, which takes back that alone
// and keeps what the page holds for the next try.
TEST(IntentoRegistro, TakesBackTheRetentionAcceptedForItUnlessItEndsRegistered) {
  for (TFin fin : {TFin::Rehusado, TFin::Fallido, TFin::Registrado}) {
    for (bool caja : {false, true}) {
      SCOPED_TRACE(static_cast<int>(fin) * 10 + caja);
      TMercanciaPrueba d;
      d.RetencionPago = 1.83;
      d.Nota = QStringLiteral("antes");
      EXPECT_FALSE(d.RetencionAceptada());
      try {
        if (caja) {
          d.TomarDialogo();
          d.AceptarRetencion(0);
          TIntentoRegistro intento(d, TIntentoRegistro::TSoloRetencion{});
          if (fin == TFin::Fallido) throw ETarsel(QStringLiteral("falla"), 1091);
          intento.Terminar(fin == TFin::Registrado);
        } else {
          TIntentoRegistro intento(d);
          d.TomarDialogo();
          d.AceptarRetencion(0);
          if (fin == TFin::Fallido) throw ETarsel(QStringLiteral("falla"), 1091);
          intento.Terminar(fin == TFin::Registrado);
        }
      } catch (const ETarsel &) {
      }
      EXPECT_EQ(d.RetencionAceptada(), fin == TFin::Registrado);
      EXPECT_EQ(d.RetencionPago, fin == TFin::Registrado ? 0 : 1.83);
      EXPECT_EQ(d.Nota, QString(caja || fin == TFin::Registrado ? QStringLiteral("del diálogo") : QStringLiteral("antes")));
      // A second acceptance after one taken back is taken back the same way.
      if (fin != TFin::Registrado) {
        {
          TIntentoRegistro intento(d);
          d.AceptarRetencion(2);
        }
        EXPECT_FALSE(d.RetencionAceptada());
        EXPECT_EQ(d.RetencionPago, 1.83);
      }
    }
  }
}

}  // namespace
