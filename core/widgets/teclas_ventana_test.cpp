// The Alt letters of a window, through the one way they are taken: a window that takes its own
// (as the maintenance and document windows do) and a plain window inside the main window's area,
// whose letters are taken only where the main window's menus mark the same letter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "core/widgets/teclas_ventana.h"
#include "support/ventana_activa.h"

namespace {

// A window with the owners of letters: buttons ("&Registrar", "&Avanzar" and "&Ayuda" sharing
// A, a hidden "&Oculto", a disabled "&Deshabilitado"), a caption "&Nombre" naming a box, a tab
// bar with the pages "&Precios" and "&Existencias", and a dialog of its own with "&Borrar".
class VentanaLetras : public QWidget {
 public:
  explicit VentanaLetras(bool propias) : propias_(propias) {
    auto *v = new QVBoxLayout(this);
    Codigo = new QLineEdit(this);
    Codigo->setObjectName("Codigo");
    v->addWidget(Codigo);
    auto *rotulo = new QLabel(QStringLiteral("&Nombre"), this);
    Nombre = new QLineEdit(this);
    Nombre->setObjectName("Nombre");
    rotulo->setBuddy(Nombre);
    v->addWidget(rotulo);
    v->addWidget(Nombre);
    Paginas = new QTabWidget(this);
    Paginas->addTab(new QWidget, QStringLiteral("&Precios"));
    Paginas->addTab(new QWidget, QStringLiteral("&Existencias"));
    v->addWidget(Paginas);
    for (const char *t : {"&Registrar", "&Avanzar", "&Ayuda", "&Oculto", "&Deshabilitado"}) {
      auto *b = new QPushButton(QString::fromUtf8(t), this);
      b->setAutoDefault(false);
      v->addWidget(b);
      Botones << b;
      QObject::connect(b, &QPushButton::clicked, [this, b] {
        Pulsados << b->text();
        // The box left for the button had the focus until then.
        FocoAlPulsar = QApplication::focusWidget();
      });
    }
    Botones[2]->setObjectName("AyudaBtn");
    Botones[3]->hide();
    Botones[4]->setEnabled(false);
    Propio = new QDialog(this);
    auto *borrar = new QPushButton(QStringLiteral("&Borrar"), Propio);
    QObject::connect(borrar, &QPushButton::clicked, [this] { Pulsados << QStringLiteral("&Borrar"); });
  }
  bool event(QEvent *e) override {
    if (propias_ && TTeclasDeVentana::TomarLetra(this, e, letra_)) return true;
    return QWidget::event(e);
  }

  QLineEdit *Codigo, *Nombre;
  QTabWidget *Paginas;
  QList<QPushButton *> Botones;
  QDialog *Propio;
  QStringList Pulsados;
  QPointer<QWidget> FocoAlPulsar;

 private:
  bool propias_;
  QPointer<QObject> letra_;
};

// The main window: its menus mark "&Archivo", "&Registros", "&Existencias" and "&Nombres".
struct Principal {
  Principal() {
    for (const char *t : {"&Archivo", "&Registros", "&Existencias", "&Nombres"}) {
      QMenu *m = ventana.menuBar()->addMenu(QString::fromUtf8(t));
      m->addAction(QStringLiteral("Algo"));
    }
    ventana.setCentralWidget(area);
    qApp->installEventFilter(teclas.get());
  }
  ~Principal() { qApp->removeEventFilter(teclas.get()); }
  QMainWindow ventana;
  QMdiArea *area = new QMdiArea;
  std::unique_ptr<TTeclasDeVentana> teclas = std::make_unique<TTeclasDeVentana>();
};

struct Caso {
  const char *que;
  Qt::Key tecla;
  Qt::KeyboardModifiers modificadores;
  // What the letter did, and what it must have done.
  QStringList pulsados;
  const char *foco;  // object name of the box with the keyboard afterwards
  int pagina;
};

// Esc closes whatever menu a letter dropped, so that the next case starts clean.
void CerrarMenus(QMainWindow *principal) {
  for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  if (principal && principal->menuBar()->activeAction()) principal->menuBar()->setActiveAction(nullptr);
}

void Probar(bool propias, bool enArea) {
  const Caso casos[] = {
      {"a button", Qt::Key_R, Qt::AltModifier, {"&Registrar"}, nullptr, 0},
      {"a button, Shift held", Qt::Key_R, Qt::AltModifier | Qt::ShiftModifier, {"&Registrar"}, nullptr, 0},
      {"help goes last", Qt::Key_A, Qt::AltModifier, {"&Avanzar"}, nullptr, 0},
      {"a caption gives its box the keyboard", Qt::Key_N, Qt::AltModifier, {}, "Nombre", 0},
      {"a page", Qt::Key_E, Qt::AltModifier, {}, "Codigo", 1},
      {"a hidden button", Qt::Key_O, Qt::AltModifier, {}, "Codigo", 0},
      {"a disabled button", Qt::Key_D, Qt::AltModifier, {}, "Codigo", 0},
      {"a button of a dialog of the window", Qt::Key_B, Qt::AltModifier, {}, "Codigo", 0},
      {"Ctrl held", Qt::Key_R, Qt::AltModifier | Qt::ControlModifier, {}, "Codigo", 0},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(std::string(c.que) + (propias ? ", own letters" : "") + (enArea ? ", in the main window" : ""));
    std::unique_ptr<Principal> principal;
    auto *v = new VentanaLetras(propias);
    std::unique_ptr<QWidget> suelta;
    if (enArea) {
      principal = std::make_unique<Principal>();
      principal->area->addSubWindow(v)->show();
      ASSERT_TRUE(tarsel_test::ActivarVentana(&principal->ventana));
    } else {
      suelta.reset(v);
      ASSERT_TRUE(tarsel_test::ActivarVentana(v));
    }
    v->Codigo->setFocus();
    v->Codigo->setText(QStringLiteral("X"));
    QApplication::processEvents();
    int menus = 0;
    if (principal)
      QObject::connect(principal->ventana.menuBar(), &QMenuBar::hovered, [&menus] { ++menus; });
    QTest::keyClick(v->Codigo, c.tecla, c.modificadores);
    // What a letter does comes through the window system (a button's press, a box given the
    // keyboard, a page turned): waited for until it holds, then whatever the key left queued.
    // (What never comes is told by the checks below.)
    static_cast<void>(QTest::qWaitFor(
        [&] {
          QWidget *foco = QApplication::focusWidget();
          return v->Pulsados == c.pulsados && v->Paginas->currentIndex() == c.pagina &&
                 (!c.foco || (foco && foco->objectName() == QLatin1String(c.foco)));
        },
        tarsel_test::kPlazoVentanaMs));
    QApplication::processEvents();
    const bool menuAbierto = principal && (QApplication::activePopupWidget() || principal->ventana.menuBar()->activeAction());
    CerrarMenus(principal ? &principal->ventana : nullptr);
    EXPECT_EQ(v->Pulsados, c.pulsados);
    // A letter taken is typed nowhere.
    const bool tomada = !c.pulsados.isEmpty() || c.pagina || QByteArray(c.foco) == "Nombre";
    if (tomada) {
      EXPECT_EQ(v->Codigo->text(), "X");
      EXPECT_TRUE(v->Nombre->text().isEmpty());
    }
    if (!c.pulsados.isEmpty()) {
      // The button took the keyboard before it was pressed: the box left has taken its value.
      EXPECT_NE(v->FocoAlPulsar.data(), v->Codigo);
    } else if (c.foco) {
      ASSERT_TRUE(QApplication::focusWidget());
      EXPECT_EQ(QApplication::focusWidget()->objectName(), c.foco);
    }
    EXPECT_EQ(v->Paginas->currentIndex(), c.pagina);
    // A letter the window answers to never opens the main window's menu.
    if (tomada) {
      EXPECT_FALSE(menuAbierto);
    }
  }
}

TEST(TeclasVentana, LasLetrasDeUnaVentanaQueTomaLasSuyas) { Probar(true, false); }
TEST(TeclasVentana, LasLetrasDeUnaVentanaPropiaDentroDeLaPrincipal) { Probar(true, true); }
TEST(TeclasVentana, LasLetrasDeUnaVentanaDentroDeLaPrincipalQueSusMenusTambienMarcan) { Probar(false, true); }

}  // namespace
