#pragma once
// The window base of every document: the header boxes, the item grid bound to the document's
// lines, the totals panel and the buttons beside them, and the function keys as actions. A
// document window derives from it, places its own boxes in the panels and binds the grid:
//
//   class TMiVentana : public TVentanaDocumento {
//    public:
//     explicit TMiVentana(TMiDocumento *doc) : doc_(doc) {
//       ECliente = new QLineEdit;
//       AgregarCampo(QStringLiteral("Cliente"), ECliente, 0, 0);
//       EnlazarLineas({QStringLiteral("Código"), QStringLiteral("Cantidad")},
//                     [this] { return doc_->Lineas.size(); },
//                     [this](int linea, int col) { return ...text of doc_->Lineas[linea]... });
//       AgregarTotal(QStringLiteral("Total"), QStringLiteral("Total"));
//       AgregarAccion(QStringLiteral("Registrar · F9"), Qt::Key_F9, [this] { Registrar(); });
//     }
//     void Registrar() {
//       if (Intentar([this] { doc_->Grabar(); })) { MostrarTotales(*doc_); EscribirLineas(); }
//     }
//   };
//
// The grid's row 0 holds the titles and row f shows line f - 1 (FilaDeLinea / LineaDeFila):
// the document's lines are lines only. Column 0 is the narrow fixed column; the titles and
// cells are the columns 1 to n.
#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/widgets/rejilla_edicion.h"

class ETarsel;
class QAction;
class QBoxLayout;
class QGridLayout;
class QLabel;
class TDocumento;
class TEditStringGrid;

class TVentanaDocumento : public QWidget {
  Q_OBJECT

 public:
  explicit TVentanaDocumento(QWidget *parent = nullptr);
  ~TVentanaDocumento() override;

  // The parts, top to bottom: whatever the window puts above the header (Superior), the header
  // boxes, the grid, the totals; the buttons stand on the right.
  QBoxLayout *Superior;
  QWidget *PanelEncabezado;
  QGridLayout *Encabezado;
  TEditStringGrid *Rejilla;
  QWidget *PanelTotales;
  QBoxLayout *Totales;
  QBoxLayout *Botones;

  // A caption and its box in the header's grid; the caption's "&" letter leads to the box.
  QLabel *AgregarCampo(const QString &etiqueta, QWidget *caja, int fila, int columna, int ancho = 1);

  // A column of the grid: its title, its width in pixels, its editor, the characters it takes
  // (0: whatever is typed), whether Tab stops in it, and whether it holds figures: to the right
  // (prices, discounts, tax, totals) or to the left (a quantity), with their separators, and
  // never narrower than its widest one.
  enum class TCifras { No, Izquierda, Derecha };
  struct TColumna {
    QString titulo;
    int ancho;
    TEditStyle estilo = esSimple;
    int limite = 0;
    bool tabulable = true;
    TCifras cifras = TCifras::No;
  };
  // The grid's columns 1..n; column 0 is the row mark's, narrow and centred.
  void DefinirColumnas(const QList<TColumna> &columnas);
  // A quantity, a price or an amount as a document's grid shows it (the grid adds the
  // separators of a figure column).
  static QString Cifra(double x);

  // The grid shows `cantidad()` lines, cell (line, column 1..n) by `celda`.
  void EnlazarLineas(const QStringList &titulos, std::function<int()> cantidad,
                     std::function<QString(int linea, int columna)> celda);
  // Rewrites the titles and the rows from the lines (at least one empty row under the titles).
  void EscribirLineas();
  static int FilaDeLinea(int linea) { return linea + 1; }
  static int LineaDeFila(int fila) { return fila - 1; }

  // A total shown under the grid, by name; MostrarTotales fills "Neto", "Impuesto" and "Total"
  // from the document when the window has them.
  QLabel *AgregarTotal(const QString &nombre, const QString &etiqueta);
  void MostrarTotal(const QString &nombre, double monto);
  QLabel *Total(const QString &nombre) const { return totales_.value(nombre); }
  void MostrarTotales(const TDocumento &documento);

  // The window is never narrower than `ancho`, nor than its boxes and buttons need to show whole
  // (a total box its widest figure): the layout's own minimum takes over where it is wider.
  void AnchoMinimo(int ancho);

  // A function key of the window: pressing `tecla` anywhere in it runs `accion`. Disabling the
  // action disables the key.
  QAction *AgregarAccion(const QString &texto, const QKeySequence &tecla, std::function<void()> accion);

  // Runs `releer` (under the guard) whenever the focus comes into the window from outside it:
  // what another window may have changed meanwhile, as the counter's next number in the title.
  void AlVolver(std::function<void()> releer);

  // Runs `operacion`; an ETarsel it raises is shown and the answer is false.
  bool Intentar(const std::function<void()> &operacion);

  // Closes the window; in the main window's document area its frame goes with it (the frame
  // asks the window first, so a window that refuses to close keeps its frame). Esc does the same.
  void Cerrar();

 protected:
  // The closing rules of every document window: never while a save or a print runs
  // (`Ocupada`), and a window that holds lines (`ConLineas`) asks 1144 first, opened on "No":
  // only "Sí" closes.
  virtual bool Ocupada() const { return false; }
  virtual bool ConLineas() const { return false; }
  void closeEvent(QCloseEvent *e) override;
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  // What the window shows for an error the document raised (override to move the focus first).
  virtual void MostrarErrorDocumento(const ETarsel &error);

 private:
  QPointer<QObject> letra_;
  std::function<int()> cantidad_;
  std::function<QString(int, int)> celda_;
  QStringList titulos_;
  QHash<QString, QLabel *> totales_;
};
