#include "printing/ventanas/disenador.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtEndian>
#include <cfenv>
#include <cmath>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/textos.h"
#include "core/widgets/ayuda.h"
#include "core/widgets/ajustes_impresoras.h"
#include "platform/designer/dialogs.h"
#include "platform/designer/messages.h"
#include "platform/designer/readonly.h"
#include "platform/dialogs.h"
#include "platform/inifile.h"
#include "platform/report/layoutfile.h"
#include "platform/report/vista/preview.h"
#include "platform/report/printers.h"
#include "printing/ventanas/campo_sistema_form.h"
#include "printing/ventanas/repprop.h"

namespace {

// The manual's page on the designer, for the window and its chooser alike.
constexpr int kAyudaDisenador = 90001;

// The users table is never a report's data.
const QStringList &TablasOcultas() {
  static const QStringList t{QStringLiteral("TBSISSEG")};
  return t;
}


plat::Button Preguntar(const QString &texto, const QList<plat::Button> &botones, plat::Button defecto,
                       plat::Icon icono = plat::Icon::Question) {
  plat::MessageRequest m;
  m.text = texto;
  m.caption = QStringLiteral("Reporte");
  m.icon = icono;
  m.buttons = botones;
  m.defaultButton = defecto;
  return plat::ShowMessage(m);
}

void Aviso(const QString &texto, plat::Icon icono = plat::Icon::Error) {
  Preguntar(texto, {plat::Button::Ok}, plat::Button::Ok, icono);
}

QString ConArchivo(const char *clave, const QString &archivo) {
  return dsg::Message(clave).replace(QStringLiteral("%s"), archivo);
}

// The element list of the status line fills itself each time it is opened.
class ListaElementos : public QComboBox {
 public:
  std::function<void()> alAbrir;
  void showPopup() override {
    if (alAbrir) alAbrir();
    QComboBox::showPopup();
  }
};

struct HerramientaBarra {
  int codigo;
  const char *pista;
  const char *texto;  // the button's face
  const char *menu;   // item of "&Nuevo" under "&Edición"; empty for none
};

const HerramientaBarra kHerramientas[] = {
    {dsg::kSelect, "Selecciona/mover elemento", "↖", ""},
    {dsg::kBand, "Adiciona nueva banda", "▭", "&Banda"},
    {dsg::kLabel, "Adiciona nueva etiqueta", "A", "&Etiqueta"},
    {dsg::kDataField, "Adiciona nuevo campo de datos", "ab|", "&Campo de datos"},
    {dsg::kExpression, "Adiciona nuevo campo expresión", "f(x)", "&Expresión"},
    {dsg::kSysData, "Adiciona nuevo campo del sistema", "#", "Campo del &sistema"},
    {dsg::kShape, "Adiciona nueva figura", "◯", "&Figura"},
    {dsg::kImage, "Adiciona nueva imagen", "▨", "&Imagen"},
    {dsg::kImageField, "Adiciona nueva imagen desde el campo de datos", "▨|", "Imagen desde un campo de datos"},
    {dsg::kMemo, "Adiciona nuevo memo", "≡", "&Memo"},
    {dsg::kRichText, "Adiciona nuevo texto enriquecido", "¶", ""},
    {dsg::kRichTextField, "Adiciona nuevo texto enriquecido desde el campo de datos", "¶|", ""},
    {dsg::kSubDetail, "Adiciona nueva banda subdetalle", "▤", "Banda subdetalle"},
    {dsg::kGroup, "Adiciona nueva banda de grupo", "▦", "Banda de grupo"},
    {dsg::kChild, "Adiciona nueva banda hija", "▭↓", "Banda hija"},
    {dsg::kBarcodeField, "add new barcode data field", "|||", ""},
};

const int kTamanosFuente[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

QStringList Textos(std::initializer_list<const char *> claves) {
  QStringList out;
  for (const char *k : claves) out << dsg::Message(k);
  return out;
}

const QStringList &TextosBandas() {
  static const QStringList t = Textos({"BandColumnHeader", "BandDetail", "BandGroupfooter", "BandGroupheader",
                                       "BandPageHeader", "BandPageFooter", "BandSummary", "BandTitle"});
  return t;
}
const rpt::BandType kTiposBanda[] = {rpt::BandType::ColumnHeader, rpt::BandType::Detail, rpt::BandType::GroupFooter,
                                     rpt::BandType::GroupHeader, rpt::BandType::PageHeader, rpt::BandType::PageFooter,
                                     rpt::BandType::Summary, rpt::BandType::Title};

const QStringList &TextosFiguras() {
  static const QStringList t = Textos({"ShapeCircle", "ShapeHorizontalLine", "ShapeRectangle", "ShapeLeftRightLines",
                                       "ShapeTopBottomLines", "ShapeVerticalLine"});
  return t;
}

QString ArchivoQRDesign(const QString &carpeta) { return QDir(carpeta).filePath(QStringLiteral("QRDESIGN.INI")); }

QToolButton *BotonNombrado(const QString &texto, const QString &pista, QWidget *padre) {
  auto *b = new QToolButton(padre);
  b->setText(texto);
  b->setToolTip(pista);
  b->setAccessibleName(pista);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

// ---- Free functions --------------------------------------------------------------------------

const QList<int> &ListaReportesSelector() {
  static const QList<int> ids{4419, 4565, 4545, 4555, 4430, 4435, 4425, 4470, 4480, 4485, 4475, 4535, 4503, 4517,
                              4504, 4518, 4490, 4500, 4505, 4510, 4600, 4240, 4595, 4540, 4541, 4542, 4543, 4355,
                              4360, 4525, 4530, 4375, 4580, 4400, 4414, 4441, 4700, 4463, 4520, 4255, 4275, 4298,
                              4096, 4105, 4120, 4130, 4143, 4155, 4160, 4170, 4190, 4200, 4215, 4315, 4350};
  return ids;
}

int ZoomIncrementado(int zoom) { return std::min(zoom * 2, 300); }

int ZoomDecrementado(int zoom) {
  const double mitad = zoom / 2.0;
  if (mitad <= 10) return zoom;
  std::fesetround(FE_TONEAREST);
  return static_cast<int>(std::nearbyint(mitad));
}

bool BarraElementosArriba(int altura, int botonesVisibles) {
  const int filas = 20 + 29 * botonesVisibles;
  return altura < filas + 120;
}

// ---- The chooser -----------------------------------------------------------------------------

TSelectReportForm::TSelectReportForm(QWidget *owner) : QDialog(owner) {
  setObjectName("SelectReportForm");
  setWindowTitle(QStringLiteral("Abrir Reporte..."));
  auto *v = new QVBoxLayout(this);
  Paginas = new QTabWidget;
  FormatosTarsel = new QWidget;
  FormatosAdicionales = new QWidget;
  const QString pista = QStringLiteral("Haga doble click en el nombre del reporte para seleccionarlo, o haga click en 'Seleccionar'");
  Lista = new QListWidget;
  Lista->setObjectName("Lista");
  ListaAdicionales = new QListWidget;
  ListaAdicionales->setObjectName("ListaAdicionales");
  for (QListWidget *l : {Lista, ListaAdicionales}) {
    l->setToolTip(pista);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  auto *l1 = new QVBoxLayout(FormatosTarsel);
  l1->addWidget(Lista);
  auto *l2 = new QVBoxLayout(FormatosAdicionales);
  l2->addWidget(ListaAdicionales);
  AbrirOtrosBtn = new QPushButton(QStringLiteral("Abrir otros formatos ..."));
  l2->addWidget(AbrirOtrosBtn);
  Paginas->addTab(FormatosTarsel, QStringLiteral("Reportes de Tarsel"));
  Paginas->addTab(FormatosAdicionales, QStringLiteral("Reportes creados por el usuario"));
  v->addWidget(Paginas);
  auto *botones = new QHBoxLayout;
  SeleccionarBtn = new QPushButton(QStringLiteral("Seleccionar"));
  SeleccionarBtn->setDefault(true);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"));
  AyudaBtn = new QPushButton(QStringLiteral("Ayuda"));
  botones->addStretch();
  botones->addWidget(SeleccionarBtn);
  botones->addWidget(CancelarBtn);
  botones->addWidget(AyudaBtn);
  v->addLayout(botones);

  for (int id : ListaReportesSelector()) {
    CodigosReportes << CodigoReporte(id);
    Lista->addItem(TituloReporte(id));
  }
  Lista->setCurrentRow(-1);
  const QDir carpeta(Contexto().RutaReportes);
  for (const QFileInfo &f : carpeta.entryInfoList({QStringLiteral("*.QRA")}, QDir::Files, QDir::Unsorted)) {
    if (f.suffix().compare(QLatin1String("QRA"), Qt::CaseInsensitive) != 0) continue;
    ArchivosAdicionales << f.fileName();
    ListaAdicionales->addItem(f.fileName().left(f.fileName().size() - 4));
  }

  connect(SeleccionarBtn, &QPushButton::clicked, this, &TSelectReportForm::Seleccionar);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(Lista, &QListWidget::itemDoubleClicked, this, &TSelectReportForm::Seleccionar);
  connect(ListaAdicionales, &QListWidget::itemDoubleClicked, this, &TSelectReportForm::Seleccionar);
  connect(AbrirOtrosBtn, &QPushButton::clicked, this, &TSelectReportForm::AbrirOtros);
  connect(AyudaBtn, &QPushButton::clicked, this, [] { ayuda::MostrarAyuda(kAyudaDisenador); });
  connect(Paginas, &QTabWidget::currentChanged, this, [this](int i) { (i == 0 ? Lista : ListaAdicionales)->setFocus(); });
  resize(480, 460);
}

void TSelectReportForm::Seleccionar() {
  if (Paginas->currentIndex() == 0) {
    const int i = Lista->currentRow();
    if (i < 0 || !Lista->currentItem()->isSelected()) return;
    TituloElegido = Lista->item(i)->text();
    ArchivoElegido = Contexto().RutaReportes + '/' + CodigosReportes[i] + QStringLiteral(".QR2");
  } else {
    const int i = ListaAdicionales->currentRow();
    if (i < 0 || !ListaAdicionales->currentItem()->isSelected()) return;
    TituloElegido = ListaAdicionales->item(i)->text();
    ArchivoElegido = Contexto().RutaReportes + '/' + ArchivosAdicionales[i];
  }
  accept();
}

void TSelectReportForm::AbrirOtros() {
  QFileDialog d(this, QString(), Contexto().RutaReportes, QStringLiteral("Reportes Adicionales (*.QRA)"));
  d.setObjectName("AbrirOtros");
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setDefaultSuffix(QStringLiteral("QRA"));
  d.selectFile(QStringLiteral("*.QRA"));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QFileInfo f(d.selectedFiles().first());
  TituloElegido = f.completeBaseName();
  ArchivoElegido = f.absoluteFilePath();
  accept();
}

void TSelectReportForm::keyPressEvent(QKeyEvent *e) {
  // Enter moves on, as in every form of the program; the default button is for clicks.
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
    focusNextChild();
    return;
  }
  QDialog::keyPressEvent(e);
}

bool SeleccionarReporte(QWidget *owner, QString *titulo, QString *archivo) {
  TSelectReportForm f(owner);
  if (f.exec() != QDialog::Accepted) return false;
  *titulo = f.TituloElegido;
  *archivo = f.ArchivoElegido;
  return true;
}

// ---- The window ------------------------------------------------------------------------------

TReportDesignerForm::TReportDesignerForm(QWidget *owner, const QString &carpetaPrograma)
    : QDialog(owner),
      carpetaPrograma_(carpetaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : carpetaPrograma) {
  Crear();
}

TReportDesignerForm::~TReportDesignerForm() = default;

void TReportDesignerForm::Crear() {
  setObjectName("ReportDesignerForm");
  setWindowTitle(QStringLiteral("Reporte"));
  setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
  ini_ = ArchivoQRDesign(carpetaPrograma_);

  QRepDesigner1 = new dsg::Designer(this);
  QRepDesigner1->setObjectName("QRepDesigner1");
  QRepDesigner1->setHiddenTables(TablasOcultas());

  // 1. The component's settings and the help file they name.
  if (QFile::exists(ini_)) {
    const plat::IniDocument doc = plat::IniFile::Load(ini_);
    QRepDesigner1->readSettings(doc);
    // 2. History: "History5" first, so "History1" ends on top.
    for (int n = 5; n >= 1; --n) {
      const QString v = doc.value(QStringLiteral("History"), QStringLiteral("History%1").arg(n)).left(100);
      if (!v.isEmpty()) HistorialArchivos.prepend(v);
    }
  }
  AyudaDisenador = QRepDesigner1->settings().helpFile.left(255);
  if (!AyudaDisenador.isEmpty() && QFileInfo(AyudaDisenador).fileName() == AyudaDisenador)
    AyudaDisenador = QDir(carpetaPrograma_).filePath(AyudaDisenador);

  CrearBarras();
  CrearMenus();

  auto *v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->setMenuBar(menuBar_);
  arriba_ = new QVBoxLayout;
  centro_ = new QHBoxLayout;
  abajo_ = new QVBoxLayout;
  v->addLayout(arriba_);
  v->addLayout(centro_, 1);
  v->addLayout(abajo_);

  // 4. Empty labels and list; the page scrolls inside the designer.
  TypeLabel->clear();
  XPosLabel->clear();
  YPosLabel->clear();
  ElementsComboBox->clear();
  mnDeshacer->setVisible(QRepDesigner1->settings().undoEnabled);

  connect(QRepDesigner1, &dsg::Designer::selectionChanged, this, &TReportDesignerForm::CambioSeleccion);
  connect(QRepDesigner1, &dsg::Designer::showInfo, this, &TReportDesignerForm::MostrarInfo);
  connect(QRepDesigner1, &dsg::Designer::editRequested, this, [this](rpt::Component *c) { EditarPropiedades(c); });
  connect(QRepDesigner1, &dsg::Designer::toolChanged, this, [this](int codigo) {
    for (int i = 0; i < BotonesElementos.size(); ++i) BotonesElementos[i]->setChecked(kHerramientas[i].codigo == codigo);
  });

  // 6. The element bar by the screen's height.
  const QScreen *pantalla = screen() ? screen() : QGuiApplication::primaryScreen();
  ElegirUbicacionBarra(pantalla ? pantalla->availableGeometry().height() : 768);

  // 8.
  ModoInicio = 0;
  QRepDesigner1->setDefaultDatabase(Contexto().RutaDatos);
  ActualizarFuentes();
  CambioSeleccion(0);
  resize(1000, 720);
}

void TReportDesignerForm::CrearBarras() {
  // Tool bar.
  ToolbarPanel = new QWidget(this);
  ToolbarPanel->setObjectName("ToolbarPanel");
  auto *tl = new QHBoxLayout(ToolbarPanel);
  tl->setContentsMargins(4, 2, 4, 2);
  auto accion = [&](const QString &texto, const QString &pista, std::function<void()> f) {
    QToolButton *b = BotonNombrado(texto, pista, ToolbarPanel);
    connect(b, &QToolButton::clicked, this, f);
    tl->addWidget(b);
    return b;
  };
  accion("Nuevo", "Crear un nuevo reporte", [this] { Nuevo(); });
  accion("Abrir", "Abrir un reporte", [this] { Abrir(); });
  accion("Grabar", "Grabar reporte actual", [this] { Grabar(); });
  tl->addSpacing(8);
  accion("Imprimir", "Imprimir reporte", [this] { Imprimir(); });
  accion("Vista previa", "Presentación preeliminar", [this] { Presentacion(); });
  tl->addSpacing(8);
  accion("Cortar", "Cortar", [this] { QRepDesigner1->cut(); });
  accion("Copiar", "Copiar", [this] { QRepDesigner1->copy(); });
  accion("Pegar", "Pegar", [this] { QRepDesigner1->paste(); });
  accion("Deshacer", "Deshacer", [this] { QRepDesigner1->undo(); });
  tl->addSpacing(8);
  accion("+", "Incrementar", [this] { Incrementar(); });
  accion("−", "Decrementar", [this] { Decrementar(); });
  accion("100%", "Tamaño por defecto", [this] { TamanoPorDefecto(); });
  tl->addSpacing(8);
  accion("Datos", "Bases de datos", [this] { BasesDeDatos(); });
  accion("Página", "Opciones del reporte", [this] { OpcionesReporte(); });
  tl->addStretch();
  accion("Salir", "Salir del diseñador de reportes", [this] { close(); });

  // Property panel: font, size, alignment, the element's type and its one editable value.
  PropertyPanel = new QWidget(this);
  PropertyPanel->setObjectName("PropertyPanel");
  auto *pl = new QHBoxLayout(PropertyPanel);
  pl->setContentsMargins(4, 2, 4, 2);
  FontComboBox = new QComboBox;
  FontComboBox->setObjectName("FontComboBox");
  FontComboBox->setMinimumWidth(160);
  FontSizeComboBox = new QComboBox;
  FontSizeComboBox->setObjectName("FontSizeComboBox");
  for (int t : kTamanosFuente) FontSizeComboBox->addItem(QString::number(t));
  FontSizeComboBox->setCurrentText(QStringLiteral("10"));
  pl->addWidget(FontComboBox);
  pl->addWidget(FontSizeComboBox);
  AlinearIzquierda = BotonNombrado("Izq.", "Alinear a la izquierda", PropertyPanel);
  AlinearCentro = BotonNombrado("Centro", "Alinear al centro", PropertyPanel);
  AlinearDerecha = BotonNombrado("Der.", "Alinear a la derecha", PropertyPanel);
  int cual = 0;
  for (QToolButton *b : {AlinearIzquierda, AlinearCentro, AlinearDerecha}) {
    b->setCheckable(true);
    pl->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, cual] { AlineacionTexto(cual); });
    ++cual;
  }
  QToolButton *marco = BotonNombrado("Marco", "Configurar marco", PropertyPanel);
  connect(marco, &QToolButton::clicked, this, [this] { dsg::EditFrames(*QRepDesigner1, this); });
  pl->addWidget(marco);
  TypeLabel = new QLabel;
  TypeLabel->setObjectName("TypeLabel");
  TypeLabel->setMinimumWidth(150);
  TypeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  pl->addWidget(TypeLabel);
  AllEdit = new QLineEdit;
  AllEdit->setObjectName("AllEdit");
  AllComboBox = new QComboBox;
  AllComboBox->setObjectName("AllComboBox");
  pl->addWidget(AllEdit, 1);
  pl->addWidget(AllComboBox, 1);
  pl->addStretch();
  connect(AllEdit, &QLineEdit::textEdited, this, &TReportDesignerForm::EdicionTexto);
  connect(AllComboBox, &QComboBox::activated, this, &TReportDesignerForm::EleccionLista);
  connect(FontComboBox, &QComboBox::activated, this, &TReportDesignerForm::FuenteElegida);
  connect(FontSizeComboBox, &QComboBox::activated, this, &TReportDesignerForm::FuenteElegida);

  // Element bar: buttons placed by hand, as its two placements give their positions.
  ElementPanel = new QWidget(this);
  ElementPanel->setObjectName("ElementPanel");
  ElementPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  for (const HerramientaBarra &h : kHerramientas) {
    QToolButton *b = BotonNombrado(QString::fromUtf8(h.texto), QString::fromUtf8(h.pista), ElementPanel);
    b->setCheckable(true);
    b->setFixedSize(25, 25);
    const int codigo = h.codigo;
    connect(b, &QToolButton::clicked, this, [this, codigo] { Herramienta(codigo); });
    BotonesElementos << b;
  }
  BotonesElementos.first()->setChecked(true);
  connect(ElementPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    QMenu m(this);
    QAction *arriba = m.addAction(QStringLiteral("Arriba"), this, [this] { ColocarBarraElementos(true); });
    QAction *izq = m.addAction(QStringLiteral("Izquierda"), this, [this] { ColocarBarraElementos(false); });
    arriba->setCheckable(true);
    izq->setCheckable(true);
    arriba->setChecked(barraArriba_);
    izq->setChecked(!barraArriba_);
    m.addSeparator();
    m.addAction(QStringLiteral("Visible"), this, [this] { mnBarraElementos->trigger(); });
    m.exec(ElementPanel->mapToGlobal(p));
  });
  PropertyPanel->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PropertyPanel, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
    QMenu m(this);
    m.addAction(QStringLiteral("Visible"), this, [this] { mnBarraFuentes->setChecked(false); PropertyPanel->hide(); });
    QAction *a = m.addAction(QStringLiteral("Arriba"), this, [this] { panelAbajo_ = false; Reacomodar(); });
    QAction *b = m.addAction(QStringLiteral("Abajo"), this, [this] { panelAbajo_ = true; Reacomodar(); });
    a->setCheckable(true);
    b->setCheckable(true);
    a->setChecked(!panelAbajo_);
    b->setChecked(panelAbajo_);
    m.exec(PropertyPanel->mapToGlobal(p));
  });

  // Status line.
  StatusPanel = new QWidget(this);
  StatusPanel->setObjectName("StatusPanel");
  auto *sl = new QHBoxLayout(StatusPanel);
  sl->setContentsMargins(4, 1, 4, 1);
  auto *lista = new ListaElementos;
  lista->alAbrir = [this] { ListarElementos(); };
  ElementsComboBox = lista;
  ElementsComboBox->setObjectName("ElementsComboBox");
  ElementsComboBox->setMinimumWidth(200);
  XPosLabel = new QLabel;
  XPosLabel->setObjectName("XPosLabel");
  SeparadorPos = new QLabel(QStringLiteral("/"));
  YPosLabel = new QLabel;
  YPosLabel->setObjectName("YPosLabel");
  sl->addWidget(ElementsComboBox);
  sl->addWidget(XPosLabel);
  sl->addWidget(SeparadorPos);
  sl->addWidget(YPosLabel);
  sl->addStretch();
  connect(ElementsComboBox, &QComboBox::activated, this, [this](int i) {
    QRepDesigner1->selectByName(ElementsComboBox->itemText(i));
  });
  StatusPanel->installEventFilter(this);
}

void TReportDesignerForm::CrearMenus() {
  menuBar_ = new QMenuBar(this);
  auto item = [this](QMenu *m, const QString &texto, std::function<void()> f, const QKeySequence &atajo = {}) {
    QAction *a = m->addAction(texto, this, f);
    if (!atajo.isEmpty()) a->setShortcut(atajo);
    return a;
  };
  MenuArchivo = menuBar_->addMenu(QStringLiteral("&Archivo"));
  item(MenuArchivo, QStringLiteral("&Nuevo"), [this] { Nuevo(); }, QKeySequence(Qt::CTRL | Qt::Key_N));
  item(MenuArchivo, QStringLiteral("&Abrir"), [this] { Abrir(); }, QKeySequence(Qt::CTRL | Qt::Key_O));
  item(MenuArchivo, QStringLiteral("&Grabar"), [this] { Grabar(); }, QKeySequence(Qt::CTRL | Qt::Key_S));
  mnGrabarComo_ = item(MenuArchivo, QStringLiteral("Grabar &como..."), [this] { GrabarComo(); });
  mnGrabarComo_->setVisible(false);
  MenuArchivo->addSeparator();
  item(MenuArchivo, QStringLiteral("&Imprimir"), [this] { Imprimir(); }, QKeySequence(Qt::CTRL | Qt::Key_P));
  item(MenuArchivo, QStringLiteral("&Presentación preliminar"), [this] { Presentacion(); });
  item(MenuArchivo, QStringLiteral("Confi&gurar impresora"), [this] {
    QPrinter p;
    QPrintDialog d(&p, this);
    if (d.exec() != QDialog::Accepted) return;
    QRepDesigner1->report().printerIndex = rpt::PrinterIndex(AjustesImpresoras(), p.printerName());
    // The printer chosen here also becomes the program's printer, as in "Configurar Impresoras".
    if (QRepDesigner1->report().printerIndex >= 0)
      Contexto().ImpresoraActual = {p.printerName(), QVariant::fromValue(p.pageLayout().pageSize()),
                                    p.pageLayout().orientation() == QPageLayout::Landscape};
    ActualizarFuentes();
    QRepDesigner1->refresh();
  });
  SeparadorHistorial = MenuArchivo->addSeparator();
  for (int n = 1; n <= 5; ++n) FileHistory << item(MenuArchivo, QString(), [this, n] { AbrirHistorial(n); });
  MenuArchivo->addSeparator();
  item(MenuArchivo, QStringLiteral("&Salir"), [this] { close(); });
  connect(MenuArchivo, &QMenu::aboutToShow, this, &TReportDesignerForm::PrepararMenuArchivo);

  QMenu *edicion = menuBar_->addMenu(QStringLiteral("&Edición"));
  mnDeshacer = item(edicion, QStringLiteral("&Deshacer"), [this] { QRepDesigner1->undo(); }, QKeySequence::Undo);
  mnDeshacer->setShortcutContext(Qt::WidgetShortcut);
  edicion->addSeparator();
  item(edicion, QStringLiteral("Cor&tar"), [this] { QRepDesigner1->cut(); });
  item(edicion, QStringLiteral("&Copiar"), [this] { QRepDesigner1->copy(); });
  item(edicion, QStringLiteral("&Pegar"), [this] { QRepDesigner1->paste(); });
  item(edicion, QStringLiteral("&Borrar"), [this] { QRepDesigner1->deleteSelection(); });
  item(edicion, QStringLiteral("Seleccionar &todo"), [this] { QRepDesigner1->selectAll(); });
  edicion->addSeparator();
  auto sub = [&](const QString &titulo, std::initializer_list<std::pair<const char *, dsg::AlignKind>> hijos) {
    QMenu *m = edicion->addMenu(titulo);
    for (auto [t, k] : hijos) {
      const dsg::AlignKind kind = k;
      QAction *a = item(m, QString::fromUtf8(t), [this, kind] { QRepDesigner1->align(kind); });
      a->setData(static_cast<int>(kind));
    }
    connect(m, &QMenu::aboutToShow, this, [this, m] {
      for (QAction *a : m->actions()) a->setEnabled(QRepDesigner1->canAlign(static_cast<dsg::AlignKind>(a->data().toInt())));
    });
    return m->menuAction();
  };
  mnAlinear = sub(QStringLiteral("&Alinear"), {{"&Izquierda", dsg::AlignKind::Left}, {"&Derecha", dsg::AlignKind::Right},
                                               {"&Arriba", dsg::AlignKind::Top}, {"A&bajo", dsg::AlignKind::Bottom},
                                               {"Mismo &ancho", dsg::AlignKind::SameWidth},
                                               {"Mismo a&lto", dsg::AlignKind::SameHeight}});
  mnCentrar = sub(QStringLiteral("&Centrar elementos"), {{"&Horizontal", dsg::AlignKind::CenterH}, {"&Vertical", dsg::AlignKind::CenterV}});
  mnCentrarBanda = sub(QStringLiteral("Centrar en la banda"), {{"&Horizontal", dsg::AlignKind::BandCenterH}, {"&Vertical", dsg::AlignKind::BandCenterV}});
  mnEspacios = sub(QStringLiteral("&Espacios iguales"), {{"&Horizontal", dsg::AlignKind::SpaceH}, {"&Vertical", dsg::AlignKind::SpaceV}});
  edicion->addSeparator();
  item(edicion, dsg::Message("PopupMenuBringToFront"), [this] { QRepDesigner1->bringToFront(); });
  item(edicion, dsg::Message("PopupMenuSendToBack"), [this] { QRepDesigner1->sendToBack(); });
  edicion->addSeparator();
  QMenu *nuevo = edicion->addMenu(QStringLiteral("&Nuevo"));
  for (const HerramientaBarra &h : kHerramientas)
    if (*h.menu) {
      const int codigo = h.codigo;
      item(nuevo, QString::fromUtf8(h.menu), [this, codigo] { Herramienta(codigo); });
    }

  QMenu *ver = menuBar_->addMenu(QStringLiteral("&Ver"));
  auto marca = [&](const QString &t, QWidget *w) {
    QAction *a = ver->addAction(t);
    a->setCheckable(true);
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this, w](bool on) {
      w->setVisible(on);
      Reacomodar();
    });
    return a;
  };
  mnBarraHerramientas = marca(QStringLiteral("Barra de herramientas"), ToolbarPanel);
  mnBarraFuentes = marca(QStringLiteral("Barra de fuentes"), PropertyPanel);
  mnBarraElementos = marca(QStringLiteral("Barra de elementos"), ElementPanel);
  mnLineaEstado = marca(QStringLiteral("Linea de estado"), StatusPanel);
  ver->addSeparator();
  item(ver, QStringLiteral("Tamaño por defecto"), [this] { TamanoPorDefecto(); });
  item(ver, QStringLiteral("Incrementar"), [this] { Incrementar(); });
  item(ver, QStringLiteral("Decrementar"), [this] { Decrementar(); });
  ver->addSeparator();
  item(ver, QStringLiteral("Rotar bandas"), [this] { ++rotacionBandas_; });
  mnOcultarBandas = ver->addAction(QStringLiteral("Ocultar bandas"));
  mnOcultarBandas->setCheckable(true);
  connect(mnOcultarBandas, &QAction::toggled, QRepDesigner1, &dsg::Designer::setHideBands);
  item(ver, QStringLiteral("Reiniciar bandas"), [this] {
    rotacionBandas_ = 0;
    mnOcultarBandas->setChecked(false);
  });
  ver->addSeparator();
  item(ver, QStringLiteral("&Opciones"), [this] { OpcionesDisenador(); });

  QMenu *reporte = menuBar_->addMenu(QStringLiteral("&Reporte"));
  item(reporte, QStringLiteral("&Opciones"), [this] { OpcionesReporte(); });
  item(reporte, QStringLiteral("&Bases de datos..."), [this] { BasesDeDatos(); });

  QMenu *ayuda = menuBar_->addMenu(QStringLiteral("&Ayuda"));
  item(ayuda, QStringLiteral("&Ayuda"), [this] { Ayuda(); });
  item(ayuda, QStringLiteral("Información"), [] {
    Aviso(QStringLiteral("Diseñador de reportes de Tarsel: reportes por bandas sobre las tablas de la carpeta de datos."),
          plat::Icon::Information);
  });
}

// ---- Bars ------------------------------------------------------------------------------------

void TReportDesignerForm::Reacomodar() {
  for (QWidget *w : {ToolbarPanel, PropertyPanel, ElementPanel, StatusPanel}) {
    arriba_->removeWidget(w);
    centro_->removeWidget(w);
    abajo_->removeWidget(w);
  }
  centro_->removeWidget(QRepDesigner1);
  arriba_->addWidget(ToolbarPanel);
  if (barraArriba_) arriba_->addWidget(ElementPanel);
  if (!panelAbajo_) arriba_->addWidget(PropertyPanel);
  if (!barraArriba_) centro_->addWidget(ElementPanel);
  centro_->addWidget(QRepDesigner1, 1);
  abajo_->addWidget(StatusPanel);
  if (panelAbajo_) abajo_->addWidget(PropertyPanel);
}

void TReportDesignerForm::ColocarBarraElementos(bool arriba) {
  if (!arriba && !barraArriba_ && ElementPanel->minimumWidth() == 39) return;
  barraArriba_ = arriba;
  int k = 0;
  for (QToolButton *b : BotonesElementos) {
    if (b->isHidden()) continue;
    if (arriba) b->move(29 * k + 8, 6);
    else b->move(6, 28 * k + 8);
    ++k;
  }
  if (arriba) {
    ElementPanel->setMinimumSize(0, 38);
    ElementPanel->setMaximumSize(QWIDGETSIZE_MAX, 38);
  } else {
    ElementPanel->setMinimumSize(39, 0);
    ElementPanel->setMaximumSize(39, QWIDGETSIZE_MAX);
  }
  Reacomodar();
}

void TReportDesignerForm::ElegirUbicacionBarra(int alturaPantalla) {
  int visibles = 0;
  for (QToolButton *b : BotonesElementos)
    if (!b->isHidden()) ++visibles;
  const int altura = isMaximized() || !isVisible() ? alturaPantalla : height();
  ElementPanel->setMinimumWidth(0);
  barraArriba_ = !BarraElementosArriba(altura, visibles);  // forces the placement below
  ColocarBarraElementos(BarraElementosArriba(altura, visibles));
}

void TReportDesignerForm::ActualizarFuentes() {
  const QString actual = FontComboBox->currentText();
  FontComboBox->clear();
  QStringList fuentes = QFontDatabase::families();
  FontComboBox->addItems(fuentes);
  if (!actual.isEmpty()) FontComboBox->setCurrentText(actual);
}

// ---- Showing and closing ---------------------------------------------------------------------

void TReportDesignerForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  mnGrabarComo_->setVisible(true);
  AyudaAnterior = qApp->property("ArchivoAyuda").toString();
  if (!AyudaDisenador.isEmpty()) qApp->setProperty("ArchivoAyuda", AyudaDisenador);
  else if (QFile::exists(QDir(carpetaPrograma_).filePath(QStringLiteral("QRDUSER.HLP"))))
    qApp->setProperty("ArchivoAyuda", QDir(carpetaPrograma_).filePath(QStringLiteral("QRDUSER.HLP")));
  if (ModoInicio == 1) {
    // After the window is up, so that the assistant opens over it.
    QTimer::singleShot(0, this, [this] {
      Nuevo();
      if (!QRepDesigner1->modified()) close();
    });
  }
}

bool TReportDesignerForm::PuedeCerrar() {
  if (!QRepDesigner1->modified()) return true;
  const plat::Button b = Preguntar(ConArchivo("Save report", ArchivoReporte),
                                   {plat::Button::Yes, plat::Button::No, plat::Button::Cancel}, plat::Button::Yes);
  if (b == plat::Button::No) return true;
  if (b == plat::Button::Yes) return Grabar();
  return false;
}

void TReportDesignerForm::Terminar() {
  if (cerrando_) return;
  cerrando_ = true;
  qApp->setProperty("ArchivoAyuda", AyudaAnterior);
  plat::IniFile::Update(ini_, [this](plat::IniDocument &doc) {
    QRepDesigner1->writeSettings(doc);
    for (int n = 1; n <= 5 && n <= HistorialArchivos.size(); ++n)
      doc.setValue(QStringLiteral("History"), QStringLiteral("History%1").arg(n), HistorialArchivos[n - 1]);
  });
}

void TReportDesignerForm::closeEvent(QCloseEvent *e) {
  if (!cerrando_) {
    if (!PuedeCerrar()) {
      e->ignore();
      return;
    }
    Terminar();
  }
  QDialog::closeEvent(e);
}

void TReportDesignerForm::reject() {
  if (!cerrando_) {
    if (!PuedeCerrar()) return;
    Terminar();
  }
  QDialog::reject();
}

void TReportDesignerForm::keyPressEvent(QKeyEvent *e) {
  // Esc does not close a designer with unsaved work behind the user's back.
  if (e->key() == Qt::Key_Escape) {
    QRepDesigner1->setTool(dsg::kSelect);
    return;
  }
  QDialog::keyPressEvent(e);
}

bool TReportDesignerForm::eventFilter(QObject *o, QEvent *e) {
  if (o == StatusPanel && e->type() == QEvent::MouseButtonDblClick) {
    const QList<rpt::Component *> s = QRepDesigner1->selection();
    if (s.size() == 1) EditarPropiedades(s.first());
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// ---- File commands ---------------------------------------------------------------------------

void TReportDesignerForm::PrepararMenuArchivo() {
  for (int n = 1; n <= 5; ++n) {
    QAction *a = FileHistory[n - 1];
    a->setVisible(HistorialArchivos.size() >= n);
    if (HistorialArchivos.size() >= n) a->setText(QStringLiteral("&%1 %2").arg(n).arg(HistorialArchivos[n - 1]));
  }
  SeparadorHistorial->setVisible(!HistorialArchivos.isEmpty());
}

void TReportDesignerForm::AgregarAlHistorial(const QString &archivo) {
  HistorialArchivos.removeAll(archivo);
  HistorialArchivos.prepend(archivo);
  while (HistorialArchivos.size() > 20) HistorialArchivos.removeLast();
}

bool TReportDesignerForm::CargarVerificado(const QString &archivo) {
  if (!QFile::exists(archivo)) {
    Aviso(ConArchivo("Reportfile not found", archivo));
    return true;  // the report on the page stays; the window goes on as the loader answered
  }
  // A layout may come from anyone: it may not name the users table nor carry a query that
  // writes, whatever the engine would do with it.
  const QJsonObject json = dsg::LayoutJsonOfFile(archivo);
  for (const QJsonValue &v : json["dataSets"].toArray()) {
    const QJsonObject d = v.toObject();
    if (TablasOcultas().contains(d["tableName"].toString().trimmed(), Qt::CaseInsensitive)) {
      Aviso(ConArchivo("Table not allowed", d["tableName"].toString()));
      return false;
    }
    for (const char *clave : {"sql", "query", "SQL"}) {
      const QString consulta = d[QLatin1String(clave)].toString();
      if (!consulta.trimmed().isEmpty() && !dsg::QueryIsReadOnly(Contexto().RutaDatos, consulta, TablasOcultas())) {
        Aviso(ConArchivo("Query not allowed", d["name"].toString()));
        return false;
      }
    }
  }
  rpt::Report leido;
  ::ConfiguracionImpresion configuracion = ConfiguracionImpresion;
  if (!rpt::LayoutFile::load(archivo, leido, [&](const QByteArray &b) { LeerBloqueImpresion(b, configuracion); })) {
    Aviso(dsg::Message("Error in reportfile"));
    return true;
  }
  ConfiguracionImpresion = configuracion;
  QRepDesigner1->setLayout(leido.toJson());
  return true;
}

void TReportDesignerForm::Abrir() {
  if (QRepDesigner1->modified() &&
      Preguntar(dsg::Message("Report not saved"), {plat::Button::Ok, plat::Button::Cancel}, plat::Button::Cancel) != plat::Button::Ok)
    return;
  QString titulo, archivo;
  if (!SeleccionarReporte(this, &titulo, &archivo)) return;
  AbrirArchivo(archivo, titulo);
}

void TReportDesignerForm::AbrirArchivo(const QString &archivo, const QString &titulo) {
  if (!CargarVerificado(archivo)) return;
  if (!titulo.isNull()) setWindowTitle(titulo);
  ActualizarFuentes();
  AgregarAlHistorial(archivo);
  ArchivoReporte = archivo.left(255);
  QRepDesigner1->refresh();
}

void TReportDesignerForm::AbrirHistorial(int n) {
  if (n < 1 || n > HistorialArchivos.size()) return;
  const QString archivo = FileHistory[n - 1]->text().isEmpty() ? HistorialArchivos[n - 1] : FileHistory[n - 1]->text().mid(3);
  AbrirArchivo(archivo, QString());
}

bool TReportDesignerForm::PedirArchivo(QString *archivo) {
  QFileDialog d(this, QString(), Contexto().RutaReportes, QStringLiteral("Reportes adicionales (*.QRA)"));
  d.setObjectName("GrabarReporte");
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setAcceptMode(QFileDialog::AcceptSave);
  d.setDefaultSuffix(QStringLiteral("QRA"));
  if (!rutaDialogo_.isEmpty()) d.selectFile(rutaDialogo_);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  QString f = d.selectedFiles().first();
  if (QFileInfo(f).suffix().isEmpty()) f += QStringLiteral(".QRA");
  *archivo = f;
  rutaDialogo_ = f;
  return true;
}

bool TReportDesignerForm::GrabarEn(const QString &archivo) {
  if (QRepDesigner1->settings().backupOnSave && QFile::exists(archivo)) {
    const QFileInfo f(archivo);
    const QString bak = f.dir().filePath(f.completeBaseName() + QStringLiteral(".BAK"));
    QFile::remove(bak);
    QFile::copy(archivo, bak);
  }
  QString error;
  if (!rpt::LayoutFile::save(archivo, QRepDesigner1->report(),
                             [this] { return BloqueImpresion(ConfiguracionImpresion); }, &error)) {
    Aviso(ConArchivo("Write Error", archivo));
    return false;
  }
  QRepDesigner1->setModified(false);
  return true;
}

bool TReportDesignerForm::Grabar() {
  if (!ArchivoReporte.isEmpty()) return GrabarEn(ArchivoReporte);
  return GrabarComo();
}

bool TReportDesignerForm::GrabarComo() {
  QString archivo;
  if (!PedirArchivo(&archivo)) return false;
  ArchivoReporte = archivo.left(255);
  return GrabarEn(ArchivoReporte);
}

void TReportDesignerForm::Nuevo() {
  if (QRepDesigner1->modified() &&
      Preguntar(dsg::Message("Report not saved"), {plat::Button::Ok, plat::Button::Cancel}, plat::Button::Cancel) != plat::Button::Ok)
    return;
  ArchivoReporte.clear();
  rutaDialogo_.clear();
  if (!dsg::RunNewReportAssistant(*QRepDesigner1, this)) {
    QRepDesigner1->newReport();
    QRepDesigner1->setModified(false);
  }
}

// ---- Printing --------------------------------------------------------------------------------

void TReportDesignerForm::PrepararDatos(rpt::Report &r) {
  r.vocabulary = VocabularioTarsel();
  dsg::OpenReadOnly(r, Contexto().RutaDatos);
}

void TReportDesignerForm::Imprimir() {
  const Qt::WindowStates antes = windowState();
  setWindowState(antes | Qt::WindowMinimized);
  rpt::Report &r = QRepDesigner1->report();
  QString error;
  try {
    PrepararDatos(r);
    if (!rpt::PrintReport(r, AjustesImpresoras(), &error)) Aviso(error);
  } catch (const std::exception &e) {
    Aviso(QString::fromUtf8(e.what()));
  }
  r.closeDataSets();
  setWindowState(antes);
  raise();
  activateWindow();
}

void TReportDesignerForm::Presentacion() {
  rpt::Report &r = QRepDesigner1->report();
  try {
    PrepararDatos(r);
    rpt::PreviewReport(r, [this, &r] {
      QString error;
      if (!rpt::PrintReport(r, AjustesImpresoras(), &error)) Aviso(error);
    });
  } catch (const std::exception &e) {
    Aviso(QString::fromUtf8(e.what()));
  }
  r.closeDataSets();
}

// ---- Other commands --------------------------------------------------------------------------

void TReportDesignerForm::OpcionesReporte() {
  TPaginaReporte pagina = PaginaDe(QRepDesigner1->report());
  ::ConfiguracionImpresion registro = ConfiguracionImpresion;
  if (!EditarPropiedadesReporte(pagina, registro, NombresPapel())) return;
  ConfiguracionImpresion = registro;
  QRepDesigner1->change(QStringLiteral("Configuración del reporte"), [&](rpt::Report &r) { AplicarPagina(pagina, r); });
  QRepDesigner1->setModified(true);
}

void TReportDesignerForm::OpcionesDisenador() {
  QDialog d(this);
  d.setWindowTitle(dsg::Message("PopupMenuOptions"));
  auto *f = new QFormLayout(&d);
  auto *rejilla = new QSpinBox;
  rejilla->setRange(1, 64);
  rejilla->setValue(QRepDesigner1->settings().gridX);
  auto *nombres = new QCheckBox(QStringLiteral("Mostrar los nombres de las bandas"));
  nombres->setChecked(QRepDesigner1->settings().showBandNames);
  auto *marcos = new QCheckBox(QStringLiteral("Mostrar el contorno de los elementos"));
  marcos->setChecked(QRepDesigner1->settings().showFrames);
  auto *editar = new QCheckBox(QStringLiteral("Editar el elemento al insertarlo"));
  editar->setChecked(QRepDesigner1->settings().editOnInsert);
  auto *unidades = new QComboBox;
  unidades->addItems({QStringLiteral("mm"), QStringLiteral("Inches"), QStringLiteral("Pixels"), QStringLiteral("Chars")});
  unidades->setCurrentIndex(std::min(3, static_cast<int>(QRepDesigner1->report().page.units)));
  f->addRow(QStringLiteral("Rejilla"), rejilla);
  f->addRow(QStringLiteral("Unidades"), unidades);
  f->addRow(nombres);
  f->addRow(marcos);
  f->addRow(editar);
  auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  f->addRow(b);
  if (d.exec() != QDialog::Accepted) return;
  dsg::Settings &s = QRepDesigner1->settings();
  s.gridX = s.gridY = rejilla->value();
  s.showBandNames = nombres->isChecked();
  s.showFrames = marcos->isChecked();
  s.editOnInsert = editar->isChecked();
  QRepDesigner1->change(QStringLiteral("Unidades"), [&](rpt::Report &r) { r.page.units = static_cast<rpt::Units>(unidades->currentIndex()); });
  QRepDesigner1->refresh();
}

void TReportDesignerForm::BasesDeDatos() { dsg::EditDataSets(*QRepDesigner1, this); }

void TReportDesignerForm::TamanoPorDefecto() { QRepDesigner1->setZoom(100); }
void TReportDesignerForm::Incrementar() { QRepDesigner1->setZoom(ZoomIncrementado(QRepDesigner1->zoom())); }
void TReportDesignerForm::Decrementar() { QRepDesigner1->setZoom(ZoomDecrementado(QRepDesigner1->zoom())); }

void TReportDesignerForm::Ayuda() { ayuda::MostrarAyuda(kAyudaDisenador); }

void TReportDesignerForm::Herramienta(int codigo) {
  const bool mantener = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
  QRepDesigner1->setTool(codigo, mantener);
}

bool TReportDesignerForm::EditarPropiedades(rpt::Component *elemento) {
  if (!elemento) return false;
  if (elemento == &QRepDesigner1->report()) {
    const auto antes = ConfiguracionImpresion.Bytes;
    const bool m = QRepDesigner1->modified();
    OpcionesReporte();
    return ConfiguracionImpresion.Bytes != antes || QRepDesigner1->modified() != m;
  }
  if (auto *s = dynamic_cast<rpt::SysData *>(elemento)) {
    const QString nombre = s->name;
    bool aceptado = false;
    QRepDesigner1->change(QStringLiteral("Campo del sistema"), [&](rpt::Report &r) {
      if (auto *x = r.findAs<rpt::SysData>(nombre)) aceptado = EditarCampoSistema(*x, this);
    });
    QRepDesigner1->selectByName(nombre);
    return aceptado;
  }
  return dsg::EditElement(*QRepDesigner1, elemento, this);
}

// ---- Property panel and status line ----------------------------------------------------------

void TReportDesignerForm::CambioSeleccion(int cuantos) {
  mnAlinear->setEnabled(QRepDesigner1->canAlign(dsg::AlignKind::Left));
  mnCentrar->setEnabled(QRepDesigner1->canAlign(dsg::AlignKind::CenterH));
  mnCentrarBanda->setEnabled(QRepDesigner1->canAlign(dsg::AlignKind::BandCenterH));
  mnEspacios->setEnabled(QRepDesigner1->canAlign(dsg::AlignKind::SpaceH));
  for (QToolButton *b : {AlinearIzquierda, AlinearCentro, AlinearDerecha}) b->setChecked(false);
  AllEdit->hide();
  AllComboBox->hide();
  const QList<rpt::Component *> sel = QRepDesigner1->selection();
  if (cuantos == 0 || sel.isEmpty()) {
    TypeLabel->setText(QStringLiteral("Report"));
    return;
  }
  if (sel.size() > 1) {
    TypeLabel->clear();
    return;
  }
  rpt::Component *c = sel.first();
  if (auto *t = dynamic_cast<rpt::TextControl *>(c)) {
    (t->alignment == rpt::Alignment::Center ? AlinearCentro
     : t->alignment == rpt::Alignment::Right ? AlinearDerecha
                                             : AlinearIzquierda)->setChecked(true);
    FontComboBox->setCurrentText(t->font.family);
    FontSizeComboBox->setCurrentText(QString::number(t->font.size));
  }
  bool bloqueado = false;
  if (auto *k = dynamic_cast<rpt::Control *>(c)) bloqueado = k->blockChange || k->blockEdit;
  auto lista = [&](const QStringList &items, int elegido) {
    AllComboBox->clear();
    AllComboBox->addItems(items);
    AllComboBox->setCurrentIndex(elegido);
    AllComboBox->setEnabled(!bloqueado);
    AllComboBox->show();
  };
  auto campos = [&](const QString &ds, const QString &campo) {
    QStringList fs = QRepDesigner1->fieldsOf(ds);
    fs.sort(Qt::CaseInsensitive);
    int i = fs.indexOf(campo);
    lista(fs, i < 0 ? (fs.isEmpty() ? -1 : 0) : i);
  };
  auto texto = [&](const QString &v) {
    AllEdit->setText(v);
    AllEdit->setEnabled(!bloqueado);
    AllEdit->show();
  };
  QString tipo;
  if (auto *b = dynamic_cast<rpt::Band *>(c)) {
    if (b->type == rpt::BandType::Child) tipo = dsg::Message("Childband");
    else if (b->type == rpt::BandType::SubDetail) tipo = dsg::Message("Subdetailband");
    else if (b->type == rpt::BandType::GroupHeader) tipo = dsg::Message("Groupband");
    else {
      tipo = dsg::Message("Band");
      int i = -1;
      for (int k = 0; k < 8; ++k)
        if (kTiposBanda[k] == b->type) i = k;
      lista(TextosBandas(), i);
    }
  } else if (auto *k = dynamic_cast<rpt::Control *>(c)) {
    switch (k->type()) {
      case rpt::ControlType::Label: tipo = dsg::Message("Label"); texto(static_cast<rpt::Label *>(k)->caption); break;
      case rpt::ControlType::Expr: tipo = dsg::Message("Expression"); texto(static_cast<rpt::Expr *>(k)->expression); break;
      case rpt::ControlType::DBText: {
        tipo = dsg::Message("Datafield");
        auto *x = static_cast<rpt::DBText *>(k);
        campos(x->dataSet, x->dataField);
        break;
      }
      case rpt::ControlType::Memo: tipo = dsg::Message("Memo"); break;
      case rpt::ControlType::DBImage: {
        tipo = dsg::Message("Image datafield");
        auto *x = static_cast<rpt::DBImage *>(k);
        campos(x->dataSet, x->dataField);
        break;
      }
      case rpt::ControlType::Image: tipo = dsg::Message("Image"); break;
      case rpt::ControlType::Shape: tipo = dsg::Message("Shape"); lista(TextosFiguras(), static_cast<int>(static_cast<rpt::Shape *>(k)->shape)); break;
      case rpt::ControlType::SysData:
        tipo = dsg::Message("Systemfield");
        lista(TextosCampoSistema(), PosicionCampoSistema(OrdinalCampoSistema(*static_cast<rpt::SysData *>(k))));
        break;
      case rpt::ControlType::RichText: tipo = dsg::Message("Richtext"); break;
      case rpt::ControlType::DBRichText: {
        tipo = dsg::Message("Richtext datafield");
        auto *x = static_cast<rpt::DBRichText *>(k);
        campos(x->dataSet, x->dataField);
        break;
      }
      default: break;
    }
  }
  TypeLabel->setText(tipo);
}

void TReportDesignerForm::EdicionTexto() {
  const QList<rpt::Component *> sel = QRepDesigner1->selection();
  if (sel.size() != 1) return;
  const QString nombre = sel.first()->name;
  const QString t = AllEdit->text();
  QRepDesigner1->change(QStringLiteral("Texto"), [&](rpt::Report &r) {
    if (auto *e = r.findAs<rpt::Expr>(nombre)) {
      if (e->expression != t) e->expression = t;
    } else if (auto *l = r.findAs<rpt::Label>(nombre)) {
      if (l->caption != t) l->caption = t;
    }
  });
}

void TReportDesignerForm::EleccionLista(int i) {
  const QList<rpt::Component *> sel = QRepDesigner1->selection();
  if (sel.size() != 1 || i < 0) return;
  const QString nombre = sel.first()->name;
  const QString texto = AllComboBox->itemText(i);
  QRepDesigner1->change(QStringLiteral("Propiedad"), [&](rpt::Report &r) {
    rpt::Component *c = r.find(nombre);
    if (auto *b = dynamic_cast<rpt::Band *>(c)) {
      if (i < 8) b->type = kTiposBanda[i];
    } else if (auto *x = dynamic_cast<rpt::DBText *>(c)) {
      x->dataField = texto;
    } else if (auto *x = dynamic_cast<rpt::DBImage *>(c)) {
      x->dataField = texto;
    } else if (auto *x = dynamic_cast<rpt::DBRichText *>(c)) {
      x->dataField = texto;
    } else if (auto *x = dynamic_cast<rpt::Shape *>(c)) {
      if (i < 6) x->shape = static_cast<rpt::ShapeType>(i);
    } else if (auto *x = dynamic_cast<rpt::SysData *>(c)) {
      FijarCampoSistema(*x, TipoCampoSistema(i));
    }
  });
  QRepDesigner1->selectByName(nombre);
}

void TReportDesignerForm::AlineacionTexto(int cual) {
  QStringList nombres;
  for (rpt::Component *c : QRepDesigner1->selection()) nombres << c->name;
  QRepDesigner1->change(QStringLiteral("Alineación"), [&](rpt::Report &r) {
    for (const QString &n : nombres)
      if (auto *t = dynamic_cast<rpt::TextControl *>(r.find(n)); t && !t->blockChange)
        t->alignment = cual == 1 ? rpt::Alignment::Center : cual == 2 ? rpt::Alignment::Right : rpt::Alignment::Left;
  });
  CambioSeleccion(static_cast<int>(QRepDesigner1->selection().size()));
}

void TReportDesignerForm::FuenteElegida() {
  QStringList nombres;
  for (rpt::Component *c : QRepDesigner1->selection()) nombres << c->name;
  const QString familia = FontComboBox->currentText();
  bool ok = false;
  const double tamano = FontSizeComboBox->currentText().toDouble(&ok);
  QRepDesigner1->change(QStringLiteral("Fuente"), [&](rpt::Report &r) {
    for (const QString &n : nombres)
      if (auto *t = dynamic_cast<rpt::TextControl *>(r.find(n)); t && !t->blockChange) {
        if (!familia.isEmpty()) t->font.family = familia;
        if (ok && tamano > 0) t->font.size = tamano;
      }
  });
}

void TReportDesignerForm::ListarElementos() {
  QStringList nombres;
  for (rpt::Control *c : QRepDesigner1->report().allControls())
    if (!c->name.isEmpty()) nombres << c->name;
  for (const auto &b : QRepDesigner1->report().bands())
    if (!b->name.isEmpty()) nombres << b->name;
  nombres.sort(Qt::CaseInsensitive);
  ElementsComboBox->clear();
  ElementsComboBox->addItems(nombres);
}

void TReportDesignerForm::MostrarInfo(rpt::Component *c) {
  ElementsComboBox->clear();
  XPosLabel->clear();
  YPosLabel->clear();
  if (!c) {
    SeparadorPos->hide();
    return;
  }
  ElementsComboBox->addItem(c->name);
  ElementsComboBox->setCurrentIndex(0);
  auto *k = dynamic_cast<rpt::Control *>(c);
  if (!k) {
    SeparadorPos->hide();
    return;
  }
  const rpt::Units u = QRepDesigner1->report().page.units;
  QString unidad;
  double factor = 0;
  switch (u) {
    case rpt::Units::MM: unidad = QStringLiteral(" mm"); factor = 25.4 / 96; break;
    case rpt::Units::Inches: unidad = QStringLiteral(" Inches"); factor = 1.0 / 96; break;
    case rpt::Units::Characters: unidad = QStringLiteral(" Chars"); factor = 10.0 / 96; break;
    default: factor = 1; break;
  }
  auto texto = [&](double px) {
    return QStringLiteral("%1 (%2%3)").arg(qRound(px)).arg(QString::number(px * factor, 'f', 2), unidad);
  };
  XPosLabel->setText(texto(k->left));
  YPosLabel->setText(texto(k->top));
  SeparadorPos->show();
}

// ---- Menu commands ---------------------------------------------------------------------------

namespace {
void AbrirDisenador(int modo) {
  TReportDesignerForm f(nullptr);
  f.QRepDesigner1->setDefaultDatabase(Contexto().RutaDatos);
  f.ModoInicio = modo;
  f.setWindowState(Qt::WindowMaximized);
  f.exec();
}
}  // namespace

void RegistrarDisenador() {
  TComandoMenu crear;
  crear.abrir = [](QWidget *) { AbrirDisenador(1); };
  AsignarComandoMenu(QStringLiteral("mnRepCrearReportes"), crear);
  TComandoMenu editor;
  editor.abrir = [](QWidget *) { AbrirDisenador(0); };
  AsignarComandoMenu(QStringLiteral("mnEditorDeReportes"), editor);
}
