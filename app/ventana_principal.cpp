#include "app/ventana_principal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>

#include "core/widgets/teclas_ventana.h"
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProxyStyle>
#include <QShortcut>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "core/base/configuracion.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/configurar_impresoras.h"
#include "core/widgets/iconos.h"
#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "app/ventana_usuarios.h"
#include "app/seleccion_mes.h"
#include "platform/inifile.h"

namespace {

const QString kSeccionDisposicion = QStringLiteral("MenuF.Menu");
const QString kConsultarInicial = QStringLiteral("Consultar información de meses anteriores");
const QString kConsultarDeNuevo = QStringLiteral("Consultar meses Anteriores");
const QStringList kMenusConsulta = {QStringLiteral("mnFichas"), QStringLiteral("mnFacturacion"),
                                    QStringLiteral("mnCompras")};
const QStringList kOcultosConsulta = {QStringLiteral("mnReorganizarDoc"),
                                      QStringLiteral("mnCierreMensual"),
                                      QStringLiteral("mnPropiedades")};
// Commands that need no right and no data: they work even when nobody could log in.
const QStringList kSinDerechos = {QStringLiteral("mnSalir"), QStringLiteral("mnAyudaIndice"),
                                  QStringLiteral("mnAyudaSoporteTecnico"),
                                  QStringLiteral("mnAyudaAutoria")};

// The menu bar answers the keyboard as on any desktop program: Alt alone highlights its first
// menu, and inside an open menu typing the start of a caption goes to that entry.
class EstiloTeclado : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *opcion, const QWidget *widget,
                QStyleHintReturn *retorno) const override {
    if (hint == SH_MenuBar_AltKeyNavigation || hint == SH_Menu_KeyboardSearch) return 1;
    return QProxyStyle::styleHint(hint, opcion, widget, retorno);
  }
};

// The letter Alt opens each menu of the bar with.
QString TituloConAcelerador(const QString &nombre, const QString &titulo) {
  static const QHash<QString, QString> titulos = {
      {QStringLiteral("mnFichas"), QStringLiteral("&Fichas")},
      {QStringLiteral("mnInventario"), QStringLiteral("&Inventario")},
      {QStringLiteral("mnFacturacion"), QStringLiteral("Fa&cturación")},
      {QStringLiteral("mnCompras"), QStringLiteral("C&ompras")},
      {QStringLiteral("mnReportes"), QStringLiteral("&Reportes")},
      {QStringLiteral("mnUtilidades"), QStringLiteral("&Utilidades")},
      {QStringLiteral("mnVentanas"), QStringLiteral("&Ventanas")},
      {QStringLiteral("mnAyuda"), QStringLiteral("&Ayuda")}};
  return titulos.value(nombre, titulo);
}

// A separation between the groups of the menu bar. The bar does not draw separators (a style
// that does pushes the rest of the bar to the right edge), so it is a small picture that can
// be neither chosen nor reached with the keyboard.
QAction *SeparadorBarra(QObject *padre) {
  QPixmap linea(8, 18);
  linea.fill(Qt::transparent);
  QPainter p(&linea);
  p.setPen(QColor(0x9A, 0xA4, 0xAE));
  p.drawLine(3, 1, 3, 16);
  p.setPen(Qt::white);
  p.drawLine(4, 1, 4, 16);
  p.end();
  QIcon icono;
  icono.addPixmap(linea, QIcon::Normal);
  icono.addPixmap(linea, QIcon::Disabled);
  auto *a = new QAction(icono, QString(), padre);
  a->setObjectName(QStringLiteral("SeparadorBotones"));
  a->setEnabled(false);
  return a;
}

// The frame's background: a quiet gradient with the program's name, so that an empty frame
// does not look unfinished.
QBrush FondoMdi() {
  QPixmap fondo(1600, 1000);
  QPainter p(&fondo);
  QLinearGradient g(0, 0, 0, fondo.height());
  g.setColorAt(0, QColor(0x5F, 0x7A, 0x94));
  g.setColorAt(1, QColor(0x2E, 0x40, 0x52));
  p.fillRect(fondo.rect(), g);
  return QBrush(fondo);
}

// Captions of the side bar wrap on words to fit its width.
QString PartirTexto(const QString &texto, const QFontMetrics &fm, int ancho) {
  QStringList lineas;
  QString actual;
  for (const QString &palabra : texto.split(' ', Qt::SkipEmptyParts)) {
    const QString prueba = actual.isEmpty() ? palabra : actual + ' ' + palabra;
    if (!actual.isEmpty() && fm.horizontalAdvance(prueba) > ancho) {
      lineas << actual;
      actual = palabra;
    } else {
      actual = prueba;
    }
  }
  if (!actual.isEmpty()) lineas << actual;
  return lineas.join('\n');
}

// The common style keeps 15 pixels free on each side of a tool-box tab's title (room for an
// arrow this bar does not draw), which on a bar this narrow cut "Facturación" to "Factu…".
class EstiloPestanasGrupo : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  QRect subElementRect(SubElement elemento, const QStyleOption *opcion, const QWidget *w) const override {
    if (elemento == SE_ToolBoxTabContents) return opcion->rect;
    return QProxyStyle::subElementRect(elemento, opcion, w);
  }
};

}  // namespace

TMenuF::TMenuF(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MenuF"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  QFont fuente(QStringLiteral("Arial"));
  fuente.setPointSize(8);
  setFont(fuente);

  // A key the focused window shares with the menu is the window's.
  qApp->installEventFilter(new TTeclasDeVentana(this));
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("AreaMdi"));
  mdi_->setBackground(FondoMdi());
  setCentralWidget(mdi_);

  CrearMenus();
  CrearBarraHerramientas();
  CrearBarraLateral();
  CrearBarraEstado();
  AplicarDerechos();
  ActualizarTitulo();
  CargarDisposicion();
  CargarReportesUsuario();

  SeleccionarMes = [] { return SeleccionarMesHistorico(); };
  // The set-up's choice (printer, paper, orientation) is the program's printer for the rest of the run.
  ConfigurarImpresoras = [this] { ConfigurarImpresora(this); };
  AbrirAyuda = [](int contexto) { ayuda::MostrarAyuda(contexto); };
  resize(1024, 720);
  setWindowState(Qt::WindowMaximized);
  Contexto().VentanaPrincipal = this;
}

TMenuF::~TMenuF() = default;

TMenuF *MenuPrincipal() { return qobject_cast<TMenuF *>(Contexto().VentanaPrincipal.data()); }

// ---------------------------------------------------------------------------------------
// Building the bars

QMenu *TMenuF::CrearSubMenu(const QString &nombre, QWidget *padre) {
  const TItemMenu *item = BuscarItemMenu(nombre);
  auto *menu = new QMenu(item->titulo, padre);
  menu->setObjectName(nombre);
  auto *estilo = new EstiloTeclado;
  estilo->setParent(menu);
  menu->setStyle(estilo);
  menus_.insert(nombre, menu);
  acciones_.insert(nombre, menu->menuAction());
  menu->menuAction()->setObjectName(nombre);
  menu->menuAction()->setData(item->tag);
  if (!item->icono.isEmpty()) menu->setIcon(IconoTarsel(item->icono));
  for (const QString &entrada : item->entradas) {
    if (entrada == QLatin1String("|")) {
      menu->addSeparator();
      continue;
    }
    padres_[entrada] << nombre;
    const TItemMenu *hijo = BuscarItemMenu(entrada);
    if (!hijo) continue;
    if (hijo->tipo == TTipoItemMenu::SubMenu) {
      menu->addMenu(CrearSubMenu(entrada, menu));
      continue;
    }
    QAction *accion = acciones_.value(entrada);
    if (!accion) {
      accion = new QAction(hijo->titulo, this);
      accion->setObjectName(entrada);
      accion->setData(hijo->tag);
      accion->setIconVisibleInMenu(true);
      if (!hijo->icono.isEmpty()) accion->setIcon(IconoTarsel(hijo->icono));
      if (!hijo->atajo.isEmpty()) {
        // The short cut works whether or not its menu is open.
        accion->setShortcut(QKeySequence(hijo->atajo));
        addAction(accion);
      }
      acciones_.insert(entrada, accion);
      if (hijo->tipo == TTipoItemMenu::Lista) {
        // A list item shows its entries in place; the anchor itself is never shown.
        accion->setVisible(false);
      } else {
        connect(accion, &QAction::triggered, this, [this, entrada] { EjecutarItem(entrada); });
      }
    }
    menu->addAction(accion);
  }
  if (nombre == QLatin1String("mnVentanas")) {
    // The list shows under its own caption, so that the menu opens even with no window open.
    const TItemMenu *lista = BuscarItemMenu(QStringLiteral("mnVentanasTarsel"));
    auto *titulo = new QAction(lista ? lista->titulo : QString(), menu);
    titulo->setObjectName(QStringLiteral("mnVentanasTarselTitulo"));
    titulo->setEnabled(false);
    QAction *primera = menu->actions().value(0);
    menu->insertAction(primera, titulo);
    menu->insertSeparator(primera);
    connect(menu, &QMenu::aboutToShow, this, &TMenuF::LlenarVentanas);
  }
  return menu;
}

void TMenuF::CrearMenus() {
  QMenuBar *barra = menuBar();
  barra->setObjectName(QStringLiteral("Botones"));
  auto *estilo = new EstiloTeclado;
  estilo->setParent(barra);
  barra->setStyle(estilo);
  for (const QString &nombre : BarraPrincipal()) {
    if (nombre == QLatin1String("|")) {
      barra->addAction(SeparadorBarra(barra));
      continue;
    }
    QMenu *menu = CrearSubMenu(nombre, barra);
    menu->setTitle(TituloConAcelerador(nombre, menu->title()));
    barra->addMenu(menu);
  }
  // F10 opens the first menu, as on the other desktop programs.
  auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [barra] {
    for (QAction *a : barra->actions())
      if (a->menu() && a->isEnabled() && a->isVisible()) {
        barra->setActiveAction(a);
        return;
      }
  });
}

void TMenuF::CrearBarraHerramientas() {
  barraHerramientas_ = new QToolBar(QStringLiteral("ToolBar"), this);
  barraHerramientas_->setObjectName(QStringLiteral("ToolBar"));
  barraHerramientas_->setIconSize(QSize(24, 24));
  barraHerramientas_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  addToolBar(Qt::TopToolBarArea, barraHerramientas_);
  for (const QString &nombre : BarraHerramientas()) {
    if (nombre == QLatin1String("|")) {
      barraHerramientas_->addSeparator();
      continue;
    }
    const TItemMenu *item = BuscarItemMenu(nombre);
    // The button is an action of its own: its enabled state also counts the sub-menus that
    // hold the item, which a shared action would not.
    auto *boton = barraHerramientas_->addAction(IconoTarsel(item->icono), item->titulo);
    boton->setObjectName(QStringLiteral("tb_") + nombre);
    boton->setToolTip(QString(item->titulo).remove(QStringLiteral("...")));
    connect(boton, &QAction::triggered, this, [this, nombre] { EjecutarItem(nombre); });
    botones_.insert(nombre, boton);
  }
}

void TMenuF::CrearBarraLateral() {
  barraLateral_ = new QDockWidget(this);
  barraLateral_->setObjectName(QStringLiteral("MenuBar"));
  barraLateral_->setWindowTitle(QStringLiteral("Menú"));
  barraLateral_->setFeatures(QDockWidget::NoDockWidgetFeatures);
  barraLateral_->setTitleBarWidget(new QWidget(barraLateral_));
  grupos_ = new QToolBox(barraLateral_);
  grupos_->setObjectName(QStringLiteral("GruposMenuBar"));
  auto *estilo = new EstiloPestanasGrupo;
  estilo->setParent(grupos_);
  grupos_->setStyle(estilo);
  const int ancho = 83;
  // Each button leaves 7 pixels of the bar on either side, and its caption 4 pixels of the
  // button on either side for the button's own frame.
  const int anchoBoton = ancho - 14;
  const int anchoTexto = anchoBoton - 8;
  barraLateral_->setFixedWidth(ancho);
  grupos_->setStyleSheet(QStringLiteral(
      "QToolBox { background: #33475b; }"
      "QToolBox::tab { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #e9eef3, stop:1 #c9d3dd);"
      "  border: 1px solid #8a9aab; border-radius: 2px; color: #1d2b38; padding: 0px 2px; }"
      "QToolBox::tab:selected { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #ffffff, stop:1 #dfe7ef); }"
      "QScrollArea, QScrollArea > QWidget > QWidget { background: #33475b; border: none; }"
      "QToolButton { color: white; border: none; padding: 4px 0px; font-family: Arial; }"
      "QToolButton:hover { background: #46607a; border-radius: 4px; }"
      "QToolButton:pressed { background: #233140; }"
      "QToolButton:disabled { color: #8193a5; }"
      "QScrollBar:vertical { background: #2b3c4d; width: 8px; margin: 0; }"
      "QScrollBar::handle:vertical { background: #5d7891; border-radius: 3px; min-height: 20px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
  QString grupoActual;
  QVBoxLayout *columna = nullptr;
  for (const TItemLateral &li : ItemsBarraLateral()) {
    if (li.grupo != grupoActual) {
      if (columna) columna->addStretch();
      grupoActual = li.grupo;
      auto *pagina = new QWidget;
      columna = new QVBoxLayout(pagina);
      columna->setContentsMargins(2, 6, 2, 6);
      columna->setSpacing(6);
      auto *desplazable = new QScrollArea;
      desplazable->setWidget(pagina);
      desplazable->setWidgetResizable(true);
      desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      grupos_->addItem(desplazable, li.grupo);
    }
    const TItemMenu *item = BuscarItemMenu(li.item);
    auto *boton = new QToolButton;
    boton->setObjectName(QStringLiteral("sb_") + li.item);
    boton->setProperty("tagLateral", li.tag);
    boton->setIcon(IconoTarsel(item ? item->icono : QString()));
    boton->setIconSize(QSize(36, 36));
    boton->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    boton->setFixedWidth(anchoBoton);
    boton->setAutoRaise(true);
    columna->addWidget(boton, 0, Qt::AlignHCenter);
    // The caption is measured in the letter it is drawn with: the bar's style sheet decides it
    // once the button sits in the bar, and the machine's fonts decide its widths.
    boton->ensurePolished();
    // A single word wider than the bar ("Devoluciones") cannot wrap: its caption gets a smaller
    // letter instead of being elided to "Devo…ones".
    QFont letra = boton->font();
    QString texto = PartirTexto(li.titulo, QFontMetrics(letra), anchoTexto);
    auto masAncha = [&] {
      int m = 0;
      for (const QString &l : texto.split('\n')) m = std::max(m, QFontMetrics(letra).horizontalAdvance(l));
      return m;
    };
    while (masAncha() > anchoTexto && letra.pointSizeF() > 6) {
      letra.setPointSizeF(letra.pointSizeF() - 0.5);
      texto = PartirTexto(li.titulo, QFontMetrics(letra), anchoTexto);
    }
    boton->setFont(letra);
    boton->setText(texto);
    boton->setToolTip(li.titulo);
    const int tag = li.tag;
    connect(boton, &QToolButton::clicked, this, [this, tag] { MenuBarItemClick(tag); });
    laterales_.insert(li.item, boton);
  }
  if (columna) columna->addStretch();
  barraLateral_->setWidget(grupos_);
  addDockWidget(Qt::LeftDockWidgetArea, barraLateral_);
}

void TMenuF::CrearBarraEstado() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  panelEstado_ = new QLabel(this);
  panelEstado_->setObjectName(QStringLiteral("Panel1"));
  panelEstado_->setFixedWidth(400);
  panelEstado2_ = new QLabel(this);
  panelEstado2_->setObjectName(QStringLiteral("Panel2"));
  panelEstado2_->setFixedWidth(43);
  // Two sunken panels, drawn by the labels themselves: the style draws no frame around items.
  for (QLabel *panel : {panelEstado_, panelEstado2_}) panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusBar()->addWidget(panelEstado_);
  statusBar()->addWidget(panelEstado2_);
}

// ---------------------------------------------------------------------------------------
// Rights and enabled states

void TMenuF::AplicarDerechos() {
  denegados_.clear();
  const TOpcionesDenegadas denegadas = Contexto().Usuario ? Contexto().Usuario->OpcionesDenegadas() : TOpcionesDenegadas();
  for (const TItemMenu &item : ItemsMenu())
    if (item.tag >= 0 && item.tag <= 255 && denegadas.test(size_t(item.tag)))
      denegados_.insert(item.nombre);
  AplicarEstado();
}

bool TMenuF::ComandoDisponible(const QString &nombre) const {
  const TItemMenu *item = BuscarItemMenu(nombre);
  if (!item) return false;
  if (item->tipo == TTipoItemMenu::SubMenu) return true;
  switch (item->patron) {
    case TPatronComando::Modulo:
    case TPatronComando::Informe: return ComandoMenu(nombre).Definido();
    case TPatronComando::Utilidad: return true;
    case TPatronComando::Interno: return true;
  }
  return false;
}

// One place decides every item's state, so that leaving the consultation mode puts back
// exactly the user's rights.
void TMenuF::AplicarEstado() {
  for (auto it = acciones_.cbegin(); it != acciones_.cend(); ++it) {
    const QString &nombre = it.key();
    bool activo = !denegados_.contains(nombre) && ComandoDisponible(nombre);
    if (consultando_ && kMenusConsulta.contains(nombre)) activo = false;
    const TItemMenu *item = BuscarItemMenu(nombre);
    // A hidden action is always disabled, so the lists (shown only through their entries)
    // keep their state here.
    if (item && item->tipo == TTipoItemMenu::Lista) listasActivas_[nombre] = activo;
    else it.value()->setEnabled(activo);
  }
  const auto visor = VisorReportesUsuario();
  const bool listaActiva = ItemHabilitado(QStringLiteral("mnReportesCreadosUsr"));
  for (QAction *a : entradasReportes_) a->setEnabled(listaActiva && bool(visor));
  // A button is enabled exactly when its command would pass its checks, and shown while its
  // item is.
  for (auto it = botones_.cbegin(); it != botones_.cend(); ++it) {
    it.value()->setEnabled(ItemAlcanzable(it.key()) && VerificarRequeridos(it.key()));
    if (const QAction *a = acciones_.value(it.key())) it.value()->setVisible(a->isVisible());
  }
  for (auto it = laterales_.cbegin(); it != laterales_.cend(); ++it)
    it.value()->setEnabled(ItemAlcanzable(it.key()) && VerificarRequeridos(it.key()));
}

QAction *TMenuF::Accion(const QString &nombre) const { return acciones_.value(nombre); }
QMenu *TMenuF::SubMenu(const QString &nombre) const { return menus_.value(nombre); }
QAction *TMenuF::BotonHerramientas(const QString &nombre) const { return botones_.value(nombre); }
QToolButton *TMenuF::BotonLateral(const QString &nombre) const { return laterales_.value(nombre); }

bool TMenuF::ItemHabilitado(const QString &nombre) const {
  if (listasActivas_.contains(nombre)) return listasActivas_.value(nombre);
  const QAction *a = acciones_.value(nombre);
  return a && a->isEnabled();
}

bool TMenuF::ItemAlcanzable(const QString &nombre) const {
  const QAction *a = acciones_.value(nombre);
  if (!a || !ItemHabilitado(nombre)) return false;
  const TItemMenu *item = BuscarItemMenu(nombre);
  // Lists are never shown themselves; every other item must be.
  if (item && item->tipo != TTipoItemMenu::Lista && !a->isVisible()) return false;
  const QStringList padres = padres_.value(nombre);
  if (padres.isEmpty()) return BarraPrincipal().contains(nombre);
  for (const QString &p : padres)
    if (ItemAlcanzable(p)) return true;
  return false;
}

bool TMenuF::VerificarRequeridos(const QString &nombre) const {
  const TItemMenu *item = BuscarItemMenu(nombre);
  for (const QString &r : item->requeridos) {
    if (r == QLatin1String("visible")) {
      if (!acciones_.value(nombre) || !acciones_.value(nombre)->isVisible()) return false;
    } else if (!ItemHabilitado(r)) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Commands

void TMenuF::MenuBarItemClick(int tagLateral) {
  const QString item = ItemDeTagLateral(tagLateral);
  if (!item.isEmpty()) EjecutarItem(item);
}

void TMenuF::EjecutarItem(const QString &nombre) {
  const TItemMenu *item = BuscarItemMenu(nombre);
  if (!item || item->tipo != TTipoItemMenu::Comando) return;
  // Whichever way the command is reached (menu, tool bar, side bar, short cut), the item, every
  // sub-menu on the way to it and the items its command names must be enabled.
  if (!ItemAlcanzable(nombre) || !VerificarRequeridos(nombre)) return;
  if (!kSinDerechos.contains(nombre) && !(Contexto().Usuario && Contexto().Usuario->Conectado())) {
    // Nobody could log in (the users table is unreadable): nothing that needs a right runs.
    MostrarMensaje(1157);
    return;
  }
  if (item->verificaMes && !VerificarMesDeTrabajo()) return;
  EjecutarComando(nombre);
}

bool TMenuF::HayVentanasAbiertas() const { return !mdi_->subWindowList().isEmpty(); }

void TMenuF::EjecutarComando(const QString &nombre) {
  const TItemMenu *item = BuscarItemMenu(nombre);
  switch (item->patron) {
    case TPatronComando::Modulo: {
      const TComandoMenu c = ComandoMenu(nombre);
      QObject *modulo = c.crear(this);
      if (modulo && !c.ejecutar(modulo)) delete modulo;
      return;
    }
    case TPatronComando::Informe:
      ComandoMenu(nombre).abrir(this);
      // The designer runs modally and may have saved new reports.
      if (nombre == QLatin1String("mnRepCrearReportes") ||
          nombre == QLatin1String("mnEditorDeReportes"))
        CargarReportesUsuario();
      return;
    case TPatronComando::Utilidad:
      ComandoUtilidad(nombre, item->trabajo);
      return;
    case TPatronComando::Interno:
      break;
  }
  if (nombre == QLatin1String("mnSalir")) {
    close();
  } else if (nombre == QLatin1String("mnDefUsuarios")) {
    MostrarSeguridad(this);
  } else if (nombre == QLatin1String("mnConsultarMesesAnteriores")) {
    mnConsultarMesesAnterioresClick();
  } else if (nombre == QLatin1String("mnPropiedades")) {
    mnPropiedadesClick();
  } else if (nombre == QLatin1String("mnConfigurarImpresoras")) {
    if (ConfigurarImpresoras) ConfigurarImpresoras();
  } else if (nombre.startsWith(QLatin1String("mnAyuda"))) {
    if (!AbrirAyuda) return;
    if (nombre == QLatin1String("mnAyudaSoporteTecnico")) AbrirAyuda(ayuda::kSoporteTecnico);
    else if (nombre == QLatin1String("mnAyudaAutoria")) AbrirAyuda(ayuda::kAutoria);
    else AbrirAyuda(ayuda::kIndice);
  }
}

void TMenuF::ComandoUtilidad(const QString &nombre, const QString &trabajo) {
  if ((nombre == QLatin1String("mnRespaldoDatos") ||
       nombre == QLatin1String("mnRecuperarRespaldos")) &&
      HayVentanasAbiertas()) {
    MostrarMensaje(1173);
    return;
  }
  EjecutarFuncionDLL(trabajo, BibliotecaUtilidades);
  // A restore brings back the data folder's settings of that day, the company's name among them.
  if (nombre == QLatin1String("mnRecuperarRespaldos")) {
    CargarConfiguracion();
    ActualizarTitulo();
  }
}

void TMenuF::mnConsultarMesesAnterioresClick() {
  // Switching folders under an open window would leave it working on the other month's
  // tables; the windows are closed by the user first.
  if (HayVentanasAbiertas()) {
    MostrarMensaje(1173);
    return;
  }
  QAction *consultar = Accion(QStringLiteral("mnConsultarMesesAnteriores"));
  if (!consultando_) {
    const QString carpeta = SeleccionarMes ? SeleccionarMes() : QString();
    if (carpeta.isEmpty()) return;
    const int mes = MesDeTrabajo();
    const QString nombreMes = mes >= 1 && mes <= 12 ? NombresMeses.at(mes - 1) : QString();
    consultando_ = true;
    consultar->setText(nombreMes.isEmpty()
                           ? QStringLiteral(" Regresar al mes actual")
                           : QStringLiteral(" Regresar al mes actual (%1)").arg(nombreMes));
    for (const QString &n : kOcultosConsulta) Accion(n)->setVisible(false);
    setWindowTitle(windowTitle() + NombreMesHistorico(QFileInfo(carpeta).fileName()));
    CambiarMesHistorico(carpeta);
  } else {
    consultando_ = false;
    CambiarMesHistorico(QString());
    ActualizarTitulo();
    consultar->setText(kConsultarDeNuevo);
    for (const QString &n : kOcultosConsulta) Accion(n)->setVisible(true);
  }
  AplicarEstado();
}

void TMenuF::mnPropiedadesClick() {
  QAction *propiedades = Accion(QStringLiteral("mnPropiedades"));
  if (propiedades->isEnabled() && propiedades->isVisible())
    EjecutarFuncionDLL(QStringLiteral("PropiedadesGenerales"), BibliotecaUtilidades);
  if (HayVentanasAbiertas()) {
    if (CajaMensaje(1189, plat::Icon::Warning, {plat::Button::Yes, plat::Button::No}, plat::Button::Yes) !=
        plat::Button::Yes) {
      CajaMensaje(1132, plat::Icon::Warning, {plat::Button::Ok}, plat::Button::Ok);
      return;
    }
    setWindowTitle(QStringLiteral("Tarsel®  (cerrando ventanas...)"));
    const QList<QMdiSubWindow *> ventanas = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = ventanas.crbegin(); it != ventanas.crend(); ++it) (*it)->close();
    QApplication::processEvents();
    if (HayVentanasAbiertas()) {
      // A window that refused to close keeps its work; the new settings wait for a restart.
      ActualizarTitulo();
      CajaMensaje(1132, plat::Icon::Warning, {plat::Button::Ok}, plat::Button::Ok);
      return;
    }
  }
  CargarConfiguracion();
  ActualizarTitulo();
}

// ---------------------------------------------------------------------------------------
// Caption, lists, layout

void TMenuF::ActualizarTitulo() {
  const QString estado = Contexto().Usuario ? Contexto().Usuario->TextoEstado() : QString();
  setWindowTitle(QStringLiteral("Tarsel® ") + DatoEmpresa(QStringLiteral("Nombre")) +
                 QStringLiteral(" - ") + estado);
  if (panelEstado_) panelEstado_->setText(QStringLiteral("  ") + estado);
}

void TMenuF::CargarReportesUsuario() {
  const QDir carpeta(Contexto().RutaReportes);
  if (Contexto().RutaReportes.isEmpty() || !carpeta.exists()) return;
  QMenu *menu = SubMenu(QStringLiteral("mnRepUsuarios"));
  for (QAction *a : entradasReportes_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  entradasReportes_.clear();
  const QStringList archivos =
      carpeta.entryList({QStringLiteral("*.QRA")}, QDir::Files, QDir::Unsorted);
  for (const QString &archivo : archivos) {
    const QString nombre = archivo.left(archivo.size() - 4);
    auto *a = new QAction(nombre, menu);
    a->setObjectName(QStringLiteral("rep_") + nombre);
    connect(a, &QAction::triggered, this, [this, nombre] {
      if (!ItemAlcanzable(QStringLiteral("mnReportesCreadosUsr"))) return;
      if (!(Contexto().Usuario && Contexto().Usuario->Conectado())) {
        MostrarMensaje(1157);
        return;
      }
      if (auto visor = VisorReportesUsuario())
        visor(QDir(Contexto().RutaReportes).filePath(nombre + QStringLiteral(".QRA")), nombre);
    });
    menu->addAction(a);
    entradasReportes_ << a;
  }
  AplicarEstado();
}

QStringList TMenuF::ReportesUsuario() const {
  QStringList out;
  for (const QAction *a : entradasReportes_) out << a->text();
  return out;
}

void TMenuF::LlenarVentanas() {
  QMenu *menu = SubMenu(QStringLiteral("mnVentanas"));
  for (QAction *a : entradasVentanas_) {
    menu->removeAction(a);
    a->deleteLater();
  }
  entradasVentanas_.clear();
  const bool activa = ItemHabilitado(QStringLiteral("mnVentanasTarsel"));
  for (QMdiSubWindow *w : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    auto *a = new QAction(w->windowTitle(), menu);
    a->setEnabled(activa);
    QPointer<QMdiSubWindow> ventana(w);
    connect(a, &QAction::triggered, this, [this, ventana] {
      if (!ventana) return;
      ventana->showNormal();
      mdi_->setActiveSubWindow(ventana);
    });
    menu->addAction(a);
    entradasVentanas_ << a;
  }
}

QList<QAction *> TMenuF::EntradasVentanas() {
  LlenarVentanas();
  return entradasVentanas_;
}

void TMenuF::GuardarDisposicion() {
  const QByteArray estado = saveState().toBase64();
  plat::IniFile::Update(Contexto().ArchivoControl(), [&](plat::IniDocument &ini) {
    for (const QString &s : ini.sections())
      if (s.startsWith(kSeccionDisposicion, Qt::CaseInsensitive)) ini.removeSection(s);
    ini.setValue(kSeccionDisposicion, QStringLiteral("Barras"), QStringLiteral("2"));
    ini.setValue(kSeccionDisposicion, QStringLiteral("Estado"), QString::fromLatin1(estado));
    ini.setValue(kSeccionDisposicion + QStringLiteral(".ToolBar"), QStringLiteral("Visible"),
                 barraHerramientas_->isVisibleTo(this) ? QStringLiteral("1") : QStringLiteral("0"));
  });
}

void TMenuF::CargarDisposicion() {
  const QString estado =
      plat::IniFile::Read(Contexto().ArchivoControl(), kSeccionDisposicion, QStringLiteral("Estado"));
  if (!estado.isEmpty()) restoreState(QByteArray::fromBase64(estado.toLatin1()));
  const QString visible = plat::IniFile::Read(
      Contexto().ArchivoControl(), kSeccionDisposicion + QStringLiteral(".ToolBar"), QStringLiteral("Visible"));
  if (!visible.isEmpty()) barraHerramientas_->setVisible(visible != QLatin1String("0"));
}

void TMenuF::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // Without a window manager to maximise it, the frame takes the screen itself.
  if (!ajustado_ && (windowState() & Qt::WindowMaximized) && screen()) {
    ajustado_ = true;
    const QRect zona = screen()->availableGeometry();
    if (frameGeometry().width() < zona.width() || frameGeometry().height() < zona.height())
      setGeometry(zona);
  }
}

void TMenuF::closeEvent(QCloseEvent *event) {
  // Every child window is asked first, as closing the frame would otherwise drop their work.
  mdi_->closeAllSubWindows();
  if (HayVentanasAbiertas()) {
    event->ignore();
    return;
  }
  GuardarDisposicion();
  event->accept();
}
