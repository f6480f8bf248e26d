#pragma once
#include <QByteArray>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>

#include "core/widgets/impresoras.h"

class QHBoxLayout;

namespace rpt {
class Report;
}

// What the report properties dialog edits of a report: its page, frame, font and title, in the
// report's own unit.
struct TPaginaReporte {
  bool Apaisado = false;
  bool MarcoArriba = false, MarcoAbajo = false, MarcoIzquierda = false, MarcoDerecha = false;
  int EstiloMarco = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 no line, 6 inside frame
  int AnchoMarco = 1;
  QColor ColorMarco = Qt::black;
  int TamanoPapel = 0;  // index into the paper-size names; the last one is the custom size
  double Ancho = 0, Largo = 0;
  double MargenSuperior = 0, MargenInferior = 0, MargenIzquierdo = 0, MargenDerecho = 0;
  double EspacioColumnas = 0;
  int Columnas = 1;
  QString Titulo;
  QFont Fuente;
  QString Unidad;  // "mm", "Inches", "Pixels", "Chars" or empty for the native unit
};


// A measure box with its + and - buttons.
class TCajaMedida : public QWidget {
  Q_OBJECT
 public:
  enum class Tipo { Medida, Entero, Columnas };
  TCajaMedida(const QString &nombre, Tipo tipo, QWidget *parent);
  QLineEdit *Caja;
  QToolButton *Mas, *Menos;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;

 private:
  void Sumar(int delta);
  Tipo tipo_;
};

class TReportPropertyForm : public QDialog {
  Q_OBJECT
 public:
  // `impresoras`: the printers as the program lists them; `actual`: the current printer's name;
  // `emulaciones`: the emulations of the settings file in order; `papeles`: the paper-size names
  // in the report engine's order (the last one is the custom size).
  TReportPropertyForm(const QStringList &impresoras, const QString &actual, const QStringList &emulaciones,
                      const QStringList &papeles, QWidget *owner = nullptr);

  void Llenar(const TPaginaReporte &pagina, const ConfiguracionImpresion &registro);
  void Aplicar(TPaginaReporte &pagina, ConfiguracionImpresion &registro) const;

  QRadioButton *OrientationRadioGroupVertical, *OrientationRadioGroupHorizontal;
  QCheckBox *TopCheckBox, *BottomCheckBox, *LeftCheckBox, *RightCheckBox;
  QComboBox *PenStyleComboBox;
  TCajaMedida *PenWidthSpinEdit;
  QPushButton *ColorButton;
  QComboBox *PaperSize;
  QWidget *PanelPersonalizado;
  TCajaMedida *WidthSpinEdit, *LengthSpinEdit;
  TCajaMedida *TopMargin, *BottomMargin, *LeftMargin, *RightMargin, *ColumnSpace;
  TCajaMedida *Columns;
  QLineEdit *TitleEdit;
  QPushButton *FontButton;
  QList<QLabel *> UnitLabels;
  QRadioButton *rbImpresoraWindows, *rbImpresoraEspecifica;
  QComboBox *cbImpresoras;
  QCheckBox *chMostrarSeleccion, *chImprimirModoDOS;
  QComboBox *cbTipoEmulacion;
  QPushButton *AceptarBtn, *CancelarBtn;

 protected:
  void showEvent(QShowEvent *e) override;

 private:
  // The dialog is built in these steps, in this order (the focus follows the order of creation).
  QWidget *CrearPaginaPagina();
  QGroupBox *CrearGrupoMarco(QWidget *pagina);
  QGroupBox *CrearGrupoPapel(QWidget *pagina);
  QGroupBox *CrearGrupoMargenes(QWidget *pagina);
  QWidget *CrearPaginaImpresora(const QStringList &emulaciones);
  QHBoxLayout *CrearBotones();
  void Conectar();
  void CambioPapel();
  QStringList impresoras_;
  QString actual_;
  QStringList papeles_;
  QFont fuente_;
  QColor color_;
};

// Shows the dialog for a report's page and its print settings record; on "Aceptar" applies both
// and answers true, on "Cancelar" changes nothing and answers false. `papeles` as above.
bool EditarPropiedadesReporte(TPaginaReporte &pagina, ConfiguracionImpresion &registro, const QStringList &papeles);

// The report's page, frame, font and title in its own unit, and back.
TPaginaReporte PaginaDe(const rpt::Report &reporte);
void AplicarPagina(const TPaginaReporte &pagina, rpt::Report &reporte);
// The engine's paper-size names, sizes 0 to 27 (the last one the custom size).
QStringList NombresPapel();
// The dialog over a report and its print settings record.
bool EditarPropiedadesReporte(rpt::Report &reporte, ConfiguracionImpresion &registro);

// Shown measures: hundredths, halves to the even one, in the shortest form ("10", "25.4").
QString TextoMedida(double valor);
