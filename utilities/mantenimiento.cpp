/*
 * Runs the upkeep of a data folder through the database layer and reports what was done. The index
 * job checks, rebuilds and checks again; the reorganisation takes the folder for itself, clears
 * the failure log, removes leftovers and compacts the database; the export writes one CSV file per
 * table. The jobs share no state and each releases the folder's database at its normal end. Engine
 * errors are turned into numbered messages for the window to show.
 */
#include "utilities/mantenimiento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/recuperacion.h"
#include "platform/data/data.h"
#include "platform/inifile.h"
#include "utilities/comunes.h"
#include "utilities/instantanea.h"
#include "utilities/respaldo_datos.h"

namespace {

QStringList Revisar(const QString &datos) {
  try {
    return plat::Database::Problems(datos, 100);
  } catch (const plat::DataError &e) {
    FalloDatos(2807, {datos}, e);
  }
}

// One CSV cell. Null gives an empty cell, bytes go as Base64, and doubles keep 15 significant
// digits, so 0.1 + 0.2 comes out as 0.3. A separator, quote or line break makes the cell quoted,
// with inner quotes doubled: a"b becomes "a""b".
QString Celda(const QVariant &v) {
  QString t;
  if (v.isNull()) return t;
  switch (v.typeId()) {
    case QMetaType::Double: t = QString::number(v.toDouble(), 'g', 15); break;
    case QMetaType::QByteArray: t = QString::fromLatin1(v.toByteArray().toBase64()); break;
    default: t = v.toString();
  }
  if (t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
      t.contains(QLatin1Char('\r')))
    t = QLatin1Char('"') + t.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  return t;
}

}  // namespace

TInformeIndices OrdenarIndicesDatos(const QString &datos) {
  TInformeIndices informe;
  // Problems found here do not stop the job: they are reported beside those that remain after the
  // rebuild.
  informe.problemas = Revisar(datos);
  try {
    informe.indices = plat::Database::IndexCount(datos);
    plat::Database::Reindex(datos);
  } catch (const plat::DataError &e) {
    plat::Database::Release(datos);
    FalloDatos(2831, {}, e);
  }
  informe.problemasDespues = Revisar(datos);
  plat::Database::Release(datos);
  return informe;
}

TInformeReorganizacion ReorganizarDatos(const QString &datos) {
  // Held until the function returns, so the log, the leftovers and the compaction are all handled
  // with no other user of the folder.
  std::unique_ptr<plat::Database::ExclusiveUse> exclusivo;
  try {
    exclusivo = plat::Database::TakeExclusive(datos);
  } catch (const plat::DataError &e) {
    FalloDatos(2802, {datos}, e);
  }
  // An empty answer without an exception also means the folder could not be taken.
  if (!exclusivo) Fallo(2802, {datos, TextoMensaje(2812)});
  TInformeReorganizacion informe;

  // The failure log: every save is one transaction, so a failed one wrote nothing; its entries
  // are reported for the user to enter those documents again, and the log starts over.
  const QString seccion = QStringLiteral("Fallas de Transacciones");
  // The entries are read before the update below, which drops the whole section they are in.
  const plat::IniDocument ini = plat::IniFile::Load(Control(datos));
  for (const QString &clave : ini.keys(seccion))
    if (clave.startsWith(QStringLiteral("Error_"), Qt::CaseInsensitive)) informe.fallas << ini.value(seccion, clave);
  // Without the section there is nothing to clear, and the control file is not rewritten.
  if (ini.hasSection(seccion) &&
      !plat::IniFile::Update(Control(datos), [&](plat::IniDocument &d) {
        d.removeSection(seccion);
        d.setValue(seccion, QStringLiteral("Próximo"), QStringLiteral("1"));
        d.setValue(seccion, QStringLiteral("Errores"), QStringLiteral("NO"));
      }))
    Fallo(1102, {Control(datos)});

  // Leftovers. An upgrade whose marker is still there is finished by the next start, so its
  // folders stay; a restore whose journal is still there is finished here, before its folders
  // are looked at.
  const QDir carpeta(datos);
  QStringList deRecuperaciones;  // a restore's leftover may name a schema of its own on a server, which goes with it
  // The names are noted before the pending restore is finished, because that step removes the
  // folders; those gone afterwards are the ones reported.
  for (const QString &n : carpeta.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
    if (EsRestoDeRecuperacion(n)) deRecuperaciones << n;
  TerminarRecuperacionPendiente(datos);
  for (const QString &n : deRecuperaciones)
    if (!carpeta.exists(n)) informe.quitados << n;
  // Looked up once, before the folders are gone through, to decide whether those of an upgrade may
  // go.
  const bool actualizacionPendiente = carpeta.exists(QStringLiteral("actualizacion.marca"));
  if (carpeta.exists(QStringLiteral("control.ini.tmp")) && QFile::remove(carpeta.filePath(QStringLiteral("control.ini.tmp"))))
    informe.quitados << QStringLiteral("control.ini.tmp");
  // What a program ended while it made a setting ready left beside the settings (a name of its
  // own each time): with the folder to itself here, none is in use.
  for (const QString &n : carpeta.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (plat::IniStage::IsStageName(n, QStringLiteral("control.ini")) && QFile::remove(carpeta.filePath(n)))
      informe.quitados << n;
  for (const QFileInfo &f : carpeta.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString n = f.fileName();
    // The first two names must match whole, the other two only at the start, so "o_ant2" counts as
    // well; case is ignored.
    const bool deActualizacion = QStringList({QStringLiteral("dnuevo"), QStringLiteral("onuevo")}).contains(n, Qt::CaseInsensitive) ||
                                 n.startsWith(QStringLiteral("d_ant"), Qt::CaseInsensitive) ||
                                 n.startsWith(QStringLiteral("o_ant"), Qt::CaseInsensitive);
    // The upgrade's marker protects only the upgrade's folders; a ".instantanea-" folder goes
    // either way.
    if ((deActualizacion && !actualizacionPendiente) || n.startsWith(QStringLiteral(".instantanea-"))) {
      if (BorrarCarpeta(f.absoluteFilePath())) informe.quitados << n;
    }
  }

  try {
    informe.tamanoAntes = plat::Database::Size(datos);
    plat::Database::Compact(datos);
    informe.tamanoDespues = plat::Database::Size(datos);
  } catch (const plat::DataError &e) {
    FalloDatos(2832, {}, e);
  }
  plat::Database::Release(datos);
  return informe;
}

QStringList TablasExportables(const QString &datos) {
  QStringList tablas;
  try {
    tablas = plat::Database::TableNames(datos);
  } catch (const plat::DataError &e) {
    FalloDatos(2807, {datos}, e);
  }
  plat::Database::Release(datos);
  tablas.sort(Qt::CaseInsensitive);
  return tablas;
}

QStringList ExportarTablas(const QString &datos, const QStringList &tablas, const QString &exportar) {
  // The empty path is refused by itself, before any folder is made.
  if (exportar.isEmpty() || !QDir().mkpath(exportar)) Fallo(2806, {exportar});
  const QStringList existentes = plat::Database::TableNames(datos);
  QStringList escritos;
  for (const QString &tabla : tablas) {
    // Only names the database itself lists go on to ReadRows, so text that is not a table's name
    // stops here. Files already committed for earlier tables stay.
    if (!existentes.contains(tabla, Qt::CaseInsensitive)) Fallo(2833, {tabla});
    const bool usuarios = tabla.compare(QStringLiteral("TBSISSEG"), Qt::CaseInsensitive) == 0;
    const QString archivo = QDir(exportar).filePath(tabla + QStringLiteral(".csv"));
    // QSaveFile replaces the target only on commit, so a table that fails midway leaves an earlier
    // export of it as it was.
    QSaveFile f(archivo);
    if (!f.open(QIODevice::WriteOnly)) Fallo(2806, {archivo});
    // Positions of the columns to write, filled by the header callback and used by the row
    // callback, which keeps the two aligned. With PASS second of three columns it holds 0 and 2.
    QList<int> columnas;
    try {
      plat::Database::ReadRows(
          datos, tabla,
          [&](const QStringList &campos) {
            QStringList cabecera;
            for (int i = 0; i < campos.size(); ++i) {
              if (usuarios && campos[i].compare(QStringLiteral("PASS"), Qt::CaseInsensitive) == 0) continue;
              columnas << i;
              cabecera << Celda(campos[i]);
            }
            f.write(cabecera.join(QLatin1Char(';')).toUtf8() + "\r\n");
          },
          [&](const QVariantList &valores) {
            QStringList fila;
            for (int i : columnas) fila << Celda(valores[i]);
            f.write(fila.join(QLatin1Char(';')).toUtf8() + "\r\n");
          });
    } catch (const plat::DataError &) {
      // The message names just the table, without the engine's words.
      Fallo(2833, {tabla});
    }
    if (!f.commit()) Fallo(2806, {archivo});
    escritos << archivo;
  }
  plat::Database::Release(datos);
  return escritos;
}
