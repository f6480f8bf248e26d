#pragma once
// The pieces the customer and provider windows build alike: boxes of a given length, the
// read-only "Movimientos" group with the balances, and the rows of identification and phones.
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>

namespace cuenta_form {

QLineEdit *Texto(QWidget *padre, const char *nombre, int largo);

struct TMovimientos {
  QGroupBox *grupo;
  QLineEdit *debitos, *creditos, *saldo;
};
TMovimientos CrearMovimientos(QWidget *padre);
void MostrarMovimientos(QLineEdit *debitos, QLineEdit *creditos, QLineEdit *saldo, double d, double c, double s);

// "R.I.F." with "N.I.T." beside it, "Dirección", and "Teléfono" with "Fax" beside it.
void AgregarIdentificacion(QFormLayout *campos, QWidget *padre, QLineEdit *rif, QLineEdit *nit, QLineEdit *direccion,
                           QLineEdit *telefono, QLineEdit *fax);

}  // namespace cuenta_form
