#pragma once
// The balance of a customer or a provider, summed from the account movements every time the
// master is loaded: which document types weigh on the debit side and which on the credit side
// of each account. The account operations use the same lists and the same sum.
#include <QString>

#include "core/base/tipos.h"
#include "platform/data/data.h"

struct TSaldoCuenta {
  double Debitos = 0;
  double Creditos = 0;
  double Saldo = 0;  // Debitos - Creditos
};

// Receivables ("TRCXC"): invoices (FCN, FCR, LCM), debit notes and returned cheques charge the
// customer; credit notes and payments (PAG, PAD) discharge it.
bool DebitoCliente(TTransacciones tipo);
bool CreditoCliente(TTransacciones tipo);
// Payables ("TRCXP"): debit notes and payments (PAG, PAD) lower what is owed to the provider;
// credit notes, returned cheques, LCM and purchase invoices (FCM) raise it.
bool DebitoProveedor(TTransacciones tipo);
bool CreditoProveedor(TTransacciones tipo);

// The sums over the rows of `codigo` in an open "TRCXC" (SaldoCliente) or "TRCXP"
// (SaldoProveedor), read in the order of the master's "<master>_Documento_Tipo_" index; types
// on neither list are left out. The table keeps the index and the cursor row it had, also
// when reading fails; a failure raises ETarsel (message 524 with the engine's text).
TSaldoCuenta SaldoCliente(plat::Table &cxc, const QString &codigo);
TSaldoCuenta SaldoProveedor(plat::Table &cxp, const QString &codigo);
