/*
 * Moves the stock of five warehouses between the Existencias structure and the cells of a grid.
 * The caller sets the public fields, calls MostrarExistencias to fill the cells and runs the
 * dialog; LeerExistencias copies them back when it closes. SoloLectura picks the mode: when false
 * each figure must be a number not below zero, when true the cells are locked and Cerrar compares
 * their sums with the expected totals. F4 and F9 pressed in the grid or its cell editor are sent
 * to keyPressEvent by the event filter.
 */
#include "masters/ventanas/existencias_deposito.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/numeros.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "masters/productos.h"

namespace {
// The values are the grid's column numbers and follow the order of the headings. The first two are
// the fixed columns, so typing starts at cCantidad.
enum { cNumero = 0, cNombre, cCantidad, cUnidades, cUbicacion };

bool Numero(const QString &texto, double &valor) {
  // "," and "." both type the decimal point, as in every numeric box.
  return TextoANumero(QString(texto.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')), valor);
}

// An opening stock is a count: a negative one would leave the warehouse owing goods.
bool Existencia(const QString &texto, double &valor) { return Numero(texto, valor) && valor >= 0; }
}  // namespace

TFDeposito::TFDeposito(QWidget *owner) : QDialog(owner) {
  setWindowTitle(QString::fromUtf8("Depositos, Existencias y Ubicación."));
  Grid = new TEditStringGrid(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->SetColCount(5);
  // Row 0 holds the headings, so warehouse n is on row n while its figures are at index n - 1 of
  // the arrays in Existencias.
  Grid->SetRowCount(6);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(2);
  const QStringList titulos{QStringLiteral(" # "), QStringLiteral("Nombre"), QStringLiteral("Cantidad"),
                            QStringLiteral("Unidades"), QString::fromUtf8("Ubicación")};
  for (int c = 0; c < titulos.size(); ++c) Grid->SetCells(c, 0, titulos[c]);
  for (int n = 1; n <= 5; ++n) {
    // Warehouse 3 is shown as "03", but its name is read from the DefDep section under the plain
    // key 3.
    Grid->SetCells(cNumero, n, QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    Grid->SetCells(cNombre, n, LeerIni(Contexto().ArchivoControl(), QStringLiteral("DefDep"), QString::number(n)));
  }
  Grid->SetColWidths(cNumero, 32);
  Grid->SetColWidths(cNombre, 150);
  Grid->SetColWidths(cCantidad, 90);
  Grid->SetColWidths(cUnidades, 90);
  Grid->SetColWidths(cUbicacion, 100);
  // The five rows match the five entries that the loops below read and write, so the user may
  // neither add nor delete one.
  Grid->OnNewRow = [](TEditStringGrid *, int, bool &aceptar) { aceptar = false; };
  Grid->OnCanDeleteRow = [](TEditStringGrid *, int, bool &borrar) { borrar = false; };
  Grid->OnCanEditModify = [this](TEditStringGrid *, int, bool &puede) { puede = !SoloLectura; };
  Grid->OnGetEditLimit = [](TEditStringGrid *, int, int &limite) { limite = 10; };
  Grid->OnGetTextAlignment = [](TEditStringGrid *, int col, Qt::Alignment &a) {
    a = col == cCantidad || col == cUnidades ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
  };
  // A quantity that is not a number cannot be left; a number is shown with two decimals.
  Grid->ValidCell = [](TEditStringGrid *, int, int col, QString &valor, bool &valido) {
    // A location is free text: returning here leaves valido as the caller set it.
    if (col != cCantidad && col != cUnidades) return;
    double x = 0;
    valido = Existencia(valor, x);
    if (valido) valor = FormatearMonto(x);
  };
  // Every way out of a cell (Enter, Tab, arrows, a click) goes through the check above.
  Grid->OnSelectCell = [this](TEditStringGrid *g, int, int, bool &puede) {
    // The cell tested is the grid's current one, which is being left, and not the one named by the
    // two arguments ignored here.
    const int col = g->Col(), fila = g->Row();
    if (SoloLectura || fila < 1 || (col != cCantidad && col != cUnidades)) return;
    QString valor = g->Cells(col, fila);
    g->ValidCell(g, fila, col, valor, puede);
    // ValidCell has rewritten the text by now, so a typed 10 is put back in the cell as 10.00.
    if (puede) g->SetCells(col, fila, valor);
    // Refused: the text stays selected, to be typed over.
    else g->InplaceEditor()->selectAll();
  };

  CerrarBtn = new QPushButton(QString::fromUtf8("Cerrar · F9"), this);
  CerrarBtn->setObjectName(QStringLiteral("CerrarBtn"));
  SerialesBtn = new QPushButton(QString::fromUtf8("&Seriales · F4"), this);
  SerialesBtn->setObjectName(QStringLiteral("SerialesBtn"));
  // Buttons in a QDialog are auto-default, and Enter typed in the grid could then press one of
  // them.
  for (QPushButton *b : {CerrarBtn, SerialesBtn}) b->setAutoDefault(false);
  connect(CerrarBtn, &QPushButton::clicked, this, &TFDeposito::Cerrar);
  connect(SerialesBtn, &QPushButton::clicked, this, &TFDeposito::SerialesBtnClick);
  // The dialog's keys work while a cell is being typed too.
  Grid->installEventFilter(this);
  Grid->InplaceEditor()->installEventFilter(this);

  auto *v = new QVBoxLayout(this);
  v->addWidget(Grid);
  auto *botones = new QHBoxLayout;
  botones->addWidget(SerialesBtn);
  botones->addStretch();
  botones->addWidget(CerrarBtn);
  v->addLayout(botones);
  resize(520, 260);
}

// Call it after Producto and Existencias are set: it fills the cells and decides whether the
// serials can be opened.
void TFDeposito::MostrarExistencias() {
  for (int k = 0; k < 5; ++k) {
    Grid->SetCells(cCantidad, k + 1, FormatearMonto(Existencias.Cantidad[k]));
    Grid->SetCells(cUnidades, k + 1, FormatearMonto(Existencias.Unidades[k]));
    Grid->SetCells(cUbicacion, k + 1, Existencias.Ubicacion[k]);
  }
  SerialesBtn->setEnabled(Producto && Producto->Serial);
}

// Copies cell by cell, so at a refused cell the ones before it are already in Existencias.
bool TFDeposito::LeerExistencias() {
  for (int k = 0; k < 5; ++k) {
    for (int col : {cCantidad, cUnidades}) {
      double x = 0;
      if (!Numero(Grid->Cells(col, k + 1), x)) {
        Grid->SetRow(k + 1);
        Grid->SetCol(col);
        MostrarError(QStringLiteral("'%1' no es un valor numérico válido").arg(Grid->Cells(col, k + 1)));
        return false;
      }
      // Only typed figures are refused below zero. In a locked grid the user could not correct a
      // negative stock, so it is read as it stands.
      if (x < 0 && !SoloLectura) {
        Grid->SetRow(k + 1);
        Grid->SetCol(col);
        MostrarMensaje(256);
        return false;
      }
      (col == cCantidad ? Existencias.Cantidad : Existencias.Unidades)[k] = x;
    }
    Existencias.Ubicacion[k] = Grid->Cells(cUbicacion, k + 1);
  }
  return true;
}

// With a package size, packages are turned into retail units: 12 per package, 1 package and 4
// units make 12 * 1 + 4 = 16. Without one only the quantity column counts. A cell that does not
// read as a number, perhaps still being typed, falls back to the figure last held in Existencias.
double TFDeposito::SerialesRequeridos() const {
  long double total = 0;
  for (int k = 0; k < 5; ++k) {
    double cantidad = 0, unidades = 0;
    if (!Numero(Grid->Cells(cCantidad, k + 1), cantidad)) cantidad = Existencias.Cantidad[k];
    if (!Numero(Grid->Cells(cUnidades, k + 1), unidades)) unidades = Existencias.Unidades[k];
    total += CantidadDetallado > 0 ? static_cast<long double>(CantidadDetallado) * cantidad + unidades : cantidad;
  }
  return double(total);
}

void TFDeposito::SerialesBtnClick() {
  if (!Producto || !Producto->Serial || !Producto->CapturarSeriales) return;
  TDatosSeriales datos;
  // A pointer to the product's own list is handed over, so what the callback changes there is
  // changed in the product.
  datos.Seriales = &Producto->SerialesIniciales;
  datos.CodigoProducto = Producto->Id();
  datos.TablaSeriales = Producto->TablaSeriales();
  datos.CantidadRequerida = SerialesRequeridos();
  datos.DescripcionProducto = Producto->Descripcion;
  datos.Titulo = TextoMensaje(1148) + QStringLiteral(" '") + Producto->Id() + QStringLiteral(" - ") +
                 Producto->Descripcion + QStringLiteral("'");
  Producto->CapturarSeriales(datos);
}

void TFDeposito::Cerrar() {
  if (!LeerExistencias()) return;
  if (SoloLectura) {
    double cantidad = 0, unidades = 0;
    for (int k = 0; k < 5; ++k) {
      cantidad += Existencias.Cantidad[k];
      unidades += Existencias.Unidades[k];
    }
    // Rounding both sides keeps the tail of a binary sum from counting as a difference: 0.1 + 0.2
    // is not exactly 0.3. Quantities 10 and 4 against an expected 15 are refused.
    if (RedondearDosDecimales(cantidad) != RedondearDosDecimales(CantidadEsperada) ||
        RedondearDosDecimales(unidades) != RedondearDosDecimales(UnidadesEsperadas)) {
      MostrarError(QStringLiteral("La suma de las existencias por depósito deben coincidir con : ") +
                   FormatearMonto(CantidadEsperada) + QStringLiteral(" + ") + FormatearMonto(UnidadesEsperadas) +
                   QStringLiteral(" unidades detalladas"));
      return;
    }
  }
  // Set before accept, so that a close event arriving from here on passes instead of starting
  // Cerrar again.
  cerrando_ = true;
  accept();
}

// The close box is first ignored and sent through Cerrar, so it meets the same checks as the
// button and F9.
void TFDeposito::closeEvent(QCloseEvent *e) {
  if (cerrando_) {
    QDialog::closeEvent(e);
    return;
  }
  e->ignore();
  Cerrar();
}

bool TFDeposito::eventFilter(QObject *o, QEvent *e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent *>(e)->key();
    if (tecla == Qt::Key_F9 || tecla == Qt::Key_F4) {
      keyPressEvent(static_cast<QKeyEvent *>(e));
      // The key is consumed here, so the cell editor does not handle it as well.
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

void TFDeposito::keyPressEvent(QKeyEvent *e) {
  switch (e->key()) {
    case Qt::Key_F9: Cerrar(); return;
    case Qt::Key_F4:
      if (SerialesBtn->isEnabled()) SerialesBtnClick();
      return;
    case Qt::Key_Escape:
      // Esc always closes: an existing product's figures are read-only, so a stored stock that
      // does not add up must not keep the user in here; a new product's figures are read back.
      if (!SoloLectura && !LeerExistencias()) return;
      // The result is Rejected, yet in the editable case Existencias already holds the typed
      // figures for the caller.
      cerrando_ = true;
      reject();
      return;
    default: QDialog::keyPressEvent(e);
  }
}
