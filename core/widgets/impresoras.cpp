#include "core/widgets/impresoras.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/base/mensajes.h"
#include "core/base/contexto.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"

namespace {

class ImpresorasInstaladas : public TSistemaImpresoras {
 public:
  QStringList Impresoras() override { return QPrinterInfo::availablePrinterNames(); }
  QString Predeterminada() override { return QPrinterInfo::defaultPrinterName(); }
  bool DialogoImpresion(int &indice, int &copias, bool rango) override {
    const QStringList lista = Impresoras();
    const QString nombre = indice >= 0 && indice < lista.size() ? lista[indice] : Predeterminada();
    QPrinter impresora(QPrinterInfo::printerInfo(nombre));
    if (!impresora.isValid()) throw ETarsel(QStringLiteral("La impresora '%1' no está disponible").arg(nombre));
    impresora.setCopyCount(qMax(1, copias));
    QPrintDialog d(&impresora);
    QPrintDialog::PrintDialogOptions o = QPrintDialog::PrintToFile | QPrintDialog::PrintShowPageSize;
    if (rango) {
      o |= QPrintDialog::PrintPageRange;
      impresora.setFromTo(1, 1);
    }
    d.setOptions(o);
    if (d.exec() != QDialog::Accepted) return false;
    copias = impresora.copyCount();
    indice = lista.indexOf(impresora.printerName());
    return true;
  }
};

TSistemaImpresoras *&Actual() { return Contexto().Impresoras; }

void CajaSimple(const QString &texto) {
  plat::MessageRequest r;
  r.text = texto;
  r.icon = plat::Icon::None;
  plat::ShowMessage(r);
}

}  // namespace

TSistemaImpresoras &SistemaImpresoras() {
  static ImpresorasInstaladas instaladas;
  return Actual() ? *Actual() : instaladas;
}

void FijarSistemaImpresoras(TSistemaImpresoras *sistema) { Actual() = sistema; }

bool SeleccionarImpresora(int &indiceImpresora, const TEleccionImpresora &configuracion, int banderas,
                          int &copias) {
  TSistemaImpresoras &sistema = SistemaImpresoras();
  try {
    const QStringList lista = sistema.Impresoras();
    if (lista.isEmpty()) {
      MostrarError(QStringLiteral("No hay impresoras definidas en Windows. No es posible mostrar el reporte."));
      return false;
    }
    const QChar modo = Contexto().Usuario ? Contexto().Usuario->ModoImpresion() : QChar('D');
    int indice = -1;
    if (modo == 'D') {
      if (configuracion.Impresora == 'R') indice = BuscarPrefijo(lista, configuracion.NombreImpresora);
    } else {
      indice = BuscarPrefijo(lista, Contexto().Usuario ? Contexto().Usuario->Impresora() : QString());
    }
    if (indice < -1 || indice >= lista.size()) indice = -1;
    indiceImpresora = indice;
    if (configuracion.Preguntar || !(banderas & kImprimirSoloSiPregunta)) {
      const bool rango = (banderas & 3) == 3;
      try {
        int elegida = indiceImpresora;
        int n = copias;
        if (!sistema.DialogoImpresion(elegida, n, rango)) return false;
        copias = n;
        indiceImpresora = elegida;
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

QString DispositivoImpresora(const QString &nombre) {
  TSistemaImpresoras &sistema = SistemaImpresoras();
  const QStringList lista = sistema.Impresoras();
  for (const QString &n : lista)
    if (n == nombre) return n;
  return sistema.Predeterminada();
}
