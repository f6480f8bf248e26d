#pragma once
// "Inventario" / "Servicios": the window of the product and service masters. Four pages: the
// general data (with photo, serials and composite buttons), currency, costs and the four price
// levels with their margins and prices with tax, the retail unit, and the statistics. Every
// figure goes through the object's setters as its box is left; the object keeps the rules.
#include <QComboBox>

#include "masters/ventanas/mantenimiento_form.h"
#include "masters/productos.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TCustomNumEdit;

class TInventarioForm : public TFormaMantenimiento {
  Q_OBJECT
 public:
  explicit TInventarioForm(bool tipoProducto = true, QWidget *parent = nullptr);
  TMntInv *Obj() const { return static_cast<TMntInv *>(Objeto()); }
  const bool TipoProducto;

  QTabWidget *Carpeta = nullptr;
  QLabel *FotoPrdIcon = nullptr;
  QPushButton *AvanzarBtn = nullptr, *ImportarBtn = nullptr;
  // Page 1.
  QLineEdit *EDESCRIPCION = nullptr, *EMARCA = nullptr, *ERef = nullptr;
  QComboBox *cbCategoria = nullptr, *cbProveedorP = nullptr, *cbProveedorS = nullptr, *EUnidad = nullptr;
  QCheckBox *chDescripcionEditable = nullptr, *cbFraccionado = nullptr, *cbExento = nullptr, *cbSeriales = nullptr;
  QLabel *FotoPrd = nullptr, *lbFotoNoDisp = nullptr, *lbMarca = nullptr, *lbUnidad = nullptr;
  QPushButton *IncFotoBtn = nullptr, *ElimFotoBtn = nullptr, *SerialesBtn = nullptr, *CompuestoBtn = nullptr;
  // Page 2.
  QComboBox *cbMonedas = nullptr;
  TCustomNumEdit *ECostoActual = nullptr, *ECostoPromedio = nullptr, *ECostoAnterior = nullptr, *EImpuesto = nullptr;
  TCustomNumEdit *EPrecio[4] = {}, *EUtilidad[4] = {}, *EConImpuesto[4] = {};
  TCustomNumEdit *ECantidad = nullptr, *EUnidadesDetalladas = nullptr, *EMinima = nullptr, *EMaxima = nullptr;
  QLabel *lbCantidad = nullptr, *lbMaxima = nullptr;
  QCheckBox *chRedondearAuto = nullptr, *chAplicaRedonPrecImp = nullptr;
  // Page 3.
  QComboBox *EUndDetallado = nullptr;
  TCustomNumEdit *ECantDetallado = nullptr, *EPrecioDetallado = nullptr, *EUtiPreDet = nullptr,
                 *EPreDetConImp = nullptr, *ECostoActualDetal = nullptr;
  QCheckBox *chVenderDetallado = nullptr;

  void HabilitarEdicion(bool activo) override;
  void EIdEnter() override;
  bool RegistrarBtnClick() override;
  void AbrirDepositos();
  void SerialesBtnClick();
  void CompuestoBtnClick();
  void IncFotoBtnClick();
  // Shows a picture file's bytes as the product's photo; false for a kind that is not shown.
  bool PonerFoto(const QByteArray &datos);
  void ElimFotoBtnClick();
  void ImportarBtnClick();
  void ImportarUltimo();
  bool ImportarDesde(const QString &codigo);
  void AvanzarBtnClick();
  // The exit of the boxes of one level (0-3 the four prices, 4 the retail unit): the typed
  // box goes through its setter, then the automatic rounding.
  void SalidaNivel(int nivel, TCustomNumEdit *caja);
  // The figure `x` of one of the level's boxes to the object (ETarsel 1100 below the cost).
  void AsignarNivel(int nivel, TCustomNumEdit *caja, double x);
  void ECostoActualExit();
  void EImpuestoExit();
  void ECantDetalladoExit();

 protected:
  QString PalabraTitulo() const override { return TipoProducto ? QStringLiteral("Inventario") : QStringLiteral("Servicios"); }
  QString TextoNombre() const override;
  QString TituloVentana() const override;
  void DespuesDeCargarCodigo() override;
  void MostrarCampos() override;
  void CopiarAlObjeto() override;
  void BuscarDesde(QWidget *caja) override;
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  // The window is built in these steps, in this order (the focus follows the order of creation).
  void CrearBotones();
  QWidget *CrearCarpeta();
  QWidget *CrearPaginaGeneral();
  QWidget *CrearPaginaPrecios();
  QWidget *CrearPaginaDetallado();
  void AdaptarAServicios();
  void ColocarEnFilas();
  void ConectarDatosGenerales();
  void ConectarPrecios();
  // False (told) while a list cannot be read.
  bool CargarListas();
  void MostrarNivel(int nivel);
  void MostrarPrecios();
  void MostrarCantidades();
  void EstadoCompuesto(bool compuesto);
  bool Buscar(QString &clave);
  void Buscar();
  bool TeclaPropia(QObject *destino, QKeyEvent *e);
  TCustomNumEdit *Caja(QWidget *padre, const QString &nombre, bool porcentaje = false);
  // Runs a setter; a refusal is shown and the box keeps the focus.
  bool Aplicar(TCustomNumEdit *caja, const std::function<void()> &setter);
  bool listas_ = false;
};

// The product and service menu commands.
void RegistrarProductos();
