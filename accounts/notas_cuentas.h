#pragma once
// The eight layouts that account operations print with (kept under resources/reportes/ and
// installed with the other default layouts, printing/layouts_predeterminados.h): customer debit note, credit note,
// payment and returned cheque ("NOTDEBC", "NOTCREC", "PAGC", "CHQDEVC"; print kinds 10, 12, 14,
// 16) and provider credit note, debit note, payment and returned cheque ("NOTCREP", "NOTDEBP",
// "PAGP", "CHQDEVP"; kinds 11, 13, 15, 17). Each holds the account table as "TRCXC_Tabla" or
// "TRCXP_Tabla" and one "Maestro" band per account row, the names the document binder looks for.
//
// What they print, from the account rows: the company (control.ini [Datos Empresa]), the party
// (customers: the row's own "Nombre", "R.I.F.", "N.I.T.", "Dirección", "Teléfono"; providers: the
// row's "Proveedor" and "Nombre" and the provider's record for the rest), the number, "Emisión",
// "Vence", "Concepto", and per row "Monto neto", "Impuesto", "Monto total" with their sums;
// operations that cancel documents (payments, customer credit notes, provider debit notes) also
// show each row's "Tipo documento cancelado" and "Documento cancelado", and payments the sums of
// "Efectivo", "Cheque" (with "Cheque Número"), "Tarjeta" (customers), "Retención" and
// "Dcto. Pronto Pago".
#include <QString>

// The eight print kinds, customer kinds first.
inline constexpr int kTiposNotasCuentas[8] = {10, 12, 14, 16, 11, 13, 15, 17};

// Report-catalogue id of the layout of a print kind 10..17 (4500, 4490, 4503, 4504, 4505, 4510,
// 4517, 4518); 0 for another kind.
int IdNotaCuenta(int tipoImpresion);
// Its file name in the reports folder ("NOTDEBC.QR2", ...); empty for another kind.
QString ArchivoNotaCuenta(int tipoImpresion);
