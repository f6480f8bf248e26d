#include "core/widgets/rejilla_edicion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QPainter>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// A line grid as the document windows set it up: a fixed title row and a fixed first column,
// two columns to type on; a row is empty when both are.
struct Hoja {
  QWidget w;
  TEditStringGrid *g;
  QLineEdit *otro;
  QStringList eventos;

  Hoja() {
    auto *l = new QVBoxLayout(&w);
    otro = new QLineEdit(&w);
    g = new TEditStringGrid(&w);
    l->addWidget(otro);
    l->addWidget(g);
    g->SetColCount(3);
    g->SetRowCount(2);
    for (int c = 0; c < 3; ++c) g->AddColumn(esSimple);
    g->SetCells(1, 0, "Código");
    g->SetCells(2, 0, "Cantidad");
    g->OnGetRowIsEmpty = [](TEditStringGrid *s, int r, bool &vacia) {
      vacia = s->Cells(1, r).isEmpty() && s->Cells(2, r).isEmpty();
    };
    w.resize(400, 300);
    w.show();
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    g->setFocus();
    QApplication::processEvents();
  }
  QWidget *Foco() const { return QApplication::focusWidget(); }
  void Tecla(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(Foco(), k, m);
    QApplication::processEvents();
  }
  void Escribir(const QString &t) { QTest::keyClicks(Foco(), t); }
  void Registrar() {
    g->OnColEnter = [this](TEditStringGrid *, int c, bool &) { eventos << QString("ColEnter %1").arg(c); };
    g->OnColExit = [this](TEditStringGrid *, int c, bool &) { eventos << QString("ColExit %1").arg(c); };
    g->OnRowEnter = [this](TEditStringGrid *, int r, bool &) { eventos << QString("RowEnter %1").arg(r); };
    g->OnRowExit = [this](TEditStringGrid *, int r, bool &) { eventos << QString("RowExit %1").arg(r); };
    g->OnSelectCell = [this](TEditStringGrid *, int c, int r, bool &) {
      eventos << QString("SelectCell %1,%2").arg(c).arg(r);
    };
  }
};

TEST(EditGrid, EscribirTabularAgregarYQuitarFilas) {
  Hoja h;
  EXPECT_EQ(h.Foco(), h.g->InplaceEditor());
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Col(), 1);
  h.Escribir("A01");
  h.Tecla(Qt::Key_Tab);
  EXPECT_EQ(h.g->Cells(1, 1), "A01");
  EXPECT_EQ(h.g->Col(), 2);
  h.Escribir("5");
  // Tab from the last tab column of the last row appends a row.
  h.Tecla(Qt::Key_Tab);
  EXPECT_EQ(h.g->Cells(2, 1), "5");
  EXPECT_EQ(h.g->RowCount(), 3);
  EXPECT_EQ(h.g->Row(), 2);
  EXPECT_EQ(h.g->Col(), 1);
  // Up from the empty last row removes it.
  h.Tecla(Qt::Key_Up);
  EXPECT_EQ(h.g->RowCount(), 2);
  EXPECT_EQ(h.g->Row(), 1);
  // Down on the last row appends one; typing there keeps it when going up.
  h.Tecla(Qt::Key_Down);
  EXPECT_EQ(h.g->RowCount(), 3);
  EXPECT_EQ(h.g->Row(), 2);
  h.Escribir("B02");
  h.Tecla(Qt::Key_Up);
  EXPECT_EQ(h.g->RowCount(), 3);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Cells(1, 2), "B02");
}

TEST(EditGrid, EnterAvanzaComoTab) {
  Hoja h;
  h.Escribir("X");
  h.Tecla(Qt::Key_Return);
  EXPECT_EQ(h.g->Col(), 2);
  EXPECT_EQ(h.g->Cells(1, 1), "X");
}

TEST(EditGrid, FilaNuevaRechazada) {
  Hoja h;
  h.g->OnNewRow = [](TEditStringGrid *, int nueva, bool &acepta) {
    EXPECT_EQ(nueva, 3);
    acepta = false;
  };
  h.Tecla(Qt::Key_Right);  // stays in the editor: the column does not change
  h.g->SetCol(2);
  h.Tecla(Qt::Key_Down);
  EXPECT_EQ(h.g->RowCount(), 2);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Col(), 1);
}

TEST(EditGrid, SalidaDeFilaRechazadaQuitaLaFilaAgregada) {
  Hoja h;
  h.g->OnRowExit = [](TEditStringGrid *, int, bool &ok) { ok = false; };
  h.Tecla(Qt::Key_Down);
  EXPECT_EQ(h.g->RowCount(), 2);
  EXPECT_EQ(h.g->Row(), 1);
}

// A click on a cell that cannot be entered (a loaded line's code) still makes its row current,
// in the column the cursor had: F6 then deletes the row clicked, not the one left.
TEST(EditGrid, UnClicEnUnaCeldaVedadaHaceActualSuFila) {
  Hoja h;
  h.g->SetRowCount(4);
  for (int r = 1; r < 4; ++r) {
    h.g->SetCells(1, r, QString("P%1").arg(r));
    h.g->SetCells(2, r, "1");
  }
  h.g->SetCol(2);
  h.g->OnColEnter = [](TEditStringGrid *, int c, bool &ok) { ok = c != 1; };
  const QRect celda = h.g->visualRect(h.g->model()->index(2 - 1, 1));
  QTest::mouseClick(h.g->viewport(), Qt::LeftButton, Qt::NoModifier, celda.center());
  QApplication::processEvents();
  EXPECT_EQ(h.g->Row(), 2);
  EXPECT_EQ(h.g->Col(), 2);
  // A row that cannot be left keeps the cursor where it is.
  h.g->OnRowExit = [](TEditStringGrid *, int, bool &ok) { ok = false; };
  const QRect otra = h.g->visualRect(h.g->model()->index(3 - 1, 1));
  QTest::mouseClick(h.g->viewport(), Qt::LeftButton, Qt::NoModifier, otra.center());
  QApplication::processEvents();
  EXPECT_EQ(h.g->Row(), 2);
}

TEST(EditGrid, OrdenDeLosEventosAlCambiarDeCelda) {
  Hoja h;
  h.Registrar();
  h.Tecla(Qt::Key_Tab);
  EXPECT_EQ(h.eventos, (QStringList{"SelectCell 2,1", "ColExit 1", "RowExit 1", "ColEnter 2", "RowEnter 1"}));
  // A refusal stops the check at once.
  h.eventos.clear();
  h.g->OnColExit = [&](TEditStringGrid *, int c, bool &ok) {
    h.eventos << QString("ColExit %1").arg(c);
    ok = false;
  };
  h.Tecla(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(h.g->Col(), 2);
  EXPECT_EQ(h.eventos.last(), "ColExit 2");
  EXPECT_FALSE(h.eventos.contains("RowExit 1"));
}

TEST(EditGrid, LaAceptacionDeTeclasDelDuenoNoDetieneLasReglasDeLineas) {
  // An owner that refuses every key to the string grid's own handling still gets rows
  // appended and removed by the line rules.
  Hoja h;
  QList<int> ofrecidas;
  h.g->OnCanGridAcceptKey = [&](TEditStringGrid *, int, int k, Qt::KeyboardModifiers, bool &ok) {
    ofrecidas << k;
    ok = false;
  };
  h.Tecla(Qt::Key_Down);  // last row: appends
  EXPECT_EQ(h.g->RowCount(), 3);
  EXPECT_EQ(h.g->Row(), 2);
  h.Tecla(Qt::Key_Up);  // empty last row: removed
  EXPECT_EQ(h.g->RowCount(), 2);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_TRUE(ofrecidas.isEmpty());
  h.g->SetRowCount(4);
  h.Tecla(Qt::Key_Down);  // not the last row: the grid's own move, refused
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(ofrecidas, QList<int>({Qt::Key_Down}));
}

TEST(EditGrid, ShiftTabEnLaPrimeraColumnaDeLaPrimeraFila) {
  Hoja h;
  h.Tecla(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Col(), 1);
  // From the second row it goes to the previous row's last tab column and drops the empty row.
  h.g->SetCells(1, 1, "A");
  h.Tecla(Qt::Key_Down);
  ASSERT_EQ(h.g->RowCount(), 3);
  h.Tecla(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Col(), 2);
  EXPECT_EQ(h.g->RowCount(), 2);
}

TEST(EditGrid, CtrlSuprSoloDesdeLaRejilla) {
  Hoja h;
  h.g->SetRowCount(4);
  for (int r = 1; r < 4; ++r) h.g->SetCells(1, r, QString("L%1").arg(r));
  // In the editor Ctrl+Delete removes nothing.
  h.Tecla(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(h.g->RowCount(), 4);
  // With the editor hidden the grid has the focus and removes the row.
  h.g->OnCanEditShow = [](TEditStringGrid *, int, bool &ok) { ok = false; };
  h.g->SetRow(2);
  EXPECT_EQ(h.Foco(), h.g);
  h.Tecla(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(h.g->RowCount(), 3);
  EXPECT_EQ(h.g->Cells(1, 2), "L3");
  EXPECT_EQ(h.g->Row(), 2);
  // On the last row the cursor goes up first.
  h.g->SetRow(2);
  h.Tecla(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(h.g->RowCount(), 2);
  EXPECT_EQ(h.g->Row(), 1);
  EXPECT_EQ(h.g->Cells(1, 1), "L1");
  // A refused deletion is still consumed.
  h.g->OnCanDeleteRow = [](TEditStringGrid *, int, bool &ok) { ok = false; };
  h.Tecla(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(h.g->RowCount(), 2);
}

TEST(EditGrid, BotonEllipsisConF11YF12) {
  Hoja h;
  h.g->ColumnAt(1)->EditStyle = esEllipsis;
  h.g->SetCol(2);
  h.g->SetCol(1);
  QList<int> tags;
  h.g->OnEditButtonClick = [&](TEditStringGrid *s) { tags << s->Tag; };
  h.Tecla(Qt::Key_F12);
  h.Tecla(Qt::Key_F11);
  EXPECT_EQ(tags, (QList<int>{123, 122}));
  h.g->SetCol(2);
  h.Tecla(Qt::Key_F12);  // a plain column has no button
  EXPECT_EQ(tags.size(), 2);
}

TEST(EditGrid, PuntosDelBotonEllipsis) {
  // The middle square sits half the button width less one pixel right of and below the
  // button's top left corner (2 pixels below the editor's top), whatever the row's height.
  Hoja h;
  h.g->verticalHeader()->setDefaultSectionSize(40);
  h.g->ColumnAt(1)->EditStyle = esEllipsis;
  h.g->SetCol(2);
  h.g->SetCol(1);
  TEGInplaceEdit *ed = h.g->InplaceEditor();
  ASSERT_TRUE(ed->hasFocus());
  const QImage img = ed->grab().toImage();
  const int dpr = int(ed->devicePixelRatioF());
  const int bw = h.g->ColumnAt(1)->ButtonWidth;
  int arriba = -1;
  for (int y = 0; y < img.height() && arriba < 0; ++y)
    for (int x = (ed->width() - bw) * dpr; x < img.width(); ++x)
      if (img.pixelColor(x, y) == Qt::black) {
        arriba = y / dpr;
        break;
      }
  EXPECT_EQ(arriba, 2 + bw / 2 - 1);
}

TEST(EditGrid, ListaDesplegableYBusquedaPorTeclas) {
  Hoja h;
  TEGColumn *c = h.g->ColumnAt(2);
  c->EditStyle = esDropDown;
  c->PickList = {"Caja", "Abono", "Abril", "Cobro"};
  h.g->SetCol(2);
  TEGInplaceEdit *ed = h.g->InplaceEditor();
  h.Tecla(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(ed->ListVisible());
  qint64 ahora = 0;
  ed->Lista()->Reloj = [&] { return ahora; };
  h.Escribir("ab");
  EXPECT_EQ(ed->Lista()->currentItem()->text(), "Abono");
  h.Escribir("r");
  EXPECT_EQ(ed->Lista()->currentItem()->text(), "Abril");
  ahora += 2500;  // more than two seconds later the search starts again
  h.Escribir("c");
  EXPECT_EQ(ed->Lista()->TextoBusqueda, "c");
  EXPECT_EQ(ed->Lista()->currentItem()->text(), "Caja");
  h.Tecla(Qt::Key_Return);
  EXPECT_FALSE(ed->ListVisible());
  EXPECT_EQ(h.g->Cells(2, 1), "Caja");
  EXPECT_EQ(h.g->Col(), 2);  // Enter closing the list does not move on
  // Closed with Alt+Up while nothing is selected: the text is emptied.
  c->PickList = {"Uno"};
  h.g->SetCells(2, 1, "otro");
  h.Tecla(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(ed->ListVisible());
  h.Tecla(Qt::Key_Up, Qt::AltModifier);
  EXPECT_FALSE(ed->ListVisible());
  EXPECT_EQ(h.g->Cells(2, 1), "");
}

// A drop-down list with nothing to offer does not open (an empty pop-up only hides the cells
// below it); the owner, asked as it opens, gives the entries of the row as it is then.
TEST(EditGrid, UnaListaSinEntradasNoSeAbre) {
  Hoja h;
  TEGColumn *c = h.g->ColumnAt(2);
  c->EditStyle = esDropDown;
  h.g->SetCol(2);
  TEGInplaceEdit *ed = h.g->InplaceEditor();
  h.Tecla(Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(ed->ListVisible());
  EXPECT_TRUE(ed->Lista() == nullptr || !ed->Lista()->isVisible());
  QStringList filas;
  h.g->OnGetPickList = [&](TEditStringGrid *, int col, int fila, QStringList &lista) {
    filas << QString("%1,%2").arg(col).arg(fila);
    lista = {"1-CAJA"};
  };
  h.Tecla(Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(ed->ListVisible());
  EXPECT_EQ(filas, QStringList{"2,1"});
  EXPECT_EQ(ed->Lista()->count(), 1);
}

TEST(EditGrid, ConsultasDelDuenoYValidacion) {
  Hoja h;
  h.g->OnCanEditAcceptKey = [](TEditStringGrid *, int, QChar k, bool &ok) { ok = k.isDigit(); };
  h.g->OnGetEditLimit = [](TEditStringGrid *, int, int &limite) { limite = 3; };
  h.g->SetCol(2);
  h.Escribir("1a2b345");
  EXPECT_EQ(h.g->Cells(2, 1), "123");
  h.g->ValidCell = [](TEditStringGrid *, int r, int c, QString &v, bool &ok) {
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);
    v = v.left(2);
    ok = false;
  };
  EXPECT_FALSE(h.g->CellIsValid());
  EXPECT_EQ(h.g->EditorText(), "12");
  EXPECT_EQ(h.g->Cells(2, 1), "12");
  h.g->AddingRow = true;
  EXPECT_TRUE(h.g->CellIsValid());
  h.g->AddingRow = false;
  h.g->OnGetTextAlignment = [](TEditStringGrid *, int, Qt::Alignment &a) { a = Qt::AlignHCenter; };
  h.g->grab();
  EXPECT_EQ(h.g->ColumnAt(7), nullptr);
}

TEST(EditGrid, SalirDeLaRejillaRechazadoRetieneElFoco) {
  Hoja h;
  bool deja = false;
  h.g->OnRowExit = [&](TEditStringGrid *, int, bool &ok) { ok = deja; };
  h.otro->setFocus();
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_TRUE(h.g->isAncestorOf(h.Foco()) || h.Foco() == h.g);
  deja = true;
  int salidas = 0;
  h.g->OnExit = [&](TEditStringGrid *) { ++salidas; };
  h.otro->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(h.Foco(), h.otro);
  EXPECT_EQ(salidas, 1);
}

// A dialog opened from the grid does not make it leave; when the window then puts its focus
// elsewhere (the next document's first box), the grid has been left, and going back is entering.
TEST(EditGrid, LaVentanaQueMueveElFocoMientrasSuDialogoEstaAbiertoSaleDeLaRejilla) {
  Hoja h;
  int entradas = 0, salidas = 0;
  h.g->OnEnter = [&](TEditStringGrid *) { ++entradas; };
  h.g->OnExit = [&](TEditStringGrid *) { ++salidas; };
  QDialog d(&h.w);
  auto *caja = new QLineEdit(&d);
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  caja->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(salidas, 0);
  h.otro->setFocus();
  d.close();
  QApplication::setActiveWindow(&h.w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&h.w));
  QApplication::processEvents();
  ASSERT_EQ(h.Foco(), h.otro);
  EXPECT_EQ(salidas, 1);
  h.g->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(entradas, 1);
}

}  // namespace

namespace {

// Where the ink of a painted cell lies, left to right.
QPair<int, int> Tinta(TEditStringGrid &g, int col, Qt::Alignment a) {
  g.OnGetTextAlignment = [a](TEditStringGrid *, int, Qt::Alignment &al) { al = a; };
  QImage img(200, 24, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    g.PintarCelda(&p, QRect(0, 0, 200, 24), col, 1);
  }
  int izq = 200, der = -1;
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 24; ++y)
      if (qGray(img.pixel(x, y)) < 128) {
        izq = qMin(izq, x);
        der = qMax(der, x);
      }
  return {izq, der};
}

TEST(EditGrid, AlineacionAlPintar) {
  TEditStringGrid g;
  g.SetCells(1, 1, "12345");
  const int margen = g.fontMetrics().horizontalAdvance('0');
  const auto centro = Tinta(g, 1, Qt::AlignHCenter);
  EXPECT_NEAR((centro.first + centro.second) / 2.0, 100, 3);
  const auto derecha = Tinta(g, 1, Qt::AlignRight);
  EXPECT_NEAR(derecha.second, 200 - margen, 3);
  const auto izquierda = Tinta(g, 1, Qt::AlignLeft);
  EXPECT_NEAR(izquierda.first, margen, 3);
}

}  // namespace

namespace {

// The figures a document's amount cells show, from about a million up to a total of lines at
// the largest amount with their tax, negative too.
const char *const kCifras[][2] = {{"1234567.89", "1,234,567.89"},
                                  {"86419752.30", "86,419,752.30"},
                                  {"333333333333.33", "333,333,333,333.33"},
                                  {"999999999999.99", "999,999,999,999.99"},
                                  {"-1159999999999.99", "-1,159,999,999,999.99"}};

// An amount column as the document windows give it, 67 pixels wide (the desk's "Sub-Total"), in
// the grid's letters and in the till's bold 12 pixels: each figure shows whole, with its
// thousands separators, and its column holds it with the grid's margin (a "0" either side and
// its line), measured in the grid's own font; its ink starts past the margin. A small figure
// gives the column back its width.
TEST(EditGrid, UnaCifraSeMuestraEnteraConSusSeparadores) {
  for (const bool negrita : {false, true}) {
    Hoja h;
    if (negrita) {
      QFont letra = h.g->font();
      letra.setBold(true);
      letra.setPixelSize(12);
      h.g->setFont(letra);
    }
    h.g->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
      a = c == 2 ? Qt::AlignRight : Qt::AlignLeft;
    };
    h.g->SetColWidths(2, 67);
    const QFontMetrics m(h.g->font());
    for (const auto &c : kCifras) {
      SCOPED_TRACE(c[0]);
      h.g->SetCells(2, 1, QString::fromLatin1(c[0]));
      const QString mostrado = h.g->TextoMostrado(2, 1);
      EXPECT_EQ(mostrado, QString::fromLatin1(c[1]));
      EXPECT_GE(h.g->ColWidths(2), 2 * m.horizontalAdvance(QLatin1Char('0')) + m.horizontalAdvance(mostrado) + 1);
      const int ancho = h.g->ColWidths(2);
      QImage img(ancho + 40, 24, QImage::Format_RGB32);
      img.fill(Qt::white);
      {
        QPainter p(&img);
        h.g->PintarCelda(&p, QRect(20, 0, ancho, 24), 2, 1);
      }
      // The first digit's ink is there: the painter clips the cell, so a text cut on the left
      // starts at its edge.
      int izq = img.width();
      for (int x = 20; x < 20 + ancho; ++x)
        for (int y = 0; y < 24; ++y)
          if (qGray(img.pixel(x, y)) < 128) izq = std::min(izq, x);
      EXPECT_GE(izq, 20 + m.horizontalAdvance(QLatin1Char('0')) / 2);
    }
    // A code in a left-aligned column stays as typed.
    h.g->SetCells(1, 1, "1234567.89");
    EXPECT_EQ(h.g->TextoMostrado(1, 1), "1234567.89");
    h.g->SetCells(2, 1, "5.00");
    EXPECT_EQ(h.g->ColWidths(2), 67);
  }
}

// A figure written again once the grid's letters have grown (a till's larger font) is measured
// in the new letters: its column widens to hold it whole, as it did in the old ones.
TEST(EditGrid, UnaCifraEnLetrasMayoresEnsanchaSuColumna) {
  Hoja h;
  h.g->SetRowCount(3);
  h.g->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == 2 ? Qt::AlignRight : Qt::AlignLeft;
  };
  h.g->SetColWidths(2, 20);
  h.g->SetCells(2, 1, "1234567.89");
  const int antes = h.g->ColWidths(2);
  QFont letra = h.g->font();
  letra.setPixelSize(3 * QFontMetrics(letra).height());
  h.g->setFont(letra);
  h.g->SetCells(2, 2, "1234567.89");
  const QFontMetrics m(letra);
  EXPECT_GT(h.g->ColWidths(2), antes);
  EXPECT_GE(h.g->ColWidths(2), 2 * m.horizontalAdvance(QLatin1Char('0')) + m.horizontalAdvance("1,234,567.89") + 1);
}

// Whether a key is the box's before any short cut of the window takes it (the short cut
// override): the grid's editor answers each key as a line edit does, the second time as the
// first, and a read-only editor takes none of the keys that would change its text.
TEST(EditGrid, ElEditorTomaLasTeclasQueUnaLineaDeTextoToma) {
  Hoja h;
  auto *editor = h.g->InplaceEditor();
  ASSERT_EQ(h.Foco(), editor);
  QLineEdit referencia;
  const auto toma = [](QWidget *w, const QKeyCombination &k) {
    QKeyEvent e(QEvent::ShortcutOverride, k.key(), k.keyboardModifiers());
    e.ignore();
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
  };
  const QList<QKeyCombination> teclas = {
      Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F2, Qt::Key_F9, Qt::Key_Up, Qt::Key_Home, Qt::Key_Delete,
      Qt::Key_Left, Qt::ShiftModifier | Qt::Key_Home, Qt::ControlModifier | Qt::Key_C, Qt::ControlModifier | Qt::Key_V,
      Qt::ControlModifier | Qt::Key_X, Qt::ControlModifier | Qt::Key_Z, Qt::ControlModifier | Qt::Key_A,
      Qt::AltModifier | Qt::Key_D, Qt::KeypadModifier | Qt::Key_Enter};
  for (const bool soloLectura : {false, true}) {
    editor->setReadOnly(soloLectura);
    referencia.setReadOnly(soloLectura);
    for (const QKeyCombination &k : teclas) {
      SCOPED_TRACE(QKeySequence(k).toString().toStdString() + (soloLectura ? " solo lectura" : ""));
      const bool esperado = toma(&referencia, k);
      EXPECT_EQ(toma(editor, k), esperado);
      EXPECT_EQ(toma(editor, k), esperado);
    }
  }
  // What the table holds: Return is nobody's in a line edit, a copy is the box's even read-only,
  // a paste only while it can be typed into.
  EXPECT_FALSE(toma(&referencia, Qt::Key_Return));
  EXPECT_TRUE(toma(&referencia, Qt::ControlModifier | Qt::Key_C));
  EXPECT_FALSE(toma(&referencia, Qt::ControlModifier | Qt::Key_V));
  referencia.setReadOnly(false);
  EXPECT_TRUE(toma(&referencia, Qt::ControlModifier | Qt::Key_V));
}

// Writing a cell tells the view once, whether the cell held a text already or not; an empty
// text into an empty cell tells it nothing.
TEST(EditGrid, EscribirUnaCeldaAvisaALaVistaUnaVez) {
  Hoja h;
  struct Caso {
    const char *antes;
    const char *texto;
    int avisos;
  };
  for (const Caso &c : {Caso{nullptr, "A01", 1}, Caso{"A01", "B02", 1}, Caso{"A01", "A01", 0}, Caso{nullptr, "", 0},
                        Caso{"A01", "", 1}}) {
    SCOPED_TRACE(std::string(c.antes ? c.antes : "(sin celda)") + " -> " + c.texto);
    delete h.g->takeItem(0, 2);
    if (c.antes) h.g->SetCells(2, 1, c.antes);
    QSignalSpy avisos(h.g->model(), &QAbstractItemModel::dataChanged);
    h.g->SetCells(2, 1, c.texto);
    EXPECT_EQ(avisos.count(), c.avisos);
    EXPECT_EQ(h.g->Cells(2, 1), c.texto);
  }
}

// A column sized to its contents by its owner grows with a longer text in its cells, and the
// other columns' cells leave it as it is.
TEST(EditGrid, UnaColumnaSegunSuContenidoCreceConSusCeldas) {
  Hoja h;
  h.g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  QApplication::processEvents();
  const int antes = h.g->ColWidths(2);
  h.g->SetCells(1, 1, "UN CODIGO MUY LARGO QUE NO ES DE ESTA COLUMNA");
  QApplication::processEvents();
  EXPECT_EQ(h.g->ColWidths(2), antes);
  const QString largo = QStringLiteral("UNA CANTIDAD ESCRITA MUY LARGA");
  h.g->SetCells(2, 1, largo);
  QApplication::processEvents();
  EXPECT_GE(h.g->ColWidths(2), QFontMetrics(h.g->font()).horizontalAdvance(largo));
}

// What is typed is the cell's at every key (its owner is told of each), while the view is not
// told of the cell its editor covers; leaving the cell, the view is told where to paint it.
TEST(EditGrid, LoTecleadoEsDeLaCeldaSinAvisarALaVistaDeCadaTecla) {
  Hoja h;
  QStringList vistos;
  h.g->OnSetEditText = [&](TEditStringGrid *, int c, int r, const QString &t) {
    vistos << QString("%1,%2 %3").arg(c).arg(r).arg(t);
  };
  QSignalSpy avisos(h.g->model(), &QAbstractItemModel::dataChanged);
  const QString codigo = QStringLiteral("A01");
  for (int i = 0; i < codigo.size(); ++i) {
    QTest::keyClick(h.Foco(), codigo.at(i).toLatin1());
    EXPECT_EQ(h.g->Cells(1, 1), codigo.left(i + 1));
  }
  EXPECT_EQ(vistos, QStringList({"1,1 A", "1,1 A0", "1,1 A01"}));
  EXPECT_EQ(avisos.count(), 0);
  QWidget *vista = h.g->viewport();
  QRegion pintado;
  struct Pintura : QObject {
    QRegion *region;
    explicit Pintura(QRegion *r) : region(r) {}
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::Paint) *region += static_cast<QPaintEvent *>(e)->region();
      return false;
    }
  } pintura(&pintado);
  vista->installEventFilter(&pintura);
  h.Tecla(Qt::Key_Tab);
  QApplication::processEvents();
  vista->removeEventFilter(&pintura);
  EXPECT_EQ(h.g->Col(), 2);
  EXPECT_EQ(h.g->Cells(1, 1), codigo);
  EXPECT_TRUE(pintado.contains(h.g->visualRect(h.g->model()->index(0, 1))));
}

// The editor takes on each cell its column's limit and its button's room, moving across
// columns and down the same one.
TEST(EditGrid, ElEditorTomaElLimiteYElBotonDeCadaColumna) {
  Hoja h;
  h.g->SetRowCount(3);
  h.g->ColumnAt(1)->EditStyle = esEllipsis;
  h.g->OnGetEditLimit = [](TEditStringGrid *, int c, int &limite) { limite = c == 1 ? 5 : 0; };
  auto *editor = h.g->InplaceEditor();
  const int boton = h.g->ColumnAt(1)->ButtonWidth + 2;
  struct Paso {
    int col, fila, limite;
  };
  // The other column without a button, then with one as wide: its limit changes alone.
  for (const TEditStyle estilo : {esSimple, esDropDown}) {
    h.g->ColumnAt(2)->EditStyle = estilo;
    for (const Paso &p : {Paso{1, 2, 5}, Paso{2, 2, 32767}, Paso{2, 1, 32767}, Paso{1, 1, 5}, Paso{1, 2, 5},
                          Paso{2, 2, 32767}, Paso{2, 1, 32767}}) {
      SCOPED_TRACE(QString("%1,%2 %3").arg(p.col).arg(p.fila).arg(estilo).toStdString());
      ASSERT_TRUE(h.g->MoverA(p.col, p.fila));
      EXPECT_EQ(editor->maxLength(), p.limite);
      EXPECT_EQ(editor->textMargins(), QMargins(0, 0, p.col == 1 || estilo != esSimple ? boton : 0, 0));
    }
  }
  h.g->MoverA(1, 1);
  h.Escribir("ABCDEFG");
  EXPECT_EQ(h.g->Cells(1, 1), "ABCDE");
}

// The style's measure of the titles, counted.
class EstiloQueCuentaTitulos : public QProxyStyle {
 public:
  int titulos = 0;
  QSize sizeFromContents(ContentsType t, const QStyleOption *o, const QSize &s, const QWidget *w) const override {
    if (t == CT_HeaderSection) ++const_cast<EstiloQueCuentaTitulos *>(this)->titulos;
    return QProxyStyle::sizeFromContents(t, o, s, w);
  }
};

// A figure that widens its column, and the row added after it, measure no title again: the
// titles' row keeps its height. A new title, or new letters, are measured.
TEST(EditGrid, LosTitulosSeMidenDeNuevoSoloSiCambianOCambianSusLetras) {
  Hoja h;
  h.g->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == 2 ? Qt::AlignRight : Qt::AlignLeft;
  };
  h.g->SetColWidths(2, 30);
  EstiloQueCuentaTitulos estilo;
  QHeaderView *titulos = h.g->horizontalHeader();
  titulos->setStyle(&estilo);
  const int alto = titulos->sizeHint().height();
  QApplication::processEvents();
  for (int fila = 1; fila <= 3; ++fila) {
    SCOPED_TRACE(fila);
    estilo.titulos = 0;
    h.g->SetCells(2, fila, QString::number(fila) + QStringLiteral("23456789.00"));
    h.g->SetRowCount(fila + 2);
    h.g->MoverA(1, fila + 1);
    QApplication::processEvents();
    EXPECT_EQ(estilo.titulos, 0);
    EXPECT_EQ(titulos->sizeHint().height(), alto);
  }
  // A title of two lines is taller.
  h.g->SetCells(2, 0, QStringLiteral("Cantidad\nvendida"));
  EXPECT_GT(titulos->sizeHint().height(), alto);
  EXPECT_GT(estilo.titulos, 0);
  h.g->SetCells(2, 0, QStringLiteral("Cantidad"));
  EXPECT_EQ(titulos->sizeHint().height(), alto);
  // The grid's letters three times as tall.
  QFont letra = h.g->font();
  letra.setPixelSize(3 * QFontMetrics(letra).height());
  h.g->setFont(letra);
  QApplication::processEvents();
  EXPECT_GE(titulos->sizeHint().height(), QFontMetrics(letra).height());
  titulos->setStyle(nullptr);
}

// The cells of one row written in one go (a line's figures) tell the view once, of the whole
// row, when they are all written; each holds its text, and a wider figure widens its column
// at once.
TEST(EditGrid, LasCeldasDeUnaFilaEscritasDeUnaVezAvisanUnaVez) {
  Hoja h;
  h.g->OnGetTextAlignment = [](TEditStringGrid *, int c, Qt::Alignment &a) {
    a = c == 2 ? Qt::AlignRight : Qt::AlignLeft;
  };
  h.g->SetColWidths(2, 30);
  QSignalSpy avisos(h.g->model(), &QAbstractItemModel::dataChanged);
  {
    const TEditStringGrid::TFilaDeUnaVez fila(*h.g, 1);
    h.g->SetCells(0, 1, "*");
    h.g->SetCells(1, 1, "A01");
    h.g->SetCells(2, 1, "1234567.89");
    EXPECT_EQ(h.g->Cells(1, 1), "A01");
    EXPECT_GT(h.g->ColWidths(2), 30);
    EXPECT_EQ(avisos.count(), 0);
  }
  ASSERT_EQ(avisos.count(), 1);
  const auto desde = avisos.at(0).at(0).value<QModelIndex>(), hasta = avisos.at(0).at(1).value<QModelIndex>();
  EXPECT_EQ(desde, h.g->model()->index(0, 0));
  EXPECT_EQ(hasta, h.g->model()->index(0, 2));
  EXPECT_EQ(h.g->Cells(0, 1), "*");
  EXPECT_EQ(h.g->Cells(2, 1), "1234567.89");
  // Nothing written, nothing told.
  { const TEditStringGrid::TFilaDeUnaVez nada(*h.g, 1); }
  EXPECT_EQ(avisos.count(), 1);
}

}  // namespace
