#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <functional>
#include <vector>

class TEditStringGrid;

enum TEditStyle { esEllipsis = 0, esDropDown = 1, esCalendar = 2, esSimple = 3 };

// The settings of one grid column: its editor and its drop-down entries.
class TEGColumn : public QObject {
  Q_OBJECT

 public:
  explicit TEGColumn(QObject *owner = nullptr) : QObject(owner) {}
  QStringList PickList;
  int DropDownRows = 7;
  int ButtonWidth = 16;
  QPixmap Glyph;  // kept with the column; the editor does not draw it
  TEditStyle EditStyle = esSimple;
  // Kept with the column; the grid does not fire it.
  std::function<void(QObject *Sender, QString &Str, bool &Accept)> OnButtonClick;
};

// The drop-down list of the in-place editor: it floats above the window without taking the
// focus, and finds the first entry that begins with what is typed (the typed text starts
// again after two seconds without a key).
class TPopupListbox : public QListWidget {
  Q_OBJECT

 public:
  explicit TPopupListbox(QWidget *owner);
  void TeclaBusqueda(QKeyEvent *e);
  QString TextoBusqueda;     // at most 32 characters
  qint64 UltimaTecla = -1;   // milliseconds on Reloj() of the last typed character
  std::function<qint64()> Reloj;

 signals:
  void Soltado(bool tomarValor);

 protected:
  void mouseReleaseEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  QElapsedTimer reloj_;
};

// The grid's in-place editor: a line edit over the current cell, with the column's button
// (ellipsis or drop-down arrow) at its right.
class TEGInplaceEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TEGInplaceEdit(TEditStringGrid *grid);
  TEditStyle EditStyle() const;
  int ButtonWidth() const;
  bool ListVisible() const { return listVisible_; }
  TPopupListbox *Lista() const { return lista_; }
  void DropDown();
  void CloseUp(bool aceptar);
  void Actualizar();  // style, limit and button area after the current column changed

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;

 private:
  QRect AreaBoton() const;
  void PasarAlGrid(QKeyEvent *e);
  // A character a plain key types into the box (no standard key of the platform, no Ctrl or
  // Alt), which the box takes as the line edit would.
  bool CaracterEscrito(const QKeyEvent *e);
  TEditStringGrid *grid_;
  QHash<int, bool> caracteres_;  // key with modifiers: none of the standard keys
  QHash<int, bool> atajos_;      // key with modifiers: the line edit takes it before the short cuts
  TPopupListbox *lista_ = nullptr;
  bool listVisible_ = false;
  bool siguiendo_ = false;
  bool presionado_ = false;
};

// The text grid on which document lines are typed. Row and column numbers count the fixed
// ones, as the owners address them (row 0 is the title row when FixedRows is 1); the title row
// stays in view while the lines scroll. The owner keeps the meaning of the columns; the grid
// holds texts and asks the owner, through its events, whether each cell may be entered and
// left, whether a row may be appended or removed and how a column is aligned.
class TEditStringGrid : public QTableWidget {
  Q_OBJECT

 public:
  explicit TEditStringGrid(QWidget *parent = nullptr);
  ~TEditStringGrid() override;

  // Options of the string grid the owners use.
  enum Opcion {
    goEditing = 1,
    goTabs = 2,
    goAlwaysShowEditor = 4,
    goRowSelect = 8,
  };
  int Options = goEditing | goTabs | goAlwaysShowEditor;

  // Sizes and cells.
  int RowCount() const;
  void SetRowCount(int n);
  int ColCount() const { return columnCount(); }
  void SetColCount(int n);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int n);  // 0 or 1
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int n);
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString &texto);
  // While it lives, the cells written in its row (a line's figures) tell the view once, of the
  // whole row, as it ends; they hold their texts, and widen their columns, as they are written.
  class TFilaDeUnaVez {
   public:
    TFilaDeUnaVez(TEditStringGrid &grid, int fila);
    ~TFilaDeUnaVez();
    TFilaDeUnaVez(const TFilaDeUnaVez &) = delete;
    TFilaDeUnaVez &operator=(const TFilaDeUnaVez &) = delete;

   private:
    TEditStringGrid &grid_;
    int fila_;
    int filaAntes_;
    bool pendienteAntes_;
  };
  bool TabStops(int col) const;
  void SetTabStops(int col, bool b);
  int ColWidths(int col) const { return columnWidth(col); }
  void SetColWidths(int col, int ancho);
  // The width column `col` needs to show `texto` whole in the grid's font: in a cell, a "0" of
  // margin either side and the grid's line; in its editor, the button of a column that has one
  // beside it as well.
  int AnchoParaTexto(int col, const QString &texto) const;
  // What a cell shows: in a right-aligned column (an amount's) or one of figures a figure as the windows write it,
  // "1234567.89", with its thousands separators, as the money boxes show it; any other text as
  // it stands. Such a column is kept as wide as the widest text it shows needs (AnchoParaTexto),
  // never narrower than the width its owner gave it, so that no figure loses a digit.
  QString TextoMostrado(int col, int row);
  // What the editor shows of the current cell: as the cell holds it while it is typed into
  // (`tecleando`), else as the cell is shown.
  QString TextoDelEditor(bool tecleando);
  // The column (a description) that takes the room the others leave in the grid's view, and
  // gives it back as an amount column widens for its figures, never narrower than `minimo`.
  void SetColumnaElastica(int col, int minimo);
  // A column of figures that stands at the left (a quantity): shown and widened as an amount's.
  void SetColumnaDeCifras(int col);
  // Whether the column shows figures: right-aligned or marked so.
  bool ColumnaDeCifras(int col);
  int ColumnaElastica() const { return elastica_; }
  int Row() const { return row_; }
  int Col() const { return col_; }
  // Moving the cursor goes through the cell-change check, as a user's move does.
  void SetRow(int r);
  void SetCol(int c);
  int Tag = 0;

  // Columns.
  QList<TEGColumn *> Columns;
  void AddColumn(TEditStyle estilo);
  TEGColumn *ColumnAt(int indice) const;
  QString EditorText() const;
  TEGInplaceEdit *InplaceEditor() const { return editor_; }
  bool AddingRow = false;
  // Set by OnNewRow when it refuses because the cell being left refused what was typed in it:
  // the cursor then stays in that cell rather than going back to the first column.
  bool QuedarseEnCelda = false;
  bool InCheck = false;

  // Events (all optional).
  std::function<void(TEditStringGrid *, int ACol, bool &CanEnter)> OnColEnter;
  std::function<void(TEditStringGrid *, int ACol, bool &CanExit)> OnColExit;
  std::function<void(TEditStringGrid *, int ARow, bool &CanEnter)> OnRowEnter;
  std::function<void(TEditStringGrid *, int ARow, bool &CanExit)> OnRowExit;
  std::function<void(TEditStringGrid *, int ARow, bool &IsEmpty)> OnGetRowIsEmpty;
  std::function<void(TEditStringGrid *, int ACol, Qt::Alignment &Alignment)> OnGetTextAlignment;
  std::function<void(TEditStringGrid *, int ACol, int &Limit)> OnGetEditLimit;
  std::function<void(TEditStringGrid *, int ACol, QChar Key, bool &CanAccept)> OnCanEditAcceptKey;
  std::function<void(TEditStringGrid *, int ACol, int Key, Qt::KeyboardModifiers Shift, bool &CanAccept)>
      OnCanGridAcceptKey;
  std::function<void(TEditStringGrid *, int ACol, bool &CanModify)> OnCanEditModify;
  std::function<void(TEditStringGrid *, int ACol, bool &CanShow)> OnCanEditShow;
  std::function<void(TEditStringGrid *, int ARow, bool &CanDelete)> OnCanDeleteRow;
  std::function<void(TEditStringGrid *)> OnEditButtonClick;
  // Asked as a drop-down list opens: its entries for the row as it stands now (the column's
  // PickList until changed). A list with no entry does not open.
  std::function<void(TEditStringGrid *, int ACol, int ARow, QStringList &Lista)> OnGetPickList;
  std::function<void(TEditStringGrid *, int NewRow, bool &AcceptNewRow)> OnNewRow;
  std::function<void(TEditStringGrid *, int ARow, int ACol, QString &Value, bool &Valid)> ValidCell;
  std::function<void(TEditStringGrid *, int ACol, int ARow, const QRect &Rect, const QString &Text,
                     bool Focused, Qt::Alignment Alignment)>
      OnDrawDataCell;
  std::function<void(TEditStringGrid *)> OnColumnSized;
  // The string grid's own events.
  std::function<void(TEditStringGrid *, int ACol, int ARow, bool &CanSelect)> OnSelectCell;
  std::function<void(TEditStringGrid *, int ACol, int ARow, const QString &Value)> OnSetEditText;
  std::function<void(TEditStringGrid *)> OnEnter;
  std::function<void(TEditStringGrid *)> OnExit;

  // The grid's queries; each answers what its event leaves (see the events above).
  virtual bool ColEnter(int ACol);
  virtual bool ColExit(int ACol);
  virtual bool RowEnter(int ARow);
  virtual bool RowExit(int ARow);
  virtual bool RowIsEmpty(int ARow);
  virtual Qt::Alignment CellTextAlignment(int ACol);
  virtual bool RowCanBeDeleted(int ARow);
  virtual bool CellIsValid();
  virtual void EditButtonClick();
  int LastTabColumn() const;

  // The cell-change check for a move to (c, r).
  virtual bool SelectCell(int c, int r);
  bool CanEditShow();
  bool CanEditAcceptKey(QChar k);
  bool CanEditModify();
  int GetEditLimit();
  bool CanGridAcceptKey(int key, Qt::KeyboardModifiers mods);
  // Paints one cell; called by the grid's item painter.
  void PintarCelda(QPainter *p, const QRect &r, int col, int row);

  // Moves the cursor through the check; answers whether it got there.
  bool MoverA(int c, int r);
  // The focus to the control that follows the grid in its window's Tab order, as a Tab from the
  // grid's last cell would take it: never back to the window's first box, wherever the editor
  // stands in the focus chain.
  void SalirAlSiguienteControl();
  // Texts in the editor go to the cell as they are typed.
  void TextoEditado(const QString &t);
  void MostrarEditor();

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class TEGInplaceEdit;
  void CambioDeFoco(QWidget *antes, QWidget *ahora);
  bool Contiene(QWidget *w) const;
  void ColocarEditor();
  void FijarActual(int c, int r);
  void EliminarUltimaFila();
  // The line list's keys: Down or Tab past the last row appends one, Shift+Tab goes back a cell
  // (to the previous row from the first column), Ctrl+Delete removes the current row.
  void AgregarFilaAlFinal();
  void RetrocederUnaCelda();
  void EliminarFilaActual();
  // The grid's own moves for a key; false when the key moves nothing.
  bool MoverConTecla(int key, Qt::KeyboardModifiers mods);
  int FilasPorPagina() const;
  int AnchoDeCifras(int col);
  void AjustarColumna(int col);
  void AjustarElastica();

  std::vector<int> anchosDados_;  // the widths the owner (or the user's drag) gave the columns
  bool ajustando_ = false;
  int elastica_ = -1;
  int minimoElastica_ = 0;
  mutable QHash<QString, int> anchosTexto_;  // a text's width in a cell (AnchoParaTexto), in the grid's letters
  int filaDeUnaVez_ = -1;       // the row a TFilaDeUnaVez writes
  bool avisoPendiente_ = false;  // a cell of it changed: the view is to be told

  int fixedRows_ = 1;
  int fixedCols_ = 1;
  int row_ = 1;
  int col_ = 1;
  std::vector<bool> tabStops_;
  std::vector<bool> cifras_;  // columns of figures whatever their alignment
  QStringList titulos_;
  TEGInplaceEdit *editor_ = nullptr;
  bool enFoco_ = false;
};
