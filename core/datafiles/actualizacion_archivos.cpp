// File and folder helpers of the data upgrade, and the column plan.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QVariant>

#include "core/datafiles/actualizacion.h"
#include "core/base/excepciones.h"

namespace {

// Cleans the path first, so "/x/Datos/" and "/x/Datos" both give "/x". A bare name has no slash
// and gives an empty string, which makes the caller build a name relative to the current
// directory.
QString CarpetaPadre(const QString &carpeta) {
  QString limpia = QDir::cleanPath(QDir::fromNativeSeparators(carpeta));
  const int corte = limpia.lastIndexOf(QLatin1Char('/'));
  if (corte < 0) return QString();
  // "/Datos" has its only slash at 0; cutting there would give the empty string that stands for
  // "no parent", so the root is answered outright.
  if (corte == 0) return QStringLiteral("/");
  return limpia.left(corte);
}

}  // namespace

QString NombreCarpetaLibre(const QString &carpeta, const QString &nombre) {
  QString padre = CarpetaPadre(carpeta);
  // The root already ends in a slash, and a second one would give "//d_ant".
  if (!padre.isEmpty() && !padre.endsWith(QLatin1Char('/'))) padre += QLatin1Char('/');
  const QString base = padre + nombre;
  if (!QFileInfo::exists(base)) return base;
  for (int n = 2; n <= 999; ++n) {
    const QString candidato = base + QString::number(n);
    if (!QFileInfo::exists(candidato)) return candidato;
  }
  // Answering a folder that exists would mix an upgrade's files into an earlier one.
  throw ETarsel(QStringLiteral("No es posible crear la carpeta [") + base + QStringLiteral("999]. Proceso abortado"));
}

bool CopiarArchivo(const QString &origen, const QString &destino) {
  if (!QFileInfo::exists(origen)) return false;
  if (!QFileInfo::exists(destino)) QFile::copy(origen, destino);
  return true;
}

qint64 TamanoCarpeta(const QString &carpeta) {
  qint64 total = 0;
  // The same filters as the listing in MoverCarpeta; if they differed, the bytes counted there
  // would not add up to this total and the bar would stop short of 100 or pass it.
  const QFileInfoList archivos = QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo &a : archivos) total += a.size();
  return total;
}

int MoverCarpeta(const QString &origen, const QString &destino, bool copiar, int peso,
                 QProgressBar *barraTotal, QProgressBar *barraCarpeta, bool omitirSiExiste) {
  // Both refusals come before mkpath, so a refused call creates no folder.
  if (!QFileInfo(origen).isDir()) return mcOrigenAusente;
  if (omitirSiExiste && QFileInfo::exists(destino)) return mcDestinoPresente;
  QDir().mkpath(destino);
  const qint64 total = TamanoCarpeta(origen);
  // Read once, and each step is worked out from it, so rounding does not pile up: from 40 with
  // peso 10, half the bytes give 45 and the end gives 50.
  const int inicioTotal = barraTotal ? barraTotal->value() : 0;
  if (barraCarpeta) {
    barraCarpeta->setMaximum(barraCarpeta->property("Tag").toInt() + 100);
    barraCarpeta->setValue(0);
  }
  qint64 hecho = 0;
  const QFileInfoList archivos = QDir(origen).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QFileInfo &a : archivos) {
    const QString objetivo = QDir(destino).filePath(a.fileName());
    const qint64 tamano = a.size();
    if (copiar) {
      if (!QFileInfo::exists(objetivo)) QFile::copy(a.filePath(), objetivo);
    } else if (!QFileInfo::exists(objetivo)) {
      // When the rename fails, the file is copied and its source removed. If the source cannot be
      // removed, the new copy is deleted again, so the file does not end up in both folders.
      if (!QFile::rename(a.filePath(), objetivo) && QFile::copy(a.filePath(), objetivo)) {
        if (!QFile::remove(a.filePath())) QFile::remove(objetivo);  // a file that cannot leave stays
      }
    }
    // Files skipped because the target exists count too, so the bar still reaches its end.
    hecho += tamano;
    // A folder holding nothing but empty files has a total of 0; taking 1.0 avoids dividing by it.
    const double fraccion = total > 0 ? double(hecho) / double(total) : 1.0;
    if (barraCarpeta) barraCarpeta->setValue(int(fraccion * 100));
    if (barraTotal && barraCarpeta) barraTotal->setValue(inicioTotal + int(peso * fraccion));
  }
  if (!copiar) QDir().rmdir(origen);  // only succeeds when nothing was left behind
  return mcHecho;
}

QList<TPlanCampo> PlanCampos(const QString &tabla, const QStringList &columnasNuevas,
                             const QStringList &columnasAnteriores, const QStringList &instrucciones,
                             const QString &carpetaDatos, QStringList &advertencias) {
  // Answers the old table's own spelling, not the one asked for: "NOMBRE" finds "Nombre". An empty
  // string means there is no such column.
  auto columnaAnterior = [&](const QString &nombre) -> QString {
    for (const QString &c : columnasAnteriores)
      if (c.compare(nombre, Qt::CaseInsensitive) == 0) return c;
    return QString();
  };
  // Gets one entry per new column in the same order, so entry i belongs to columnasNuevas[i]; each
  // branch below must append exactly once.
  QList<TPlanCampo> plan;
  for (const QString &columna : columnasNuevas) {
    TPlanCampo p;
    const QString anterior = columnaAnterior(columna);
    if (!anterior.isEmpty()) {
      p.Clase = TPlanCampo::F;
      p.CampoAnterior = anterior;
      plan.append(p);
      continue;
    }
    // The whole "<table>,<column>=" must match: a column "Nota" must not take a line meant for
    // "Notas2".
    const QString clave = tabla + QLatin1Char(',') + columna + QLatin1Char('=');
    const QString *linea = nullptr;
    for (const QString &l : instrucciones)
      if (l.startsWith(clave)) { linea = &l; break; }
    if (!linea) {
      p.Clase = TPlanCampo::N;
      advertencias << QStringLiteral("El campo ") + carpetaDatos + QLatin1Char('/') + tabla + QLatin1Char('.') + columna +
                          QStringLiteral(" no se pudo actualizar ya que se desconoce su valor o campo relacionado");
      plan.append(p);
      continue;
    }
    const QString resto = linea->mid(clave.size());
    // Splits at the first comma only, so a fixed value may hold commas itself: "V,a,b" gives the
    // value "a,b". Without a comma the argument is empty.
    const int coma = resto.indexOf(QLatin1Char(','));
    const QString clase = coma < 0 ? resto : resto.left(coma);
    const QString argumento = coma < 0 ? QString() : resto.mid(coma + 1);
    if (clase.startsWith(QLatin1Char('F'))) {
      const QString fuente = columnaAnterior(argumento);
      if (fuente.isEmpty()) {
        p.Clase = TPlanCampo::V;  // named column is not in the old table: left empty
      } else {
        p.Clase = TPlanCampo::F;
        p.CampoAnterior = fuente;
      }
    } else if (clase.startsWith(QLatin1Char('V'))) {
      p.Clase = TPlanCampo::V;
      p.Valor = argumento.left(255);
    } else {
      p.Clase = TPlanCampo::N;
    }
    plan.append(p);
  }
  return plan;
}
