#pragma once
// Money put into the cash register (a deposit, ING) or taken out of it (a withdrawal, EGR)
// outside any sale: one row of "TRCAJDIA" numbered from the OPC counter, which the cash-closing
// report sums beside the sales rows. The window types the movement; the payment split is asked
// through PedirFormaPago (the payment dialog in its cash-register layout).
//
//   TControlCaja caja;
//   if (!caja.AbrirTablas()) return;            // the table's own message was shown
//   caja.Usuario = "ADMIN";
//   caja.Retiro = true;
//   caja.Concepto = "Retiro de Dinero";
//   caja.Fecha = QDate::currentDate();
//   caja.Monto = 50;
//   caja.PedirFormaPago = [](double monto, TFormaPago &pago) { ...; return aceptado; };
//   caja.Registrar();    // false: the payment was not given; ETarsel 257 (CampoFaltante says
//                        // which), or the save's 1091/1092 with nothing written
#include <QDate>
#include <QString>
#include <functional>

#include "core/base/tipos.h"
#include "documents/documento.h"
#include "platform/data/data.h"

class TControlCaja : public TDocumento {
  Q_OBJECT
 public:
  explicit TControlCaja(QObject *owner = nullptr);
  ~TControlCaja() override;

  QString Usuario;  // whose cash register gets the movement
  plat::Table *ttContad = nullptr;  // "TBCONTAD"
  plat::Table *ttCajDia = nullptr;  // "TRCAJDIA", index "Usuario_Status_"
  plat::Table *ttUsr = nullptr;     // "TBSISSEG"

  // The movement being typed.
  bool Retiro = true;  // a withdrawal; false for a deposit
  QString Concepto;
  QDate Fecha;
  double Monto = 0;
  TFormaPago FormaPago;

  // The payment split of `monto`: false when the user did not give it.
  std::function<bool(double monto, TFormaPago &pago)> PedirFormaPago;

  enum class TCampo { Ninguno, Descripcion, Monto };
  // Set when Registrar refuses the movement with message 257.
  TCampo CampoFaltante = TCampo::Ninguno;

  // Opens the three tables it lacks (owned by the object); false, after the opening's own
  // message, when one cannot be opened.
  bool AbrirTablas();
  // The given user when it is a key of "TBSISSEG", otherwise the logged-in one.
  QString UsuarioValido(const QString &nombre) const;

  // Checks, asks for the split, saves: true when the row is written, false when the payment
  // was not given (nothing written, no number drawn). An amount or concept the row would not
  // keep (ComprobarValores) is refused before the split is asked.
  bool Registrar();

  TTransacciones TipoDocumento() const override { return Retiro ? EGR : ING; }

 protected:
  QList<TPaso> PasosGrabacion() override;
  plat::Table *TablaPrincipal() const override { return ttCajDia; }
  QList<plat::Table *> TablasGrabacion() const override { return {ttCajDia}; }
  int TipoFalla() const override { return 1; }
  QList<TValorGrabado> ValoresGrabados() override;
  QList<TTextoGrabado> TextosGrabados() override;

 private:
  bool GrabarMovimiento();
};
