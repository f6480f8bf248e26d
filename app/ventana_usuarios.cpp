/*
 * Lets a manager create, change and delete the users of the program, with their password, denied
 * menu options, billing options and printer. Leaving the user-name box takes control through
 * FocoCambiado to ElegirUsuario, which reads the record into registro_ and fills the boxes with
 * CargarUsuario or NuevoUsuario. Saving goes the other way: RegistroDeCajas collects the boxes,
 * and the record is verified and then stored. usuarioMostrado_ holds the name the boxes belong to,
 * and registro_.Nuevo tells a new user from a stored one. The constructor may give up and set
 * ErrorAlIniciar, so the caller must look at that flag before showing the window.
 */
#include "app/ventana_usuarios.h"

#include <QApplication>
#include <optional>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/widgets/busqueda.h"
#include "core/base/cifrado_claves.h"
#include "core/base/configuracion.h"
#include "core/base/excepciones.h"
#include "core/widgets/impresoras.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/largo_caja.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
#include "platform/screen/application.h"

namespace {

// Shown as placeholder in both password boxes of a stored user, where leaving them empty keeps the
// password.
const QString kClaveSinCambio = QStringLiteral("(vacía: conserva la clave actual)");

// Turns what is typed into upper case as it is typed and returns the same box, so that it can wrap
// the constructor call.
QLineEdit *CajaMayusculas(QLineEdit *caja) {
  // textEdited reports typing but not setText, so the setText below does not call this lambda
  // again.
  QObject::connect(caja, &QLineEdit::textEdited, caja, [caja](const QString &t) {
    const QString m = t.toUpper();
    if (m == t) return;
    // setText sends the cursor to the end. Without restoring it, a letter typed in the middle of a
    // word would throw the user out of place.
    const int pos = caja->cursorPosition();
    caja->setText(m);
    caja->setCursorPosition(pos);
  });
  return caja;
}



// The lookup window on one of the window's tables: names first, then codes.
QString BuscarEnTabla(plat::Table *tabla, int campoClave, std::array<int, 4> columnas,
                      const TClaseDetalle &panel = nullptr) {
  // The lookup window is shared and keeps the values of its last caller, so each field used here
  // is set on every call, the empty ones included.
  TInformacionForm *f = VentanaInformacion();
  f->Tabla = tabla;
  f->CampoClave = campoClave;
  f->Columnas = columnas;
  f->TitulosBusqueda = {QStringLiteral("Nombre"), QStringLiteral("Código")};
  // Pairs with the titles above by position: searching by name uses the index "Nombre_", searching
  // by code an empty index name.
  f->IndicesBusqueda = {QStringLiteral("Nombre_"), QString()};
  f->BotonInicial = 1;
  f->Clave.clear();  // the window keeps the last caller's key; each lookup here starts afresh
  f->CamposDetalle = {};
  f->Filtro.clear();
  f->ClaseDetalle = panel;
  // An empty text means that nothing was chosen. The callers test for it and leave their box
  // alone.
  if (!f->Ejecutar() || f->result() != QDialog::Accepted) return QString();
  return f->Clave;
}

}  // namespace

// The menu options that can be denied to a user: the number is what gets stored and the path is
// what the lists show. The table is built once, on the first call, and then shared. The numbers
// are neither consecutive nor in order, and stored users refer to them, so a caption may change
// but a number may not be given to another option.
const QList<TDerechoMenu> &DerechosMenu() {
  static const QList<TDerechoMenu> d = [] {
    const char *filas[][2] = {
        {"1", "Fichas / Monedas"},
        {"2", "Fichas / Categoría de Clientes"},
        {"3", "Fichas / Clientes"},
        {"4", "Fichas / Vendedores"},
        {"5", "Fichas / Proveedores"},
        {"6", "Fichas / Categorías de Productos"},
        {"8", "Fichas / Inventario de Productos Terminados"},
        {"9", "Inventario / Ofertas y Promociones"},
        {"10", "Inventario / Ajustes de Precios"},
        {"11", "Inventario / Operaciones de Inventario"},
        {"12", "Fichas / Servicios"},
        {"14", "Fichas / Definir usuarios del sistema"},
        {"100", "Fichas / Salir"},
        {"15", "Facturación / Facturación"},
        {"17", "Facturación / Factura de Venta"},
        {"16", "Facturación / Punto de Venta"},
        {"18", "Facturación / Devoluciones de Venta"},
        {"19", "Facturación / Operaciones de Caja"},
        {"20", "Facturación / Presupuestos de Venta"},
        {"21", "Facturación / Notas de Entrega de Venta"},
        {"22", "Facturación / Plantillas..."},
        {"23", "Facturación / Cuentas por Cobrar"},
        {"24", "Compras / Compras"},
        {"25", "Compras / Recepción de Facturas de Compra"},
        {"26", "Compras / Devoluciones de Compras"},
        {"27", "Compras / Orden de Compra"},
        {"28", "Compras / Recepción de Notas de Entrega de Compra"},
        {"29", "Compras / Cuentas por Pagar"},
        {"32", "Reportes / Clientes / Listado de Clientes"},
        {"33", "Reportes / Clientes / Estado de Cuenta"},
        {"34", "Reportes / Clientes / Cuentas por Cobrar"},
        {"35", "Reportes / Clientes / Relación de Cobros a Clientes"},
        {"36", "Reportes / Clientes / Análisis de Vencimientos"},
        {"37", "Reportes / Clientes / Listado de Categorías de Clientes"},
        {"39", "Reportes / Proveedores / Listado de Proveedores"},
        {"40", "Reportes / Proveedores / Estado de Cuenta"},
        {"41", "Reportes / Proveedores / Pagos efectuados"},
        {"42", "Reportes / Proveedores / Cuentas por Pagar"},
        {"43", "Reportes / Proveedores / Analisis de Vencimientos a Proveedores"},
        {"45", "Reportes / Productos / Listado de Productos"},
        {"46", "Reportes / Productos / Inventario Físico de Productos"},
        {"47", "Reportes / Productos / Utilidad por Producto"},
        // Every command of the menu can be denied, this one included.
        {"48", "Reportes / Productos / Movimientos de Inventario"},
        {"49", "Reportes / Productos / Requisición de Productos"},
        {"50", "Reportes / Productos / Productos sin ventas"},
        {"51", "Reportes / Productos / Etiquetas de Productos"},
        {"52", "Reportes / Productos / Listado de Categorias de Productos"},
        {"54", "Reportes / Vendedores / Listado de Vendedores"},
        {"55", "Reportes / Vendedores / Comisiones de Ventas y Cobranza"},
        {"57", "Reportes / Facturación / Informe  de Ventas diarios"},
        {"58", "Reportes / Facturación / Cierre de Caja Diario"},
        {"59", "Reportes / Facturación / Relación de Ventas"},
        {"60", "Reportes / Facturación / Relación de Ventas Categorias de Productos"},
        {"61", "Reportes / Facturación / Transacciones Pendientes de Venta"},
        {"63", "Reportes / Compras / Relación de Compras"},
        {"64", "Reportes / Compras / Relación de compras Por Categorias"},
        {"65", "Reportes / Compras / Transacciones pendientes de Compras"},
        {"67", "Reportes / Impuesto / Libro de Ventas (I.V.A.)"},
        {"68", "Reportes / Impuesto / Libro de Compras (I.V.A.)"},
        {"70", "Reportes / Reimprimir / Reimprimir Facturas de Venta"},
        {"71", "Reportes / Reimprimir / Reimprimir Facturas de Punto de Venta"},
        {"72", "Reportes / Reimprimir / Reimprimir Devoluciones de Venta"},
        {"73", "Reportes / Reimprimir / Reimprimir Presupuestos de Venta"},
        {"74", "Reportes / Reimprimir / Reimprimir Notas de Entrega de Venta"},
        {"75", "Reportes / Reimprimir / Reimprimir Facturas de Compra"},
        {"76", "Reportes / Reimprimir / Reimprimir Devoluciones de Compra"},
        {"77", "Reportes / Reimprimir / Reimprimir Orden de Compra"},
        {"78", "Reportes / Reimprimir / Reimprimir Notas de Entrega de Compras"},
        {"79", "Reportes / Reimprimir / Reimprimir Operaciones de Inventario"},
        {"80", "Reportes / Reportes nuevos..."},
        {"81", "Reportes / Crear Reportes..."},
        {"82", "Reportes / Editor de Reportes..."},
        {"83", "Reportes / Asistente de Reportes..."},
        {"84", "Utilidades / Utilidades"},
        {"85", "Utilidades / Reslapdo de Datos..."},
        {"86", "Utilidades / Recuperar reslapdos anteriores"},
        {"87", "Utilidades / Reordenar/Reparar archivos (Mantenimiento)"},
        {"88", "Utilidades / Reorganizar Documentos..."},
        {"89", "Utilidades / Exportar"},
        {"90", "Utilidades / Cierre de Mes"},
        {"91", "Utilidades / Consultar información de meses anteriores"},
        {"92", "Utilidades / Congigurar Impresoras"},
        {"93", "Utilidades / Propiedades generales..."},
    };
    QList<TDerechoMenu> l;
    // The captions carry accents and are read as UTF-8, while the numbers are plain digits.
    for (const auto &f : filas) l.append({QString::fromLatin1(f[0]).toInt(), QString::fromUtf8(f[1])});
    return l;
  }();
  return d;
}

// Builds the controls first, because the later steps write into them and an early return must
// still leave a complete form. The user table is required. Clients and sellers are optional, and
// their boxes are merely disabled when missing.
TSeguridadForm::TSeguridadForm(QWidget *parent) : TFormulario(parent) {
  setObjectName(QStringLiteral("SeguridadForm"));
  setWindowTitle(QStringLiteral("Sistema de Seguridad"));
  CrearControles();

  // Only a manager may go on. The null test comes first, so a program without a current user stops
  // here too.
  if (!Contexto().Usuario || !Contexto().Usuario->EsGerente()) {
    ErrorAlIniciar = true;
    return;
  }
  usuarios_ = new plat::Table(Contexto().RutaDatos, kTablaUsuarios, QString(), this);
  // Another program's user at this table is another user; this program's own windows (a report
  // that lists users, the till) are not.
  usuarios_->setExclusiveOfOthers(true);
  try {
    // Without this table nothing can be shown or saved, so the form tells the user with message
    // 1080 and gives up.
    usuarios_->open();
  } catch (const plat::DataError &) {
    CajaMensaje(1080, plat::Icon::Error, {plat::Button::Ok, plat::Button::Help}, plat::Button::Ok,
                TextoMensaje(1080) + QStringLiteral("\nImposible entrar"));
    ErrorAlIniciar = true;
    return;
  }
  // The current user works with this same table from here on. The destructor has to give it back,
  // since the table dies with the form.
  Contexto().Usuario->PrestarTabla(usuarios_);

  // Sellers are tried only when the clients could be opened. A table that fails is deleted and its
  // pointer set to null, and that null is what the other methods test.
  clientes_ = new plat::Table(this);
  if (AbrirTabla(*clientes_, Contexto().RutaDatos, QStringLiteral("TBCLIENT"), QString())) {
    vendedores_ = new plat::Table(this);
    if (!AbrirTabla(*vendedores_, Contexto().RutaDatos, QStringLiteral("TBVENDED"), QString())) {
      delete vendedores_;
      vendedores_ = nullptr;
    }
  } else {
    delete clientes_;
    clientes_ = nullptr;
  }
  for (QWidget *w : {static_cast<QWidget *>(ECliente), static_cast<QWidget *>(BuscarClienteBtn)})
    w->setEnabled(clientes_);
  for (QWidget *w : {static_cast<QWidget *>(EVendedor), static_cast<QWidget *>(BuscarVendedorBtn)})
    w->setEnabled(vendedores_);

  Impresoras->addItems(SistemaImpresoras().Impresoras());
  Paginas->setCurrentIndex(0);
  const auto botones = Depositos->buttons();
  // The names are stored under keys 1 to 5 of "DefDep" and the buttons have the same ids: i = 0
  // reads key "1" and labels button 1.
  for (int i = 0; i < 5; ++i) {
    const QString nombre = plat::IniFile::Read(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(i + 1));
    Depositos->button(i + 1)->setText(nombre.isEmpty() ? QStringLiteral("<no definido>") : nombre);
  }
  // The signal belongs to the whole application and reports focus changes of every window, so
  // FocoCambiado has to sort out its own.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget *antes, QWidget *ahora) { plat::Guarded([&] { FocoCambiado(antes, ahora); }); });
  // The position of the name column is asked of the open table instead of being fixed, and the
  // lookup keeps it by value.
  const int nombreUsuario = TRegistroUsuario::ColumnaNombre(*usuarios_);
  // The three lookups are kept in replaceable functions, and the buttons call whatever they hold
  // at that moment.
  BuscarUsuario = [nombreUsuario](plat::Table *t) { return BuscarEnTabla(t, 0, {nombreUsuario, 0, -1, -1}); };
  BuscarCliente = [](plat::Table *t) {
    return BuscarEnTabla(t, 0, {0, 1, -1, -1}, [] { return new TDetBrowse_Client; });
  };
  BuscarVendedor = [](plat::Table *t) { return BuscarEnTabla(t, 0, {0, 1, -1, -1}); };
  // Starts with the boxes of a new user. It has to come after the user table is open, because it
  // asks whether that table is empty.
  NuevoUsuario();
}

// The focus can still move while the child widgets are being destroyed, so the application's
// signal is cut first. The table is given back here because, as a child of the form, it is deleted
// only after this body ends.
TSeguridadForm::~TSeguridadForm() {
  disconnect(qApp, nullptr, this, nullptr);
  if (Contexto().Usuario && usuarios_) Contexto().Usuario->DevolverTabla(usuarios_);
}

void TSeguridadForm::CrearControles() {
  auto *raiz = new QVBoxLayout(this);

  raiz->addLayout(CrearDatosUsuario());
  Paginas = new QTabWidget(this);
  Paginas->setObjectName(QStringLiteral("Paginas"));
  Paginas->addTab(CrearPaginaOpciones(), QStringLiteral("&Opciones"));
  Paginas->addTab(CrearPaginaFacturacion(), QStringLiteral("&Facturación"));
  raiz->addWidget(Paginas, 1);

  auto *botones = CrearFilaBotones();
  raiz->addLayout(botones);
  connect(RegistrarBtn, &QPushButton::clicked, this, &TSeguridadForm::RegistrarBtnClick);
  connect(EliminarBtn, &QPushButton::clicked, this, &TSeguridadForm::EliminarBtnClick);
  // The chosen name is loaded from here, since writing it into the box does not move the focus.
  // With the focus on the close button the user is leaving, and nothing is loaded.
  connect(BuscarUsuarioBtn, &QToolButton::clicked, this, [this] {
    if (!BuscarUsuario) return;
    const QString elegido = BuscarUsuario(usuarios_);
    if (elegido.isEmpty()) return;
    EUserName->setText(elegido.trimmed().toUpper());
    if (!CerrarBtn->hasFocus()) ElegirUsuario();
  });
  // The lambda captures the form and reads clientes_ on each click. It could not take the pointer
  // now, because the tables are opened after the controls are built.
  connect(BuscarClienteBtn, &QToolButton::clicked, this,
          [this] { Buscar(ECliente, BuscarCliente, clientes_); });
  connect(BuscarVendedorBtn, &QToolButton::clicked, this,
          [this] { Buscar(EVendedor, BuscarVendedor, vendedores_); });
  resize(880, 620);
}

// The limits are 10 characters for the user, 100 for the name and 15 for each password box. The
// passwords go through CajaMayusculas, so upper and lower case make no difference when they are
// typed.
QGridLayout *TSeguridadForm::CrearDatosUsuario() {
  auto *datos = new QGridLayout;
  EUserName = CajaMayusculas(new QLineEdit(this));
  EUserName->setObjectName(QStringLiteral("EUserName"));
  LimitarCaracteres(EUserName, 10);
  BuscarUsuarioBtn = CrearBotonBusqueda(this);
  ENombre = new QLineEdit(this);
  ENombre->setObjectName(QStringLiteral("ENombre"));
  LimitarCaracteres(ENombre, 100);
  EPassword = CajaMayusculas(new QLineEdit(this));
  EPassword->setObjectName(QStringLiteral("EPassword"));
  EClaveConfirmada = CajaMayusculas(new QLineEdit(this));
  EClaveConfirmada->setObjectName(QStringLiteral("EClaveConfirmada"));
  for (QLineEdit *c : {EPassword, EClaveConfirmada}) {
    LimitarCaracteres(c, 15);
    c->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, drawn in place of each letter typed.
    c->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  }
  auto *filaUsuario = new QHBoxLayout;
  filaUsuario->addWidget(EUserName);
  filaUsuario->addWidget(BuscarUsuarioBtn);
  filaUsuario->addStretch();
  datos->addWidget(new QLabel(QStringLiteral("Identificación del Usuario"), this), 0, 0);
  datos->addLayout(filaUsuario, 0, 1);
  datos->addWidget(new QLabel(QStringLiteral("Nombre"), this), 1, 0);
  datos->addWidget(ENombre, 1, 1, 1, 3);
  datos->addWidget(new QLabel(QStringLiteral("Clave de Acceso"), this), 2, 0);
  datos->addWidget(EPassword, 2, 1);
  datos->addWidget(new QLabel(QStringLiteral("Confirmar clave"), this), 2, 2);
  datos->addWidget(EClaveConfirmada, 2, 3);
  return datos;
}

QWidget *TSeguridadForm::CrearPaginaOpciones() {
  // Has no parent yet: the tab widget takes ownership when the page is added to it.
  auto *opciones = new QWidget;
  auto *colOpciones = new QVBoxLayout(opciones);
  colOpciones->addWidget(CrearGrupoMenu(opciones), 1);

  auto *filaInferior = new QHBoxLayout;
  auto *principal = new QGroupBox(QStringLiteral("Principal"), opciones);
  auto *colPrincipal = new QVBoxLayout(principal);
  CuentaGerencial = new QCheckBox(QStringLiteral("Cuenta Gerencial"), principal);
  PermitirAgregar = new QCheckBox(QStringLiteral("Permitir Agregar"), principal);
  PermitirModificar = new QCheckBox(QStringLiteral("Permitir Modificar"), principal);
  PermitirEliminar = new QCheckBox(QStringLiteral("Permitir Eliminar"), principal);
  for (QCheckBox *c : {CuentaGerencial, PermitirAgregar, PermitirModificar, PermitirEliminar})
    colPrincipal->addWidget(c);
  auto *impresora = new QGroupBox(QStringLiteral("Impresora"), opciones);
  auto *colImpresora = new QVBoxLayout(impresora);
  ImpresoraReportes = new QRadioButton(QStringLiteral("Imprimir en la impresora definida en los reportes."), impresora);
  ImpresoraUsuario = new QRadioButton(QStringLiteral("Enviar los reportes en la impresora :"), impresora);
  Impresoras = new QComboBox(impresora);
  MostrarSeleccion = new QCheckBox(QStringLiteral("Permitir seleccionar la impresora antes de imprimir."), impresora);
  ImpresoraReportes->setChecked(true);
  // toggled is sent only on a change, so the first state is set by hand. From then on the list of
  // printers is enabled just while the user's own printer is selected.
  Impresoras->setEnabled(false);
  connect(ImpresoraUsuario, &QRadioButton::toggled, Impresoras, &QComboBox::setEnabled);
  // The element type is written out because the controls are of different classes and share only
  // the QWidget base.
  for (QWidget *w : std::initializer_list<QWidget *>{ImpresoraReportes, ImpresoraUsuario, Impresoras, MostrarSeleccion})
    colImpresora->addWidget(w);
  filaInferior->addWidget(principal);
  filaInferior->addWidget(impresora, 1);
  colOpciones->addLayout(filaInferior);
  return opciones;
}

// Two lists share the options: SrcList holds what the user may open and DstList what is denied. An
// option is a single row that moves between them, so it can never be in both. What gets saved is
// the content of DstList.
QGroupBox *TSeguridadForm::CrearGrupoMenu(QWidget *opciones) {
  GrupoMenu = new QGroupBox(QStringLiteral("Configuración de Acceso al Menú"), opciones);
  auto *gridMenu = new QGridLayout(GrupoMenu);
  SrcList = new QListWidget(GrupoMenu);
  SrcList->setObjectName(QStringLiteral("SrcList"));
  DstList = new QListWidget(GrupoMenu);
  DstList->setObjectName(QStringLiteral("DstList"));
  for (QListWidget *l : {SrcList, DstList}) {
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every caption is read whole: the list is as wide as the longest one, never scrolled sideways.
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    l->setTextElideMode(Qt::ElideNone);
    int ancho = 0;
    // Both lists are measured against the full table and not their own rows, so they keep their
    // width when options move. A longest caption of 400 pixels, with a frame of 1 and a scroll bar
    // of 17, gives 400 + 2 + 17 + 16 = 435.
    for (const TDerechoMenu &d : DerechosMenu())
      ancho = qMax(ancho, l->fontMetrics().horizontalAdvance(d.titulo));
    l->setMinimumWidth(ancho + 2 * l->frameWidth() +
                       l->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
    l->setMinimumHeight(300);
  }
  IncluirBtn = new QPushButton(QStringLiteral(">"), GrupoMenu);
  IncluirTodosBtn = new QPushButton(QStringLiteral(">>"), GrupoMenu);
  ExcluirBtn = new QPushButton(QStringLiteral("<"), GrupoMenu);
  ExcluirTodosBtn = new QPushButton(QStringLiteral("<<"), GrupoMenu);
  auto *colBotones = new QVBoxLayout;
  colBotones->addStretch();
  for (QPushButton *b : {IncluirBtn, IncluirTodosBtn, ExcluirBtn, ExcluirTodosBtn}) {
    b->setFixedWidth(36);
    // Keeps the Enter key from pressing one of these buttons when the focus is on them or near
    // them in the dialog.
    b->setAutoDefault(false);
    colBotones->addWidget(b);
  }
  colBotones->addStretch();
  gridMenu->addWidget(new QLabel(QStringLiteral("Opciones Disponible al Usuario"), GrupoMenu), 0, 0);
  gridMenu->addWidget(new QLabel(QStringLiteral("Opciones NO disponibles al Usuario"), GrupoMenu), 0, 2);
  gridMenu->addWidget(SrcList, 1, 0);
  gridMenu->addLayout(colBotones, 1, 1);
  gridMenu->addWidget(DstList, 1, 2);
  // The first argument is the direction, true towards the denied list, and the second asks for all
  // the rows instead of the selected ones.
  connect(IncluirBtn, &QPushButton::clicked, this, [this] { MoverDerechos(true, false); });
  connect(IncluirTodosBtn, &QPushButton::clicked, this, [this] { MoverDerechos(true, true); });
  connect(ExcluirBtn, &QPushButton::clicked, this, [this] { MoverDerechos(false, false); });
  connect(ExcluirTodosBtn, &QPushButton::clicked, this, [this] { MoverDerechos(false, true); });
  return GrupoMenu;
}

QWidget *TSeguridadForm::CrearPaginaFacturacion() {
  auto *facturacion = new QWidget;
  auto *colFact = new QGridLayout(facturacion);
  ExistenciaCero = new QCheckBox(QStringLiteral("Permitir facturar productos con existencia cero"), facturacion);
  CambiarPrecios = new QCheckBox(QStringLiteral("Permite modificar precios al facturar."), facturacion);
  CambiarDescuento = new QCheckBox(QStringLiteral("Permitir cambiar el Descuento en facturación"), facturacion);
  CambiarFlete = new QCheckBox(QStringLiteral("Permitir cambiar el Flete en facturación"), facturacion);
  auto *opcionesFact = new QVBoxLayout;
  for (QCheckBox *c : {ExistenciaCero, CambiarPrecios, CambiarDescuento, CambiarFlete})
    opcionesFact->addWidget(c);
  auto *rangos = new QGroupBox(QStringLiteral("Tipos de precios permitidos al facturar"), facturacion);
  auto *colRangos = new QVBoxLayout(rangos);
  RangoPrecios = new QButtonGroup(this);
  // The id of each button is the option bit itself, so TextoOpciones can put checkedId() straight
  // into the stored number and MostrarOpciones can find the button by its bit.
  const QPair<int, const char *> textosRango[] = {
      {kOpcPrecioMaximo, "Solo Precio Máximo."},
      {kOpcPrecioOferta, "Solo Precio Oferta y Máximo."},
      {kOpcPrecioMayor, "Solo Precio Mayor, Oferta y Máximo"},
      {kOpcPrecioTodos, "Todos los Precios: Mínimo, Mayor, Oferta y Máximo."}};
  for (const auto &r : textosRango) {
    auto *b = new QRadioButton(QString::fromUtf8(r.second), rangos);
    RangoPrecios->addButton(b, r.first);
    colRangos->addWidget(b);
  }
  auto *depositos = new QGroupBox(QStringLiteral("Depósito utilizado por defecto"), facturacion);
  auto *colDep = new QVBoxLayout(depositos);
  Depositos = new QButtonGroup(this);
  // Ids run from 1 to 5 because they are stored as the number of the warehouse. The text is
  // provisional: the constructor replaces it with the names in "control.ini".
  for (int i = 1; i <= 5; ++i) {
    auto *b = new QRadioButton(QStringLiteral("<no definido>"), depositos);
    Depositos->addButton(b, i);
    colDep->addWidget(b);
  }
  colFact->addLayout(opcionesFact, 0, 0);
  colFact->addWidget(rangos, 1, 0);
  colFact->addWidget(depositos, 0, 1, 2, 1);
  colFact->addWidget(CrearPuntoDeVenta(facturacion), 2, 0, 1, 2);
  colFact->setRowStretch(3, 1);
  return facturacion;
}

// Client and seller preset for the point of sale. Each code has a label beside it that shows its
// name, or a message when the code does not exist.
QGroupBox *TSeguridadForm::CrearPuntoDeVenta(QWidget *facturacion) {
  auto *pv = new QGroupBox(QStringLiteral("Punto de Venta"), facturacion);
  auto *gridPv = new QGridLayout(pv);
  ECliente = CajaMayusculas(new QLineEdit(pv));
  ECliente->setObjectName(QStringLiteral("ECliente"));
  EVendedor = CajaMayusculas(new QLineEdit(pv));
  EVendedor->setObjectName(QStringLiteral("EVendedor"));
  for (QLineEdit *c : {ECliente, EVendedor}) {
    LimitarCaracteres(c, 10);
    c->setFixedWidth(100);
  }
  BuscarClienteBtn = CrearBotonBusqueda(pv);
  BuscarVendedorBtn = CrearBotonBusqueda(pv);
  NombreCliente = new QLabel(pv);
  NombreVendedor = new QLabel(pv);
  gridPv->addWidget(new QLabel(QStringLiteral("Cliente"), pv), 0, 0);
  gridPv->addWidget(ECliente, 0, 1);
  gridPv->addWidget(BuscarClienteBtn, 0, 2);
  gridPv->addWidget(NombreCliente, 0, 3);
  gridPv->addWidget(new QLabel(QStringLiteral("Vendedor"), pv), 1, 0);
  gridPv->addWidget(EVendedor, 1, 1);
  gridPv->addWidget(BuscarVendedorBtn, 1, 2);
  gridPv->addWidget(NombreVendedor, 1, 3);
  gridPv->setColumnStretch(3, 1);
  return pv;
}

// Fills the option lists again and ignores its argument.
void TSeguridadForm::setUsarMenu(QObject *) { LlenarDerechos(); }

// Puts every option back among the allowed ones. It has to run before MostrarMenu, which only
// moves rows towards the denied list, or denials of the previous user would remain.
void TSeguridadForm::LlenarDerechos() {
  SrcList->clear();
  DstList->clear();
  for (const TDerechoMenu &d : DerechosMenu()) {
    auto *fila = new QListWidgetItem(d.titulo, SrcList);
    // The number travels with the row from one list to the other, so the caption is never needed
    // to find out which option it is.
    fila->setData(Qt::UserRole, d.numero);
  }
  ActualizarBotonesLista();
}

// Must follow each change to the lists: a button is enabled only while there are rows on the side
// it takes them from.
void TSeguridadForm::ActualizarBotonesLista() {
  IncluirBtn->setEnabled(SrcList->count() > 0);
  IncluirTodosBtn->setEnabled(SrcList->count() > 0);
  ExcluirBtn->setEnabled(DstList->count() > 0);
  ExcluirTodosBtn->setEnabled(DstList->count() > 0);
}

// Moves the selected rows, or all of them, to the end of the other list, and leaves the cursor
// near the place they left so that the user can go on with the next one.
void TSeguridadForm::MoverDerechos(bool aDenegados, bool todos) {
  QListWidget *origen = aDenegados ? SrcList : DstList;
  QListWidget *destino = aDenegados ? DstList : SrcList;
  int primera = -1;
  // The index does not advance after a row is taken, because the next one moves up into its place.
  for (int i = 0; i < origen->count();) {
    QListWidgetItem *fila = origen->item(i);
    if (todos || fila->isSelected()) {
      if (primera < 0) primera = i;
      // takeItem hands over the row without deleting it, and addItem gives it to the other list.
      // Between both calls nobody else owns it.
      destino->addItem(origen->takeItem(i));
    } else {
      ++i;
    }
  }
  // Drops any older selection on the receiving side, so a later move back takes just what is
  // selected then.
  for (int i = 0; i < destino->count(); ++i) destino->item(i)->setSelected(false);
  origen->setFocus();
  if (origen->count() > 0) {
    // Taking rows 3 and 4 out of five leaves three, and the cursor goes to min(3, 2) = 2, the last
    // one. When nothing was selected, it also goes to the last row.
    const int fila = primera < 0 ? origen->count() - 1 : qMin(primera, origen->count() - 1);
    origen->setCurrentRow(fila);
  }
  ActualizarBotonesLista();
}

// Reacts when the focus leaves one of the three code boxes, whatever the way: Tab, mouse or
// program. Each change handles one box at most.
void TSeguridadForm::FocoCambiado(QWidget *antes, QWidget *ahora) {
  // Focus changes during construction or after closing must not start a read or a message.
  if (!isVisible()) return;
  // The focus going to another window (a lookup, a message) has not left the box.
  if (ahora && ahora->window() != this) return;
  // Going to the close button or to the box's own lookup skips the check, so a wrong code does not
  // stop the user from leaving or from searching for the right one.
  if (antes == ECliente && ahora != CerrarBtn && ahora != BuscarClienteBtn) {
    VerificarCodigo(ECliente, NombreCliente, clientes_, 1034);
    return;
  }
  if (antes == EVendedor && ahora != CerrarBtn && ahora != BuscarVendedorBtn) {
    VerificarCodigo(EVendedor, NombreVendedor, vendedores_, 1112);
    return;
  }
  // The register button loads the user itself if needed, and closing needs no user at all.
  if (antes != EUserName || ahora == RegistrarBtn || ahora == CerrarBtn) return;
  ElegirUsuario();
}

// Loads the user named in the box. Names are compared trimmed and in upper case, so "ana " and
// "ANA" are the same user.
void TSeguridadForm::ElegirUsuario() {
  const QString nombre = EUserName->text().trimmed().toUpper();
  if (nombre.isEmpty()) {
    EUserName->setFocus();
    return;
  }
  // Passing through the box without changing the name must not read the record again, because that
  // would overwrite what has been edited and not yet saved.
  if (nombre == usuarioMostrado_) return;
  // Noted before reading, so that a read that fails shows its error once and not again on each
  // focus change with the same name.
  usuarioMostrado_ = nombre;
  LlenarDerechos();
  try {
    // A name that is not in the table is no error: it starts a new user, and the name typed stays
    // in its box.
    if (registro_.Leer(*usuarios_, nombre)) CargarUsuario();
    else NuevoUsuario();
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
  }
}

// Fills the boxes from registro_. The lists must hold all the options as allowed at this point, as
// ElegirUsuario leaves them.
void TSeguridadForm::CargarUsuario() {
  const TRegistroUsuario &r = registro_;
  Paginas->setCurrentIndex(0);
  ENombre->setText(r.Nombre);
  // The stored password is never shown; an empty box on save keeps it, and the boxes say so.
  EPassword->clear();
  EClaveConfirmada->clear();
  for (QLineEdit *c : {EPassword, EClaveConfirmada}) c->setPlaceholderText(kClaveSinCambio);
  MostrarMenu(r.Menu);
  MostrarOpciones(r.Opciones);
  MostrarGerencia(r.Gerencia);
  MostrarSeleccion->setChecked(r.MostrarSeleccion);
  if (!r.ImpresoraPropia) {
    ImpresoraReportes->setChecked(true);
  } else {
    ImpresoraUsuario->setChecked(true);
    QStringList nombres;
    for (int i = 0; i < Impresoras->count(); ++i) nombres << Impresoras->itemText(i);
    // Looks for the stored printer in the list, then for the system's default one, then takes the
    // first. With no printers at all the index stays at -1 and nothing is selected.
    int i = BuscarPrefijo(nombres, r.ImpresoraPorDefecto);
    if (i < 0) i = nombres.indexOf(SistemaImpresoras().Predeterminada());
    if (i < 0 && !nombres.isEmpty()) i = 0;
    Impresoras->setCurrentIndex(i);
  }
  // NuevoUsuario may have locked the management boxes for the first user, so a stored user has to
  // unlock them.
  for (QWidget *w : std::initializer_list<QWidget *>{ENombre, EPassword, EClaveConfirmada, CuentaGerencial,
                                                     PermitirAgregar, PermitirModificar, PermitirEliminar, GrupoMenu})
    w->setEnabled(true);
}

void TSeguridadForm::NuevoUsuario() {
  // Tells RegistroDeCajas, and through it the check and the saving, that there is no stored record
  // behind the boxes. It also makes EliminarBtnClick do nothing.
  registro_.Nuevo = true;
  ENombre->clear();
  EPassword->clear();
  EClaveConfirmada->clear();
  // A new user has no password to keep: the boxes must be filled.
  for (QLineEdit *c : {EPassword, EClaveConfirmada}) c->setPlaceholderText(QString());
  LlenarDerechos();
  // An empty text asks for the default options. Those select the maximum price alone, so the
  // choice of all prices further down has to come after this call.
  MostrarOpciones(QString());
  const bool primero = usuarios_->isEmpty();
  bit16_ = 0;
  // 31 is 16 + 8 + 4 + 2 + 1, so bit 16 is kept in bit16_ as well. Any later user starts with 0.
  MostrarGerencia(primero ? 31 : 0);
  // The first user is a full manager: nobody could otherwise maintain the users.
  for (QCheckBox *c : {CuentaGerencial, PermitirAgregar, PermitirModificar, PermitirEliminar})
    c->setEnabled(!primero);
  RangoPrecios->button(kOpcPrecioTodos)->setChecked(true);
  // The default options do not touch the warehouse, so it is set here.
  Depositos->button(1)->setChecked(true);
}

// Moves the denied options to their list. The text is read in groups of three digits, so "017100"
// gives 17 and 100. A number that has no row in the list matches nothing.
void TSeguridadForm::MostrarMenu(const QString &texto) {
  QSet<int> denegados;
  for (qsizetype i = 0; i < texto.size(); i += 3) {
    bool ok = false;
    const QString grupo = texto.mid(i, 3);
    const int n = grupo.toInt(&ok);
    // Raised before any row has moved, so a text that cannot be read leaves all the options
    // allowed on screen. ElegirUsuario catches it and shows the text.
    if (!ok) throw ETarsel(QStringLiteral("'%1' no es un valor entero válido").arg(grupo));
    // Groups above 255 are left out.
    if (n <= 255) denegados.insert(n);
  }
  // As in MoverDerechos, the index stays in place after a row is taken out.
  for (int i = 0; i < SrcList->count();) {
    if (denegados.contains(SrcList->item(i)->data(Qt::UserRole).toInt()))
      DstList->addItem(SrcList->takeItem(i));
    else
      ++i;
  }
  ActualizarBotonesLista();
}

// Reads the text written by TextoOpciones: the mark "FC", a number made of option bits, the
// client, the seller and the warehouse, separated by commas. An empty text gives the defaults:
// discount and freight may be changed, zero stock and prices may not, and only the maximum price
// is allowed.
void TSeguridadForm::MostrarOpciones(const QString &texto) {
  if (texto.isEmpty()) {
    ExistenciaCero->setChecked(false);
    CambiarPrecios->setChecked(false);
    CambiarDescuento->setChecked(true);
    CambiarFlete->setChecked(true);
    RangoPrecios->button(kOpcPrecioMaximo)->setChecked(true);
    ECliente->clear();
    NombreCliente->clear();
    EVendedor->clear();
    NombreVendedor->clear();
    return;
  }
  const QStringList campos = texto.split(',');
  if (campos.first() != QLatin1String("FC")) return;
  // value() returns an empty text for a field that is not there, which toInt reads as 0, so a
  // short text does no harm and simply has no options set.
  const int b = campos.value(1).toInt();
  ExistenciaCero->setChecked(b & kOpcExistenciaCero);
  CambiarPrecios->setChecked(b & kOpcCambiarPrecio);
  CambiarDescuento->setChecked(b & kOpcCambiarDescuento);
  CambiarFlete->setChecked(b & kOpcCambiarFlete);
  // Goes from the widest range of prices to the narrowest and stops at the first bit found,
  // because just one button can be checked.
  for (int r : {kOpcPrecioTodos, kOpcPrecioMayor, kOpcPrecioOferta, kOpcPrecioMaximo}) {
    if (b & r) {
      RangoPrecios->button(r)->setChecked(true);
      break;
    }
  }
  // A box whose table could not be opened still keeps the stored code, so that saving the
  // user writes it back instead of wiping it; only the name beside it needs the table.
  ECliente->setText(campos.value(2));
  NombreCliente->clear();
  if (ECliente->isEnabled()) MostrarNombreCodigo(ECliente, NombreCliente, clientes_, 1034);
  EVendedor->setText(campos.value(3));
  NombreVendedor->clear();
  if (EVendedor->isEnabled()) MostrarNombreCodigo(EVendedor, NombreVendedor, vendedores_, 1112);
  bool ok = false;
  const int deposito = campos.value(4).toInt(&ok);
  // Anything but a number from 1 to 5 falls back to 1: for 7 the group has no button, and button()
  // would return null.
  Depositos->button(ok && deposito >= 1 && deposito <= 5 ? deposito : 1)->setChecked(true);
}

// Shows the name for a code, or the text of the message when the code does not exist. It never
// opens a box, so it can be used while a record is being loaded. VerificarCodigo is the one that
// insists.
void TSeguridadForm::MostrarNombreCodigo(QLineEdit *caja, QLabel *etiqueta, plat::Table *tabla,
                                         int mensaje) {
  etiqueta->clear();
  if (caja->text().isEmpty() || !tabla) return;
  const std::optional<QString> nombre = NombreDeCodigo(*tabla, caja->text());
  etiqueta->setText(nombre ? *nombre : TextoMensaje(mensaje));
}

// Returns true when the code exists and also when there is nothing to check: an empty box, a table
// that is not open or a disabled box. On failure it takes the user back to the box.
bool TSeguridadForm::VerificarCodigo(QLineEdit *caja, QLabel *etiqueta, plat::Table *tabla,
                                     int mensaje) {
  if (caja->text().isEmpty() || !tabla || !caja->isEnabled()) return true;
  MostrarNombreCodigo(caja, etiqueta, tabla, mensaje);
  // The lookup window may have left the table ordered by name, and the search below needs the
  // order by code.
  tabla->setIndexName(QString());
  if (tabla->findKey({caja->text()})) return true;
  // The boxes are on the second page, and a widget on a hidden page cannot take the focus, so the
  // page is turned first.
  Paginas->setCurrentIndex(1);
  caja->setFocus();
  MostrarMensaje(mensaje);
  return false;
}

// Serves both the client and the seller: the box decides which label and which message go with it.
// Cancelling the lookup keeps the code that was there.
void TSeguridadForm::Buscar(QLineEdit *caja, const std::function<QString(plat::Table *)> &buscar,
                            plat::Table *tabla) {
  if (!buscar || !tabla) return;
  const QString codigo = buscar(tabla);
  if (codigo.isEmpty()) return;
  caja->setText(codigo);
  MostrarNombreCodigo(caja, caja == ECliente ? NombreCliente : NombreVendedor, tabla,
                      caja == ECliente ? 1034 : 1112);
}

void TSeguridadForm::MostrarGerencia(int bits) {
  CuentaGerencial->setChecked(bits & kGerenciaGerente);
  PermitirAgregar->setChecked(bits & kGerenciaAgregar);
  PermitirModificar->setChecked(bits & kGerenciaModificar);
  PermitirEliminar->setChecked(bits & kGerenciaEliminar);
  // Bit 16 has no check box of its own. It is set aside here and put back by ValorGerencia, so a
  // stored 16 is saved as 16 again and not lost.
  bit16_ = bits & 16;
}

// The reverse of MostrarMenu. Each denied number takes three digits, since that is how they are
// told apart when read: options 3 and 17 give "003017". The order is that of the rows in the
// denied list.
QString TSeguridadForm::TextoMenu() const {
  QString texto;
  for (int i = 0; i < DstList->count(); ++i)
    texto += RellenarCeros(QString::number(DstList->item(i)->data(Qt::UserRole).toInt()), 3);
  return texto;
}

QString TSeguridadForm::TextoOpciones() const {
  // checkedId() is -1 when no button is checked. As a bit pattern that would switch on every
  // option, so the narrowest range of prices is used instead.
  int b = RangoPrecios->checkedId() > 0 ? RangoPrecios->checkedId() : kOpcPrecioMaximo;
  if (ExistenciaCero->isChecked()) b |= kOpcExistenciaCero;
  if (CambiarPrecios->isChecked()) b |= kOpcCambiarPrecio;
  if (CambiarDescuento->isChecked()) b |= kOpcCambiarDescuento;
  if (CambiarFlete->isChecked()) b |= kOpcCambiarFlete;
  const int deposito = Depositos->checkedId() > 0 ? Depositos->checkedId() : 1;
  // With a bit sum of 9, client C01, seller V02 and warehouse 3, the text is "FC,9,C01,V02,3".
  // MostrarOpciones reads the fields by position, so the order must not change and an empty code
  // still needs its comma.
  return QStringLiteral("FC,%1,%2,%3,%4")
      .arg(b)
      .arg(ECliente->text(), EVendedor->text())
      .arg(deposito);
}

// Starts from the bit kept by MostrarGerencia and adds one for each checked box.
int TSeguridadForm::ValorGerencia() const {
  int b = bit16_;
  if (CuentaGerencial->isChecked()) b |= kGerenciaGerente;
  if (PermitirAgregar->isChecked()) b |= kGerenciaAgregar;
  if (PermitirModificar->isChecked()) b |= kGerenciaModificar;
  if (PermitirEliminar->isChecked()) b |= kGerenciaEliminar;
  return b;
}

// Makes a separate record from what is on screen and leaves registro_ as it was, so a refused or
// failed saving changes nothing. Nuevo is copied from registro_ because no box shows it.
TRegistroUsuario TSeguridadForm::RegistroDeCajas() const {
  TRegistroUsuario r;
  r.Nuevo = registro_.Nuevo;
  r.UserName = EUserName->text();
  r.Nombre = ENombre->text();
  r.Clave = EPassword->text();
  r.ClaveConfirmada = EClaveConfirmada->text();
  r.Menu = TextoMenu();
  r.Opciones = TextoOpciones();
  r.Gerencia = ValorGerencia();
  r.MostrarSeleccion = MostrarSeleccion->isChecked();
  r.ImpresoraPropia = !ImpresoraReportes->isChecked();
  // The list shows printer names, but what is kept is the device that belongs to the name. It
  // stays unset when the reports use their own printer.
  if (r.ImpresoraPropia) r.ImpresoraPorDefecto = DispositivoImpresora(Impresoras->currentText());
  return r;
}

// Checks first and writes last: the record's own rules, then the client and seller codes, then the
// table. The first failure puts the user in the box concerned and ends the attempt.
void TSeguridadForm::RegistrarBtnClick() {
  const QString nombre = EUserName->text().trimmed().toUpper();
  // FocoCambiado does nothing when the focus goes to this button, so the record for that name is
  // loaded now. Otherwise the boxes of the previous user would be saved under the new name.
  if (nombre != usuarioMostrado_) ElegirUsuario();  // a name typed and not yet left
  const TRegistroUsuario r = RegistroDeCajas();
  TCampoUsuario campo = TCampoUsuario::Ninguno;
  // Verificar returns 0 when all is well, or else the number of the message, and tells through
  // campo which box is at fault.
  if (const int mensaje = r.Verificar(&campo)) {
    QLineEdit *caja = campo == TCampoUsuario::Usuario  ? EUserName
                      : campo == TCampoUsuario::Nombre ? ENombre
                                                       : EPassword;
    caja->setFocus();
    MostrarMensaje(mensaje);
    return;
  }
  // The second code is not looked at if the first one fails, so the user gets one message at a
  // time.
  if (!VerificarCodigo(ECliente, NombreCliente, clientes_, 1034) ||
      !VerificarCodigo(EVendedor, NombreVendedor, vendedores_, 1112))
    return;

  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The error is kept and shown after the wait cursor has been taken away, so that the message box
  // does not open under it.
  std::optional<ETarsel> falla;
  try {
    // Works on a copy, and registro_ takes it over only once Grabar has returned. If it throws,
    // the form still knows the record as it was before.
    TRegistroUsuario grabado = r;
    grabado.Grabar(*usuarios_);
    registro_ = grabado;
  } catch (const ETarsel &e) {
    falla = e;
  }
  QApplication::restoreOverrideCursor();
  if (falla) {
    MostrarExcepcion(*falla);
  } else {
    // The password is never left on screen once stored; the user is now a stored one.
    for (QLineEdit *c : {EPassword, EClaveConfirmada}) {
      c->clear();
      c->setPlaceholderText(kClaveSinCambio);
    }
  }
  Paginas->setCurrentIndex(0);
  EUserName->setFocus();
}

// Deletes the user on screen, and only a stored one: after a deletion registro_.Nuevo is true
// again, so a second click does nothing.
void TSeguridadForm::EliminarBtnClick() {
  if (registro_.Nuevo || usuarioMostrado_.isEmpty()) return;
  // The default button is No, and any answer other than Ok leaves the user in place.
  if (CajaMensaje(2048, plat::Icon::Warning, {plat::Button::Ok, plat::Button::No}, plat::Button::No) !=
      plat::Button::Ok)
    return;
  try {
    // The name comes from the loaded user and not from the box, where another one may have been
    // typed since.
    registro_.UserName = usuarioMostrado_;
    registro_.Eliminar(*usuarios_);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
    return;
  }
  NuevoUsuario();
  // Forgetting the name matters: typing it again must be taken as a new user and not as the one
  // already shown.
  usuarioMostrado_.clear();
  EUserName->clear();
  EUserName->setFocus();
}

// Runs the lookup that belongs to the box. It goes through the button, and click() does nothing on
// a disabled one, so a table that could not be opened is covered.
void TSeguridadForm::BuscarDesde(QWidget *caja) {
  if (caja == EUserName) BuscarUsuarioBtn->click();
  else if (caja == ECliente) BuscarClienteBtn->click();
  else if (caja == EVendedor) BuscarVendedorBtn->click();
}

// Opens the form as a modal dialog and returns when it is closed. If the constructor gave up, the
// dialog never appears.
void MostrarSeguridad(QWidget *principal) {
  TSeguridadForm ventana(principal);
  if (ventana.ErrorAlIniciar) return;
  ventana.setUsarMenu(principal);
  ventana.exec();
}
