#pragma once
// The state of one run of the program, in one object: the installation's folders, the data
// folder's "control.ini", the tax rate and discount ranges, the closed month being consulted,
// the logged-in user, the command line, and the few things the run opens once and keeps (the
// customer display, the utility libraries, the main and lookup windows). Nothing else in the
// program keeps changeable state of its own.
//
// Code reads it from one place, Contexto(). A test installs a fresh one for its scope with
// TContextoInstalado, and the one before it comes back when the scope ends.
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <memory>

#include "core/base/tipos.h"

class QLibrary;
class TSistemaImpresoras;
class TUsuario;
struct TComandosMenu;
namespace plat { class SerialPort; }

struct TRangoDescuento {
  double Minimo = 0;      // minimum amount
  double Porcentaje = 0;  // percent held as a fraction
};

// The printer the printer set-up chose for the rest of the run: where every print that names no
// printer of its own goes. The paper is a QPageSize (none: the printer's own), held as a variant
// so that the run's state needs no graphics library.
struct TImpresoraActual {
  QString Nombre;  // empty: the default printer
  QVariant Papel;
  bool Horizontal = false;
};

class TContexto {
 public:
  // The installation's folders, filled by CargarConfiguracion. While a closed month is
  // consulted, RutaDatos is that month's folder.
  QString RutaDatos;       // "Datos": the tables and "control.ini"
  QString RutaOriginal;    // "Original": pristine empty copies of the tables
  QString RutaReportes;    // "Reportes": report and print-format layouts
  QString RutaExportar;    // "Exportar"
  QString RutaHistoricos;  // "Historicos": parent of the closed-month folders
  QString RutaRespaldos;   // "Respaldos"
  // "control.ini" of RutaDatos; "" while no data folder is known.
  const QString ArchivoControl() const;

  // From "control.ini": the tax rate (a fraction, at full precision: a narrower one put a cent
  // on the tax of large amounts) and the three discount ranges of invoices.
  double TasaImpuesto = 0.165;
  TRangoDescuento RangoDescuento[3];

  // The consultation of a closed month. Entering swaps the data folder for the month's folder
  // and keeps the live one aside in one step; leaving puts the live folder back. Going from one
  // closed month to another keeps the live folder to come back to.
  bool ModoHistorico() const { return !carpetaViva_.isEmpty(); }
  void EntrarMesHistorico(const QString &carpeta, int mes, int anio);
  void SalirMesHistorico();
  // The live data folder, also while a closed month is consulted.
  QString CarpetaDatosViva() const { return ModoHistorico() ? carpetaViva_ : RutaDatos; }
  int MesHistorico() const { return mesHistorico_; }
  int AnioHistorico() const { return anioHistorico_; }

  // The logged-in user (owned by the start-up, or by the test that set it); nullptr before
  // the login.
  TUsuario *Usuario = nullptr;
  // The command line, as the start-up read it.
  TParametrosExternos Parametros;
  // The program's folder (where "actinfo.txt" and "erract.txt" live); empty means the folder
  // of the running program.
  QString CarpetaPrograma;
  // Who stamps records and signs the failure log; empty means the logged-in user.
  std::function<QString()> FuenteCodigoUsuario;
  std::function<QString()> FuenteNombreUsuario;
  // While a document is saved, the moment its rows are stamped with (all of them alike); unset,
  // each stamp reads the clock.
  std::optional<QDateTime> MomentoGrabacion;
  // An orderly end of the run has been asked for.
  bool TerminacionSolicitada = false;

  // Tuning that tests lower: rounds of new password digests, pause between the silent
  // retries of a locked record.
  int RondasClave = 120000;
  int PausaReintentoMs = 50;

  // What the run opens once and keeps.
  QPointer<QObject> VentanaPrincipal;   // the main window (TMenuF)
  QPointer<QObject> VentanaBusqueda;    // the one lookup window (TInformacionForm)
  QPointer<QObject> Presentacion;       // the splash window while it is up
  std::shared_ptr<plat::SerialPort> Display;
  QHash<QString, std::shared_ptr<QLibrary>> Bibliotecas;  // utility libraries by lower-case name
  std::shared_ptr<TComandosMenu> Comandos;                // what the modules plugged into the menu
  TSistemaImpresoras *Impresoras = nullptr;               // nullptr: the installed printers
  TImpresoraActual ImpresoraActual;

 private:
  QString carpetaViva_;
  int mesHistorico_ = 1;
  int anioHistorico_ = 1901;
};

// The run's state.
TContexto &Contexto();

// Puts a fresh state in place for the object's lifetime; the previous one comes back afterwards.
class TContextoInstalado {
 public:
  TContextoInstalado();
  ~TContextoInstalado();
  TContextoInstalado(const TContextoInstalado &) = delete;
  TContextoInstalado &operator=(const TContextoInstalado &) = delete;
  TContexto *operator->() { return &propio_; }
  TContexto &operator*() { return propio_; }

 private:
  TContexto propio_;
  TContexto *anterior_;
};
