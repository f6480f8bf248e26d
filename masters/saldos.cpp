/*
 * Adds up the documents of one customer or provider into debits, credits and their difference.
 * SaldoCliente and SaldoProveedor supply the index, the code column and the two functions that
 * assign a document type to a side; Sumar walks the rows. It moves the caller's own table, so
 * IndiceGuardado restores the index and row on return and on exceptions alike.
 */
#include "masters/saldos.h"

#include "core/base/excepciones.h"
#include "core/base/fallas.h"
#include "core/base/mensajes.h"

namespace {

// Puts back the index and the row the caller had, whatever happens while the rows are read.
class IndiceGuardado {
 public:
  explicit IndiceGuardado(plat::Table &t) : t_(t), indice_(t.indexName()), marca_(t.bookmark()) {}
  ~IndiceGuardado() {
    try {
      // The index goes back before the bookmark, because changing the index afterwards could move
      // the row.
      if (t_.indexName() != indice_) t_.setIndexName(indice_);
      // An exception leaving a destructor while another is under way would end the program, hence
      // the catch.
      if (marca_.valid()) t_.gotoBookmark(marca_);
    } catch (...) {
      // The table is no longer readable: there is nothing left to put back.
    }
  }

 private:
  plat::Table &t_;
  QString indice_;
  plat::Bookmark marca_;
};

TSaldoCuenta Sumar(plat::Table &t, const QString &indice, const QString &campoCodigo, const QString &codigo,
                   bool (*debito)(TTransacciones), bool (*credito)(TTransacciones)) {
  TSaldoCuenta s;
  IndiceGuardado guarda(t);
  try {
    t.setIndexName(indice);
    const int cCodigo = t.fieldIndex(campoCodigo);
    const int cTipo = t.fieldIndex(QStringLiteral("Tipo documento"));
    const int cMonto = t.fieldIndex(QStringLiteral("Monto total"));
    if (cCodigo < 0 || cTipo < 0 || cMonto < 0)
      throw plat::DataError(plat::err::NoSuchField, QStringLiteral("Tipo documento / Monto total"), t.tableName());
    // Relies on the index keeping a code's rows together: it stops at the first other code, and a
    // code without documents gives zeros.
    for (t.findNearest({codigo}); !t.eof() && t.field(cCodigo).asString() == codigo; t.next()) {
      const int tipo = ValorTransaccion(t.field(cTipo).asString());
      if (tipo < 0) continue;
      const double monto = t.field(cMonto).asFloat();
      // A type on neither side adds nothing, such as FCM for a customer.
      if (debito(TTransacciones(tipo))) s.Debitos += monto;
      else if (credito(TTransacciones(tipo))) s.Creditos += monto;
    }
  } catch (const plat::DataError &e) {
    // A server gone away is said in its own words: its code means nothing to the user.
    if (EsServidorPerdido(e)) throw ServidorPerdido();
    throw ETarsel(TextoMensajeFmt(524, {QStringLiteral("%1 [%2] >%3 ").arg(QString::number(e.code()), e.message(),
                                                                              t.tableName())}),
                  524);
  }
  // For a provider, an FCM of 100 and a PAG of 40 give 40 - 100 = -60.
  s.Saldo = s.Debitos - s.Creditos;
  return s;
}

}  // namespace

bool DebitoCliente(TTransacciones tipo) {
  return tipo == NDB || tipo == CHD || tipo == FCN || tipo == FCR || tipo == LCM;
}
bool CreditoCliente(TTransacciones tipo) { return tipo == NCR || tipo == PAG || tipo == PAD; }
// PAG, PAD, CHD and LCM change sides between customer and provider; NDB and NCR do not.
bool DebitoProveedor(TTransacciones tipo) { return tipo == NDB || tipo == PAG || tipo == PAD; }
bool CreditoProveedor(TTransacciones tipo) { return tipo == NCR || tipo == CHD || tipo == LCM || tipo == FCM; }

TSaldoCuenta SaldoCliente(plat::Table &cxc, const QString &codigo) {
  return Sumar(cxc, QStringLiteral("Cliente_Documento_Tipo_"), QStringLiteral("Cliente"), codigo, DebitoCliente,
               CreditoCliente);
}

TSaldoCuenta SaldoProveedor(plat::Table &cxp, const QString &codigo) {
  return Sumar(cxp, QStringLiteral("Proveedor_Documento_Tipo_"), QStringLiteral("Proveedor"), codigo,
               DebitoProveedor, CreditoProveedor);
}
