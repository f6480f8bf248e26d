#include "sales/ventanas/punto_venta_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/base/contexto.h"
#include "core/base/excepciones.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/base/usuario.h"
#include "core/devices/dispositivos.h"
#include "core/widgets/caja_fecha.h"
#include "core/widgets/cajas.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "core/widgets/ventana_mdi.h"
#include "platform/clock.h"
#include "sales/punto_venta.h"
#include "sales/ventanas/dialogos_venta.h"
#include "sales/ventanas/impresion_ventas.h"
#include "sales/ventanas/menu_plantillas.h"
#include "sales/ventanas/punto_venta_comun.h"
#include "platform/screen/application.h"

// What the till's lines and document ask of the cashier: the sales windows' own, the supervisor's
// key for a customer that needs one included.
class TInterfazPuntoVenta : public TInterfazVentasVentanas {};

using namespace punto_venta;

TPuntoDeVentaForm::TPuntoDeVentaForm(QWidget *parent) : TVentanaDocumento(parent), interfaz_(new TInterfazPuntoVenta) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Facturación en Punto de Venta"));
  setMinimumSize(550, 350);
  // The till has no header boxes, totals row or buttons of the base: its amount panel, its
  // payment page and its tool bar take their place.
  PanelEncabezado->hide();
  PanelTotales->hide();
  layout()->setContentsMargins(0, 0, 0, 0);
  Marco = new QMainWindow(this);
  // A main window is a window of its own unless told otherwise: this one is a part of the till.
  Marco->setWindowFlags(Qt::Widget);
  Marco->setObjectName(QStringLiteral("Marco"));
  Superior->addWidget(Marco);
  if (auto *raiz = qobject_cast<QBoxLayout *>(layout())) raiz->setStretchFactor(Superior, 1);
  CrearBarra();
  auto *central = new QWidget(Marco);
  auto *v = new QVBoxLayout(central);
  v->setContentsMargins(2, 2, 2, 2);
  v->addWidget(CrearCabecera(central));
  Paginas = new QStackedWidget(central);
  Paginas->setObjectName(QStringLiteral("Paginas"));
  CrearRejilla();
  CrearPaginaPago();
  connect(Paginas, &QStackedWidget::currentChanged, this, [this](int pagina) {
    for (QAction *a : {SerialesItemBtn, DepositoBtn, CantidadBtn, PrecioBtn, EliminarItemBtn, CargarBtn, PlantillaBtn})
      a->setEnabled(pagina == 0);
  });
  v->addWidget(Paginas, 1);
  Marco->setCentralWidget(central);

  SeccionBarra = QStringLiteral("BarraPuntoVenta ") + (Contexto().Usuario ? Contexto().Usuario->CodigoUsuario() : QString());
  CargarBarra();

  reloj_ = new QTimer(this);
  connect(reloj_, &QTimer::timeout, this, [this] { lbHora->setText(plat::Now().time().toString(QStringLiteral("hh:mm:ss"))); });
  reloj_->start(1000);
  lbHora->setText(plat::Now().time().toString(QStringLiteral("hh:mm:ss")));
  InstalarFiltro(this);
  // The number in the title is the counter's next one: a sale at another window (the desk,
  // another till) takes it meanwhile, so it is read again whenever the cashier comes back here.
  AlVolver([this] {
    if (Documento && !Documento->Ocupado && !Registrando) setWindowTitle(Documento->Caption());
  });
}

TPuntoDeVentaForm::~TPuntoDeVentaForm() {
  reloj_->stop();
  if (Documento) {
    // The window frees its document; the document's lines speak to this window's interface.
    Documento->Interfaz = nullptr;
    delete Documento.data();
  }
  delete interfaz_;
}

void TPuntoDeVentaForm::InstalarFiltro(QWidget *w) {
  w->installEventFilter(this);
  for (QWidget *h : w->findChildren<QWidget *>()) h->installEventFilter(this);
}

// ---- Document binding -------------------------------------------------------------------------

void TPuntoDeVentaForm::AsignarDocumento(TPuntodeVenta *documento) {
  Documento = documento;
  if (!documento) return;
  documento->Interfaz = interfaz_;
  documento->AlCalcularVuelto = [this](double vuelto) {
    TextoMonto->setText(QStringLiteral("Vuelto"));
    vueltoEnPanel_ = true;
    Monto->setText(Moneda(vuelto) + QStringLiteral("  "));
  };
  ConectarImpresionVentas(*documento);
  if (!Plantillas)
    Plantillas = MenuPlantillasVenta(MenuPlantillas, documento, [this] {
      ActualizarPantalla();
      MoverCursor(cCodigo, ItemsGrid->RowCount() - 1);
    });
}

void TPuntoDeVentaForm::ClienteBtnClick() {
  if (!Documento) return;
  PedirCliente(*Documento, true, this);
  if (!EnPago() && LineaDeFila(1) == nullptr) NuevaFila();
  ActualizarDisplay();
  setWindowTitle(Documento->Caption());
  if (EnPago()) {
    PrepararPago();
    EEfectivo->setFocus();
    EEfectivo->selectAll();
  }
}

void TPuntoDeVentaForm::VendedorBtnClick() {
  if (!Documento) return;
  PedirVendedor(*Documento, this);
  if (LineaDeFila(1) == nullptr) NuevaFila();
  setWindowTitle(Documento->Caption());
}

// ---- Screen refresh and life ------------------------------------------------------------------

void TPuntoDeVentaForm::ActualizarPantalla() {
  if (!Documento) return;
  TPuntodeVenta &d = *Documento;
  setWindowTitle(d.Caption());
  ItemsGrid->Tag = 1;
  if (d.Estado != etNuevo && !d.Lineas.isEmpty()) {
    ItemsGrid->SetRowCount(d.Lineas.size() + 1);
    for (int f = 1; f < ItemsGrid->RowCount(); ++f) EscribirFila(f);
    MoverCursor(cCodigo, 1);
    if (!EnPago()) ItemsGrid->setFocus();
  } else {
    for (int f = 1; f < ItemsGrid->RowCount(); ++f)
      for (int c = 0; c < ItemsGrid->ColCount(); ++c) ItemsGrid->SetCells(c, f, QString());
    ItemsGrid->SetRowCount(2);
    d.Lineas.Limpiar();
    NuevaFila();
    MoverCursor(cCodigo, 1);
    Paginas->setCurrentIndex(0);
    for (TCustomNumEdit *e : {static_cast<TCustomNumEdit *>(ESegundoDescuento), static_cast<TCustomNumEdit *>(EPorcSegundoDescuento),
                              static_cast<TCustomNumEdit *>(EFlete), static_cast<TCustomNumEdit *>(EPorcFlete),
                              static_cast<TCustomNumEdit *>(EEfectivo), static_cast<TCustomNumEdit *>(ECheque),
                              static_cast<TCustomNumEdit *>(ETarjeta), static_cast<TCustomNumEdit *>(ECredito),
                              static_cast<TCustomNumEdit *>(ERetencion)})
      e->SetValue(0);
    ENumeroCheque->clear();
    cbTarjeta->setCurrentIndex(0);
    ENumeroTarjeta->clear();
    EVence->setDate(plat::Today());
    ENota->clear();
  }
  ItemsGrid->Tag = 0;
  EliminarItemBtn->setEnabled(d.PuedeEliminarItems() && !EnPago());
  CargarBtn->setEnabled(d.PuedeCargarTransacciones() && !EnPago());
  ReimprimirBtn->setEnabled(d.PermiteReimprimirDocumento() && !d.UltimoDocumento.isEmpty());
  MenuControlCaja->setEnabled(OpcionPermitida(QStringLiteral("mnOperacionCaja")));
  ReimprimirBtn->setStatusTip(TextoMensajeFmt(1111, {d.UltimoDocumento}));
  SECopias->setValue(d.Copias);
  ActualizarFilaActual();
}

void TPuntoDeVentaForm::showEvent(QShowEvent *e) {
  TVentanaDocumento::showEvent(e);
  // Once, when the till opens: the document area shows the window again as it closes it, and a
  // till that was closed must not tell the customer it is open.
  if (!cajaAnunciada_) {
    cajaAnunciada_ = true;
    Display(QStringLiteral("CAJA ABIERTA"), QStringLiteral("PROXIMO CLIENTE"));
  }
  EnfocarGrid();
}

bool TPuntoDeVentaForm::Ocupada() const { return Documento && (Documento->Ocupado || Registrando); }

bool TPuntoDeVentaForm::ConLineas() const { return Documento && (Documento->Lineas.size() > 1 || FilaConProducto(1)); }

void TPuntoDeVentaForm::closeEvent(QCloseEvent *e) {
  TVentanaDocumento::closeEvent(e);
  if (!e->isAccepted()) return;
  GuardarBarra();
  Display(QStringLiteral("DISCULPE..."), QStringLiteral("CAJA CERRADA"));
  // What the closing still sets off (the grid losing the keyboard, the frame going) must not
  // tell the customer the till is open again.
  cajaCerrada_ = true;
  e->accept();
}

void TPuntoDeVentaForm::Display(const QString &linea1, const QString &linea2) {
  itemMostrado_.reset();
  if (!cajaCerrada_) MostrarTextoDisplay(linea1, linea2);
}

void TPuntoDeVentaForm::DisplayItem(const QString &descripcion, double total, double monto) {
  if (cajaCerrada_) return;
  if (itemMostrado_ && itemMostrado_->descripcion == descripcion && itemMostrado_->total == total &&
      itemMostrado_->monto == monto)
    return;
  itemMostrado_ = TItemMostrado{descripcion, total, monto};
  MostrarItemDisplay(descripcion, total, monto);
}

// ---- Runs -------------------------------------------------------------------------------------

namespace {

bool IniciarVenta(TPuntodeVenta &d, TPuntoDeVentaForm &f) {
  TUsuario *u = Contexto().Usuario;
  try {
    // The user's default customer and vendor, else (or when the default is refused) their dialogs.
    if (!PedirCliente(d, true, &f)) return false;
    if (!PedirVendedor(d, &f)) return false;
    int deposito = 1;
    try {
      deposito = u ? u->DepositoPorDefecto() : 1;
    } catch (const std::exception &) {
      deposito = 1;
    }
    d.AsignarDeposito(deposito < 1 || deposito > 5 ? 1 : deposito);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return false;
  } catch (const EAbort &) {
    return false;
  }
  f.ActualizarPantalla();
  return true;
}

}  // namespace

bool EjecutarPuntoVenta(TPuntodeVenta *documento, QWidget *principal) {
  if (!documento->AbrirTablas(Contexto().RutaDatos)) return false;
  auto *forma = new TPuntoDeVentaForm;
  forma->AsignarDocumento(documento);
  if (!documento->NuevoDocumento()) {
    forma->AsignarDocumento(nullptr);
    delete forma;
    return false;
  }
  documento->Estado = etInactivo;
  TColocacionMdi colocacion;
  colocacion.Maximizada = true;
  const bool enArea = MostrarEnAreaMdi(principal, forma, colocacion) != nullptr;
  if (!IniciarVenta(*documento, *forma)) {
    forma->AsignarDocumento(nullptr);
    if (enArea) forma->parentWidget()->deleteLater();
    else forma->deleteLater();
    return false;
  }
  forma->ActualizarPantalla();
  return true;
}

int EjecutarPuntoVentaIndependiente() {
  // The menu is not there to refuse it: a cashier denied the till is told so and the run ends.
  if (!OpcionPermitida(QStringLiteral("mnPuntoVenta"))) {
    const TItemMenu *item = BuscarItemMenu(QStringLiteral("mnPuntoVenta"));
    MostrarMensajeFmt(1137, {item ? item->titulo : QStringLiteral("Punto de Venta")});
    return 0;
  }
  auto *documento = new TPuntodeVenta;
  documento->Independiente = true;
  if (!EjecutarPuntoVenta(documento, nullptr)) {
    delete documento;
    return 0;
  }
  // The window frees the document when it closes, and closing it ends the run.
  return QApplication::exec();
}

void RegistrarPuntoVenta() {
  // The menu checks the item's right and the working month before it runs the command.
  TComandoMenu pv;
  pv.crear = [](QWidget *principal) -> QObject * { return new TPuntodeVenta(principal); };
  pv.ejecutar = [](QObject *m) {
    auto *documento = static_cast<TPuntodeVenta *>(m);
    return EjecutarPuntoVenta(documento, qobject_cast<QWidget *>(documento->parent()));
  };
  AsignarComandoMenu(QStringLiteral("mnPuntoVenta"), pv);
}
