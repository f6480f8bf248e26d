/*
 * Runs the utility jobs on the folders kept in the shared context. AsignarRutasUtilidades must
 * fill that context first, since the jobs read their paths from it. Each job's body goes through
 * Intentar, which turns an exception into a message and a false answer. Jobs that report steps
 * keep their progress window in an inner block, so it is gone before the result box opens; the
 * others only ask, work and inform.
 */
#include "utilities/ventanas/trabajos_utilidades.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>
#include <functional>
#include <memory>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "core/widgets/progreso.h"
#include "utilities/cierre_mes.h"
#include "utilities/mantenimiento.h"
#include "utilities/respaldo_datos.h"
#include "utilities/ventanas/propiedades_form.h"
#include "utilities/ventanas/seleccion_tablas.h"
#include "utilities/ventanas/seleccion_respaldo.h"

namespace {

// A null pointer becomes an empty path.
QString Ruta(const char *texto) { return texto ? QString::fromUtf8(texto) : QString(); }

// Runs a job and shows what it raised.
bool Intentar(const std::function<bool()> &trabajo) {
  // Unwinding destroys the job's locals before the handler runs, so a progress window is already
  // closed when the failure is shown.
  try {
    return trabajo();
  } catch (const std::exception &e) {
    MostrarFalla(e);
  }
  return false;
}

// The progress window of one job, shown on the first step.
class TProgresoTrabajo {
 public:
  // The callback keeps a pointer to this object, which must outlive every call to it. A job that
  // reports no step opens no window.
  TAvance Avance() {
    return [this](const QString &texto, int paso, int pasos) {
      if (!ventana_) {
        ventana_ = std::make_unique<TStatusForm>();
        ventana_->show();
      }
      ventana_->Label1->setText(texto);
      ventana_->Progreso->setMaximum(std::max(pasos, 1));
      // The maximum is at least 1 and the value never passes it: step 5 of 3 shows 3 of 3, and
      // step 2 of 0 shows 1 of 1.
      ventana_->Progreso->setValue(std::min(paso, std::max(pasos, 1)));
      // The job holds this thread, so the window can repaint only if pending events are handled
      // here.
      QApplication::processEvents();
    };
  }

 private:
  std::unique_ptr<TStatusForm> ventana_;
};

// "No" is the default button, and anything but "Yes" counts as a refusal.
bool Preguntar(int numero, const QVariantList &argumentos) {
  return CajaMensaje(numero, plat::Icon::Question, {plat::Button::Yes, plat::Button::No}, plat::Button::No,
                     TextoMensajeFmt(numero, argumentos)) == plat::Button::Yes;
}

void Informar(int numero, const QVariantList &argumentos) {
  CajaMensaje(numero, plat::Icon::Information, {plat::Button::Ok}, plat::Button::Ok,
              TextoMensajeFmt(numero, argumentos));
}

}  // namespace

// The paths are stored before the check, so a false answer still leaves the context changed. The
// data path must also be an existing folder.
bool AsignarRutasUtilidades(const char *datos, const char *original, const char *reportes,
                            const char *exportar, const char *historicos, const char *respaldos,
                            const char *) {
  TContexto &c = Contexto();
  c.RutaDatos = Ruta(datos);
  c.RutaOriginal = Ruta(original);
  c.RutaReportes = Ruta(reportes);
  c.RutaExportar = Ruta(exportar);
  c.RutaHistoricos = Ruta(historicos);
  c.RutaRespaldos = Ruta(respaldos);
  return !c.RutaDatos.isEmpty() && QFileInfo(c.RutaDatos).isDir();
}

bool TrabajoCierreMes() {
  return Intentar([] {
    TCierreMes cierre(Contexto().RutaDatos, Contexto().RutaHistoricos);
    // Set before Ejecutar(), so that the close can put its question while it runs.
    cierre.ConfirmarCierre = [](const QString &mes) { return Preguntar(2804, {mes}); };
    {
      // The progress window goes before the closing message, which it would cover.
      TProgresoTrabajo progreso;
      cierre.Avance = progreso.Avance();
      const bool cerrado = cierre.Ejecutar();
      // The callback points into progreso, which ends with this block while cierre lives on for
      // the message below.
      cierre.Avance = nullptr;
      if (!cerrado) return false;
    }
    // Mes() counts from 1 and the list from 0: month 3 reads entry 2.
    Informar(2805, {NombresMeses.value(cierre.Mes() - 1) + QStringLiteral(" de ") + QString::number(cierre.Anio())});
    return true;
  });
}

bool TrabajoCrearRespaldo() {
  return Intentar([] {
    QString archivo;
    {
      // This block closes the progress window before the message with the archive's name.
      TProgresoTrabajo progreso;
      archivo = CrearRespaldoDatos(Contexto().RutaDatos, Contexto().RutaRespaldos, progreso.Avance());
    }
    Informar(2815, {archivo});
    return true;
  });
}

bool TrabajoRecuperarRespaldo() {
  return Intentar([] {
    const QStringList archivos = RespaldosDisponibles(Contexto().RutaRespaldos);
    if (archivos.isEmpty()) {
      CajaMensaje(2816, plat::Icon::Error, {plat::Button::Ok}, plat::Button::Ok,
                  TextoMensajeFmt(2816, {Contexto().RutaRespaldos}));
      return false;
    }
    TSeleccionRespaldo seleccion(archivos);
    // Accepting with no current row gives an empty path, which ends the job like a cancel.
    if (seleccion.exec() != QDialog::Accepted || seleccion.Seleccionado().isEmpty()) return false;
    const QString nombre = QFileInfo(seleccion.Seleccionado()).fileName();
    // The last chance to back out: nothing has touched the data folder up to here.
    if (!Preguntar(2817, {nombre})) return false;
    {
      TProgresoTrabajo progreso;
      RecuperarRespaldoDatos(seleccion.Seleccionado(), Contexto().RutaDatos, progreso.Avance());
    }
    Informar(2818, {nombre});
    return true;
  });
}
bool TrabajoOrdenarIndices() {
  return Intentar([] {
    const TInformeIndices informe = OrdenarIndicesDatos(Contexto().RutaDatos);
    const auto texto = [](const QStringList &problemas) {
      return problemas.isEmpty() ? TextoMensaje(2835) : problemas.join(QLatin1Char('\n'));
    };
    // Only the problems left afterwards decide the icon and the answer; those found at first are
    // listed but do not make the job fail. An empty list is shown as text 2835.
    CajaMensaje(2834, informe.problemasDespues.isEmpty() ? plat::Icon::Information : plat::Icon::Warning,
                {plat::Button::Ok}, plat::Button::Ok,
                TextoMensajeFmt(2834, {texto(informe.problemas), informe.indices, texto(informe.problemasDespues)}));
    return informe.problemasDespues.isEmpty();
  });
}

bool TrabajoReorganizarDocumentos() {
  return Intentar([] {
    const TInformeReorganizacion informe = ReorganizarDatos(Contexto().RutaDatos);
    const auto lista = [](const QStringList &l) {
      // Each entry goes on its own indented line, starting below the label; an empty list shows
      // text 2837 instead.
      return l.isEmpty() ? TextoMensaje(2837) : QStringLiteral("\n  ") + l.join(QStringLiteral("\n  "));
    };
    // Both sizes round up to whole KB, so 2049 bytes show as 3.
    Informar(2836, {lista(informe.fallas), lista(informe.quitados), int((informe.tamanoAntes + 1023) / 1024),
                    int((informe.tamanoDespues + 1023) / 1024)});
    return true;
  });
}

bool TrabajoExportarDatos() {
  return Intentar([] {
    TSeleccionTablas seleccion(TablasExportables(Contexto().RutaDatos));
    if (seleccion.exec() != QDialog::Accepted) return false;
    // The dialog refuses to be accepted with nothing checked, so this list is not empty.
    const QStringList escritos = ExportarTablas(Contexto().RutaDatos, seleccion.Marcadas(), Contexto().RutaExportar);
    Informar(2838, {int(escritos.size()), Contexto().RutaExportar});
    return true;
  });
}

bool TrabajoPropiedadesGenerales() {
  return Intentar([] {
    TPropiedadesForm propiedades(Contexto().ArchivoControl());
    // The dialog does its own checking and writing when accepted; a cancel answers false.
    return propiedades.exec() == QDialog::Accepted;
  });
}

bool TrabajoAcercaDe() {
  return Intentar([] {
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0")
                                                                               : QCoreApplication::applicationVersion();
    // sqlite3_libversion() names the SQLite library in use at run time.
    Informar(2830, {version, QDir::toNativeSeparators(Contexto().RutaDatos), QString::fromUtf8(sqlite3_libversion())});
    return true;
  });
}
