#pragma once
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>

#include "core/base/usuario.h"

class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolBox;
class QToolButton;

// The program's main window: the menu bar, the tool bar and the side bar from which every
// module, document and report opens, and the frame their windows open in. What each item
// runs is in menu_comandos.h; the window keeps which items the user may use, the previous-
// month consultation, the configuration reload and the bar layout kept in "control.ini".
class TMenuF : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMenuF(QWidget *parent = nullptr);
  ~TMenuF() override;

  void ActualizarTitulo();
  void CargarReportesUsuario();
  // The click of a menu item (also the tool bar's buttons and the side bar's items).
  void EjecutarItem(const QString &nombre);
  // A side-bar item by its own Tag.
  void MenuBarItemClick(int tagLateral);
  void mnConsultarMesesAnterioresClick();
  void mnPropiedadesClick();

  bool ConsultandoMesAnterior() const { return consultando_; }
  QMdiArea *AreaMdi() const { return mdi_; }
  // The item's action (a sub-menu's menu action); null for an unknown name.
  QAction *Accion(const QString &nombre) const;
  QMenu *SubMenu(const QString &nombre) const;
  // Enabled in its own right (user rights, consultation mode, command available).
  bool ItemHabilitado(const QString &nombre) const;
  // Enabled, shown, and reachable from the menu bar through enabled sub-menus.
  bool ItemAlcanzable(const QString &nombre) const;
  // The tool bar's button and the side bar's item for a menu item (null when it has none).
  QAction *BotonHerramientas(const QString &nombre) const;
  QToolButton *BotonLateral(const QString &nombre) const;
  // Names in "Lista de Reportes nuevos.." and the captions of "Lista de Ventanas abiertas".
  QStringList ReportesUsuario() const;
  QList<QAction *> EntradasVentanas();

  void GuardarDisposicion();
  void CargarDisposicion();

  // Seams for tests: the month chooser, the printer set-up and the help viewer.
  std::function<QString()> SeleccionarMes;
  std::function<void()> ConfigurarImpresoras;
  std::function<void(int contexto)> AbrirAyuda;  // a help context of core/widgets/ayuda.h

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  void CrearMenus();
  QMenu *CrearSubMenu(const QString &nombre, QWidget *padre);
  void CrearBarraHerramientas();
  void CrearBarraLateral();
  void CrearBarraEstado();
  void AplicarDerechos();
  void AplicarEstado();
  bool ComandoDisponible(const QString &nombre) const;
  bool VerificarRequeridos(const QString &nombre) const;
  void EjecutarComando(const QString &nombre);
  void LlenarVentanas();
  void ComandoUtilidad(const QString &nombre, const QString &trabajo);
  void ComandoUsuarios();
  bool HayVentanasAbiertas() const;

  QMdiArea *mdi_ = nullptr;
  QToolBar *barraHerramientas_ = nullptr;
  QDockWidget *barraLateral_ = nullptr;
  QToolBox *grupos_ = nullptr;
  QLabel *panelEstado_ = nullptr;
  QLabel *panelEstado2_ = nullptr;
  QHash<QString, QAction *> acciones_;        // commands, lists' anchors and sub-menus
  QHash<QString, QMenu *> menus_;
  QHash<QString, QStringList> padres_;        // item -> sub-menus holding it
  QHash<QString, QAction *> botones_;          // tool-bar buttons
  QHash<QString, QToolButton *> laterales_;    // side-bar items
  QList<QAction *> entradasReportes_;
  QList<QAction *> entradasVentanas_;
  QSet<QString> denegados_;
  QHash<QString, bool> listasActivas_;
  bool consultando_ = false;
  bool ajustado_ = false;
};

// The main window of the run (kept in the run's state); null before it is created and in the
// point-of-sale-only run.
TMenuF *MenuPrincipal();
