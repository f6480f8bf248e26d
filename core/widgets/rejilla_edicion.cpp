#include "core/widgets/rejilla_edicion.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/base/excepciones.h"
#include "core/base/formato_numerico.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/salida_caja.h"
#include "platform/screen/application.h"

namespace {

// Exceptions of the owner's events stop the key or click that raised them and are shown as
// the program's default handler shows them; a silent abort shows nothing.
template <class F>
void Proteger(F &&f) {
  try {
    f();
  } catch (const EAbort &) {
    // Already told, or needs no word: the key or click just stops.
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
}

class PintorCeldas : public QStyledItemDelegate {
 public:
  explicit PintorCeldas(TEditStringGrid *g) : QStyledItemDelegate(g), g_(g) {}
  void paint(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i) const override {
    g_->PintarCelda(p, o.rect, i.column(), i.row() + g_->FixedRows());
  }

 private:
  TEditStringGrid *g_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TPopupListbox::TPopupListbox(QWidget *owner)
    : QListWidget(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setUniformItemSizes(true);
  reloj_.start();
}

void TPopupListbox::TeclaBusqueda(QKeyEvent *e) {
  const QString t = e->text();
  if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape) {
    TextoBusqueda.clear();
    return;
  }
  if (t.size() != 1 || t[0].unicode() < 32 || t[0].unicode() > 255) return;
  const qint64 ahora = Reloj ? Reloj() : reloj_.elapsed();
  if (UltimaTecla < 0 || ahora - UltimaTecla > 2000) TextoBusqueda.clear();
  UltimaTecla = ahora;
  if (TextoBusqueda.size() < 32) TextoBusqueda += t;
  for (int i = 0; i < count(); ++i)
    if (item(i)->text().startsWith(TextoBusqueda, Qt::CaseInsensitive)) {
      setCurrentRow(i);
      break;
    }
}

void TPopupListbox::keyPressEvent(QKeyEvent *e) {
  // Should the window system give the list the keyboard, it answers as the editor would.
  const int k = e->key();
  const bool alt = e->modifiers() & Qt::AltModifier;
  if (((k == Qt::Key_Return || k == Qt::Key_Enter) && !alt) || ((k == Qt::Key_Up || k == Qt::Key_Down) && alt)) {
    emit Soltado(true);
    return;
  }
  if (k == Qt::Key_Escape && !alt) {
    TextoBusqueda.clear();
    emit Soltado(false);
    return;
  }
  const QString t = e->text();
  if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Escape ||
      (t.size() == 1 && t[0].unicode() >= 32)) {
    TeclaBusqueda(e);
    return;
  }
  QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent *e) {
  QListWidget::mouseReleaseEvent(e);
  if (QListWidgetItem *it = itemAt(e->position().toPoint())) setCurrentItem(it);
  emit Soltado(rect().contains(e->position().toPoint()));
}

// ---------------------------------------------------------------------------------------------

TEGInplaceEdit::TEGInplaceEdit(TEditStringGrid *grid) : QLineEdit(grid->viewport()), grid_(grid) {
  setFrame(false);
  setMouseTracking(true);
  connect(this, &QLineEdit::textEdited, this, [this](const QString &t) { grid_->TextoEditado(t); });
}

TEditStyle TEGInplaceEdit::EditStyle() const {
  const TEGColumn *c = grid_->ColumnAt(grid_->Col());
  return c ? c->EditStyle : esSimple;
}

int TEGInplaceEdit::ButtonWidth() const {
  const TEGColumn *c = grid_->ColumnAt(grid_->Col());
  return c ? c->ButtonWidth : 0;
}

QRect TEGInplaceEdit::AreaBoton() const {
  if (EditStyle() == esSimple) return {};
  return QRect(width() - ButtonWidth(), 0, ButtonWidth(), height());
}

void TEGInplaceEdit::Actualizar() {
  if (listVisible_) CloseUp(false);
  // Set only when the column asks otherwise: each setting lays the box out again (the limit
  // writes its text anew), and a scanned code moves it down the same column.
  const QMargins margenes(0, 0, EditStyle() == esSimple ? 0 : ButtonWidth() + 2, 0);
  if (textMargins() != margenes) setTextMargins(margenes);
  const int limite = grid_->GetEditLimit() > 0 ? grid_->GetEditLimit() : 32767;
  if (maxLength() != limite) setMaxLength(limite);
}

bool TEGInplaceEdit::event(QEvent *e) {
  if (e->type() == QEvent::ShortcutOverride) {
    // A character typed (a scanner types a code a character at a time) is the edit box's, as
    // the line edit itself would answer, without matching it against every standard key first:
    // each of those matches builds the platform's list of bindings again.
    auto *k = static_cast<QKeyEvent *>(e);
    const Qt::KeyboardModifiers m = k->modifiers();
    if (k->key() < Qt::Key_Escape && !isReadOnly() &&
        (m == Qt::NoModifier || m == Qt::ShiftModifier || m == Qt::KeypadModifier)) {
      k->accept();
      return QWidget::event(e);
    }
    // Any other key (the Enter that ends each scanned code): the line edit's answer depends on
    // the key and its modifiers alone while the box can be typed into and completes nothing,
    // and finding it matches the key against some twenty standard keys: asked once.
    if (!isReadOnly() && !completer()) {
      // The line edit only ever accepts: a key that comes accepted tells nothing of its answer.
      const int combinacion = m.toInt() | k->key();
      if (const auto it = atajos_.constFind(combinacion); it != atajos_.cend()) {
        if (*it) k->accept();
        return QWidget::event(e);
      }
      const bool aceptada = k->isAccepted();
      const bool hecho = QLineEdit::event(e);
      if (!aceptada) atajos_.insert(combinacion, k->isAccepted());
      return hecho;
    }
  }
  // Tab moves between cells, not between the window's controls.
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && !(k->modifiers() & Qt::AltModifier)) {
      keyPressEvent(k);
      return true;
    }
  }
  return QLineEdit::event(e);
}

void TEGInplaceEdit::keyPressEvent(QKeyEvent *e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool alt = mods & Qt::AltModifier;
  const bool esEnter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (EditStyle() == esDropDown) {
    if (listVisible_) {
      if ((esEnter || key == Qt::Key_Escape) && !alt) {
        CloseUp(esEnter);
        return;
      }
      if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
        CloseUp(true);
        return;
      }
      QApplication::sendEvent(lista_, e);
      return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && alt) {
      DropDown();
      return;
    }
  }
  if (key == Qt::Key_F11 || key == Qt::Key_F12) {
    if (EditStyle() == esEllipsis) {
      grid_->Tag = key == Qt::Key_F11 ? 122 : 123;
      Proteger([&] { grid_->EditButtonClick(); });
      return;
    }
    if (EditStyle() == esDropDown) {
      DropDown();
      return;
    }
  }
  if (esEnter && mods == Qt::NoModifier) {
    // Enter moves on like Tab.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    PasarAlGrid(&tab);
    return;
  }
  if ((mods & Qt::ControlModifier) && !(mods & (Qt::ShiftModifier | Qt::AltModifier))) {
    // Ctrl keys stay in the edit box (Ctrl+Delete does not remove the row from here).
    QLineEdit::keyPressEvent(e);
    e->accept();
    return;
  }
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      PasarAlGrid(e);
      return;
    default:
      break;
  }
  const QString t = e->text();
  if (t.size() == 1 && t[0].unicode() >= 32) {
    if (!grid_->CanEditAcceptKey(t[0]) || !grid_->CanEditModify()) {
      e->accept();
      return;
    }
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (!grid_->CanEditModify()) {
      e->accept();
      return;
    }
  }
  if (CaracterEscrito(e)) {
    // What the line edit does with it, without first matching it against every standard key
    // (the key's release starts the cursor's blinking again, as after any key).
    insert(t);
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
  e->accept();
}

bool TEGInplaceEdit::CaracterEscrito(const QKeyEvent *e) {
  const QString t = e->text();
  if (t.size() != 1 || !t[0].isPrint() || e->key() >= Qt::Key_Escape) return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  if (isReadOnly() || echoMode() != QLineEdit::Normal || completer()) return false;
  // Whether the key, with its modifiers, is one of the platform's standard keys is asked once.
  const int combinacion = (e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier)).toInt() | e->key();
  auto it = caracteres_.find(combinacion);
  if (it == caracteres_.end()) {
    bool libre = true;
    for (int k = QKeySequence::HelpContents; libre && k <= QKeySequence::Cancel; ++k)
      libre = !e->matches(static_cast<QKeySequence::StandardKey>(k));
    it = caracteres_.insert(combinacion, libre);
  }
  return *it;
}

void TEGInplaceEdit::PasarAlGrid(QKeyEvent *e) {
  // Straight to the grid (through the viewport a Tab would move the window's focus); what the
  // grid does not use goes on to the grid's window.
  e->accept();
  grid_->keyPressEvent(e);
  if (!e->isAccepted() && grid_->parentWidget()) {
    QKeyEvent copia(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
    QApplication::sendEvent(grid_->parentWidget(), &copia);
  }
  e->accept();
}

void TEGInplaceEdit::keyReleaseEvent(QKeyEvent *e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
    undo();
    grid_->TextoEditado(text());
  }
  QLineEdit::keyReleaseEvent(e);
}

void TEGInplaceEdit::focusInEvent(QFocusEvent *e) {
  // A figure is typed as the cell holds it, without the separators it is shown with.
  const QString crudo = grid_->TextoDelEditor(true);
  if (text() != crudo) setText(crudo);
  QLineEdit::focusInEvent(e);
  selectAll();
}

void TEGInplaceEdit::focusOutEvent(QFocusEvent *e) {
  // The list's own window may be activated by the window system as it appears: that is not
  // leaving the editor.
  const bool porLaLista = e->reason() == Qt::ActiveWindowFocusReason && lista_ &&
                          (QApplication::activeWindow() == lista_ || !QApplication::activeWindow());
  if (listVisible_ && !porLaLista) CloseUp(false);
  QLineEdit::focusOutEvent(e);
  // Left, the editor stands on its cell showing it as the cell shows it.
  if (!porLaLista && !hasFocus()) {
    const QString mostrado = grid_->TextoDelEditor(false);
    if (text() != mostrado) setText(mostrado);
  }
}

void TEGInplaceEdit::paintEvent(QPaintEvent *e) {
  QLineEdit::paintEvent(e);
  const TEditStyle estilo = EditStyle();
  if (estilo == esSimple || estilo == esCalendar || !hasFocus()) return;
  QPainter p(this);
  const QRect r = AreaBoton().adjusted(0, 2, 0, -2);
  QStyleOptionButton o;
  o.initFrom(this);
  o.rect = r;
  o.state |= presionado_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &p, this);
  if (estilo == esDropDown) {
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &o, &p, this);
    return;
  }
  const int lado = height() <= 7 ? 1 : height() / 8;
  const int d = presionado_ ? 1 : 0;
  const int x = r.left() + ButtonWidth() / 2 - 1 + d;
  const int y = r.top() + ButtonWidth() / 2 - 1 + d;
  for (int i = -1; i <= 1; ++i) p.fillRect(x + i * 2 * lado, y, lado, lado, Qt::black);
}

void TEGInplaceEdit::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton && AreaBoton().contains(e->position().toPoint())) {
    if (listVisible_) {
      CloseUp(false);
      return;
    }
    siguiendo_ = true;
    presionado_ = true;
    if (EditStyle() == esDropDown) DropDown();
    update();
    return;
  }
  QLineEdit::mousePressEvent(e);
}

void TEGInplaceEdit::mouseMoveEvent(QMouseEvent *e) {
  const QPoint pos = e->position().toPoint();
  setCursor(AreaBoton().contains(pos) ? Qt::ArrowCursor : Qt::IBeamCursor);
  if (siguiendo_) {
    const bool dentro = AreaBoton().contains(pos);
    if (dentro != presionado_) {
      presionado_ = dentro;
      update();
    }
    return;
  }
  QLineEdit::mouseMoveEvent(e);
}

void TEGInplaceEdit::mouseReleaseEvent(QMouseEvent *e) {
  if (siguiendo_) {
    siguiendo_ = false;
    const bool fire = presionado_ && EditStyle() == esEllipsis;
    presionado_ = false;
    update();
    if (fire) Proteger([&] { grid_->EditButtonClick(); });
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TEGInplaceEdit::mouseDoubleClickEvent(QMouseEvent *e) {
  if (AreaBoton().contains(e->position().toPoint())) return;
  QLineEdit::mouseDoubleClickEvent(e);
}

void TEGInplaceEdit::DropDown() {
  if (listVisible_) return;
  if (!lista_) {
    lista_ = new TPopupListbox(this);
    connect(lista_, &TPopupListbox::Soltado, this, [this](bool tomar) { CloseUp(tomar); });
  }
  const TEGColumn *c = grid_->ColumnAt(grid_->Col());
  QStringList entradas = c ? c->PickList : QStringList();
  if (grid_->OnGetPickList) grid_->OnGetPickList(grid_, grid_->Col(), grid_->Row(), entradas);
  // An empty pop-up offers nothing and hides the cells below it.
  if (entradas.isEmpty()) return;
  lista_->clear();
  lista_->addItems(entradas);
  lista_->setFont(font());
  lista_->setPalette(palette());
  lista_->TextoBusqueda.clear();
  const int alto = lista_->count() > 0 ? lista_->sizeHintForRow(0) : fontMetrics().height();
  const int filas = qMin(lista_->count(), c ? c->DropDownRows : 7);
  // As wide as the cell, or as its longest entry when that is wider ("1-CAJA" under a narrow
  // "Und."): an entry cut, or a scroll bar across the only row, would show an empty list.
  const int marco = 2 * lista_->frameWidth();
  const int barra = lista_->count() > filas ? lista_->verticalScrollBar()->sizeHint().width() : 0;
  lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lista_->setFixedSize(qMax(width(), lista_->sizeHintForColumn(0) + marco + barra + 4), filas * alto + marco);
  lista_->setCurrentRow(-1);
  for (int i = 0; i < lista_->count(); ++i)
    if (lista_->item(i)->text() == text()) lista_->setCurrentRow(i);
  QPoint pos = mapToGlobal(QPoint(0, height()));
  if (const QScreen *s = screen()) {
    if (pos.y() + lista_->height() > s->availableGeometry().bottom())
      pos = mapToGlobal(QPoint(0, -lista_->height()));
    pos.setX(qMin(pos.x(), s->availableGeometry().right() - lista_->width()));
  }
  lista_->move(pos);
  listVisible_ = true;
  lista_->show();
  if (QApplication::activeWindow() != window()) {
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
  }
}

void TEGInplaceEdit::CloseUp(bool aceptar) {
  if (!listVisible_) return;
  siguiendo_ = false;
  presionado_ = false;
  const QString valor = lista_->currentItem() && lista_->currentItem()->isSelected()
                            ? lista_->currentItem()->text()
                            : QString();
  lista_->hide();
  listVisible_ = false;
  if (aceptar) {
    setText(valor);
    grid_->TextoEditado(valor);
  }
  if (!hasFocus() && isVisible()) {
    window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
  }
  update();
}

// ---------------------------------------------------------------------------------------------

namespace {

// The titles' row. Its height is measured from the titles (their texts, the font, the style),
// which a change of the cells leaves as they were: only a section sized to its column's contents
// (none of the grid's own) needs measuring again then. Measured again at every cell a line
// writes, the titles cost each new row of the grid a shaping of every title.
class TCabeceraRejilla : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  void dataChanged(const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles) override {
    // Only the columns whose cells changed: a column sized to its contents is sized to its own.
    bool segunContenido = stretchLastSection();
    for (int i = std::max(0, desde.column()); i <= std::min(hasta.column(), count() - 1) && !segunContenido; ++i)
      segunContenido = sectionResizeMode(i) == QHeaderView::ResizeToContents || sectionResizeMode(i) == QHeaderView::Stretch;
    if (segunContenido) QHeaderView::dataChanged(desde, hasta, roles);
  }

  // A title's room, measured once per text in the header's letters, style and screen. A column
  // whose width changes (a figure wider than it) has the header measure every title again (each
  // one's text shaped) to lay the row out, though a title's room does not depend on its column's
  // width unless it wraps: a wrapped title is measured again for each width.
  QSize sectionSizeFromContents(int seccion) const override {
    const QAbstractItemModel *m = model();
    const auto dato = [&](int papel) { return m->headerData(seccion, orientation(), papel); };
    if (!m || isSortIndicatorShown() || dato(Qt::SizeHintRole).isValid() || dato(Qt::FontRole).isValid() ||
        dato(Qt::DecorationRole).isValid())
      return QHeaderView::sectionSizeFromContents(seccion);
    // The letters are compared, not followed by their events: the header lays its titles out as
    // its own letters change, before it is told of them.
    if (font() != letra_ || style() != estilo_ || logicalDpiY() != puntos_ || devicePixelRatio() != razon_) {
      medidas_.clear();
      letra_ = font();
      estilo_ = style();
      puntos_ = logicalDpiY();
      razon_ = devicePixelRatio();
    }
    const QVariant alineacion = dato(Qt::TextAlignmentRole);
    const bool envuelve = ((alineacion.isValid() ? alineacion.toInt() : int(defaultAlignment())) & Qt::TextWordWrap) != 0;
    const QString clave = (envuelve ? QString::number(sectionSize(seccion)) : QString()) + QLatin1Char('|') +
                          dato(Qt::DisplayRole).toString();
    auto medida = medidas_.constFind(clave);
    if (medida == medidas_.cend()) {
      if (medidas_.size() >= 256) medidas_.clear();
      medida = medidas_.insert(clave, QHeaderView::sectionSizeFromContents(seccion));
    }
    return *medida;
  }

  bool event(QEvent *e) override {
    // A style sheet's change keeps the style's address.
    if (e->type() == QEvent::StyleChange) medidas_.clear();
    return QHeaderView::event(e);
  }

 private:
  mutable QHash<QString, QSize> medidas_;
  mutable QFont letra_;
  mutable const QStyle *estilo_ = nullptr;
  mutable int puntos_ = 0;
  mutable qreal razon_ = 0;
};

}  // namespace

TEditStringGrid::TEditStringGrid(QWidget *parent) : QTableWidget(parent) {
  setHorizontalHeader(new TCabeceraRejilla(Qt::Horizontal, this));
  setItemDelegate(new PintorCeldas(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setFocusPolicy(Qt::StrongFocus);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  editor_ = new TEGInplaceEdit(this);
  editor_->hide();
  SetColCount(5);
  SetRowCount(5);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int ancho) {
    // A width the grid did not set for a figure (the owner's, the user's drag) is the column's own.
    if (!ajustando_ && col >= 0 && col < int(anchosDados_.size())) anchosDados_[col] = ancho;
    if (col != elastica_) AjustarElastica();
    ColocarEditor();
    if (OnColumnSized) OnColumnSized(this);
  });
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget *antes, QWidget *ahora) { plat::Guarded([&] { CambioDeFoco(antes, ahora); }); });
}

TEditStringGrid::~TEditStringGrid() {
  disconnect(qApp, nullptr, this, nullptr);
  qDeleteAll(Columns);
}

int TEditStringGrid::RowCount() const { return fixedRows_ + rowCount(); }

void TEditStringGrid::SetRowCount(int n) {
  const int antes = rowCount();
  setRowCount(qMax(0, n - fixedRows_));
  // The widest figure may have gone with its row.
  if (rowCount() < antes)
    for (int c = 0; c < ColCount(); ++c)
      if (ColumnaDeCifras(c)) AjustarColumna(c);
  if (row_ >= RowCount()) FijarActual(col_, qMax(fixedRows_, RowCount() - 1));
  else ColocarEditor();
}

void TEditStringGrid::SetColCount(int n) {
  setColumnCount(n);
  tabStops_.resize(n, true);
  cifras_.resize(n, false);
  anchosDados_.resize(n, -1);
  while (titulos_.size() < n) titulos_.append(QString());
  setHorizontalHeaderLabels(titulos_.mid(0, n));
  if (col_ >= n) FijarActual(qMax(fixedCols_, n - 1), row_);
}

void TEditStringGrid::SetFixedRows(int n) {
  n = qBound(0, n, 1);
  const int total = RowCount();
  fixedRows_ = n;
  horizontalHeader()->setVisible(n > 0);
  setRowCount(qMax(0, total - n));
  FijarActual(col_, qMax(row_, n));
}

void TEditStringGrid::SetFixedCols(int n) {
  fixedCols_ = qMax(0, n);
  FijarActual(qMax(col_, fixedCols_), row_);
}

QString TEditStringGrid::Cells(int col, int row) const {
  if (row < fixedRows_) return col >= 0 && col < titulos_.size() ? titulos_[col] : QString();
  const QTableWidgetItem *it = item(row - fixedRows_, col);
  return it ? it->text() : QString();
}

void TEditStringGrid::SetCells(int col, int row, const QString &texto) {
  if (col < 0 || col >= ColCount() || row < 0 || row >= RowCount()) return;
  if (row < fixedRows_) {
    titulos_[col] = texto;
    setHorizontalHeaderLabels(titulos_.mid(0, ColCount()));
    return;
  }
  QTableWidgetItem *it = item(row - fixedRows_, col);
  QString antes;
  {
    const bool deUnaVez = row == filaDeUnaVez_;
    const QSignalBlocker callado(deUnaVez ? model() : nullptr);
    if (!it) {
      if (texto.isEmpty()) return;
      // A new cell comes with its text: the view is told of it once.
      setItem(row - fixedRows_, col, new QTableWidgetItem(texto));
      avisoPendiente_ = avisoPendiente_ || deUnaVez;
    } else {
      antes = it->text();
      it->setText(texto);
      avisoPendiente_ = avisoPendiente_ || (deUnaVez && antes != texto);
    }
  }
  if (row == row_ && col == col_ && editor_->isVisible()) {
    const QString enEditor = TextoDelEditor(editor_->hasFocus());
    if (editor_->text() != enEditor) editor_->setText(enEditor);
  }
  if (antes == texto || !ColumnaDeCifras(col)) return;
  // A wider figure widens its column at once; the column gives back room only when what may
  // have been its widest figure became narrower.
  const int ahora = texto.isEmpty() ? 0 : AnchoParaTexto(col, CifraConMiles(texto));
  const int previo = antes.isEmpty() ? 0 : AnchoParaTexto(col, CifraConMiles(antes));
  if (ahora > columnWidth(col)) {
    ajustando_ = true;
    setColumnWidth(col, ahora);
    ajustando_ = false;
  } else if (previo >= columnWidth(col) && ahora < previo) {
    AjustarColumna(col);
  }
}

TEditStringGrid::TFilaDeUnaVez::TFilaDeUnaVez(TEditStringGrid &grid, int fila)
    : grid_(grid), fila_(fila), filaAntes_(grid.filaDeUnaVez_), pendienteAntes_(grid.avisoPendiente_) {
  grid.filaDeUnaVez_ = fila;
  grid.avisoPendiente_ = false;
}

TEditStringGrid::TFilaDeUnaVez::~TFilaDeUnaVez() {
  const bool avisar = grid_.avisoPendiente_;
  grid_.filaDeUnaVez_ = filaAntes_;
  grid_.avisoPendiente_ = pendienteAntes_;
  const int r = fila_ - grid_.fixedRows_;
  if (avisar && r >= 0 && r < grid_.rowCount() && grid_.ColCount() > 0)
    emit grid_.model()->dataChanged(grid_.model()->index(r, 0), grid_.model()->index(r, grid_.ColCount() - 1));
}

QString TEditStringGrid::TextoDelEditor(bool tecleando) {
  if (row_ < fixedRows_ || col_ >= ColCount()) return editor_->text();
  return tecleando ? Cells(col_, row_) : TextoMostrado(col_, row_);
}

QString TEditStringGrid::TextoMostrado(int col, int row) {
  const QString t = Cells(col, row);
  return row >= fixedRows_ && ColumnaDeCifras(col) ? CifraConMiles(t) : t;
}

bool TEditStringGrid::ColumnaDeCifras(int col) {
  return col >= fixedCols_ && col < ColCount() && (cifras_[col] || (CellTextAlignment(col) & Qt::AlignRight));
}

void TEditStringGrid::SetColumnaDeCifras(int col) {
  if (col < 0 || col >= ColCount()) return;
  cifras_[col] = true;
  AjustarColumna(col);
}

int TEditStringGrid::AnchoDeCifras(int col) {
  int ancho = 0;
  for (int r = fixedRows_; r < RowCount(); ++r) {
    const QString t = TextoMostrado(col, r);
    if (!t.isEmpty()) ancho = std::max(ancho, AnchoParaTexto(col, t));
  }
  return ancho;
}

void TEditStringGrid::AjustarColumna(int col) {
  const int dado = anchosDados_[col] >= 0 ? anchosDados_[col] : horizontalHeader()->defaultSectionSize();
  const int ancho = std::max(dado, AnchoDeCifras(col));
  if (ancho == columnWidth(col)) return;
  ajustando_ = true;
  setColumnWidth(col, ancho);
  ajustando_ = false;
}

bool TEditStringGrid::TabStops(int col) const {
  return col >= 0 && col < int(tabStops_.size()) ? tabStops_[col] : true;
}

void TEditStringGrid::SetTabStops(int col, bool b) {
  if (col >= 0 && col < int(tabStops_.size())) tabStops_[col] = b;
}

void TEditStringGrid::SetColWidths(int col, int ancho) {
  if (col < 0 || col >= ColCount()) return;
  anchosDados_[col] = ancho;
  setColumnWidth(col, ancho);
  if (ColumnaDeCifras(col)) AjustarColumna(col);
}

int TEditStringGrid::AnchoParaTexto(int col, const QString &texto) const {
  // A figure is measured once in the grid's letters (a line writes the same few again and
  // again); the measures go when the letters or the style change.
  auto medido = anchosTexto_.constFind(texto);
  if (medido == anchosTexto_.cend()) {
    if (anchosTexto_.size() >= 4096) anchosTexto_.clear();
    const QFontMetrics m(font());
    medido = anchosTexto_.insert(texto, m.horizontalAdvance(texto) + 2 * m.horizontalAdvance(QLatin1Char('0')) + 1);
  }
  int ancho = *medido;
  const TEGColumn *c = ColumnAt(col);
  if (c && c->EditStyle != esSimple) ancho += c->ButtonWidth + 2;
  return ancho;
}

void TEditStringGrid::SetRow(int r) {
  Proteger([&] { MoverA(col_, r); });
}

void TEditStringGrid::SetCol(int c) {
  Proteger([&] { MoverA(c, row_); });
}

void TEditStringGrid::AddColumn(TEditStyle estilo) {
  auto *c = new TEGColumn;
  c->EditStyle = estilo;
  Columns.append(c);
}

TEGColumn *TEditStringGrid::ColumnAt(int indice) const {
  return indice >= 0 && indice < Columns.size() ? Columns[indice] : nullptr;
}

QString TEditStringGrid::EditorText() const { return editor_->text(); }

// --- queries -----------------------------------------------------------------------------------

bool TEditStringGrid::ColEnter(int ACol) {
  bool ok = TabStops(ACol);
  if (OnColEnter) OnColEnter(this, ACol, ok);
  return ok;
}

bool TEditStringGrid::ColExit(int ACol) {
  bool ok = true;
  if (OnColExit) OnColExit(this, ACol, ok);
  return ok;
}

bool TEditStringGrid::RowEnter(int ARow) {
  bool ok = true;
  if (OnRowEnter) OnRowEnter(this, ARow, ok);
  return ok;
}

bool TEditStringGrid::RowExit(int ARow) {
  bool ok = true;
  if (OnRowExit) OnRowExit(this, ARow, ok);
  return ok;
}

bool TEditStringGrid::RowIsEmpty(int ARow) {
  bool vacia = false;
  if (OnGetRowIsEmpty) OnGetRowIsEmpty(this, ARow, vacia);
  return vacia;
}

Qt::Alignment TEditStringGrid::CellTextAlignment(int ACol) {
  Qt::Alignment a = Qt::AlignLeft;
  if (OnGetTextAlignment) OnGetTextAlignment(this, ACol, a);
  return a;
}

bool TEditStringGrid::RowCanBeDeleted(int ARow) {
  bool ok = true;
  if (OnCanDeleteRow) OnCanDeleteRow(this, ARow, ok);
  return ok;
}

bool TEditStringGrid::CellIsValid() {
  if (AddingRow || !ValidCell) return true;
  // Left, the editor shows the cell as it is shown: its value is the cell's own.
  QString valor = editor_->hasFocus() ? editor_->text() : Cells(col_, row_);
  bool ok = true;
  ValidCell(this, row_, col_, valor, ok);
  TextoEditado(valor);
  editor_->setText(TextoDelEditor(editor_->hasFocus()));
  return ok;
}

void TEditStringGrid::EditButtonClick() {
  if (OnEditButtonClick) OnEditButtonClick(this);
}

int TEditStringGrid::LastTabColumn() const {
  for (int c = ColCount() - 1; c >= 0; --c)
    if (TabStops(c)) return c;
  return ColCount() - 1;
}

bool TEditStringGrid::SelectCell(int c, int r) {
  if (InCheck) return true;
  InCheck = true;
  bool ok = true;
  try {
    if (OnSelectCell) OnSelectCell(this, c, r, ok);
    ok = ok && ColExit(col_) && RowExit(row_) && ColEnter(c) && RowEnter(r);
  } catch (...) {
    InCheck = false;
    throw;
  }
  InCheck = false;
  return ok;
}

bool TEditStringGrid::CanEditShow() {
  bool ok = (Options & goEditing) && !(Options & goRowSelect) && RowCount() > fixedRows_ &&
            ColCount() > fixedCols_ && row_ >= fixedRows_ && col_ >= fixedCols_;
  if (OnCanEditShow) OnCanEditShow(this, col_, ok);
  return ok;
}

bool TEditStringGrid::CanEditAcceptKey(QChar k) {
  bool ok = true;
  if (OnCanEditAcceptKey) OnCanEditAcceptKey(this, col_, k, ok);
  return ok;
}

bool TEditStringGrid::CanEditModify() {
  bool ok = (Options & goEditing) != 0;
  if (OnCanEditModify) OnCanEditModify(this, col_, ok);
  return ok;
}

int TEditStringGrid::GetEditLimit() {
  int limite = 0;
  if (OnGetEditLimit) OnGetEditLimit(this, col_, limite);
  return limite;
}

bool TEditStringGrid::CanGridAcceptKey(int key, Qt::KeyboardModifiers mods) {
  bool ok = true;
  if (OnCanGridAcceptKey) OnCanGridAcceptKey(this, col_, key, mods, ok);
  return ok;
}

// --- moving ------------------------------------------------------------------------------------

void TEditStringGrid::FijarActual(int c, int r) {
  row_ = r;
  col_ = c;
  if (r >= fixedRows_ && r < RowCount() && c >= 0 && c < ColCount()) {
    setCurrentCell(r - fixedRows_, c, QItemSelectionModel::NoUpdate);
    scrollToItem(item(r - fixedRows_, c) ? item(r - fixedRows_, c) : nullptr);
    if (!item(r - fixedRows_, c)) scrollTo(model()->index(r - fixedRows_, c));
  }
  MostrarEditor();
  viewport()->update();
}

bool TEditStringGrid::MoverA(int c, int r) {
  if (c < 0 || c >= ColCount() || r < fixedRows_ || r >= RowCount()) return false;
  if (c == col_ && r == row_) return true;
  if (!SelectCell(c, r)) return false;
  FijarActual(c, r);
  return true;
}

void TEditStringGrid::SalirAlSiguienteControl() {
  QWidget *w = this;
  while ((w = w->nextInFocusChain()) != this) {
    if (Contiene(w) || w->window() != window()) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window()) && !w->focusProxy()) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TEditStringGrid::TextoEditado(const QString &t) {
  if (row_ < fixedRows_) return;
  if (editor_->isVisible()) {
    // The editor stands over the cell and shows what is typed: the cell takes each key's text
    // without the view being told (which had it work out where to paint, and for whom, at every
    // key); the editor's leaving the cell paints it.
    const QSignalBlocker callado(model());
    SetCells(col_, row_, t);
  } else {
    SetCells(col_, row_, t);
  }
  if (OnSetEditText) OnSetEditText(this, col_, row_, t);
}

void TEditStringGrid::MostrarEditor() {
  const bool dentro = Contiene(QApplication::focusWidget());
  if ((Options & goAlwaysShowEditor) && CanEditShow()) {
    editor_->Actualizar();
    editor_->setText(TextoDelEditor(dentro));
    ColocarEditor();
    editor_->show();
    if (dentro) {
      editor_->setFocus();
      editor_->selectAll();
    }
  } else {
    const bool teniaFoco = editor_->hasFocus();
    editor_->hide();
    if (teniaFoco) setFocus();
  }
}

void TEditStringGrid::ColocarEditor() {
  if (row_ < fixedRows_ || row_ >= RowCount() || col_ >= ColCount()) return;
  editor_->setGeometry(visualRect(model()->index(row_ - fixedRows_, col_)).adjusted(1, 1, -1, -1));
}

void TEditStringGrid::EliminarUltimaFila() {
  if (RowCount() - fixedRows_ <= 1) return;
  const int ultima = RowCount() - 1;
  if (row_ == ultima) FijarActual(col_, ultima - 1);
  setRowCount(rowCount() - 1);
}

int TEditStringGrid::FilasPorPagina() const {
  const int alto = verticalHeader()->defaultSectionSize();
  return qMax(1, viewport()->height() / qMax(1, alto));
}

// --- keys --------------------------------------------------------------------------------------

bool TEditStringGrid::event(QEvent *e) {
  switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ScreenChangeInternal:
      anchosTexto_.clear();
      break;
    default:
      break;
  }
  if (e->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(e);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (Options & goTabs) &&
        !(k->modifiers() & Qt::AltModifier)) {
      keyPressEvent(k);
      return true;
    }
  }
  return QTableWidget::event(e);
}

void TEditStringGrid::keyPressEvent(QKeyEvent *e) {
  int key = e->key();
  Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    mods |= Qt::ShiftModifier;
  }
  bool consumida = true;
  Proteger([&] {
    const bool sinMod = mods == Qt::NoModifier;
    const int ultima = RowCount() - 1;
    const int primeraFila = fixedRows_;
    const int primeraCol = fixedCols_;

    // Appending a row: Down on the last row, or Tab from its last tab column.
    if (sinMod && (key == Qt::Key_Down || (key == Qt::Key_Tab && col_ == LastTabColumn())) && row_ == ultima) {
      AgregarFilaAlFinal();
      return;
    }
    // Up from an empty last row removes it.
    if (sinMod && key == Qt::Key_Up && row_ == ultima && RowIsEmpty(row_)) {
      if (row_ > primeraFila && MoverA(col_, row_ - 1)) {
        EliminarUltimaFila();
      } else {
        MoverA(primeraCol, row_);
      }
      return;
    }
    // Shift+Tab goes back, over to the previous row's last tab column from the first column.
    if (key == Qt::Key_Tab && mods == Qt::ShiftModifier) {
      RetrocederUnaCelda();
      return;
    }
    // Ctrl+Delete removes the current row.
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
      EliminarFilaActual();
      return;
    }
    // The owner's acceptance governs only the string grid's own handling; the rules above are
    // the line list's and always apply.
    if (!CanGridAcceptKey(key, mods)) return;
    if (MoverConTecla(key, mods)) return;
    const QString t = e->text();
    if (t.size() == 1 && t[0].unicode() >= 32 && !(mods & (Qt::ControlModifier | Qt::AltModifier)) &&
        (Options & goEditing) && CanEditShow()) {
      // A character typed on the grid opens the editor with it.
      editor_->Actualizar();
      editor_->setText(Cells(col_, row_));
      ColocarEditor();
      editor_->show();
      editor_->setFocus();
      editor_->selectAll();
      QApplication::sendEvent(editor_, e);
      return;
    }
    consumida = false;
  });
  if (consumida) e->accept(); else e->ignore();
}

void TEditStringGrid::AgregarFilaAlFinal() {
  const int primeraCol = fixedCols_;
  SetRowCount(RowCount() + 1);
  bool acepta = true;
  QuedarseEnCelda = false;
  if (OnNewRow) OnNewRow(this, RowCount(), acepta);
  const int nueva = RowCount() - 1;
  if (acepta) {
    AddingRow = true;
    try {
      const bool llego = MoverA(col_, nueva);
      if (llego) {
        for (int c = primeraCol; c < ColCount(); ++c) SetCells(c, nueva, QString());
        InCheck = true;
        FijarActual(primeraCol, nueva);
        InCheck = false;
      } else {
        setRowCount(rowCount() - 1);
      }
    } catch (...) {
      AddingRow = false;
      InCheck = false;
      if (RowCount() - 1 == nueva && row_ != nueva) setRowCount(rowCount() - 1);
      throw;
    }
    AddingRow = false;
  } else {
    setRowCount(rowCount() - 1);
    if (!QuedarseEnCelda) MoverA(primeraCol, row_);
    QuedarseEnCelda = false;
  }
}

void TEditStringGrid::RetrocederUnaCelda() {
  const int primeraFila = fixedRows_;
  const int primeraCol = fixedCols_;
  if (col_ == primeraCol) {
    const int dejada = row_;
    if (row_ > primeraFila && MoverA(col_, row_ - 1)) {
      MoverA(LastTabColumn(), row_);
      if (dejada == RowCount() - 1 && RowCount() - primeraFila > 1 && RowIsEmpty(dejada))
        EliminarUltimaFila();
    } else {
      MoverA(primeraCol, row_);
    }
  } else {
    for (int c = col_ - 1; c > 0; --c)
      if (ColEnter(c)) {
        MoverA(c, row_);
        break;
      }
  }
}

void TEditStringGrid::EliminarFilaActual() {
  const int ultima = RowCount() - 1;
  const int primeraFila = fixedRows_;
  const int primeraCol = fixedCols_;
  if (!RowCanBeDeleted(row_)) return;
  if (RowCount() - primeraFila <= 1) {
    // The only line: it is emptied, the grid keeps one line to type on.
    for (int c = primeraCol; c < ColCount(); ++c) SetCells(c, row_, QString());
    MostrarEditor();
    return;
  }
  const int borrada = row_;
  for (int r = borrada; r < ultima; ++r)
    for (int c = primeraCol; c < ColCount(); ++c) SetCells(c, r, Cells(c, r + 1));
  for (int c = primeraCol; c < ColCount(); ++c) SetCells(c, ultima, QString());
  if (borrada == ultima && !MoverA(col_, row_ - 1)) FijarActual(col_, row_ - 1);
  setRowCount(rowCount() - 1);
  MostrarEditor();
}

bool TEditStringGrid::MoverConTecla(int key, Qt::KeyboardModifiers mods) {
  const int ultima = RowCount() - 1;
  const int primeraFila = fixedRows_;
  const int primeraCol = fixedCols_;
  switch (key) {
    case Qt::Key_Up:
      if (row_ > primeraFila) MoverA(col_, row_ - 1);
      return true;
    case Qt::Key_Down:
      if (row_ < ultima) MoverA(col_, row_ + 1);
      return true;
    case Qt::Key_PageUp:
      MoverA(col_, qMax(primeraFila, row_ - FilasPorPagina()));
      return true;
    case Qt::Key_PageDown:
      MoverA(col_, qMin(ultima, row_ + FilasPorPagina()));
      return true;
    case Qt::Key_Left:
      if (col_ > primeraCol) MoverA(col_ - 1, row_);
      return true;
    case Qt::Key_Right:
      if (col_ < ColCount() - 1) MoverA(col_ + 1, row_);
      return true;
    case Qt::Key_Home:
      MoverA(primeraCol, (mods & Qt::ControlModifier) ? primeraFila : row_);
      return true;
    case Qt::Key_End:
      MoverA(ColCount() - 1, (mods & Qt::ControlModifier) ? ultima : row_);
      return true;
    case Qt::Key_Tab: {
      if (!(Options & goTabs) || mods != Qt::NoModifier) break;
      int c = col_, r = row_;
      do {
        if (++c >= ColCount()) {
          c = primeraCol;
          if (++r >= RowCount()) r = primeraFila;
        }
      } while (!TabStops(c) && c != col_);
      MoverA(c, r);
      return true;
    }
    case Qt::Key_F2:
      MostrarEditor();
      return true;
    default:
      break;
  }
  return false;
}

void TEditStringGrid::mousePressEvent(QMouseEvent *e) {
  const QModelIndex i = indexAt(e->position().toPoint());
  if (!i.isValid()) return;
  const int c = i.column(), r = i.row() + fixedRows_;
  if (c < fixedCols_) return;
  // A cell that cannot be entered still takes the cursor to its row, in the column it had: what
  // the user does next (F6 deletes the line) is meant for the row clicked.
  Proteger([&] {
    if (!MoverA(c, r) && r != row_) MoverA(col_, r);
  });
  if (editor_->isVisible()) editor_->setFocus(); else setFocus();
}

void TEditStringGrid::mouseDoubleClickEvent(QMouseEvent *e) { mousePressEvent(e); }

void TEditStringGrid::resizeEvent(QResizeEvent *e) {
  QTableWidget::resizeEvent(e);
  AjustarElastica();
  ColocarEditor();
}

void TEditStringGrid::SetColumnaElastica(int col, int minimo) {
  elastica_ = col;
  minimoElastica_ = minimo;
  AjustarElastica();
}

void TEditStringGrid::AjustarElastica() {
  if (elastica_ < 0 || elastica_ >= ColCount()) return;
  int otras = 0;
  for (int c = 0; c < ColCount(); ++c)
    if (c != elastica_) otras += columnWidth(c);
  // The vertical bar's room is kept whether it shows or not: rows added later never push the
  // last column out of view.
  const int vista = width() - 2 * frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - 1;
  const int ancho = std::max(minimoElastica_, vista - otras);
  if (ancho == columnWidth(elastica_)) return;
  ajustando_ = true;
  setColumnWidth(elastica_, ancho);
  ajustando_ = false;
}

void TEditStringGrid::scrollContentsBy(int dx, int dy) {
  QTableWidget::scrollContentsBy(dx, dy);
  ColocarEditor();
}

// --- focus -------------------------------------------------------------------------------------

bool TEditStringGrid::Contiene(QWidget *w) const {
  return w && (w == this || w == editor_ || isAncestorOf(w));
}

void TEditStringGrid::CambioDeFoco(QWidget *antes, QWidget *ahora) {
  // A dialog that took the focus from the grid did not make it leave; the focus coming back from
  // it (or from nowhere) to another control of this window does: a window moves its focus while
  // its dialog is up, to start the next document.
  const bool dejadaDesdeFuera = enFoco_ && !Contiene(antes) && (antes == nullptr || antes->window() != window()) &&
                                ahora != nullptr && ahora->window() == window() && !Contiene(ahora);
  const bool estaba = Contiene(antes) || dejadaDesdeFuera, esta = Contiene(ahora);
  if (!estaba && esta) {
    if (enFoco_) return;  // the focus came back to the grid
    enFoco_ = true;
    Proteger([&] {
      if (!InCheck) {
        InCheck = true;
        try {
          if (OnEnter) OnEnter(this);
          ColEnter(col_);
          RowEnter(row_);
        } catch (...) {
          InCheck = false;
          throw;
        }
        InCheck = false;
      }
    });
    MostrarEditor();
    viewport()->update();
    return;
  }
  if (!estaba || esta) return;
  // Another window taking the focus (a message box, another program) is not leaving the grid.
  if (!ahora || ahora->window() != window()) return;
  // Nor is a box of the window that refused to be left taking the focus back from the grid (or
  // before the grid was even entered): the grid is left, unchecked, while that box says why.
  if (TSalidaCaja::EnCurso(this)) {
    enFoco_ = false;
    viewport()->update();
    return;
  }
  bool permitido = true;
  Proteger([&] {
    if (InCheck) return;
    InCheck = true;
    try {
      bool ok = true;
      if (OnSelectCell) OnSelectCell(this, col_, row_, ok);
      permitido = ok && ColExit(col_) && RowExit(row_);
    } catch (...) {
      InCheck = false;
      permitido = false;
      throw;
    }
    InCheck = false;
  });
  auto recuperar = [this] {
    QTimer::singleShot(0, this, [this] {
      // A box that refused to be left meanwhile keeps the focus.
      if (TSalidaCaja::EnCurso(this)) return;
      if (editor_->isVisible()) editor_->setFocus(); else setFocus();
    });
  };
  if (!permitido) {
    FijarActual(col_, row_);
    recuperar();
    return;
  }
  enFoco_ = false;
  bool sigue = true;
  Proteger([&] {
    if (OnExit) OnExit(this);
    editor_->setText(TextoDelEditor(editor_->hasFocus()));
    sigue = ColExit(col_) && RowExit(row_);
  });
  if (!sigue) {
    enFoco_ = true;
    recuperar();
  }
  viewport()->update();
}

// --- painting ----------------------------------------------------------------------------------

void TEditStringGrid::PintarCelda(QPainter *p, const QRect &r, int col, int row) {
  const bool fija = col < fixedCols_ || row < fixedRows_;
  const bool foco = enFoco_ || Contiene(QApplication::focusWidget());
  const bool actual = row == row_ && col == col_ && foco && !fija;
  const Qt::Alignment al = CellTextAlignment(col);
  const QPalette &pal = palette();
  QColor fondo = fija ? pal.color(QPalette::Button) : pal.color(QPalette::Base);
  QColor tinta = pal.color(QPalette::Text);
  if (actual) {
    fondo = pal.color(QPalette::Highlight);
    tinta = pal.color(QPalette::HighlightedText);
  }
  p->save();
  p->setClipRect(r);
  p->fillRect(r, fondo);
  p->setFont(font());
  p->setPen(tinta);
  const QString texto = TextoMostrado(col, row).left(255);
  const int margen = fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const QRect area(r.left(), r.top() + 2, r.width(), r.height() - 2);
  // A figure is never cut: in a column narrowed below it (by a drag of its title) it is drawn
  // in smaller letters, whole.
  if (!fija && ColumnaDeCifras(col)) {
    const int cabe = area.width() - margen;
    QFont letra = font();
    for (int paso = 0; paso < 40 && QFontMetrics(letra).horizontalAdvance(texto) > cabe; ++paso) {
      if (letra.pixelSize() > 6) letra.setPixelSize(letra.pixelSize() - 1);
      else if (letra.pointSizeF() > 5) letra.setPointSizeF(letra.pointSizeF() - 0.5);
      else break;
    }
    p->setFont(letra);
  }
  if (al & Qt::AlignRight)
    p->drawText(area.adjusted(0, 0, -margen, 0), Qt::AlignRight | Qt::AlignTop, texto);
  else if (al & Qt::AlignHCenter)
    p->drawText(area, Qt::AlignHCenter | Qt::AlignTop, texto);
  else
    p->drawText(area.adjusted(margen, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, texto);
  if (fija) {
    p->setPen(pal.color(QPalette::Light));
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->drawLine(r.topLeft(), r.topRight());
  } else if (actual) {
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = r;
    o.backgroundColor = fondo;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, p, this);
  }
  p->restore();
  if (!fija && OnDrawDataCell) OnDrawDataCell(this, col, row, r, texto, actual, al);
}
