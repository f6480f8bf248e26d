/*
 * Chooses a printer for a report, asks the user when needed, and prints or previews it.
 * ImprimirReporte ties the steps together: SeleccionarImpresora leaves printer, page range and
 * copies, then EnviarReporte prints, either directly or from the preview. Printer lists and
 * dialogs go through the TSistemaImpresoras in use, which is the one set in the context or else
 * ImpresorasInstaladas. Printers are passed around as positions in the printer list, so an index
 * has meaning just for the list it came from.
 */
#include "core/widgets/impresoras.h"

#include "core/widgets/modo_dos.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>
#include <QtEndian>

#include "platform/codepage.h"
#include "platform/data/data.h"
#include "platform/report/layoutfile.h"
#include "platform/report/vista/preview.h"
#include "platform/report/printers.h"
#include "platform/report/render.h"

#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"

namespace {

// The print dialog of the printers declared in TARSEL_IMPRESORAS, which the system's dialog does
// not know: printer, copies and, when offered, the page range.
class DialogoDeclaradas : public QDialog {
 public:
  DialogoDeclaradas(const QStringList &nombres, int indice, int copias, bool rango) {
    setWindowTitle(QStringLiteral("Imprimir"));
    Impresora = new QComboBox(this);
    Impresora->addItems(nombres);
    // Keeps the starting row inside the list: with three names, 5 becomes 2 and -1 becomes 0.
    Impresora->setCurrentIndex(qBound(0, indice, static_cast<int>(nombres.size()) - 1));
    Copias = new QSpinBox(this);
    Copias->setRange(1, 999);
    Copias->setValue(qMax(1, copias));
    Desde = new QSpinBox(this);
    Hasta = new QSpinBox(this);
    Desde->setRange(0, 9999);
    Hasta->setRange(0, 9999);
    // A spin box shows this text at its minimum, so 0 reads as "Todas", matching the 0 that stands
    // for all pages in DialogoImpresion.
    Desde->setSpecialValueText(QStringLiteral("Todas"));
    Hasta->setSpecialValueText(QStringLiteral("Todas"));
    auto *f = new QFormLayout(this);
    f->addRow(QStringLiteral("Impresora"), Impresora);
    f->addRow(QStringLiteral("Copias"), Copias);
    if (rango) {
      f->addRow(QStringLiteral("Desde la página"), Desde);
      f->addRow(QStringLiteral("Hasta la página"), Hasta);
    } else {
      // Outside the layout they would sit at the corner, over the labels.
      Desde->hide();
      Hasta->hide();
    }
    auto *b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    b->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    b->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(b, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(b, &QDialogButtonBox::rejected, this, &QDialog::reject);
    f->addRow(b);
  }
  QComboBox *Impresora;
  QSpinBox *Copias, *Desde, *Hasta;
};

// The printers the report engine prints on: CUPS's, or those declared in TARSEL_IMPRESORAS.
class ImpresorasInstaladas : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override {
    QStringList out;
    for (const rpt::PrinterInfo &p : rpt::Printers(AjustesImpresoras())) out << p.name;
    return out;
  }
  QString Predeterminada() override {
    const rpt::PrinterSettings ajustes = AjustesImpresoras();
    // The index and the list it is applied to come from the same settings; a negative index means
    // there is no default printer.
    const int i = rpt::DefaultPrinterIndex(ajustes);
    return i < 0 ? QString() : rpt::Printers(ajustes)[i].name;
  }
  bool DialogoImpresion(int &indice, int &copias, bool rango, int &desde, int &hasta) override {
    const rpt::PrinterSettings ajustes = AjustesImpresoras();
    const QList<rpt::PrinterInfo> lista = rpt::Printers(ajustes);
    // An index outside the list, -1 included, starts the dialog on the current printer. If that is
    // negative too there is nothing to choose from, and the dialog is not opened.
    if (indice < 0 || indice >= lista.size()) indice = rpt::CurrentPrinterIndex(ajustes);
    if (indice < 0) throw ETarsel(QStringLiteral("No hay impresoras definidas"));
    // The system's dialog can serve just the system's own printers, and the kind of the starting
    // printer decides which dialog opens.
    if (lista[indice].kind != rpt::PrinterInfo::Kind::System) {
      QStringList nombres;
      for (const rpt::PrinterInfo &p : lista) nombres << p.name;
      DialogoDeclaradas d(nombres, indice, copias, rango);
      if (d.exec() != QDialog::Accepted) return false;
      // The rows were added in the order of lista, so the row number is the printer's index.
      indice = d.Impresora->currentIndex();
      copias = d.Copias->value();
      desde = rango ? d.Desde->value() : 0;
      hasta = rango ? d.Hasta->value() : 0;
      return true;
    }
    QPrinter impresora(QPrinterInfo::printerInfo(lista[indice].name));
    if (!impresora.isValid()) throw ETarsel(QStringLiteral("La impresora '%1' no está disponible").arg(lista[indice].name));
    impresora.setCopyCount(qMax(1, copias));
    QPrintDialog d(&impresora);
    QPrintDialog::PrintDialogOptions o = QPrintDialog::PrintShowPageSize;
    if (rango) {
      o |= QPrintDialog::PrintPageRange;
      impresora.setFromTo(1, 1);
    }
    d.setOptions(o);
    if (d.exec() != QDialog::Accepted) return false;
    copias = impresora.copyCount();
    // The user may have switched printers inside the dialog, so the index is found again from the
    // printer's name.
    indice = rpt::PrinterIndex(ajustes, impresora.printerName());
    // Zeros mean all pages; they are replaced just when a range was offered and the user picked
    // it.
    desde = hasta = 0;
    if (rango && impresora.printRange() == QPrinter::PageRange) {
      desde = impresora.fromPage();
      hasta = impresora.toPage();
    }
    return true;
  }
};

// Returns a reference to the context's pointer, so that FijarSistemaImpresoras can assign through
// it and SistemaImpresoras reads the same place.
TSistemaImpresoras *&Actual() { return Contexto().Impresoras; }

void CajaSimple(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::None;
  plat::ShowMessage(r);
}

}  // namespace

bool CargarReporte(const QString &archivo, rpt::Report &reporte, ConfiguracionImpresion &c) {
  return rpt::LayoutFile::load(archivo, reporte, [&](const QByteArray &bloque) {
    // Text mode and emulation are copied for tag 17 alone; with another tag the report keeps what
    // it had.
    if (LeerBloqueImpresion(bloque, c) == 17) {
      reporte.modoDOS = c.ModoTexto();
      reporte.emulacionDOS = c.Emulacion();
    }
  });
}

TSistemaImpresoras &SistemaImpresoras() {
  // Built on first use and kept, so the reference returned stays valid. A system set from outside
  // is not owned here and must outlive its use.
  static ImpresorasInstaladas instaladas;
  return Actual() ? *Actual() : instaladas;
}

void FijarSistemaImpresoras(TSistemaImpresoras *sistema) { Actual() = sistema; }

QString TSistemaImpresoras::Actual() {
  const QString elegida = Contexto().ImpresoraActual.Nombre;
  // A chosen printer that is no longer listed gives way to the default one. Both calls are
  // virtual, so a replaced list is respected.
  return !elegida.isEmpty() && Impresoras().contains(elegida) ? elegida : Predeterminada();
}

namespace {

// An index beyond the printers there are says so and leaves the report on the printer it had,
// rather than print somewhere the user did not choose.
void FijarIndiceImpresora(rpt::Report &reporte, int indice, int cuenta) {
  // -1 is accepted because it stands for the current printer. With three printers, -1 to 2 pass
  // and 3 is refused.
  if (indice < -1 || indice >= cuenta) {
    MostrarError(QStringLiteral("No es posible ubicar la impresora seleccionada"));
    return;
  }
  reporte.printerIndex = indice;
}

}  // namespace

bool SeleccionarImpresora(rpt::Report &reporte, const ConfiguracionImpresion &configuracion, int banderas,
                          int &copias) {
  TSistemaImpresoras &sistema = SistemaImpresoras();
  try {
    const QStringList lista = sistema.Impresoras();
    if (lista.isEmpty()) {
      MostrarError(QStringLiteral("No hay impresoras definidas en Windows. No es posible mostrar el reporte."));
      return false;
    }
    // With mode 'D', also assumed when there is no user, the layout's settings name the printer,
    // and just when their kind is 'R'; otherwise indice stays -1. Any other mode takes the user's
    // own printer.
    const QChar modo = Contexto().Usuario ? Contexto().Usuario->ModoImpresion() : QChar('D');
    int indice = -1;
    if (modo == 'D') {
      if (configuracion.Impresora() == 'R') indice = BuscarPrefijo(lista, configuracion.NombreImpresora());
    } else {
      indice = BuscarPrefijo(lista, Contexto().Usuario ? Contexto().Usuario->Impresora() : QString());
    }
    FijarIndiceImpresora(reporte, indice, static_cast<int>(lista.size()));
    // Clears the range a former print of the same report may have left.
    reporte.fromPage = reporte.toPage = 0;
    // With banderas 1 the dialog depends on Preguntar(); with 2 it is shown regardless. A range
    // needs both bits: 3 & 3 is 3, while 1 or 2 alone gives no range.
    if (configuracion.Preguntar() || !(banderas & kImprimirSoloSiPregunta)) {
      const bool rango = (banderas & 3) == 3;
      try {
        int elegida = reporte.printerIndex;
        // Works on a copy, so cancelling leaves the caller's copies unchanged.
        int n = copias, desde = 0, hasta = 0;
        if (!sistema.DialogoImpresion(elegida, n, rango, desde, hasta)) return false;
        copias = n;
        // Checked again because the dialog may have returned another index; a refused one leaves
        // the printer chosen before it.
        FijarIndiceImpresora(reporte, elegida, static_cast<int>(lista.size()));
        reporte.fromPage = desde;
        reporte.toPage = hasta;
      } catch (const ETarsel &e) {
        CajaSimple(QStringLiteral("Error"));
        MostrarMensajeFmt(1061, {e.Texto()});
        return false;
      }
    }
    return true;
  } catch (const std::exception &e) {
    CajaSimple(QString::fromUtf8(e.what()));
    return false;
  }
}

bool EnviarReporte(rpt::Report &reporte, int copias) {
  // Zero or negative copies print one.
  reporte.copies = qMax(1, copias);
  QString error;
  try {
    // Text mode on a printer that takes raw data; any other printer prints graphically.
    if (ImprimeEnModoDOS(reporte)) return ImprimirModoDOS(reporte, reporte.emulacionDOS);
    if (rpt::PrintReport(reporte, AjustesImpresoras(), &error)) return true;
  } catch (const std::exception &e) {
    MostrarFallaImpresion(e);
    return false;
  }
  // Reached when PrintReport answers false without throwing; its reason is in error.
  MostrarMensajeFmt(1061, {error});
  return false;
}

void MostrarFallaImpresion(const std::exception &e) {
  // A failure while the pages are made (a table that cannot be read) is shown like a printer's.
  MostrarFalla(e, [](const QString &texto) { MostrarMensajeFmt(1061, {texto}); });
}

bool ImprimirReporte(rpt::Report &reporte, const ConfiguracionImpresion &configuracion, int banderas, int &copias,
                     bool preliminar) {
  // Must come first: both printing and the preview's print command use the printer, range and
  // copies it leaves.
  if (!SeleccionarImpresora(reporte, configuracion, banderas, copias)) return false;
  if (!preliminar) return EnviarReporte(reporte, copias);
  try {
    // The preview receives the print step as a function, so the report goes to the printer when
    // the preview calls it, with the copies chosen above.
    rpt::PreviewReport(reporte, [&] { EnviarReporte(reporte, copias); });
  } catch (const std::exception &e) {
    MostrarFallaImpresion(e);
    return false;
  }
  return true;
}

QString DispositivoImpresora(const QString &nombre) {
  TSistemaImpresoras &sistema = SistemaImpresoras();
  const QStringList lista = sistema.Impresoras();
  for (const QString &n : lista)
    if (n == nombre) return n;
  // No name matched exactly; the result is empty when there is no default printer either.
  return sistema.Predeterminada();
}
