#pragma once
#include <QMap>
// The six product reports over the product master: the product listing, the physical inventory,
// the profit per product, the inventory movements, the product requisition and the products
// without sales. One binder for the six: it walks TBINVENT in code or description order (or by
// category or provider when grouping), keeps the products the filters accept, computes what the
// kind prints for each one, its group and the whole report, and fills the conditions memo.
//
// Calling order: TProductosMult(kind) -> Enlazar(report) -> per run AplicarFiltro(the window's
// value, boxes as `Descripcion(kind)` says) or the public fields and AsignarOpciones -> render.
//
// The products a run prints are chosen before the engine walks them (the data set of the layout
// is given the accepted rows in their order), so group headers and footers break on printed
// products only. The layout's "TBINVENT_Tabla" holds the product's fields by their names in the
// schema; the binder and its print handlers read a field by that name, never by its position.
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

#include "platform/data/data.h"
#include "platform/report/report.h"
#include "printing/enlazador_reporte.h"

// Main option word (Opciones).
enum : unsigned {
  kProdPorCodigo = 0x1, kProdPorNombre = 0x2, kProdRango = 0x4, kProdRangoCategoria = 0x8, kProdRangoProveedor = 0x10,
  kProdCompuestos = 0x80, kProdGrupoCategoria = 0x100, kProdGrupoProveedor = 0x200, kProdGrupoProveedorS = 0x400,
  kProdPaginaPorGrupo = 0x800, kProdMonedaLocal = 0x1000, kProdDetallado = 0x2000
};
// Listing word (OpcionesListado) of the listing and of the products without sales.
enum : unsigned {
  kLisServicios = 0x1, kLisCosto = 0x2, kLisPrecios = 0x4, kLisPrecioMaximo = 0x8, kLisPrecioOferta = 0x10,
  kLisPrecioMayor = 0x20, kLisPrecioMinimo = 0x40, kLisConImpuesto = 0x80, kLisExistencia = 0x100,
  kLisExistenciaCero = 0x200
};

// Profit per product (kind 3): the figures of the current product, of its group and of the report.
struct TUtiPPro {
  enum { kCompradas, kMontoCompras, kConCosto, kSinCosto, kMontoVentas, kCostoVentas, kBeneficio, kSumas };
  QString ProductoMayorUtilidad, ProductoMenorUtilidad;
  double PorcentajeMayor = 0, PorcentajeMenor = 0;
  QString Mes;
  double UnidadesCompradas = 0, MontoCompras = 0, CostoUnitario = 0, UnidadesVendidasConCosto = 0,
         UnidadesVendidasSinCosto = 0, MontoVentas = 0, CostoVentas = 0, Beneficio = 0, PorcentajeBeneficio = 0;
  std::array<double, kSumas> Grupo{}, Reporte{};
};

// Inventory movements (kind 4): the twelve sources and the running sums.
struct TMovInv {
  static constexpr int kFuentes = 12;
  // Levels of the sums: the current document line, the product, the group, the report.
  enum { kLinea, kProducto, kGrupo, kReporte, kNiveles };
  QString NombreTipo, Documento;
  int Orden = 0;
  // [level][source][0 whole units, 1 retail units]
  double Sumas[kNiveles][kFuentes][2] = {};
  QString Mes;
  double CantidadDetallado = 0;
  QDate Fecha;
  QString Tercero;
  int Fuente = -1;
};

// Product requisition (kind 5).
struct TReqProd {
  double CantidadPedida = 0, ValorComparativo = 0, CantidadFaltante = 0, CostoRequisicion = 0;
};

class TProductosMult : public TEnlazadorReporte {
 public:
  // Kinds 1 listing, 2 physical inventory, 3 profit, 4 movements, 5 requisition, 6 without sales.
  explicit TProductosMult(int tipo);
  ~TProductosMult() override;

  static TDescripcionFiltro Descripcion(int tipo);
  // The report-catalogue entry of a kind (4240, 4595, 4275, 4315, 4255, 4298); 0 for another.
  static int IdCatalogo(int tipo);

  // False without "TBINVENT_Tabla" or "TBCATEGO_Tabla", or when a table the kind reads cannot be
  // opened.
  bool Enlazar(rpt::Report &reporte) override;
  void AplicarFiltro(const TFiltroReporte &filtro) override;
  // Takes the option word and chooses the products of the next run.
  void AsignarOpciones(unsigned opciones);

  int Tipo() const { return tipo_; }
  unsigned Opciones = 0;
  unsigned OpcionesListado = 0, OpcionesDepositos = 0;
  QString ProductoDesde, ProductoHasta, CatProductoDesde, CatProductoHasta, ProveedorDesde, ProveedorHasta;
  int Deposito = 1;
  QString NombreDeposito;
  QChar OperadorDeposito = QLatin1Char(' '), OperadorReferencia = QLatin1Char(' '), OperadorMarca = QLatin1Char(' ');
  QString Referencia, Marca;
  QChar ModoComparacion = QLatin1Char('I');
  double ValorFijo = 0;
  // The movement types of kind 4 (TTransacciones values).
  QSet<int> TiposTransaccion;

  double ValorLinea = 0, TotalGrupo = 0, TotalReporte = 0;
  TUtiPPro Utilidad;
  TMovInv Movimientos;
  TReqProd Requisicion;
  // The lines of the conditions memo of the last run, and the codes of the products it printed.
  QStringList Condiciones;
  QStringList Impresos;

 private:
  // The positions of the product fields the binder reads, looked up by their names in the schema
  // when the layout is bound (-1 when the table lacks one).
  struct TCampos {
    int Id = -1, Tipo = -1, Categoria = -1, Descripcion = -1, Referencia = -1, Marca = -1, Moneda = -1, CostoActual = -1,
        CostoPromedio = -1, Impuesto = -1, Cantidad = -1, Minima = -1, Maxima = -1, Detallado = -1, Proveedor = -1,
        ProveedorS = -1, NumeroVendido = -1, Compuesto = -1;
    std::array<int, 5> Existencia{-1, -1, -1, -1, -1};
  };
  bool AbrirTablasDetalle();
  void ElegirProductos();
  bool CumpleFiltros();
  bool CalcularProducto();
  void CalcularUtilidad();
  double FactorMoneda();
  double Num(int campo) const;
  QString Txt(int campo) const;
  void ReiniciarTotales(int nivel);  // 0 report, 1 group
  void MostrarCondiciones();
  void AntesDeImprimirReporte(bool &imprimir);
  void AntesDeImprimirGrupo(bool &imprimir);
  void AntesDeImprimirMaestro(bool &imprimir);
  void EnlazarEtiquetas(const QStringList &nombres, int base, void (TProductosMult::*imprimir)(rpt::Control &, QString &));
  void ImprimirTotalInventario(rpt::Control &c, QString &texto);
  void ImprimirRequisicion(rpt::Control &c, QString &texto);
  void ImprimirUtilidad(rpt::Control &c, QString &texto);
  void ImprimirMovimiento(rpt::Control &c, QString &texto);
  void ImprimirCampoProducto(rpt::Control &c, QString &texto);
  // Inventory movements.
  void ReiniciarMovimientos();
  bool BuscarFuente();
  bool TieneMovimientos();
  bool SiguienteMovimiento();
  bool EnElMes(const QDate &fecha, const QString &mes) const;
  bool LineaDeParte(int fuente);
  void TomarDocumento(plat::Table &t);
  double CantidadMovimiento(int nivel, int tipo) const;
  static QString MesAbierto();

  int tipo_;
  double factor_ = 1.0;
  bool acumular_ = true, maestroImpreso_ = true, grupoVisible_ = true;
  // Profit per product: the products left out for having no movement (0 %), each under the
  // number of listed products before it (only the last of a run can be the lowest), and how
  // many listed products have printed.
  QMap<int, QString> sinMovimiento_;
  int maestros_ = 0;
  bool calculado_ = false;
  void ContarSinMovimiento(int antes);
  rpt::Report *reporte_ = nullptr;
  rpt::DataSet *productos_ = nullptr, *categorias_ = nullptr, *proveedores_ = nullptr;
  rpt::Band *condiciones_ = nullptr, *grupoCategoria_ = nullptr, *pieCategoria_ = nullptr, *grupoProveedor_ = nullptr,
            *pieProveedor_ = nullptr, *maestro_ = nullptr, *tituloDetalle_ = nullptr, *detalle_ = nullptr,
            *totalDetalle_ = nullptr, *resumen_ = nullptr;
  rpt::Memo *campoCondiciones_ = nullptr;
  double margenCondiciones_ = 0;
  // The product being tested: its values in the schema's order, and the field positions by name.
  QVariantList fila_;
  QStringList nombresCampos_;
  std::unique_ptr<TCampos> f_;
  QString campoGrupo_;
  // Tables the binder reads on its own.
  std::unique_ptr<plat::Table> inventario_, moneda_, ventas_, partes_, compras_, pedidos_, lineasPedido_;
  std::unique_ptr<plat::Table> notasVenta_, notasCompra_, opInventario_, ventasPk_, notasVentaPk_;
  std::array<plat::Table *, TMovInv::kFuentes> tablasFuente_{};
  // The profit per product weighs a sales line's net by what its document holds: the headers and
  // the lines by document, and each document's weight once worked out (PesoVenta).
  std::unique_ptr<plat::Table> encabezadosVenta_, lineasVenta_;
  QHash<QString, long double> pesosVenta_;
  long double PesoVenta(const QString &documento, const QString &tipo, double ajuste);
};
