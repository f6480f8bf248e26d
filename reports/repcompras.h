#pragma once
// The purchase reports: the relation of purchases (invoices less returns, summarised or shown
// document by document per day, grouped by provider or user), the purchases per product
// category, and the pending purchase documents in two sections (pending invoices; orders and
// delivery notes not yet invoiced). It only reads.
//
// Calling order: TRepCompras(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's
// value, boxes as `Descripcion(kind)` says) or the public fields and AsignarOpciones -> render.
//
// The rows a run prints are chosen before the engine walks them: the main data sets of the
// layout are given the accepted rows, in group, date and document order, with the group's code
// upper-cased in "Grupo" and its name in "NombreGrupo" (the engine's expressions have no UPPER).
// The relation's summary by day gives one row per day and group with the day's sums.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "platform/data/data.h"
#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

enum : unsigned {
  kCmpRangoDocumento = 0x1, kCmpRangoProveedor = 0x2, kCmpRangoCategoria = 0x10, kCmpRangoUsuario = 0x20,
  kCmpProducto = 0x40, kCmpDeposito = 0x80, kCmpRangoFecha = 0x100, kCmpGrupoProveedor = 0x400,
  kCmpGrupoUsuario = 0x1000, kCmpPaginaPorGrupo = 0x2000, kCmpMostrarTransacciones = 0x4000,
  kCmpMostrarDetalles = 0x8000, kCmpResumirPorDia = 0x10000, kCmpMostrarProductos = 0x20000
};

class TRepCompras : public TEnlazadorReporte {
 public:
  // Kind 1 the relation, 2 per category, 3 the pending documents.
  explicit TRepCompras(int tipo);
  ~TRepCompras() override;

  static TDescripcionFiltro Descripcion(int tipo);
  // 4441, 4700 or 4463; 0 for another kind.
  static int IdCatalogo(int tipo);

  // False for an unknown kind, or a layout without its main table(s), "TBPROVEE_Tabla" or
  // "TBSISSEG_Tabla", or a purchase table that cannot be opened.
  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  // Takes the option word, sets the layout's groups and chooses the rows of the next run.
  void AsignarOpciones(unsigned opciones);

  int Tipo() const { return tipo_; }
  unsigned Opciones = 0;
  QString DocumentoDesde, DocumentoHasta, ProveedorDesde, ProveedorHasta, CatProductoDesde, CatProductoHasta,
      UsuarioDesde, UsuarioHasta;
  QDate FechaInicial, FechaFinal;
  QString Producto;
  QChar OperadorProducto = QLatin1Char(' ');
  int Deposito = 1;
  QChar OperadorDeposito = QLatin1Char(' ');

  // Columns of the relation: amount without tax, freight, tax, operation amount, withholding,
  // cash part, credit part.
  static constexpr int kColumnas = 7;
  using TFila = std::array<double, kColumnas>;
  TFila Linea{}, Dia{}, Grupo{}, General{};
  int NumeroFacturas = 0, NumeroDevoluciones = 0;
  // Per category: quantity, amount without tax, tax, operation amount.
  std::array<double, 4> Categoria{}, TotalCategorias{};
  // The pending documents: per section the documents, the amount of their lines and their
  // operation amount (zero on a document saved as pending: it has not been through payment).
  std::array<int, 2> DocumentosSeccion{};
  std::array<double, 2> ItemsSeccion{}, TotalSeccion{};
  // The lines of the conditions memo of the last run.
  QStringList Condiciones;

 private:
  struct TLineaDoc {
    QString categoria, producto;
    int deposito = 0;
  };
  bool AbrirTablas();
  void ElegirFilas();
  QList<QVariantList> Documentos(plat::Table &t, bool pendientes, QStringList &campos);
  QList<QVariantList> ResumirPorDia(const QList<QVariantList> &filas, const QStringList &campos) const;
  QList<QVariantList> PorCategoria(QStringList &campos);
  bool PasaLinea(const TLineaDoc &l) const;
  bool PasaDocumento(plat::Table &t, const QHash<QString, QList<TLineaDoc>> &lineas) const;
  QString NombreGrupo(const QString &codigo) const;
  void AplicarGrupos();
  void AntesDeImprimirReporte(bool &imprimir);
  void AntesDeImprimirMaestro(rpt::Band &b, bool &imprimir);
  void MostrarCondiciones();
  void EnlazarEtiquetas(const QStringList &nombres, int base, void (TRepCompras::*imprimir)(rpt::Control &, QString &));
  void ImprimirTotal(rpt::Control &c, QString &texto);
  void ImprimirTotalCategoria(rpt::Control &c, QString &texto);
  void ImprimirTotalSeccion(rpt::Control &c, QString &texto);

  int tipo_;
  rpt::Report *reporte_ = nullptr;
  rpt::DataSet *principal_ = nullptr, *pendientes_ = nullptr, *lineasDoc_ = nullptr;
  rpt::Band *condiciones_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
  // The tables the binder reads on its own.
  std::unique_ptr<plat::Table> compras_, lineas_, temporales_, lineasTemporales_, proveedores_, usuarios_, categorias_;
  double totalSinImpuesto_ = 0;  // of the category report, for each category's share
};
