#pragma once
// The sales reports: the sales relation ("RELVTA", kind 2), sales by product category
// ("VTAXCAT", kind 3) and the pending sales transactions ("TRTVTAS", kind 5). One binder for the
// three; the daily sales report, the cash closing and the commissions derive from the same
// family but have their own binders.
//
// The binder reads the sales tables only. Its filters run while the pages are made, record by
// record; amounts of a return ("DEV") count with the sign -1; a return that cancels a delivery
// note is no sale of its own and is left out.
//
// Calling order: TRepVentas(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's value,
// boxes as `Descripcion(kind)` says) -> render the report.
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <memory>
#include <optional>

#include "platform/data/data.h"
#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

// Bits of the first option word (shared by the sales family).
enum : unsigned {
  kVtaDocumento = 0x1,
  kVtaCliente = 0x2,
  kVtaCatCliente = 0x4,
  kVtaVendedor = 0x8,
  kVtaCatProducto = 0x10,
  kVtaUsuario = 0x20,
  kVtaProducto = 0x40,
  kVtaDeposito = 0x80,
  kVtaFechas = 0x100,
  kVtaHoras = 0x200,
  kVtaGrupoCliente = 0x400,
  kVtaGrupoVendedor = 0x800,
  kVtaGrupoUsuario = 0x1000,
  kVtaPaginaPorGrupo = 0x2000,
  kVtaTransacciones = 0x4000,
  kVtaDetalles = 0x8000,
  kVtaResumenDia = 0x10000,
  kVtaSoloCredito = 0x20000,
  kVtaCostoBeneficio = 0x40000,
};

namespace rpt {
class DataSource;
}

// Profit over cost as a percentage; over a cost of 0: 100, 0 or -100 by the sign of the profit.
double PorcentajeBeneficio(double beneficio, double costo);

class TRepVentas : public TEnlazadorReporte {
 public:
  explicit TRepVentas(int tipo);
  ~TRepVentas() override;

  // The boxes of the sales report window of a kind (1 daily report, 2, 3, 5, 6 commissions).
  static TDescripcionFiltro Descripcion(int tipo);
  // 4600, 4375, 4580, 4414, 4360 for kinds 1, 2, 3, 5, 6; 0 otherwise.
  static int IdCatalogo(int tipo);
  // The grouping menu of the daily reports' sales and collections: "<NINGUNO>" (1), "Vendedor"
  // (2), "Usuario" (3); the values are what their buttons answer once chosen.
  static QList<TOpcionCaja> MenuGrupo();
  enum : int { kGrupoNinguno = 1, kGrupoVendedor = 2, kGrupoUsuario = 3 };

  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  // Store the option words and set the layout's groups, bands and the main table's order.
  virtual void AsignarOpciones(unsigned opciones);
  virtual void AsignarSubOpciones(unsigned opciones);

  // Filter values.
  QString DocumentoDesde, DocumentoHasta, ClienteDesde, ClienteHasta, CatClienteDesde, CatClienteHasta,
      VendedorDesde, VendedorHasta, CatProductoDesde, CatProductoHasta, UsuarioDesde, UsuarioHasta;
  QDate FechaInicial, FechaFinal;
  QTime HoraInicial, HoraFinal;
  QString Producto;
  QChar OperadorProducto = QLatin1Char(' ');
  int Deposito = 1;
  QChar OperadorDeposito = QLatin1Char(' ');
  // Kind 5: the document types included (ordinals of TTransacciones).
  QSet<int> TiposDocumento;

  unsigned Opciones = 0, SubOpciones = 0;
  // What the conditions memo received on the last run.
  QStringList Condiciones;

  // Rows of sums (kind 2 columns: date, discount, amount without tax, tax, operation amount,
  // cash, credit, cost, profit, percentage).
  using TFila = std::array<double, 10>;
  TFila Linea{}, Dia{}, Grupo{}, General{};
  int NumeroFacturas = 0, NumeroDevoluciones = 0;
  // Kind 3 columns: quantity, amount without tax, tax, amount, cost, profit, percentage.
  TFila Categoria{}, GrupoCategoria{}, GeneralCategoria{};

 protected:
  // The filters the family shares, on the current record of `s` with the field names of its
  // table (`fecha` the date field; `status` empty for none).
  bool CumpleComunes(rpt::DataSource &s, const QString &fecha, const QString &status);
  // Whether a document's lines (in `lineas`, on its primary key) let it through the product,
  // warehouse and product-category filters. A document without lines passes.
  // With `sinNotasDevueltas`, a return's line that came from a delivery note does not pass: such a
  // return gave back goods never paid for.
  bool LineasCumplen(plat::Table &lineas, const QString &documento, const QString &tipo, bool sinNotasDevueltas = false);
  bool LineaCumple(rpt::DataSource &s);
  bool HayFiltroLineas() const { return Opciones & (kVtaCatProducto | kVtaProducto | kVtaDeposito); }
  void LeerFiltrosComunes(const TFiltroReporte &f, unsigned &op);
  QStringList ListaCondiciones(bool conTipos) const;
  void MostrarCondiciones(bool conTipos);
  void BuscarCondiciones(rpt::Report &reporte);
  QString TituloConFechas(int idCatalogo) const;
  static void Formatear(rpt::Control &c, QString &texto, double valor);
  // The credit column of the sales header `t` is on, unsigned. A return's holds, beside its credit
  // part, what it took back of what was granted on its source (its cash row's "Dcto. Pronto
  // Pago", what its total has beyond its other parts): its parts then make its total, and the
  // return prints all it gives back.
  static double CreditoImpreso(rpt::DataSource &t);
  // The name of a user code, for group titles.
  QString NombreUsuario(const QString &codigo) const;

  // The current line's (a sales line of `t`) shares of its document's figures after the
  // document's discount and freight, unsigned, rounded so that a document's lines add up to what
  // the document prints: without tax, tax, and total. A line that came back, whole or in part,
  // has what its returns took back for it, and the rest of the document goes to what has not come
  // back: a line sold and returned nets to nothing. With `conImpuesto` the total is the line's
  // amount with its tax and the document's is its "Total Operación"; otherwise the line's
  // "Total" and the document's "Total Factura". Needs `lineas_` and `encabezados_`.
  std::array<double, 3> PartesLinea(rpt::DataSource &t, bool conImpuesto);
  // Those shares of every line of the document (`documento`, `tipo`), by its order.
  QHash<int, std::array<double, 3>> PartesDocumento(const QString &documento, const QString &tipo, bool conImpuesto);

  int tipo_;
  QString campoCliente_ = QStringLiteral("Cliente");
  rpt::Report *reporte_ = nullptr;
  rpt::Band *condiciones_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
  rpt::DataSet *principal_ = nullptr, *principal2_ = nullptr, *clientes_ = nullptr, *vendedores_ = nullptr,
               *usuarios_ = nullptr;
  std::unique_ptr<plat::Table> lineas_, lineas2_;
  // The sales headers, for the documents' own figures.
  std::unique_ptr<plat::Table> encabezados_;
  // Per document ("type|number"), each line's shares by its order; emptied at each run or day.
  QHash<QString, QHash<int, std::array<double, 3>>> partesLineas_;
  // The returns of the sale (`documento`, `tipo`), those annulled left out, in the headers'
  // order. The headers have no key on the sale a return cancels: the month's returns are read in
  // one pass the first time a run asks, instead of a search through every header per sale.
  QStringList DevolucionesDe(const QString &documento, const QString &tipo);
  // What that pass read, by sale ("type|number"); emptied at each run.
  std::optional<QHash<QString, QStringList>> devoluciones_;

 private:
  bool CumpleFiltros();
  bool CumpleFiltrosPendiente(rpt::DataSource &s, plat::Table &lineas);
  void AntesDeImprimirReporte(rpt::Report &r, bool &imprimir);
  void AntesDeImprimirGrupo(rpt::Band &b, bool &imprimir);
  void AntesDeImprimirDia(rpt::Band &b, bool &imprimir);
  void AntesDeImprimirMaestro(rpt::Band &b, bool &imprimir);
  void AntesDeImprimirMaestroCategoria(rpt::Band &b, bool &imprimir);
  void AcumularTotales();
  void AcumularCategoria(TFila &fila);
  void ImprimirTotal(rpt::Control &c, QString &texto);
  void ImprimirTotalCategoria(rpt::Control &c, QString &texto);
  void AplicarGrupo(const QString &sufijo, rpt::DataSet *tabla, const QString &nombreTabla);
  void SaltarQueNoCumplen();
  // The same within the group of the current row (kind 2 grouped): false, on the group's last
  // row, when no row of the group passes.
  bool SaltarQueNoCumplenEnElGrupo();
  // Skips the rows that do not pass the filters without leaving the rows of the current value of
  // `campo` (any value when it is empty): false, on the last row of that value, when none is left.
  bool SaltarQueNoCumplenHasta(const QString &campo);
  void Buscar(rpt::DataSource &s);
  QString CampoGrupo() const;

  bool grupoVisible_ = true, diaVisible_ = true, detalleVisible_ = false;
  int pasadas_ = 0;
};
