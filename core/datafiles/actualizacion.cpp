#include "core/datafiles/actualizacion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTextStream>
#include <memory>

#include "core/base/configuracion.h"
#include "core/datafiles/tablas_esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/widgets/progreso.h"
#include "core/base/tablas.h"
#include "platform/data/data.h"
#include "platform/dialogs.h"

namespace {

void Informar(int numero, const QString &texto, plat::Icon icono) {
  CajaMensaje(numero, icono, {plat::Button::Ok}, plat::Button::Ok, texto);
}

QStringList LeerLineas(const QString &archivo) {
  QStringList lineas;
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return lineas;
  QTextStream in(&f);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) lineas << in.readLine();
  return lineas;
}

void GuardarLineas(const QString &archivo, const QStringList &lineas) {
  QFile f(archivo);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return;
  QTextStream out(&f);
  out.setEncoding(QStringConverter::Utf8);
  for (const QString &l : lineas) out << l << '\n';
}

// The data and pristine-copies folders pointed somewhere else for a while.
class CarpetasTemporales {
 public:
  CarpetasTemporales(const QString &datos, const QString &original)
      : datos_(Contexto().RutaDatos), original_(Contexto().RutaOriginal) {
    Contexto().RutaDatos = datos;
    Contexto().RutaOriginal = original;
  }
  ~CarpetasTemporales() {
    Contexto().RutaDatos = datos_;
    Contexto().RutaOriginal = original_;
  }

 private:
  QString datos_, original_;
};

bool EsFecha(plat::FieldType t) { return t == plat::FieldType::Date || t == plat::FieldType::DateTime; }
bool EsBinario(plat::FieldType t) { return t == plat::FieldType::Graphic || t == plat::FieldType::Blob; }

// Copies one old value into the new column: as it is when both columns have the same type,
// otherwise through its text (dates also as a date-time when the text does not fit).
void CopiarValor(plat::Field anterior, plat::Field nuevo) {
  if (anterior.type() == nuevo.type() ||
      (EsBinario(anterior.type()) && EsBinario(nuevo.type()))) {
    if (EsBinario(anterior.type())) nuevo.setBlob(anterior.asBlob());
    else nuevo.setValue(anterior.value());
    return;
  }
  if (EsFecha(anterior.type())) {
    try {
      nuevo.setString(anterior.asString());
    } catch (const plat::DataError &) {
      nuevo.setDateTime(anterior.asDateTime());
    }
    return;
  }
  nuevo.setString(anterior.asString());
}

// Moves every file directly in `origen` into `destino`; on the first failure the files already
// moved go back and the answer is false, so that a folder is either moved whole or untouched.
bool MoverArchivos(const QString &origen, const QString &destino) {
  if (!QDir().mkpath(destino)) return false;
  const QFileInfoList archivos = QDir(origen).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  QStringList movidos;
  for (const QFileInfo &a : archivos) {
    const QString objetivo = QDir(destino).filePath(a.fileName());
    if (QFileInfo::exists(objetivo) || !QFile::rename(a.filePath(), objetivo)) {
      for (const QString &m : movidos) QFile::rename(QDir(destino).filePath(m), QDir(origen).filePath(m));
      return false;
    }
    movidos << a.fileName();
  }
  return true;
}

// Puts the new folders in place of the old ones, keeping the old ones aside. Either the whole
// swap happens or every folder is left as it was (the text of what failed goes to `error`).
bool CambiarCarpetas(const QString &nuevoDatos, const QString &nuevoOriginal, QString &error) {
  for (const QString &c : {Contexto().RutaDatos, Contexto().RutaOriginal, nuevoDatos, nuevoOriginal}) plat::Database::Release(c);
  const QString antDatos = NombreCarpetaLibre(Contexto().RutaDatos, QStringLiteral("d_ant"));
  const bool hayOriginal = QFileInfo(Contexto().RutaOriginal).isDir();
  const QString antOriginal = NombreCarpetaLibre(Contexto().RutaOriginal, QStringLiteral("o_ant"));
  auto fallo = [&](const QString &de, const QString &a) {
    error = QStringLiteral("No es posible mover los archivos de [") + de + QStringLiteral("] a [") + a +
            QStringLiteral("]. Proceso abortado");
    return false;
  };
  if (!MoverArchivos(Contexto().RutaDatos, antDatos)) {
    QDir().rmdir(antDatos);
    return fallo(Contexto().RutaDatos, antDatos);
  }
  if (hayOriginal && !MoverArchivos(Contexto().RutaOriginal, antOriginal)) {
    QDir().rmdir(antOriginal);
    MoverArchivos(antDatos, Contexto().RutaDatos);
    QDir().rmdir(antDatos);
    return fallo(Contexto().RutaOriginal, antOriginal);
  }
  if (!MoverArchivos(nuevoDatos, Contexto().RutaDatos)) {
    if (hayOriginal) MoverArchivos(antOriginal, Contexto().RutaOriginal), QDir().rmdir(antOriginal);
    MoverArchivos(antDatos, Contexto().RutaDatos);
    QDir().rmdir(antDatos);
    return fallo(nuevoDatos, Contexto().RutaDatos);
  }
  if (!MoverArchivos(nuevoOriginal, Contexto().RutaOriginal)) {
    MoverArchivos(Contexto().RutaDatos, nuevoDatos);
    if (hayOriginal) MoverArchivos(antOriginal, Contexto().RutaOriginal), QDir().rmdir(antOriginal);
    MoverArchivos(antDatos, Contexto().RutaDatos);
    QDir().rmdir(antDatos);
    return fallo(nuevoOriginal, Contexto().RutaOriginal);
  }
  QDir().rmdir(nuevoDatos);
  QDir().rmdir(nuevoOriginal);
  return true;
}

// Copies the rows of one table into its new folder. Fatal problems (the old rows could not all
// be carried over) go to `fatal`; the rest are warnings.
void ActualizarTabla(const TDefinicionTabla &def, const QString &nuevoDatos, const QStringList &instrucciones,
                     TStatusForm &ventana, QStringList &advertencias, QStringList &fatales) {
  const QString nombre = def.Nombre;
  ventana.Label1->setText(QStringLiteral("Actualizando ") + def.Descripcion + QStringLiteral(" [") + nombre +
                          QStringLiteral(".DB]"));
  ventana.Progreso->setValue(0);
  QCoreApplication::processEvents();

  plat::Table anterior;
  anterior.setExclusive(true);
  // A table the old folder never had holds nothing to lose: a warning is enough. One that is
  // there and cannot be read would be left behind, so the upgrade must not go on.
  const bool existia = plat::Database::TableExists(Contexto().RutaDatos, nombre);
  if (!existia || !AbrirTabla(anterior, Contexto().RutaDatos, nombre, QString())) {
    const QString texto = QStringLiteral("No es posible abrir la tabla [") + QDir(Contexto().RutaDatos).filePath(nombre) + QLatin1Char(']');
    advertencias << texto;
    if (existia) fatales << texto;
    return;
  }
  plat::Table nueva;
  nueva.setExclusive(true);
  if (!AbrirTabla(nueva, nuevoDatos, nombre, QString())) {
    const QString texto = QStringLiteral("No es posible abrir la tabla [") + QDir(nuevoDatos).filePath(nombre) + QLatin1Char(']');
    advertencias << texto;
    fatales << texto;
    return;
  }

  QStringList columnasNuevas, columnasAnteriores;
  for (int i = 0; i < nueva.fieldCount(); ++i) columnasNuevas << nueva.field(i).name();
  for (int i = 0; i < anterior.fieldCount(); ++i) columnasAnteriores << anterior.field(i).name();
  const QList<TPlanCampo> plan =
      PlanCampos(nombre, columnasNuevas, columnasAnteriores, instrucciones, Contexto().RutaDatos, advertencias);

  QString aborto;
  try {
    plat::Transaction transaccion(nuevoDatos);
    nueva.emptyTable();
    anterior.first();
    ventana.Progreso->setMaximum(anterior.recordCount());
    while (!anterior.eof() && aborto.isEmpty()) {
      if (!AgregarRegistro(nueva)) {
        aborto = QStringLiteral("No es posible agregar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
        break;
      }
      for (int i = 0; i < plan.size(); ++i) {
        const TPlanCampo &p = plan[i];
        if (p.Clase == TPlanCampo::F) {
          plat::Field viejo = anterior.field(p.CampoAnterior);
          if (viejo.isNull()) continue;
          try {
            CopiarValor(viejo, nueva.field(i));
          } catch (const plat::DataError &) {
            advertencias << QStringLiteral("Error al actualizar el campo ") + nombre + QLatin1Char('.') + p.CampoAnterior +
                                QLatin1Char(']');
          }
        } else if (p.Clase == TPlanCampo::V) {
          try {
            if (EsBinario(nueva.field(i).type())) nueva.field(i).clear();
            else nueva.field(i).setString(p.Valor);
          } catch (const plat::DataError &) {
            advertencias << QStringLiteral("Error al actualizar el campo ") + nombre + QLatin1Char('.') + columnasNuevas[i] +
                                QLatin1Char(']');
          }
        }
      }
      if (!GrabarRegistro(nueva)) {
        aborto = QStringLiteral("No es posible guardar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
        break;
      }
      anterior.next();
      ventana.Progreso->setValue(ventana.Progreso->value() + 1);
      QCoreApplication::processEvents();
    }
    if (aborto.isEmpty()) transaccion.commit();
  } catch (const plat::DataError &e) {
    if (aborto.isEmpty())
      aborto = QStringLiteral("No es posible guardar un registro en tabla [") + nombre + QStringLiteral("]. Proceso abortado");
  }
  if (!aborto.isEmpty()) {
    advertencias << aborto;
    fatales << aborto;
  }
  anterior.close();
  nueva.flush();
  nueva.close();
}

}  // namespace

bool ActualizarArchivosDatos(const QString &archivoInstrucciones) {
  if (!QFileInfo(archivoInstrucciones).isFile()) {
    Informar(0, QStringLiteral("Archivo desconocido [") + archivoInstrucciones + QLatin1Char(']'), plat::Icon::None);
    return false;
  }
  if (Contexto().RutaDatos.isEmpty() || Contexto().RutaOriginal.isEmpty()) return false;  // never against an unknown folder

  const QStorageInfo disco(Contexto().RutaDatos);
  if (disco.isValid() && !disco.isReadOnly()) {
    const double libre = double(disco.bytesAvailable());
    const double requerido = 2.0 * double(TamanoCarpeta(Contexto().RutaDatos) + TamanoCarpeta(Contexto().RutaOriginal));
    if (requerido >= libre) {
      MostrarMensajeFmt(1166, {disco.rootPath(), libre / 1024.0, requerido / 1024.0});
      return false;
    }
  }

  const QStringList instrucciones = LeerLineas(archivoInstrucciones);
  const QString archivoAdvertencias = QDir(CarpetaPrograma()).filePath(QStringLiteral("erract.txt"));
  plat::Database::Release(Contexto().RutaDatos);
  plat::Database::Release(Contexto().RutaOriginal);

  QStringList advertencias, fatales;
  QString nuevoDatos, nuevoOriginal;
  try {
    nuevoDatos = NombreCarpetaLibre(Contexto().RutaDatos, QStringLiteral("dnuevo"));
    nuevoOriginal = NombreCarpetaLibre(Contexto().RutaOriginal, QStringLiteral("onuevo"));
  } catch (const ETarsel &e) {
    MostrarError(e.Texto());
    return false;
  }
  QDir().mkpath(nuevoDatos);
  QDir().mkpath(nuevoOriginal);

  bool creada;
  {
    CarpetasTemporales temporales(nuevoDatos, nuevoOriginal);
    creada = CrearTablasLista(1);
  }
  if (!creada) return false;

  auto ventana = std::make_unique<TStatusForm>();
  ventana->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  for (int numero : ListaCreacion(1)) {
    const auto def = DefinicionTabla(numero);
    if (def) ActualizarTabla(*def, nuevoDatos, instrucciones, *ventana, advertencias, fatales);
  }
  ventana->Label1->setText(QStringLiteral("Copiando Archivos nuevos al directorio de datos "));
  QCoreApplication::processEvents();
  CopiarArchivo(QDir(Contexto().RutaDatos).filePath(QStringLiteral("control.ini")),
                QDir(nuevoDatos).filePath(QStringLiteral("control.ini")));

  QString error;
  bool cambiadas = false;
  if (fatales.isEmpty()) {
    try {
      cambiadas = CambiarCarpetas(nuevoDatos, nuevoOriginal, error);
    } catch (const ETarsel &e) {
      error = e.Texto();
    }
    if (!cambiadas) advertencias << error;
  } else {
    error = fatales.first();
    if (!error.endsWith(QStringLiteral("Proceso abortado"))) error += QStringLiteral(". Proceso abortado");
  }
  if (!cambiadas) {
    // The old folders stay in use; the half-made new ones go.
    plat::Database::Release(nuevoDatos);
    plat::Database::Release(nuevoOriginal);
    QDir(nuevoDatos).removeRecursively();
    QDir(nuevoOriginal).removeRecursively();
  }

  ventana.reset();
  QApplication::restoreOverrideCursor();
  if (!cambiadas) {
    MostrarError(error);
  } else if (advertencias.isEmpty()) {
    Informar(1160, TextoMensaje(1160), plat::Icon::Information);
  } else {
    Informar(1161, FormatearMensaje(TextoMensaje(1161), {archivoAdvertencias}), plat::Icon::Information);
  }
  QCoreApplication::processEvents();
  if (!advertencias.isEmpty()) GuardarLineas(archivoAdvertencias, advertencias);
  return cambiadas;
}
