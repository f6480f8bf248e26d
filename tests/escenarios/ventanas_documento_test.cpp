// The document windows as the main window holds them: closing one, by its button or by Esc,
// takes its frame off the desktop and out of the window list.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <iostream>

#include "app/modulos.h"
#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/menu_comandos.h"
#include "core/base/usuario.h"
#include "escenarios/auxiliares.h"
#include "escenarios/ventanas_menu.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "core/widgets/rejilla_edicion.h"
#include "support/cajas_reales.h"
#include "support/cajas_tapadas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"

namespace {

class VentanasDocumento : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->RutaReportes = dir_.filePath("Reportes");
    contexto_->RutaHistoricos = dir_.filePath("Historicos");
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    contexto_->PausaReintentoMs = 1;
    OlvidarComandosMenu();
    RegistrarModulos();
    contexto_->Usuario = &usuario_;
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    // A window system without a window manager (Xvfb) activates only what is asked to be.
    menu_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }
  void TearDown() override {
    menu_.reset();
    OlvidarComandosMenu();
    plat::SetNowForTests(QDateTime());
  }

  QWidget *AbrirVentana(const QString &item) { return AbrirVentanaDelMenu(*menu_, item); }
  void CerrarVentanas() { CerrarVentanasDelMenu(*menu_); }

  // Presses `tecla` in `caja` of the window `v`; counts in `abiertas` a menu of the main bar it
  // dropped. Answers whether the key's override stopped inside the window's frame: so taken, the
  // key is the window's (a box of it may still refuse to be left, as an empty code does).
  bool Pulsar(QWidget *v, QWidget *caja, QKeyCombination tecla, int &abiertas) {
    struct Recorrido : QObject {
      QKeyCombination tecla;
      QObject *ultimo = nullptr;
      bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(e)->keyCombination() == tecla) ultimo = o;
        return false;
      }
    } recorrido;
    recorrido.tecla = tecla;
    qApp->installEventFilter(&recorrido);
    QTest::keyClick(caja, tecla.key(), tecla.keyboardModifiers());
    qApp->removeEventFilter(&recorrido);
    if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
      if (menu_->menuBar()->actions().contains(m->menuAction())) ++abiertas;
    if (menu_->menuBar()->activeAction()) ++abiertas;
    QWidget *marco = v->parentWidget();
    auto *w = qobject_cast<QWidget *>(recorrido.ultimo);
    return w && marco && (w == marco || marco->isAncestorOf(w));
  }
  // Every menu item that opens a module's or a report's window the user may open.
  static QStringList ItemsDeVentana(TMenuF *menu) {
    QStringList items;
    for (const TItemMenu &item : ItemsMenu()) {
      if (item.tipo != TTipoItemMenu::Comando) continue;
      if (item.patron != TPatronComando::Modulo && item.patron != TPatronComando::Informe) continue;
      if (!ComandoMenu(item.nombre).Definido() || !menu->Accion(item.nombre)->isEnabled()) continue;
      items << item.nombre;
    }
    return items;
  }

  TContextoInstalado contexto_;
  QTemporaryDir tmp_;
  QDir dir_{tmp_.path()};
  tarsel_test::DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  UsuarioGerente usuario_;
  std::unique_ptr<TMenuF> menu_;
};

QPushButton *BotonCerrar(QWidget *ventana) {
  for (QPushButton *b : ventana->findChildren<QPushButton *>())
    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Cerrar")) return b;
  return nullptr;
}

TEST_F(VentanasDocumento, CerrarOEscQuitanElMarcoDeLaVentana) {
  // The source choices a return asks for when it opens are cancelled.
  QTimer cancelar;
  QObject::connect(&cancelar, &QTimer::timeout, [] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cancelar.start(10);
  struct Caso {
    const char *item;
    bool abreSinOrigen;  // false: cancelling the source leaves no window at all
  };
  const Caso casos[] = {
      {"mnFacturaVenta", true},      {"mnDevolucionVenta", true}, {"mnPresupuestoVenta", true},
      {"mnNotaEntregaVentas", true}, {"mnPlantillas", true},      {"mnFacturaCompra", true},
      {"mnOrdenDeCompra", true},     {"mnNotaEntregaCompra", true}, {"mnOperInv", true},
      {"mnDevolucionCompra", false},
  };
  QMdiArea *area = menu_->AreaMdi();
  for (const Caso &c : casos) {
    for (const bool conEsc : {false, true}) {
      SCOPED_TRACE(std::string(c.item) + (conEsc ? " Esc" : " Cerrar"));
      menu_->EjecutarItem(QString::fromLatin1(c.item));
      if (c.abreSinOrigen) {
        // The window is up once the source choices it asks for have been cancelled.
        (void)QTest::qWaitFor([&] { return !area->subWindowList().isEmpty(); }, 10000);
        ASSERT_EQ(area->subWindowList().size(), 1);
        QPointer<QWidget> ventana = area->subWindowList().first()->widget();
        ASSERT_TRUE(ventana);
        if (conEsc) {
          QWidget *foco = QApplication::focusWidget();
          QTest::keyClick(foco && ventana->isAncestorOf(foco) ? foco : ventana.data(), Qt::Key_Escape);
        } else {
          QPushButton *cerrar = BotonCerrar(ventana);
          ASSERT_TRUE(cerrar);
          cerrar->click();
        }
        (void)QTest::qWaitFor([&] { return area->subWindowList().isEmpty(); }, 10000);
      } else {
        // Nothing opens: what the item set going is done, and no window came of it.
        EXPECT_TRUE(tarsel_test::EventosAtendidos());
      }
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(area->subWindowList().isEmpty());
      for (QMdiSubWindow *s : area->subWindowList()) delete s;
    }
  }
}

// A customer that does not exist is told once; Esc then closes the invoice without telling it
// again on the way out.
TEST_F(VentanasDocumento, EscTrasClienteNoExisteCierraSinRepetirElMensaje) {
  QMdiArea *area = menu_->AreaMdi();
  menu_->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QWidget *ventana = area->subWindowList().first()->widget();
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && ventana->isAncestorOf(foco));
  // What opening told (masters still empty) is not this test's.
  const qsizetype antes = dialogos_.numbers().size();
  QTest::keyClicks(foco, QStringLiteral("ZZ"));
  QTest::keyClick(foco, Qt::Key_Tab);
  ASSERT_EQ(dialogos_.numbers().mid(antes), QList<int>{1034});
  ASSERT_EQ(QApplication::focusWidget(), foco);
  QTest::keyClick(foco, Qt::Key_Escape);
  (void)QTest::qWaitFor([&] { return area->subWindowList().isEmpty(); }, 10000);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(dialogos_.numbers().mid(antes), QList<int>{1034});
  EXPECT_TRUE(area->subWindowList().isEmpty());
}

// The window's own keys win over the menu's while it has the focus: Ctrl+F1 in the desk invoice
// is its price checker, not "Acerca de..." (both answer to it; Qt alone fires neither).
TEST_F(VentanasDocumento, UnaTeclaQueLaVentanaCompartaConElMenuEsDeLaVentana) {
  QMdiArea *area = menu_->AreaMdi();
  menu_->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QWidget *ventana = area->subWindowList().first()->widget();
  QAction *consultor = nullptr, *acerca = nullptr;
  for (QAction *a : ventana->actions())
    if (a->text() == QStringLiteral("Consultor de Precios")) consultor = a;
  for (QAction *a : menu_->findChildren<QAction *>())
    if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F1)) && !ventana->actions().contains(a)) acerca = a;
  ASSERT_TRUE(consultor);
  ASSERT_TRUE(acerca) << "the menu no longer shares the key: the test shows nothing";
  // The checker is modal and closes itself later; it is closed at once here.
  QTimer cerrar;
  QObject::connect(&cerrar, &QTimer::timeout, [] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cerrar.start(10);
  int consultado = 0, acercaDe = 0;
  QObject::connect(consultor, &QAction::triggered, [&] { ++consultado; });
  QObject::connect(acerca, &QAction::triggered, [&] { ++acercaDe; });
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && ventana->isAncestorOf(foco));
  QTest::keyClick(foco, Qt::Key_F1, Qt::ControlModifier);
  (void)QTest::qWaitFor([&] { return consultado > 0; }, 10000);
  // The key's queued work done: the main window's action, which must not follow, would have.
  EXPECT_TRUE(tarsel_test::EventosAtendidos());
  EXPECT_EQ(consultado, 1);
  EXPECT_EQ(acercaDe, 0);
}

// The window's own Alt letters win over the main window's menus while it has the focus:
// Alt+I in the invoice is "Re&imprimir", not the "Inventario" menu.
TEST_F(VentanasDocumento, LasLetrasAltDeLaVentanaGananALasDelMenu) {
  QMdiArea *area = menu_->AreaMdi();
  menu_->EjecutarItem(QStringLiteral("mnFacturaVenta"));
  QApplication::processEvents();
  ASSERT_EQ(area->subWindowList().size(), 1);
  QWidget *ventana = area->subWindowList().first()->widget();
  auto *reimprimir = ventana->findChild<QToolButton *>(QStringLiteral("ReimprimirDocumentoBtn"));
  ASSERT_TRUE(reimprimir);
  EXPECT_EQ(reimprimir->text(), "Re&imprimir");
  // Nothing to reprint yet: the button is enabled only to see that the key reaches it.
  reimprimir->setEnabled(true);
  int pulsado = 0;
  QObject::connect(reimprimir, &QToolButton::clicked, [&] { ++pulsado; });
  // The reprint itself finds nothing and opens nothing; a menu opened instead is closed.
  QTimer::singleShot(50, [] {
    if (QWidget *p = QApplication::activePopupWidget()) p->close();
  });
  QWidget *foco = QApplication::focusWidget();
  ASSERT_TRUE(foco && ventana->isAncestorOf(foco));
  QTest::keyClick(foco, Qt::Key_I, Qt::AltModifier);
  // A button's own short cut clicks it a moment later (100 ms), as a click shows.
  (void)QTest::qWaitFor([&] { return pulsado > 0; }, 10000);
  EXPECT_EQ(pulsado, 1);
}

// The keys the main window answers to by itself: its actions' and short cuts' keys, the Alt
// letters of its menus and of its own buttons.
QList<QPair<QKeySequence, QString>> TeclasDelMenu(TMenuF *menu) {
  QList<QPair<QKeySequence, QString>> teclas;
  for (QAction *a : menu->findChildren<QAction *>())
    for (const QKeySequence &k : a->shortcuts()) teclas.append({k, a->objectName()});
  for (QShortcut *s : menu->findChildren<QShortcut *>()) teclas.append({s->key(), QStringLiteral("QShortcut")});
  for (QAction *a : menu->menuBar()->actions())
    if (!QKeySequence::mnemonic(a->text()).isEmpty()) teclas.append({QKeySequence::mnemonic(a->text()), a->text()});
  for (QAbstractButton *b : menu->findChildren<QAbstractButton *>())
    if (!QKeySequence::mnemonic(b->text()).isEmpty()) teclas.append({QKeySequence::mnemonic(b->text()), b->text()});
  return teclas;
}

// One key a window claims for itself: what owns it, and whether the owner answered.
struct TeclaPropia {
  QKeySequence tecla;
  QString dueno;
  // Gets ready to watch the owner in a fresh copy of the window; answers whether it answered.
  std::function<std::function<bool()>(QWidget *ventana)> vigilar;
};

// The n-th object of `ventana` of T's own class named `nombre`: the same object in a fresh copy
// of the window.
template <class T>
T *Buscar(QWidget *ventana, const char *clase, const QString &nombre, int n) {
  int i = 0;
  for (QObject *x : ventana->findChildren<QObject *>())
    if (qstrcmp(x->metaObject()->className(), clase) == 0 && x->objectName() == nombre && i++ == n)
      return qobject_cast<T *>(x);
  return nullptr;
}

// Whether the widget got the key as its own short cut, or emitted what it emits when it does.
std::function<bool()> VigilarEvento(QObject *dueno, std::function<bool()> ademas = {}) {
  struct Filtro : QObject {
    bool visto = false;
    bool eventFilter(QObject *, QEvent *e) override {
      if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent *>(e)->isAmbiguous()) visto = true;
      return false;
    }
  };
  auto *f = new Filtro;
  f->setParent(dueno);
  dueno->installEventFilter(f);
  QPointer<Filtro> p = f;
  return [p, ademas] { return (p && p->visto) || (ademas && ademas()); };
}

QList<TeclaPropia> TeclasDeLaVentana(QWidget *ventana) {
  QList<TeclaPropia> propias;
  // The n-th object of its class and name, found again in a fresh copy of the window.
  auto indice = [ventana](QObject *o) {
    int n = 0;
    for (QObject *x : ventana->findChildren<QObject *>())
      if (x == o) break;
      else if (qstrcmp(x->metaObject()->className(), o->metaObject()->className()) == 0 &&
               x->objectName() == o->objectName())
        ++n;
    return n;
  };
  QList<QAction *> acciones = ventana->actions();
  for (QAction *a : ventana->findChildren<QAction *>())
    if (!acciones.contains(a)) acciones << a;
  for (QAction *a : acciones) {
    if (!a->isEnabled()) continue;
    const bool propia = ventana->actions().contains(a);
    const QString nombre = a->text();
    for (const QKeySequence &k : a->shortcuts())
      propias.append({k, QStringLiteral("acción ") + nombre, [nombre, propia](QWidget *v) -> std::function<bool()> {
                        QList<QAction *> todas = v->actions() + v->findChildren<QAction *>();
                        auto contador = std::make_shared<int>(0);
                        for (QAction *x : todas)
                          if (x->text() == nombre && (propia == v->actions().contains(x)))
                            QObject::connect(x, &QAction::triggered, [contador] { ++*contador; });
                        return [contador] { return *contador > 0; };
                      }});
  }
  for (QShortcut *s : ventana->findChildren<QShortcut *>()) {
    if (!s->isEnabled()) continue;
    const QString nombre = s->objectName();
    const int n = indice(s);
    const char *clase = s->metaObject()->className();
    propias.append({s->key(), QStringLiteral("atajo ") + s->key().toString(), [clase, nombre, n](QWidget *v) -> std::function<bool()> {
                      QShortcut *x = Buscar<QShortcut>(v, clase, nombre, n);
                      auto contador = std::make_shared<int>(0);
                      if (x) QObject::connect(x, &QShortcut::activated, [contador] { ++*contador; });
                      return [contador] { return *contador > 0; };
                    }});
  }
  for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>()) {
    const QKeySequence k = QKeySequence::mnemonic(b->text());
    if (k.isEmpty() || !b->isVisible() || !b->isEnabled()) continue;
    const QString nombre = b->objectName();
    const char *clase = b->metaObject()->className();
    const int n = indice(b);
    propias.append({k, QStringLiteral("botón ") + b->text(), [clase, nombre, n](QWidget *v) -> std::function<bool()> {
                      QAbstractButton *x = Buscar<QAbstractButton>(v, clase, nombre, n);
                      if (!x) return [] { return false; };
                      auto contador = std::make_shared<int>(0);
                      QObject::connect(x, &QAbstractButton::pressed, [contador] { ++*contador; });
                      QObject::connect(x, &QAbstractButton::clicked, [contador] { ++*contador; });
                      return VigilarEvento(x, [contador] { return *contador > 0; });
                    }});
  }
  for (QLabel *l : ventana->findChildren<QLabel *>()) {
    const QKeySequence k = QKeySequence::mnemonic(l->text());
    if (k.isEmpty() || !l->buddy() || !l->isVisible() || !l->buddy()->isEnabled()) continue;
    const QString nombre = l->objectName();
    const char *clase = l->metaObject()->className();
    const int n = indice(l);
    propias.append({k, QStringLiteral("rótulo ") + l->text(), [clase, nombre, n](QWidget *v) -> std::function<bool()> {
                      QLabel *x = Buscar<QLabel>(v, clase, nombre, n);
                      if (!x || !x->buddy()) return [] { return false; };
                      QPointer<QWidget> companero = x->buddy();
                      return VigilarEvento(x, [companero] {
                        QWidget *f = QApplication::focusWidget();
                        return companero && f && (f == companero || companero->isAncestorOf(f));
                      });
                    }});
  }
  for (QTabBar *t : ventana->findChildren<QTabBar *>()) {
    if (!t->isVisible()) continue;
    for (int i = 0; i < t->count(); ++i) {
      const QKeySequence k = QKeySequence::mnemonic(t->tabText(i));
      if (k.isEmpty() || !t->isTabEnabled(i)) continue;
      const QString nombre = t->objectName();
      const char *clase = t->metaObject()->className();
      const int n = indice(t);
      propias.append({k, QStringLiteral("página ") + t->tabText(i), [clase, nombre, n, i](QWidget *v) -> std::function<bool()> {
                        QTabBar *x = Buscar<QTabBar>(v, clase, nombre, n);
                        if (!x) return [] { return false; };
                        // Another page first, so that a change shows.
                        if (x->count() > 1) x->setCurrentIndex(i == 0 ? 1 : 0);
                        QPointer<QTabBar> p = x;
                        return VigilarEvento(x, [p, i] { return p && p->currentIndex() == i; });
                      }});
    }
  }
  return propias;
}

// The buttons of `ventana` not held down now. A button's own short cut holds it down and clicks
// it a moment later (100 ms), as a click shows: the key is done with once none of them is down.
QList<QPointer<QAbstractButton>> BotonesSueltos(QWidget *ventana) {
  QList<QPointer<QAbstractButton>> sueltos;
  for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
    if (!b->isDown()) sueltos << b;
  return sueltos;
}
bool NingunoAbajo(const QList<QPointer<QAbstractButton>> &botones) {
  for (const QPointer<QAbstractButton> &b : botones)
    if (b && b->isDown()) return false;
  return true;
}

// Every window the menu opens, scanned for keys it shares with the main window: while the
// window has the focus, each such key is the window's own and the main window's stays quiet.
TEST_F(VentanasDocumento, CadaTeclaQueUnaVentanaCompartaConElMenuEsDeLaVentana) {
  const QList<QPair<QKeySequence, QString>> delMenu = TeclasDelMenu(menu_.get());
  ASSERT_FALSE(delMenu.isEmpty());
  const QSet<QObject *> objetosDelMenu = [&] {
    QSet<QObject *> s;
    for (QObject *o : menu_->findChildren<QObject *>()) s.insert(o);
    return s;
  }();
  // What the main window does with one of its keys: a menu of its bar drops, or an action or
  // short cut of its own fires.
  int delMenuDisparadas = 0;
  for (QAction *a : menu_->findChildren<QAction *>())
    if (!a->shortcuts().isEmpty()) QObject::connect(a, &QAction::triggered, [&] { ++delMenuDisparadas; });
  for (QShortcut *s : menu_->findChildren<QShortcut *>())
    QObject::connect(s, &QShortcut::activated, [&] { ++delMenuDisparadas; });
  // Dialogs and menus opened on the way are closed; a menu of the main bar counts as the main
  // window answering.
  QTimer cerrar;
  QObject::connect(&cerrar, &QTimer::timeout, [&] {
    if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      if (menu_->menuBar()->actions().contains(m->menuAction())) ++delMenuDisparadas;
      m->close();
    }
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cerrar.start(10);
  auto limpiar = [&] { CerrarVentanas(); };
  auto abrir = [&](const QString &item) { return AbrirVentana(item); };
  int ventanas = 0, compartidas = 0;
  for (const QString &item : ItemsDeVentana(menu_.get())) {
    SCOPED_TRACE(item.toStdString());
    QWidget *ventana = abrir(item);
    if (!ventana) {
      // A modal window is a window of its own: the main window's keys do not reach it.
      limpiar();
      continue;
    }
    ++ventanas;
    QList<TeclaPropia> propias;
    for (const TeclaPropia &p : TeclasDeLaVentana(ventana))
      for (const auto &[k, nombre] : delMenu)
        if (p.tecla == k) {
          propias << p;
          if (qEnvironmentVariableIsSet("TARSEL_LISTAR_TECLAS"))
            std::cout << item.toStdString() << ": " << k.toString().toStdString() << " " << p.dueno.toStdString()
                      << " / " << nombre.toStdString() << "\n";
        }
    limpiar();
    for (const TeclaPropia &p : propias) {
      ++compartidas;
      SCOPED_TRACE((p.tecla.toString() + QLatin1Char(' ') + p.dueno).toStdString());
      QWidget *v = abrir(item);
      ASSERT_TRUE(v);
      const std::function<bool()> contesto = p.vigilar(v);
      QWidget *foco = QApplication::focusWidget();
      if (!foco || !v->isAncestorOf(foco)) {
        // A window that opens without the keyboard (not this test's matter) is given it.
        for (QWidget *w : v->findChildren<QWidget *>())
          if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus();
            break;
          }
        foco = QApplication::focusWidget();
      }
      if (!foco || !v->isAncestorOf(foco)) {
        ADD_FAILURE() << "the window does not take the keyboard; it has: "
                      << (foco ? foco->metaObject()->className() : "nothing") << " "
                      << (foco ? foco->objectName().toStdString() : std::string());
        limpiar();
        continue;
      }
      EXPECT_FALSE(objetosDelMenu.contains(foco));
      delMenuDisparadas = 0;
      const QList<QPointer<QAbstractButton>> sueltos = BotonesSueltos(v);
      const bool tomada = Pulsar(v, foco, p.tecla[0], delMenuDisparadas);
      (void)QTest::qWaitFor([&] { return (contesto() || tomada) && NingunoAbajo(sueltos); }, 10000);
      // The key's queued work done: the main window, which must stay quiet, would have answered.
      EXPECT_TRUE(tarsel_test::EventosAtendidos());
      EXPECT_TRUE(contesto() || tomada);
      EXPECT_EQ(delMenuDisparadas, 0);
      limpiar();
    }
  }
  EXPECT_GT(ventanas, 20);
  EXPECT_GT(compartidas, 0) << "no window shares a key with the menu: the scan shows nothing";
}

// The text of every line box of the window (its grid's cell editor included), to tell what a key
// typed into any of them.
QHash<QLineEdit *, QString> TextosDeCajas(QWidget *ventana) {
  QHash<QLineEdit *, QString> textos;
  for (QLineEdit *l : ventana->findChildren<QLineEdit *>()) textos.insert(l, l->text());
  return textos;
}

// Where a key is pressed from: the first box of the window that takes the keyboard, or its
// grid's cell editor once the grid has the keyboard. nullptr when the window has no such place
// (a grid the window sends the keyboard away from until its header is filled, say).
QWidget *Origen(QWidget *ventana, bool rejilla) {
  if (rejilla) {
    auto *g = ventana->findChild<TEditStringGrid *>();
    if (!g || !g->isVisible() || !g->isEnabled()) return nullptr;
    g->setFocus();
    QApplication::processEvents();
    QWidget *editor = g->InplaceEditor();
    // A window that sends the keyboard away from an empty grid (to the customer box, say), or
    // shows no editor on a row without a line, has the editor take it as after lines were typed:
    // its rule for entering the grid is set aside meanwhile, nothing else of it.
    if (editor && QApplication::focusWidget() != editor) {
      const auto entrada = g->OnEnter;
      g->OnEnter = nullptr;
      editor->show();
      editor->setFocus();
      QApplication::processEvents();
      g->OnEnter = entrada;
    }
    return editor && QApplication::focusWidget() == editor ? editor : nullptr;
  }
  for (QLineEdit *l : ventana->findChildren<QLineEdit *>()) {
    if (!l->isVisible() || !l->isEnabled() || l->isReadOnly() || !(l->focusPolicy() & Qt::TabFocus)) continue;
    bool enRejilla = false;
    for (QWidget *p = l->parentWidget(); p && p != ventana; p = p->parentWidget())
      enRejilla = enRejilla || qobject_cast<TEditStringGrid *>(p);
    if (enRejilla) continue;
    l->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() == l) return l;
  }
  return nullptr;
}

// Every window the menu opens, from a box and from its grid's cell editor: each Alt letter of the
// window and each key it shares with the main window is the window's (its button pressed, its
// caption's box given the keyboard, its page shown, its action run), the main window's menu stays
// shut, and the letter is typed into no box: a caption's letter changes no box's text, a button's
// adds its letter to none. No box of the window lies under another widget where it is clicked.
TEST_F(VentanasDocumento, CadaLetraAltYTeclaCompartidaDesdeUnaCajaYDesdeLaRejilla) {
  const QList<QPair<QKeySequence, QString>> delMenu = TeclasDelMenu(menu_.get());
  int abiertas = 0;
  QObject::connect(menu_->menuBar(), &QMenuBar::triggered, [&] { ++abiertas; });
  QTimer cerrar;
  QObject::connect(&cerrar, &QTimer::timeout, [&] {
    if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
      if (menu_->menuBar()->actions().contains(m->menuAction())) ++abiertas;
      m->close();
    }
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
  });
  cerrar.start(10);
  int ventanas = 0, pulsadas = 0, desdeRejilla = 0;
  for (const QString &item : ItemsDeVentana(menu_.get())) {
    SCOPED_TRACE(item.toStdString());
    QWidget *ventana = AbrirVentana(item);
    if (!ventana) {
      CerrarVentanas();
      continue;
    }
    ++ventanas;
    EXPECT_EQ(tarsel_test::CajasTapadas(ventana), QStringList{});
    // The window's Alt letters, and its keys the main window also answers to.
    QList<TeclaPropia> propias;
    for (const TeclaPropia &p : TeclasDeLaVentana(ventana)) {
      const QKeyCombination c = p.tecla[0];
      const bool letra = p.tecla.count() == 1 && c.keyboardModifiers() == Qt::AltModifier &&
                         c.key() >= Qt::Key_0 && c.key() <= Qt::Key_Z;
      bool compartida = false;
      for (const auto &[k, nombre] : delMenu) compartida = compartida || k == p.tecla;
      if (letra || compartida) propias << p;
    }
    CerrarVentanas();
    for (const bool rejilla : {false, true}) {
      for (const TeclaPropia &p : propias) {
        SCOPED_TRACE((p.tecla.toString() + QLatin1Char(' ') + p.dueno + (rejilla ? " (rejilla)" : " (caja)")).toStdString());
        QWidget *v = AbrirVentana(item);
        ASSERT_TRUE(v);
        // Watched first: watching a page shows another one, which may hide the box.
        const std::function<bool()> contesto = p.vigilar(v);
        QWidget *origen = Origen(v, rejilla);
        if (!origen) {
          // No grid that takes the keyboard before the window's header is filled; a box hidden
          // by the page the watch showed.
          CerrarVentanas();
          if (rejilla) break;
          continue;
        }
        ++pulsadas;
        desdeRejilla += rejilla;
        const QHash<QLineEdit *, QString> antes = TextosDeCajas(v);
        QHash<QLineEdit *, QPointer<QLineEdit>> vivas;
        for (QLineEdit *l : antes.keys()) vivas.insert(l, l);
        abiertas = 0;
        const QKeyCombination c = p.tecla[0];
        const QList<QPointer<QAbstractButton>> sueltos = BotonesSueltos(v);
        const bool tomada = Pulsar(v, origen, c, abiertas);
        // The key answered, and a button it pressed clicked; then its queued work done, by which
        // what must not follow (a menu of the main bar, a letter in a box) would have.
        (void)QTest::qWaitFor([&] { return (contesto() || tomada) && NingunoAbajo(sueltos); }, 10000);
        EXPECT_TRUE(tarsel_test::EventosAtendidos());
        EXPECT_TRUE(contesto() || tomada);
        EXPECT_EQ(abiertas, 0);
        const bool soloFoco = p.dueno.startsWith(QStringLiteral("rótulo")) || p.dueno.startsWith(QStringLiteral("página"));
        const QString letra = c.keyboardModifiers() == Qt::AltModifier ? QKeySequence(c.key()).toString().toLower() : QString();
        for (auto it = antes.begin(); it != antes.end(); ++it) {
          QLineEdit *l = vivas.value(it.key());
          if (!l) continue;
          SCOPED_TRACE(l->objectName().toStdString());
          if (soloFoco) {
            EXPECT_EQ(l->text().toStdString(), it.value().toStdString());
          } else if (!letra.isEmpty()) {
            EXPECT_LE(l->text().count(letra, Qt::CaseInsensitive), it.value().count(letra, Qt::CaseInsensitive))
                << l->text().toStdString();
          }
        }
        CerrarVentanas();
      }
    }
  }
  EXPECT_GT(ventanas, 20);
  EXPECT_GT(pulsadas, 100);
  EXPECT_GT(desdeRejilla, 0) << "no grid took the keyboard: the sweep shows nothing of grid editors";
  if (qEnvironmentVariableIsSet("TARSEL_LISTAR_TECLAS"))
    std::cout << ventanas << " windows, " << pulsadas << " keys, " << desdeRejilla << " from a grid\n";
}

// Every box of a window that checks what it holds when it is left, left with what it refuses:
// by Tab, and by a click in the next box of the window (or in its grid). The message box really
// opens, takes the activation and the keyboard, and is answered with Enter. Each leaving tells
// the box's message once, one box at a time, and the focus stays in the box.
TEST_F(VentanasDocumento, CadaCajaQueRehusaSalirLoDiceUnaVezYConservaElFoco) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('S1','S','INSTALACION')");
  struct Caso {
    const char *item, *caja, *texto;
    int mensaje;  // -1: no message, the box only keeps the focus
  } todos[] = {
      {"mnFacturaVenta", "EIDCliente", "ZZ", 1034},
      {"mnPresupuestoVenta", "EIDCliente", "ZZ", 1034},
      {"mnFacturaCompra", "EIDProveedor", "ZZ", 1035},
      {"mnOrdenDeCompra", "EIDProveedor", "ZZ", 1035},
      {"mnCXC", "EID", "ZZ", 1030},
      {"mnCXP", "EID", "ZZ", 1030},
      {"mnOfertasYPromociones", "EID", "ZZ", 1030},
      {"mnInvProdTer", "EID", "S1", 1099},
      // An amount box: its expression does not evaluate.
      {"mnOfertasYPromociones", "EPorcDescuento", "1/0", 0},
  };
  const QString solo = qEnvironmentVariable("TARSEL_SOLO_CASO");
  for (const Caso &c : todos) {
    if (!solo.isEmpty() && solo != QLatin1String(c.item)) continue;
    for (const bool conClic : {false, true}) {
      SCOPED_TRACE(std::string(c.item) + " " + c.caja + (conClic ? " click" : " Tab"));
      QWidget *v = AbrirVentana(QString::fromLatin1(c.item));
      ASSERT_TRUE(v);
      auto *caja = v->findChild<QLineEdit *>(QString::fromLatin1(c.caja));
      ASSERT_TRUE(caja);
      caja->setFocus();
      QApplication::processEvents();
      ASSERT_EQ(QApplication::focusWidget(), caja);
      QTest::keyClicks(caja, QString::fromLatin1(c.texto));
      // Where a click leaves it for: the next box of the window that a click gives the keyboard,
      // else the window's grid.
      QWidget *destino = nullptr;
      for (QWidget *w = caja->nextInFocusChain(); w && w != caja && !destino; w = w->nextInFocusChain()) {
        const bool esCaja = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                            qobject_cast<QAbstractSpinBox *>(w);
        if (esCaja && v->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) &&
            !qobject_cast<QComboBox *>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
          destino = w;
      }
      if (!destino)
        if (auto *g = v->findChild<TEditStringGrid *>()) destino = g->viewport();
      if (conClic && !destino) {
        CerrarVentanas();
        continue;
      }
      {
        tarsel_test::CajasReales cajas;
        if (conClic) QTest::mouseClick(destino, Qt::LeftButton, {}, QPoint(5, destino->height() / 2));
        else QTest::keyClick(caja, Qt::Key_Tab);
        // The box, answered; then the leaving's queued work done, by which a second box, which must
        // not come, would have.
        if (c.mensaje >= 0) (void)QTest::qWaitFor([&] { return !cajas.numeros().isEmpty(); }, 10000);
        EXPECT_TRUE(tarsel_test::EventosAtendidos());
        EXPECT_EQ(cajas.numeros(), c.mensaje < 0 ? QList<int>{} : QList<int>{c.mensaje});
        EXPECT_LE(cajas.MaximoAbiertas(), 1);
        QApplication::setActiveWindow(menu_.get());
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu_->isActiveWindow(); }, 5000));
        // The window system hands the focus back some time after the activation; on a loaded
        // machine well past any fixed wait.
        (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000);
        EXPECT_EQ(QApplication::focusWidget(), caja)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "-") << " "
            << (destino ? destino->objectName().toStdString() : "-");
        EXPECT_EQ(cajas.numeros().size(), c.mensaje < 0 ? 0 : 1) << "a box that came back by itself";
      }
      CerrarVentanas();
    }
  }
}

// "Cuentas por Cobrar", maximised, stands on "Pago" for a customer with nothing left to cancel,
// the focus in the operation's box. Opening "Devoluciones de Venta" from the menu (the menu
// clicked, then its item) switches to another window: that is not leaving the box, and no
// 1146 "No existen documentos a cancelar" comes over the return's load dialog.
TEST_F(VentanasDocumento, OtraVentanaAbiertaDesdeElMenuNoEsSalirDelTipoDeOperacion) {
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Nombre\", \"Denominación fiscal\", \"Tipo de precio\") "
             "VALUES ('C1', 'Cliente Uno', 'NC', '1')");
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('P1','P','TORNILLO')");
  QWidget *v = AbrirVentana(QStringLiteral("mnCXC"));
  ASSERT_TRUE(v);
  v->parentWidget()->showMaximized();
  QApplication::processEvents();
  auto *codigo = v->findChild<QLineEdit *>(QStringLiteral("EID"));
  auto *tipo = v->findChild<QComboBox *>(QStringLiteral("cbTipoOperacion"));
  ASSERT_TRUE(codigo && tipo);
  codigo->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(codigo, QStringLiteral("C1"));
  QTest::keyClick(codigo, Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), tipo);
  // "Pago", two down from the first, chosen with the keys.
  QTest::keyClick(tipo, Qt::Key_Down);
  QTest::keyClick(tipo, Qt::Key_Down);
  ASSERT_TRUE(tipo->currentText().startsWith(QStringLiteral("Pago")));
  // The return's load dialog is cancelled as it comes (a message box too: it is counted first).
  QTimer cancelar;
  int cancelados = 0;
  QObject::connect(&cancelar, &QTimer::timeout, [&cancelados] {
    auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (d && d->isVisible()) {
      d->reject();
      ++cancelados;
    }
  });
  tarsel_test::CajasReales cajas;
  QAction *accion = menu_->Accion(QStringLiteral("mnDevolucionVenta"));
  ASSERT_TRUE(accion);
  // The way a click takes to the item: the bar's menu, then each sub-menu down to the item.
  std::function<bool(QMenu *, QList<QMenu *> &)> camino = [&](QMenu *m, QList<QMenu *> &ruta) {
    ruta << m;
    if (m->actions().contains(accion)) return true;
    for (QAction *a : m->actions())
      if (a->menu() && camino(a->menu(), ruta)) return true;
    ruta.removeLast();
    return false;
  };
  QList<QMenu *> ruta;
  QAction *titulo = nullptr;
  for (QAction *a : menu_->menuBar()->actions())
    if (a->menu() && camino(a->menu(), ruta)) {
      titulo = a;
      break;
    }
  ASSERT_TRUE(titulo);
  QTest::mouseClick(menu_->menuBar(), Qt::LeftButton, {}, menu_->menuBar()->actionGeometry(titulo).center());
  for (qsizetype i = 0; i < ruta.size(); ++i) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return ruta[i]->isVisible(); }, 5000));
    if (i + 1 < ruta.size())
      QTest::mouseClick(ruta[i], Qt::LeftButton, {}, ruta[i]->actionGeometry(ruta[i + 1]->menuAction()).center());
  }
  QMenu *menu = ruta.last();
  cancelar.start(20);
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(accion).center());
  // The return's window has come and asked what to load.
  ASSERT_TRUE(QTest::qWaitFor([&cancelados] { return cancelados > 0; }, 20000));
  QApplication::processEvents();
  EXPECT_EQ(cajas.numeros(), QList<int>{});
  cancelar.stop();
  CerrarVentanas();
}

}  // namespace
