/*
 * Shows the report properties dialog and converts between a report's page settings and the fields
 * it edits. The data makes a round trip: PaginaDe copies the report into a TPaginaReporte,
 * multiplying the measures by a unit factor, Llenar puts that into the controls, Aplicar reads the
 * controls back, and AplicarPagina divides by the same factor. Printer settings travel beside the
 * page in a ConfiguracionImpresion. Both are written only after the dialog is accepted, and text
 * that does not read as a number leaves the earlier value in place.
 */
#include "printing/ventanas/repprop.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "core/widgets/modo_dos.h"
#include "core/base/contexto.h"
#include "core/base/formato_numerico.h"
#include "core/base/textos.h"
#include "platform/inifile.h"
#include "platform/report/report.h"
#include "platform/report/textmode.h"


namespace {

// The frame styles in list order, as the designer names them.
const QStringList &EstilosMarco() {
  // The position in this list is the numeric value of the frame style. Llenar accepts 0 to 6 and
  // AplicarPagina clamps to the same range, so a style added or moved here must be matched in
  // both.
  static const QStringList l{QStringLiteral("Línea sólida"),
                             QStringLiteral("Línea rayada"),
                             QStringLiteral("Línea punteada"),
                             QStringLiteral("Línea \"punteada y rayada\" "),
                             QStringLiteral("Línea \"rayada y doblemente punteada\""),
                             QStringLiteral("Ocultar línea de marca"),
                             QStringLiteral("Interior al marco")};
  return l;
}

// Numbers are written without a thousands mark and with the decimal mark of the program's locale,
// the same one LeerNumero expects.
QLocale Local() {
  QLocale l = LocaleDelPrograma();
  l.setNumberOptions(QLocale::OmitGroupSeparator);
  return l;
}

// On failure v is overwritten with 0, so callers must test the result before they use it.
bool LeerNumero(const QString &texto, double &v) {
  bool ok = false;
  v = Local().toDouble(texto.trimmed(), &ok);
  return ok;
}

bool LeerEntero(const QString &texto, int &v) {
  bool ok = false;
  v = texto.trimmed().toInt(&ok);
  return ok;
}

// The precision measures were always kept with (a 6-byte real: about 11 significant digits),
// so that adding 1 to 25.38 shows 26.38.
double Precision(double v) { return QString::number(v, 'g', 11).toDouble(); }

// The shortest format prints as many digits as the double needs, so 0.1 + 0.2 would show as
// 0.30000000000000004; rounding to 11 digits first gives 0.3.
QString General(double v) { return Local().toString(Precision(v), 'g', QLocale::FloatingPointShortest); }

}  // namespace

// Rounds to two decimals: 8.504 becomes 850.4, then 850, then 8.5. With the default rounding mode
// an exact half goes to the even neighbour, so 0.125 gives 0.12.
QString TextoMedida(double valor) { return General(std::nearbyint(valor * 100) / 100); }

// A text box with plus and minus buttons. The parts take their object names from the whole:
// TopMargin gets TopMarginCaja, TopMarginMas and TopMarginMenos.
TCajaMedida::TCajaMedida(const QString &nombre, Tipo tipo, QWidget *parent) : QWidget(parent), tipo_(tipo) {
  setObjectName(nombre);
  auto *h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  Caja = new QLineEdit(this);
  Caja->setObjectName(nombre + QStringLiteral("Caja"));
  Mas = new QToolButton(this);
  Mas->setText(QStringLiteral("+"));
  Mas->setObjectName(nombre + QStringLiteral("Mas"));
  Menos = new QToolButton(this);
  Menos->setText(QStringLiteral("−"));
  Menos->setObjectName(nombre + QStringLiteral("Menos"));
  Caja->setMaximumWidth(tipo == Tipo::Medida ? 70 : 32);
  h->addWidget(Caja);
  h->addWidget(Mas);
  h->addWidget(Menos);
  if (tipo != Tipo::Medida) Caja->setMaxLength(2);
  // Lets eventFilter see each key before the text box does.
  Caja->installEventFilter(this);
  connect(Mas, &QToolButton::clicked, this, [this] { Sumar(1); });
  connect(Menos, &QToolButton::clicked, this, [this] { Sumar(-1); });
}

// Steps the value by one. Text that cannot be read as a number stays as it is, so the buttons do
// nothing then.
void TCajaMedida::Sumar(int delta) {
  if (tipo_ == Tipo::Medida) {
    double v = 0;
    if (!LeerNumero(Caja->text(), v)) return;
    v = Precision(v + delta);
    // A measure is lowered only while the result stays above zero: 1.5 goes to 0.5, and the next
    // click would give -0.5 and is ignored.
    if (delta < 0 && v <= 0) return;
    Caja->setText(General(v));
  } else {
    int v = 0;
    if (!LeerEntero(Caja->text(), v)) return;
    // Whole numbers stop at 1, so neither a column count nor a line width can be stepped down to
    // 0.
    if (delta < 0 && v <= 1) return;
    Caja->setText(QString::number(v + delta));
  }
}

// Returning true swallows the key and returning false passes it on to the text box. Boxes of type
// Entero are not filtered here; what they hold is checked when LeerEntero reads it.
bool TCajaMedida::eventFilter(QObject *o, QEvent *e) {
  if (o != Caja || e->type() != QEvent::KeyPress || tipo_ == Tipo::Entero) return QWidget::eventFilter(o, e);
  auto *k = static_cast<QKeyEvent *>(e);
  const QString t = k->text();
  // Keys that type no character (arrows, Delete) are not filtered.
  if (t.isEmpty() || k->key() == Qt::Key_Delete) return false;
  const QChar c = t.at(0);
  // Only the digits 1 to 9 get through. A typed 0 is swallowed like a letter, so a column count of
  // 0 cannot be entered from the keyboard.
  if (tipo_ == Tipo::Columnas) return !(c >= QLatin1Char('1') && c <= QLatin1Char('9'));
  // Characters below 32 include Backspace and Enter, which must reach the box for editing and for
  // closing the dialog.
  if (c.unicode() < 32 || c.isDigit()) return false;
  // Point, comma and the locale's own mark all insert the locale's mark, so the keypad's point
  // also works where the decimal mark is a comma. The key itself is swallowed, or the mark would
  // appear twice.
  if (c == QLatin1Char('.') || c == QLatin1Char(',') || c == Local().decimalPoint().at(0)) {
    Caja->insert(Local().decimalPoint());
    return true;
  }
  // Everything else is dropped, including the minus sign and the letter of an exponent, so a
  // negative measure cannot be typed.
  return true;
}

TReportPropertyForm::TReportPropertyForm(const QStringList &impresoras, const QString &actual,
                                         const QStringList &emulaciones, const QStringList &papeles, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      impresoras_(impresoras),
      actual_(actual),
      papeles_(papeles) {
  setObjectName(QStringLiteral("ReportPropertyForm"));
  setWindowTitle(QStringLiteral("Configuración del reporte"));
  setProperty("HelpContext", 90044);
  auto *v = new QVBoxLayout(this);
  v->setSizeConstraint(QLayout::SetFixedSize);  // a dialog frame: as large as its contents
  auto *tabs = new QTabWidget(this);
  v->addWidget(tabs);
  tabs->addTab(CrearPaginaPagina(), QStringLiteral("Página"));
  tabs->addTab(CrearPaginaImpresora(emulaciones), QStringLiteral("Impresora"));
  v->addLayout(CrearBotones());
  // Comes last because it connects widgets that the two pages and the button row create. The
  // states set while building therefore trigger no handler, which is why CrearPaginaImpresora sets
  // the enabled flags itself.
  Conectar();
}

QWidget *TReportPropertyForm::CrearPaginaPagina() {
  // Created without a parent; addTab takes ownership of it.
  auto *pagina = new QWidget;
  auto *g = new QGridLayout(pagina);
  auto *orient = new QGroupBox(QStringLiteral("Orientación"), pagina);
  orient->setObjectName(QStringLiteral("OrientationRadioGroup"));
  auto *ov = new QVBoxLayout(orient);
  OrientationRadioGroupVertical = new QRadioButton(QStringLiteral("Vertical"), orient);
  OrientationRadioGroupHorizontal = new QRadioButton(QStringLiteral("Horizontal"), orient);
  ov->addWidget(OrientationRadioGroupVertical);
  ov->addWidget(OrientationRadioGroupHorizontal);
  g->addWidget(orient, 0, 0);
  g->addWidget(CrearGrupoMarco(pagina), 1, 0);
  // This call creates PanelPersonalizado, whose layout is read below for the unit labels, so it
  // must come before them.
  g->addWidget(CrearGrupoPapel(pagina), 0, 1);
  QGroupBox *margenes = CrearGrupoMargenes(pagina);
  g->addWidget(margenes, 1, 1);
  // The unit beside each measure: width, length and the five margins.
  auto *cg = qobject_cast<QGridLayout *>(PanelPersonalizado->layout());
  auto *rg = qobject_cast<QGridLayout *>(margenes->layout());
  // Each pair is a grid and a row, and the label goes in column 2. UnitLabel1 stands beside the
  // width and UnitLabel3 beside the top margin, so the rows must follow those of CrearGrupoPapel
  // and CrearGrupoMargenes. The column count in row 5 has no unit and gets no label.
  const QList<QPair<QGridLayout *, int>> sitios{{cg, 0}, {cg, 1}, {rg, 0}, {rg, 1}, {rg, 2}, {rg, 3}, {rg, 4}};
  for (int i = 0; i < sitios.size(); ++i) {
    // The label becomes a child of the widget that owns the grid, so the first two are hidden
    // together with PanelPersonalizado.
    auto *l = new QLabel(sitios[i].first->parentWidget());
    l->setObjectName(QStringLiteral("UnitLabel%1").arg(i + 1));
    sitios[i].first->addWidget(l, sitios[i].second, 2);
    UnitLabels << l;
  }

  auto *titulo = new QGroupBox(QStringLiteral("Título "), pagina);
  auto *th = new QHBoxLayout(titulo);
  TitleEdit = new QLineEdit(titulo);
  TitleEdit->setObjectName(QStringLiteral("TitleEdit"));
  FontButton = new QPushButton(QStringLiteral("Fuente..."), titulo);
  th->addWidget(TitleEdit);
  th->addWidget(FontButton);
  g->addWidget(titulo, 2, 0, 1, 2);
  return pagina;
}

// Builds the frame group with an empty style list; Llenar adds the styles and selects one.
QGroupBox *TReportPropertyForm::CrearGrupoMarco(QWidget *pagina) {
  auto *marco = new QGroupBox(QStringLiteral("Marco"), pagina);
  auto *mg = new QGridLayout(marco);
  TopCheckBox = new QCheckBox(QStringLiteral("Arriba"), marco);
  BottomCheckBox = new QCheckBox(QStringLiteral("Abajo"), marco);
  LeftCheckBox = new QCheckBox(QStringLiteral("Izquierda"), marco);
  RightCheckBox = new QCheckBox(QStringLiteral("Derecha"), marco);
  mg->addWidget(TopCheckBox, 0, 0);
  mg->addWidget(BottomCheckBox, 1, 0);
  mg->addWidget(LeftCheckBox, 0, 1);
  mg->addWidget(RightCheckBox, 1, 1);
  auto *estilo = new QLabel(QStringLiteral("&Estilo"), marco);
  PenStyleComboBox = new QComboBox(marco);
  PenStyleComboBox->setObjectName(QStringLiteral("PenStyleComboBox"));
  PenStyleComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  estilo->setBuddy(PenStyleComboBox);
  mg->addWidget(estilo, 2, 0);
  mg->addWidget(PenStyleComboBox, 2, 1);
  auto *ancho = new QLabel(QStringLiteral("&Ancho"), marco);
  PenWidthSpinEdit = new TCajaMedida(QStringLiteral("PenWidthSpinEdit"), TCajaMedida::Tipo::Entero, marco);
  // The buddy is the inner text box: the surrounding TCajaMedida sets no focus proxy, so the
  // shortcut has to point at the part that takes the text.
  ancho->setBuddy(PenWidthSpinEdit->Caja);
  mg->addWidget(ancho, 3, 0);
  mg->addWidget(PenWidthSpinEdit, 3, 1);
  mg->addWidget(new QLabel(QStringLiteral("Lineas"), marco), 3, 2);
  ColorButton = new QPushButton(QStringLiteral("&Color..."), marco);
  mg->addWidget(ColorButton, 4, 0, 1, 2);
  return marco;
}

QGroupBox *TReportPropertyForm::CrearGrupoPapel(QWidget *pagina) {
  auto *papel = new QGroupBox(QStringLiteral("Tamaño del papel"), pagina);
  auto *pg = new QGridLayout(papel);
  PaperSize = new QComboBox(papel);
  PaperSize->setObjectName(QStringLiteral("PaperSize"));
  pg->addWidget(PaperSize, 0, 0, 1, 3);
  // The custom size's measures, shown only for the last paper.
  PanelPersonalizado = new QWidget(papel);
  auto *cg = new QGridLayout(PanelPersonalizado);
  cg->setContentsMargins(0, 0, 0, 0);
  WidthSpinEdit = new TCajaMedida(QStringLiteral("WidthSpinEdit"), TCajaMedida::Tipo::Medida, PanelPersonalizado);
  LengthSpinEdit = new TCajaMedida(QStringLiteral("LengthSpinEdit"), TCajaMedida::Tipo::Medida, PanelPersonalizado);
  cg->addWidget(new QLabel(QStringLiteral("Ancho"), PanelPersonalizado), 0, 0);
  cg->addWidget(WidthSpinEdit, 0, 1);
  cg->addWidget(new QLabel(QStringLiteral("Largo"), PanelPersonalizado), 1, 0);
  cg->addWidget(LengthSpinEdit, 1, 1);
  pg->addWidget(PanelPersonalizado, 1, 0, 1, 3);
  return papel;
}

QGroupBox *TReportPropertyForm::CrearGrupoMargenes(QWidget *pagina) {
  auto *margenes = new QGroupBox(QStringLiteral("Margenes"), pagina);
  auto *rg = new QGridLayout(margenes);
  // The table holds the addresses of the member pointers, so one loop creates and stores all five
  // boxes. Its order is the row order that the unit labels count on.
  const struct {
    TCajaMedida **caja;
    const char *nombre;
    const char *rotulo;
  } medidas[] = {{&TopMargin, "TopMargin", "Superior"},
                 {&BottomMargin, "BottomMargin", "Inferior"},
                 {&LeftMargin, "LeftMargin", "Izquierdo"},
                 {&RightMargin, "RightMargin", "Derecho"},
                 {&ColumnSpace, "ColumnSpace", "Espacios entre columnas"}};
  int fila = 0;
  for (const auto &m : medidas) {
    *m.caja = new TCajaMedida(QString::fromLatin1(m.nombre), TCajaMedida::Tipo::Medida, margenes);
    rg->addWidget(new QLabel(QString::fromUtf8(m.rotulo), margenes), fila, 0);
    rg->addWidget(*m.caja, fila, 1);
    ++fila;
  }
  // The row number is 5 here, just below the five measures.
  Columns = new TCajaMedida(QStringLiteral("Columns"), TCajaMedida::Tipo::Columnas, margenes);
  rg->addWidget(new QLabel(QStringLiteral("Número de columnas"), margenes), fila, 0);
  rg->addWidget(Columns, fila, 1);
  return margenes;
}

QWidget *TReportPropertyForm::CrearPaginaImpresora(const QStringList &emulaciones) {
  auto *impresora = new QWidget;
  auto *iv = new QVBoxLayout(impresora);
  auto *grupo = new QGroupBox(QStringLiteral("Impresora"), impresora);
  auto *gv = new QVBoxLayout(grupo);
  rbImpresoraWindows = new QRadioButton(QStringLiteral("Utilizar la impresora predeterminada de Windows."), grupo);
  rbImpresoraEspecifica = new QRadioButton(QStringLiteral("Utilizar la impresora:"), grupo);
  cbImpresoras = new QComboBox(grupo);
  chMostrarSeleccion = new QCheckBox(QStringLiteral("Permitir seleccionar la impresora antes de imprimir"), grupo);
  chImprimirModoDOS = new QCheckBox(QStringLiteral("Utilizar impresión Rápida por Defecto"), grupo);
  cbTipoEmulacion = new QComboBox(grupo);
  gv->addWidget(rbImpresoraWindows);
  gv->addWidget(rbImpresoraEspecifica);
  gv->addWidget(cbImpresoras);
  gv->addWidget(chMostrarSeleccion);
  gv->addWidget(chImprimirModoDOS);
  gv->addWidget(new QLabel(QStringLiteral("Tipo de Emulación"), grupo));
  gv->addWidget(cbTipoEmulacion);
  iv->addWidget(grupo);
  iv->addStretch();

  // Created state: the default printer, the printer list off until a printer is chosen.
  rbImpresoraWindows->setChecked(true);
  cbImpresoras->setEnabled(false);
  cbTipoEmulacion->setEnabled(false);
  cbImpresoras->addItems(impresoras_);
  if (!impresoras_.isEmpty()) {
    cbImpresoras->setCurrentIndex(BuscarPrefijo(impresoras_, actual_));
  } else {
    // With no printers listed, the default printer is the only choice the user can click.
    rbImpresoraEspecifica->setEnabled(false);
    rbImpresoraEspecifica->setText(rbImpresoraEspecifica->text() + QStringLiteral(" (No hay impresoras definidas)"));
  }
  // Empty names are skipped, so positions in the combo can differ from those in the list; Llenar
  // and Aplicar work with the text instead.
  for (const QString &e : emulaciones)
    if (!e.isEmpty()) cbTipoEmulacion->addItem(e);
  return impresora;
}

QHBoxLayout *TReportPropertyForm::CrearBotones() {
  auto *botones = new QHBoxLayout;
  botones->addStretch();
  AceptarBtn = new QPushButton(QStringLiteral("Aceptar"), this);
  CancelarBtn = new QPushButton(QStringLiteral("Cancelar"), this);
  AceptarBtn->setDefault(true);
  botones->addWidget(AceptarBtn);
  botones->addWidget(CancelarBtn);
  return botones;
}

void TReportPropertyForm::Conectar() {
  connect(rbImpresoraEspecifica, &QRadioButton::toggled, cbImpresoras, &QWidget::setEnabled);
  connect(chImprimirModoDOS, &QCheckBox::toggled, cbTipoEmulacion, &QWidget::setEnabled);
  connect(PaperSize, &QComboBox::currentIndexChanged, this, [this] { CambioPapel(); });
  // textEdited reports typing only and stays silent for setText, so Llenar can fill in the width
  // without switching the paper to the custom size. The test for an empty list is needed because
  // last() requires an element.
  connect(WidthSpinEdit->Caja, &QLineEdit::textEdited, this, [this] {
    if (!papeles_.isEmpty()) PaperSize->setCurrentIndex(PaperSize->findText(papeles_.last()));
  });
  connect(ColorButton, &QPushButton::clicked, this, [this] {
    // An invalid colour means the dialog was cancelled, and the old one stays. Colour and font are
    // kept in members, and reach the page only through Aplicar.
    const QColor c = QColorDialog::getColor(color_, this);
    if (c.isValid()) color_ = c;
  });
  connect(FontButton, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, fuente_, this);
    if (ok) fuente_ = f;
  });
  connect(AceptarBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelarBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The custom size is the last entry of papeles_, not of the combo, which is sorted; hence the
// comparison by name. With no papers the panel stays hidden.
void TReportPropertyForm::CambioPapel() {
  PanelPersonalizado->setVisible(!papeles_.isEmpty() && PaperSize->currentText() == papeles_.last());
}

// Copies the page and the printer settings into the controls and changes neither. The lists are
// cleared before they are filled, so a second call does not double their entries.
void TReportPropertyForm::Llenar(const TPaginaReporte &p, const ConfiguracionImpresion &registro) {
  for (QLabel *l : UnitLabels) l->setText(p.Unidad);
  fuente_ = p.Fuente;
  TitleEdit->setText(p.Titulo);
  (p.Apaisado ? OrientationRadioGroupHorizontal : OrientationRadioGroupVertical)->setChecked(true);
  // The combo shows a sorted copy, while TamanoPapel counts in the order of papeles_. With the
  // papers Letter, A4, Custom, size 0 is Letter, which findText finds at position 2 of A4, Custom,
  // Letter. An index outside the list selects nothing.
  QStringList ordenados = papeles_;
  ordenados.sort();
  PaperSize->clear();
  PaperSize->addItems(ordenados);
  WidthSpinEdit->Caja->setText(TextoMedida(p.Ancho));
  LengthSpinEdit->Caja->setText(TextoMedida(p.Largo));
  TopMargin->Caja->setText(TextoMedida(p.MargenSuperior));
  LeftMargin->Caja->setText(TextoMedida(p.MargenIzquierdo));
  RightMargin->Caja->setText(TextoMedida(p.MargenDerecho));
  BottomMargin->Caja->setText(TextoMedida(p.MargenInferior));
  ColumnSpace->Caja->setText(TextoMedida(p.EspacioColumnas));
  PaperSize->setCurrentIndex(p.TamanoPapel >= 0 && p.TamanoPapel < papeles_.size()
                                 ? PaperSize->findText(papeles_[p.TamanoPapel])
                                 : -1);
  Columns->Caja->setText(QString::number(p.Columnas));
  TopCheckBox->setChecked(p.MarcoArriba);
  BottomCheckBox->setChecked(p.MarcoAbajo);
  LeftCheckBox->setChecked(p.MarcoIzquierda);
  RightCheckBox->setChecked(p.MarcoDerecha);
  PenWidthSpinEdit->Caja->setText(QString::number(p.AnchoMarco));
  color_ = p.ColorMarco;
  PenStyleComboBox->clear();
  PenStyleComboBox->addItems(EstilosMarco());
  PenStyleComboBox->setCurrentIndex(p.EstiloMarco >= 0 && p.EstiloMarco < 7 ? p.EstiloMarco : -1);
  // Called directly too, because the combo sends no signal when its index stays the same, as with
  // an empty paper list.
  CambioPapel();

  const bool especifica = registro.Impresora() == QLatin1Char('R');
  // Only this case needs setting, since the constructor leaves the Windows printer checked. The
  // toggled signal also enables the printer list.
  if (especifica) rbImpresoraEspecifica->setChecked(true);
  chMostrarSeleccion->setChecked(registro.Preguntar());
  chImprimirModoDOS->setChecked(registro.ModoTexto());
  cbTipoEmulacion->setCurrentIndex(cbTipoEmulacion->findText(registro.Emulacion(), Qt::MatchExactly));
  if (especifica) {
    const int i = BuscarPrefijo(impresoras_, registro.NombreImpresora());
    // A registered printer that is not found falls back to the first one listed, or to no
    // selection when there is none.
    cbImpresoras->setCurrentIndex(i >= 0 ? i : (impresoras_.isEmpty() ? -1 : 0));
  }
}

// The reverse of Llenar: reads the controls into the page and the printer settings. What cannot be
// read, or has nothing selected, keeps the value that p came with.
void TReportPropertyForm::Aplicar(TPaginaReporte &p, ConfiguracionImpresion &registro) const {
  p.Fuente = fuente_;
  p.Titulo = TitleEdit->text();
  p.Apaisado = OrientationRadioGroupHorizontal->isChecked();
  // Sizes are told apart by name only.
  const int tamano = papeles_.indexOf(PaperSize->currentText());
  if (tamano >= 0) p.TamanoPapel = tamano;
  double v = 0;
  // Stores a measure only if its text is a number, so an emptied margin box leaves the old margin.
  auto medida = [&v](const TCajaMedida *c, double &destino) {
    if (LeerNumero(c->Caja->text(), v)) destino = Precision(v);
  };
  // Width and length count only for the custom size, the last one; for a named size these boxes
  // are hidden and p keeps its measures.
  if (!papeles_.isEmpty() && tamano == papeles_.size() - 1) {
    medida(WidthSpinEdit, p.Ancho);
    medida(LengthSpinEdit, p.Largo);
  }
  medida(TopMargin, p.MargenSuperior);
  medida(LeftMargin, p.MargenIzquierdo);
  medida(RightMargin, p.MargenDerecho);
  medida(BottomMargin, p.MargenInferior);
  medida(ColumnSpace, p.EspacioColumnas);
  int n = 0;
  if (LeerEntero(Columns->Caja->text(), n)) p.Columnas = n;
  p.MarcoArriba = TopCheckBox->isChecked();
  p.MarcoIzquierda = LeftCheckBox->isChecked();
  p.MarcoDerecha = RightCheckBox->isChecked();
  p.MarcoAbajo = BottomCheckBox->isChecked();
  if (LeerEntero(PenWidthSpinEdit->Caja->text(), n)) p.AnchoMarco = n;
  p.ColorMarco = color_;
  // With no style selected the index is -1, and the old style stays.
  if (PenStyleComboBox->currentIndex() >= 0) p.EstiloMarco = PenStyleComboBox->currentIndex();

  const bool windows = rbImpresoraWindows->isChecked();
  // The name is empty unless a specific printer is chosen, and is cut to 255 characters.
  const QString impresora =
      rbImpresoraEspecifica->isChecked() ? DispositivoImpresora(cbImpresoras->currentText()).left(255) : QString();
  // 'W' stands for the Windows default printer and 'R' for a named one; Llenar tests for the same
  // 'R'.
  registro.FijarImpresora(windows ? QChar('W') : QChar('R'), impresora);
  registro.FijarPreguntar(chMostrarSeleccion->isChecked());
  registro.FijarModoTexto(chImprimirModoDOS->isChecked());
  registro.FijarEmulacion(cbTipoEmulacion->currentText().left(40));
}

// Centres the dialog on each show, after the base class has handled the event. The frame size
// includes the title bar: on an available area of 1920 by 1040 whose corner is at 0,0, a frame of
// 400 by 300 moves to 759, 369. Without a screen of its own the dialog uses the primary one.
void TReportPropertyForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

// Runs the dialog on a page already converted to the report's units. On cancel it answers false
// with pagina and registro untouched, since only Aplicar writes to them.
bool EditarPropiedadesReporte(TPaginaReporte &pagina, ConfiguracionImpresion &registro, const QStringList &papeles) {
  TSistemaImpresoras &sistema = SistemaImpresoras();
  const QStringList emulaciones = rpt::DosEmulationNames(plat::IniFile::Load(Contexto().ArchivoControl()), QString::fromUtf8(kSeccionEmulaciones));
  std::unique_ptr<TReportPropertyForm> d(
      new TReportPropertyForm(sistema.Impresoras(), sistema.Actual(), emulaciones, papeles,
                              QApplication::activeWindow()));
  d->Llenar(pagina, registro);
  if (d->exec() != QDialog::Accepted) return false;
  d->Aplicar(pagina, registro);
  return true;
}

namespace {
// Millimetres (the engine's own measure) to one of the report's units.
double PorMilimetro(rpt::Units u) {
  // 254 mm become 10 inches, or 960 pixels at 96 per inch. The other units have a factor of 1, so
  // their numbers remain millimetres.
  switch (u) {
    case rpt::Units::Inches:
      return 1 / 25.4;
    case rpt::Units::Pixels:
      return 96 / 25.4;
    case rpt::Units::MM:
    case rpt::Units::Characters:
    case rpt::Units::Native:
      break;
  }
  return 1;
}

// The text for the unit labels. Native has no name, which leaves those labels blank.
QString NombreUnidad(rpt::Units u) {
  switch (u) {
    case rpt::Units::MM:
      return QStringLiteral("mm");
    case rpt::Units::Inches:
      return QStringLiteral("Inches");
    case rpt::Units::Pixels:
      return QStringLiteral("Pixels");
    case rpt::Units::Characters:
      return QStringLiteral("Chars");
    case rpt::Units::Native:
      break;
  }
  return QString();
}
}  // namespace

// The names follow the numeric values of PaperSize, so a position in the list converts to the enum
// and back. The dialog takes the last name as the custom size while AplicarPagina tests for
// Custom, so the two agree only as long as Custom is the last value.
QStringList NombresPapel() {
  QStringList l;
  for (int i = 0; i < rpt::kPaperSizeCount; ++i) l << rpt::PaperSizeName(static_cast<rpt::PaperSize>(i));
  return l;
}

// Takes the dialog's values from the report, with the measures in the report's unit: a width of
// 215.9 mm shows as 8.5 when the unit is inches.
TPaginaReporte PaginaDe(const rpt::Report &r) {
  TPaginaReporte p;
  const double k = PorMilimetro(r.page.units);
  p.Apaisado = r.page.orientation == rpt::Orientation::Landscape;
  p.MarcoArriba = r.frame.top;
  p.MarcoAbajo = r.frame.bottom;
  p.MarcoIzquierda = r.frame.left;
  p.MarcoDerecha = r.frame.right;
  p.EstiloMarco = static_cast<int>(r.frame.style);
  p.AnchoMarco = r.frame.width;
  p.ColorMarco = r.frame.color;
  p.TamanoPapel = static_cast<int>(r.page.paper);
  p.Ancho = r.page.width * k;
  p.Largo = r.page.length * k;
  p.MargenSuperior = r.page.topMargin * k;
  p.MargenInferior = r.page.bottomMargin * k;
  p.MargenIzquierdo = r.page.leftMargin * k;
  p.MargenDerecho = r.page.rightMargin * k;
  p.EspacioColumnas = r.page.columnSpace * k;
  p.Columnas = r.page.columns;
  p.Titulo = r.title;
  p.Fuente = QFont(r.font.family);
  // setPointSizeF needs a size above zero, so a font without one is shown as 10 points.
  p.Fuente.setPointSizeF(r.font.size > 0 ? r.font.size : 10);
  p.Fuente.setBold(r.font.bold);
  p.Fuente.setItalic(r.font.italic);
  p.Fuente.setUnderline(r.font.underline);
  p.Fuente.setStrikeOut(r.font.strikeOut);
  p.Unidad = NombreUnidad(r.page.units);
  return p;
}

// The reverse of PaginaDe: 8.5 inches divided by 1/25.4 give 215.9 mm again. This holds only if
// the report's units have not changed since PaginaDe; the dialog does not edit them.
void AplicarPagina(const TPaginaReporte &p, rpt::Report &r) {
  const double k = PorMilimetro(r.page.units);
  r.page.orientation = p.Apaisado ? rpt::Orientation::Landscape : rpt::Orientation::Portrait;
  r.frame.top = p.MarcoArriba;
  r.frame.bottom = p.MarcoAbajo;
  r.frame.left = p.MarcoIzquierda;
  r.frame.right = p.MarcoDerecha;
  // Keeps the cast within the seven styles: -1 becomes 0 and 9 becomes 6. The paper size below is
  // clamped in the same way.
  r.frame.style = static_cast<rpt::PenStyle>(qBound(0, p.EstiloMarco, 6));
  r.frame.width = p.AnchoMarco;
  r.frame.color = p.ColorMarco;
  r.page.paper = static_cast<rpt::PaperSize>(qBound(0, p.TamanoPapel, rpt::kPaperSizeCount - 1));
  if (r.page.paper == rpt::PaperSize::Custom) {
    // Only the custom size uses the measures from the dialog.
    r.page.width = p.Ancho / k;
    r.page.length = p.Largo / k;
  } else {
    // The measures of a named size are that size's.
    const QSizeF mm = rpt::PaperSizeMillimetres(r.page.paper, r.page.width, r.page.length);
    r.page.width = mm.width();
    r.page.length = mm.height();
  }
  r.page.topMargin = p.MargenSuperior / k;
  r.page.bottomMargin = p.MargenInferior / k;
  r.page.leftMargin = p.MargenIzquierdo / k;
  r.page.rightMargin = p.MargenDerecho / k;
  r.page.columnSpace = p.EspacioColumnas / k;
  r.page.columns = p.Columnas;
  r.title = p.Titulo;
  r.font.family = p.Fuente.family();
  r.font.size = p.Fuente.pointSizeF();
  r.font.bold = p.Fuente.bold();
  r.font.italic = p.Fuente.italic();
  r.font.underline = p.Fuente.underline();
  r.font.strikeOut = p.Fuente.strikeOut();
}

// Works on a copy of the page, so a cancelled dialog leaves the report as it was. The printer
// settings go straight to the other overload, which writes them on acceptance.
bool EditarPropiedadesReporte(rpt::Report &reporte, ConfiguracionImpresion &registro) {
  TPaginaReporte p = PaginaDe(reporte);
  if (!EditarPropiedadesReporte(p, registro, NombresPapel())) return false;
  AplicarPagina(p, reporte);
  return true;
}
