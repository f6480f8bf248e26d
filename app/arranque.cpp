#include "app/arranque.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <memory>

#include "app/login.h"
#include "app/modulos.h"
#include "core/widgets/busqueda.h"
#include "core/base/configuracion.h"
#include "core/base/formato_numerico.h"
#include "core/datafiles/creacion.h"
#include "core/devices/dispositivos.h"
#include "core/datafiles/actualizacion.h"
#include "core/base/mensajes.h"
#include "core/base/recuperacion.h"
#include "core/base/tablas.h"
#include "core/widgets/cajas.h"
#include "app/ventana_principal.h"
#include "app/splash.h"
#include "core/base/terminacion.h"
#include "core/base/usuario.h"
#include "printing/layouts_predeterminados.h"
#include "core/widgets/modo_dos.h"
#include "core/widgets/idioma.h"
#include "sales/ventanas/punto_venta_form.h"
#include "platform/data/data.h"
#include "platform/data/server.h"
#include "platform/registry.h"

void LeerParametros(const QStringList &palabras, TParametrosExternos &p) {
  p.Modo = 0;
  p.Actualizar = false;
  p.ArchivoInstrucciones.clear();
  p.NoEjecutar = false;
  for (int i = 0; i < palabras.size(); ++i) {
    const QString palabra = palabras[i].toUpper();
    if (palabra == QLatin1String("CREARDB")) {
      p.Modo = 1;
      ++p.Cantidad;
    } else if (palabra == QLatin1String("CREARTR")) {
      if (p.Modo <= 0) {
        p.Modo = 2;
        ++p.Cantidad;
      }
    } else if (palabra == QLatin1String("ACTUALIZAR")) {
      p.Actualizar = true;
      const QString siguiente = i + 1 < palabras.size() ? palabras[i + 1] : QString();
      if (!siguiente.isEmpty() && QFileInfo(siguiente).isFile()) {
        p.ArchivoInstrucciones = siguiente;
        ++i;
      } else {
        p.ArchivoInstrucciones = ArchivoInstruccionesPredeterminado();
      }
      ++p.Cantidad;
    } else if (palabra == QLatin1String("PUNTODEVENTA") || palabra == QLatin1String("PV")) {
      p.PuntoDeVenta = true;
      ++p.Cantidad;
    } else if (palabra == QLatin1String("NORUN") || palabra == QLatin1String("NR")) {
      p.NoEjecutar = true;
    }
  }
}

bool EjecutarParametros(const TParametrosExternos &p) {
  bool configurado = false, hecho = true;
  // Without a data folder (no installation key) there is nothing the batch work could safely
  // create or upgrade: that is a batch run that failed, and its caller must know.
  auto carpetasConocidas = [] { return !Contexto().RutaDatos.isEmpty() && !Contexto().RutaOriginal.isEmpty(); };
  if (p.Modo >= 1) {
    configurado = CargarConfiguracion();
    hecho = configurado && carpetasConocidas() && CrearArchivosDatos(p.Modo);
  }
  if (p.Actualizar) {
    if (!configurado) configurado = CargarConfiguracion();
    hecho = configurado && carpetasConocidas() && ActualizarArchivosDatos(p.ArchivoInstrucciones) && hecho;
  }
  return hecho;
}

bool OfrecerCrearArchivosDatos() {
  const QString carpeta = Contexto().RutaDatos;
  if (carpeta.isEmpty() || Contexto().RutaOriginal.isEmpty() || ExistenArchivosDatos(carpeta)) return false;
  if (CajaMensaje(2495, plat::Icon::Question, {plat::Button::Yes, plat::Button::No}, plat::Button::Yes,
                  TextoMensajeFmt(2495, {carpeta})) != plat::Button::Yes)
    return false;
  return CrearArchivosDatos(1);
}

bool PruebaMemoriaActiva() {
  return LeerIni(QStringLiteral("Win.ini"), QStringLiteral("Tarsel"), QStringLiteral("ChequearMemoria")) ==
         QLatin1String("SI");
}

qint64 MemoriaExtendidaKB(const QString &archivo) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
  // Files under /proc report no size, so they are read whole rather than by lines.
  const QStringList lineas = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
  for (const QString &linea : lineas) {
    if (linea.startsWith(QLatin1String("MemTotal:"))) {
      const QStringList partes = linea.mid(9).simplified().split(QLatin1Char(' '));
      return partes.value(0).toLongLong();
    }
  }
  return 0;
}

void PrepararAplicacion(QApplication &app) {
  FijarFormatoNumerico();
  QApplication::setApplicationName(QStringLiteral("Tarsel"));
  QApplication::setApplicationVersion(QStringLiteral("1.0"));
  CargarTraduccionesQt(app);
  // No engine error ends the program: one that escapes a window's action is told, and the
  // window stays usable once the server is back.
  ProtegerVentanas();
  // Every money column the run writes holds whole cents, whoever writes it.
  VigilarCentavosDeTodasLasTablas();
  // On a server, the program's presence on its data is taken again as soon as a restarted server
  // is back, even while the program only waits at its main window.
  plat::Database::KeepPresenceEvery(1000);
}

namespace {
// The installation's "Servidor=" line, when there is one, read before anything reaches for the
// data: one that cannot be read leaves the run nothing to work on, so it is said, in the
// program's words and without the line itself (which may hold a password), and the run ends.
bool ServidorInstaladoLegible() {
  try {
    plat::InstalledServer();
    return true;
  } catch (const plat::DataError &e) {
    const QString prefijo = QStringLiteral("Servidor: ");
    const QString causa = e.message().startsWith(prefijo) ? e.message().mid(prefijo.size()) : e.message();
    MostrarMensajeFmt(2541, {plat::Registry::FilePath(), causa});
    return false;
  }
}
}  // namespace

int EjecutarTarsel(QApplication &app) {
  if (!ServidorInstaladoLegible()) return 1;
  // 1. Memory test, only when switched on.
  if (PruebaMemoriaActiva() && MemoriaExtendidaKB() <= 7000) {
    MostrarMensaje(1122);
    return 0;
  }
  // 2-3. Configuration.
  QCoreApplication::processEvents();
  if (!CargarConfiguracion()) {
    MostrarMensaje(531);
    return 0;
  }
  // A restore cut short after its switch began is finished before anything else reads the data
  // folder, and its settings are then read again from the backup's "control.ini".
  if (TerminarRecuperacionInterrumpida(Contexto().RutaDatos) && !CargarConfiguracion()) {
    MostrarMensaje(531);
    return 0;
  }
  // An upgrade cut short leaves the data as they were or finishes putting the new ones in place.
  RecuperarActualizacionInterrumpida();
  // 4-5. Title, help file and splash.
  // The application's title captions its boxes; it is not the display name, which Qt would
  // append to every window's own caption.
  app.setProperty("TituloAplicacion", QStringLiteral("Tarsel®"));
  app.setProperty("HelpFile", QStringLiteral("Tarsel.chm"));
  auto *splash = new TSplashForm();
  splash->show();
  QCoreApplication::processEvents();
  // 6-8. Command line and batch work.
  const QStringList palabras = QCoreApplication::arguments().mid(1);
  if (!palabras.isEmpty()) {
    TParametrosExternos locales;
    LeerParametros(palabras, locales);
    Contexto().Parametros = locales;
  }
  const bool loteHecho = Contexto().Parametros.Cantidad > 0 ? EjecutarParametros(Contexto().Parametros) : true;
  // An installation whose data folder holds no data files (a first run that could not create
  // them, a folder emptied by hand) is said so, and the files are offered, instead of failing
  // later on every table.
  if (!Contexto().Parametros.NoEjecutar && Contexto().Parametros.Modo == 0 && !Contexto().Parametros.Actualizar)
    OfrecerCrearArchivosDatos();
  // Every run puts in place the default layouts the reports folder lacks, after the batch work so
  // that a "CREARDB" run finds the new data files the print formats take their masks from. A
  // layout already there, the user's own, is never replaced; what cannot be written yet is
  // written by a later run.
  InstalarLayoutsPredeterminados(Contexto().RutaReportes, Contexto().RutaDatos);
  // And the printer emulations text mode needs, when "control.ini" lists none.
  if (QFileInfo(Contexto().RutaDatos).isDir()) InstalarEmulacionesPredeterminadas(Contexto().ArchivoControl());
  if (Contexto().Parametros.NoEjecutar) {
    delete splash;
    return loteHecho ? 0 : 1;
  }
  // 9.
  QCoreApplication::processEvents();
  TContexto &contexto = Contexto();
  contexto.VentanaPrincipal = nullptr;
  // The run's user lives until the end of the run; the state only points at it.
  auto usuario = std::make_unique<TUsuario>();
  contexto.Usuario = usuario.get();
  // 10. Customer display (nothing happens when none is configured).
  AbrirDisplay();
  MostrarTextoDisplay(QStringLiteral("DISCULPE..."), QStringLiteral("CAJA CERRADA"));
  // 11. Login; leaving it ends the run.
  if (!IniciarSesion(*usuario) || TerminacionSolicitada()) {
    delete splash;
    contexto.Usuario = nullptr;
    usuario.reset();
    CerrarDisplay();
    return 0;
  }
  // 12.
  delete splash;
  // 13. Point-of-sale-only run: the till is the run's only window; a working month that does not
  // match ends the run at once.
  if (contexto.Parametros.PuntoDeVenta) {
    int resultado = 0;
    if (VerificarMesDeTrabajo() && !TerminacionSolicitada()) {
      RegistrarModulos();
      TInformacionForm *busqueda = VentanaInformacion();
      resultado = EjecutarPuntoVentaIndependiente();
      delete busqueda;
    }
    contexto.Usuario = nullptr;
    usuario.reset();
    CerrarDisplay();
    return resultado;
  }
  // 14. Normal run: the main window and the one lookup window live until the loop ends.
  RegistrarModulos();
  auto *menu = new TMenuF();
  TInformacionForm *busqueda = VentanaInformacion();
  int resultado = 0;
  if (!TerminacionSolicitada()) {
    menu->showMaximized();
    resultado = app.exec();
  }
  delete busqueda;
  delete menu;
  contexto.Usuario = nullptr;
  usuario.reset();
  CerrarDisplay();
  return resultado;
}
