#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

// The main window's menu as data: every item with its option number ("Tag"), caption, the
// checks its command makes and the way its command runs. The window (TMenuF) builds its menu
// bar, tool bar and side bar from these tables.

enum class TTipoItemMenu { Comando, SubMenu, Lista };

// How a command runs once its checks pass.
enum class TPatronComando {
  Modulo,    // a module object owned by the main window, then its run operation
  Informe,   // a report launcher (also the reprints, the designer and the format wizard)
  Utilidad,  // a job of the outside utility library
  Interno,   // carried out by the main window itself
};

struct TItemMenu {
  QString nombre;           // "mnMonedas"
  QString titulo;           // "Monedas"
  int tag = 0;              // option number of the user rights; 0 for the items without one
  TTipoItemMenu tipo = TTipoItemMenu::Comando;
  TPatronComando patron = TPatronComando::Interno;
  bool verificaMes = false;     // the working-month check runs first
  QStringList requeridos;       // items that must be enabled ("visible" = shown)
  QString trabajo;              // utility job name
  QStringList entradas;         // sub-menu entries in order; "|" is a separator
  QString atajo;                // key sequence
  QString icono;                // picture name (see iconos.h); empty for none
};

// Every item of the menu, sub-menus and lists included.
const QList<TItemMenu> &ItemsMenu();
const TItemMenu *BuscarItemMenu(const QString &nombre);

// The main menu bar: sub-menus in order, "|" a separator.
const QStringList &BarraPrincipal();
// The tool bar: item names, "|" a separator.
const QStringList &BarraHerramientas();

struct TItemLateral {
  QString grupo;    // "Fichas", "Facturación", "Compras"
  QString titulo;   // caption under the picture
  int tag;          // the side bar's own numbering
  QString item;     // the menu item whose command it runs
};
const QList<TItemLateral> &ItemsBarraLateral();
// The menu item a side-bar Tag runs; empty for a Tag not in the table.
QString ItemDeTagLateral(int tag);

// What a later module plugs into the menu. Until a command is plugged in, its item stays
// disabled: the menu never offers something that does not run.
struct TComandoMenu {
  // Module pattern: the module object is created with the main window as owner, then run;
  // a run that answers false frees the object at once.
  std::function<QObject *(QWidget *principal)> crear;
  std::function<bool(QObject *modulo)> ejecutar;
  // Any other command (reports, dialogs of other modules).
  std::function<void(QWidget *principal)> abrir;
  bool Definido() const { return (crear && ejecutar) || abrir; }
};

// What the modules plugged in (kept in the run's state, core/base/contexto.h).
struct TComandosMenu {
  QHash<QString, TComandoMenu> Comandos;
  std::function<void(const QString &, const QString &)> Visor;
};

void AsignarComandoMenu(const QString &item, const TComandoMenu &comando);
TComandoMenu ComandoMenu(const QString &item);
// For tests: forget every plugged command.
void OlvidarComandosMenu();

// Viewer of user-designed reports (reports module): path and title.
void AsignarVisorReportesUsuario(std::function<void(const QString &ruta, const QString &titulo)> visor);
std::function<void(const QString &, const QString &)> VisorReportesUsuario();
