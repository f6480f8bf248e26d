#include "utilities/respaldo_datos.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include "backup/respaldo.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/recuperacion.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"
#include "utilities/contenido_prueba_test.h"
#include "utilities/instantanea.h"
#include "utilities/prueba_utilidades_test.h"

using tarsel_test::Contenido;
using tarsel_test::TInstalacionUtilidades;

namespace {

// Every row of every table, in table and row order, as text.
QStringList Filas(const QString &carpeta) {
  QStringList filas;
  {
    const QSqlDatabase db = tarsel_test::Lectura(carpeta);
    for (const QString &tabla : plat::Database::TableNames(carpeta)) {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabla)));
      while (q.next()) {
        QStringList valores{tabla};
        for (int i = 0; i < q.record().count(); ++i) valores << q.value(i).toString();
        filas << valores.join(QLatin1Char('|'));
      }
    }
  }
  plat::Database::Release(carpeta);
  return filas;
}

bool EscribirArchivo(const QString &ruta, const QByteArray &contenido) {
  QFile f(ruta);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenido) == contenido.size();
}

// The program's start-up alone ("tarsel NR") on an installation, as a station starting after a
// restore was cut short; answers the boxes it showed. A question to create the data files is
// answered No.
QString Arrancar(const TInstalacionUtilidades &inst) {
  QFile::remove(inst.Mensajes());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TARSEL_REGISTRO"), inst.Registro());
  env.insert(QStringLiteral("TARSEL_WININI"), inst.Carpeta("win.ini"));
  env.insert(QStringLiteral("TARSEL_MENSAJES"), inst.Mensajes());
  env.insert(QStringLiteral("TARSEL_RESPUESTAS"), QStringLiteral("2495=No"));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.start(QDir(tarsel_test::CarpetaBinarios()).filePath(QStringLiteral("tarsel")), {QStringLiteral("NR")});
  EXPECT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  return inst.Cajas();
}

class Respaldo : public ::testing::Test {
 protected:
  void SetUp() override { Preparar(inst); }
  static void Preparar(const TInstalacionUtilidades &inst) {
    ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000001"), QStringLiteral("2024-03-04")));
    ASSERT_TRUE(EscribirArchivo(QDir(inst.Datos()).filePath(QStringLiteral("notas.txt")), "línea\n"));
  }
  // What a data folder holds: its rows, its settings and its other files.
  struct TEstado {
    QStringList filas;
    QByteArray control, notas, otro;
    bool operator==(const TEstado &) const = default;
  };
  static TEstado Estado(const QString &datos) {
    return {Filas(datos), Contenido(QDir(datos).filePath(QStringLiteral("control.ini"))),
            Contenido(QDir(datos).filePath(QStringLiteral("notas.txt"))),
            Contenido(QDir(datos).filePath(QStringLiteral("otro.txt")))};
  }
  TEstado Estado() const { return Estado(inst.Datos()); }
  // What the restores left in the data folder besides its files.
  static QStringList Carpetas(const QString &datos) {
    return QDir(datos).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QStringList Carpetas() const { return Carpetas(inst.Datos()); }
  // The files of a data folder but its locks.
  static QStringList Archivos(const QString &datos) {
    QStringList archivos;
    for (const QString &n : QDir(datos).entryList(QDir::Files | QDir::Hidden, QDir::Name))
      if (!n.endsWith(QStringLiteral(".lck"))) archivos << n;
    return archivos;
  }
  TInstalacionUtilidades inst;
};

TEST_F(Respaldo, RecuperarDevuelveLosDatosDelRespaldo) {
  const TEstado antes = Estado();
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  EXPECT_EQ(RespaldosDisponibles(inst.Respaldos()), QStringList({archivo}));
  // Work after the backup: a new document and a changed setting.
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  plat::IniFile::Write(inst.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
  ASSERT_FALSE(Estado() == antes);

  RecuperarRespaldoDatos(archivo, inst.Datos());
  const TEstado despues = Estado();
  EXPECT_EQ(despues.filas, antes.filas);
  EXPECT_EQ(despues.control, antes.control);
  EXPECT_EQ(despues.notas, antes.notas);
  // Nothing of the restore's own work stays in the data folder.
  EXPECT_EQ(Carpetas(), QStringList());
}

TEST_F(Respaldo, UnRespaldoDaniadoDejaLosDatosComoEstaban) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  const TEstado antes = Estado();
  {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(f.size() / 2);
    f.write(QByteArray(4096, '\x5a'));
  }
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "a damaged archive was restored";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2827) << e.Texto().toStdString();
  }
  EXPECT_TRUE(Estado() == antes);
  EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Respaldo, RecuperarConOtraEstacionAbiertaSeNiega) {
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  {
    QSqlQuery q(plat::Database::Connection(inst.Datos()));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"TBVENDED\" (\"Id\", \"Nombre\") VALUES ('V1', 'Ana')")));
  }
  plat::Database::Release(inst.Datos());
  const TEstado antes = Estado();
  tarsel_test::BloqueoExterno otra(inst.Datos(), QStringLiteral("TBVENDED"), QStringLiteral("V1"));
  ASSERT_TRUE(otra.Listo());
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "restored under another station";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2802);
  }
  EXPECT_TRUE(Estado() == antes);
}

// A restore ended abruptly (SIGKILL, as a power cut) while it unpacks the archive, or, on a
// server, while it builds the archive's tables: the data are as they were, and the next restore
// brings the backup's in, leaving nothing of the one cut short behind.
class RecuperacionCortada : public Respaldo, public ::testing::WithParamInterface<const char *> {};

TEST_P(RecuperacionCortada, DejaLosDatosEnterosYLaSiguienteRecupera) {
  const bool tablas = QByteArray(GetParam()) == "tablas";
  if (tablas && !plat::InstalledServer().valid()) GTEST_SKIP() << "the tables are built apart on a server only";
  const TEstado respaldado = Estado();
  const QString archivo = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  plat::IniFile::Write(inst.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
  const TEstado antes = Estado();
  plat::Database::Release(inst.Datos());

  QTemporaryDir avisos;
  const QString aviso = avisos.filePath(QStringLiteral("listo"));
  QProcess hijo;
  tarsel_test::IniciarHijo(hijo, QStringLiteral("HijoRespaldo.RecuperaHastaSerCortado"),
                           {{QStringLiteral("TARSEL_HIJO_RESPALDO"), archivo},
                            {QStringLiteral("TARSEL_HIJO_DATOS"), inst.Datos()},
                            {QStringLiteral("TARSEL_HIJO_PARAR"), QString::fromUtf8(GetParam())},
                            {QStringLiteral("TARSEL_HIJO_LISTO"), aviso}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, aviso)) << "the restore never got to the step";
  tarsel_test::MatarHijo(hijo);
  // A server notices the dead station's session a moment later: its hold on the folder goes then.
  ASSERT_TRUE(tarsel_test::EsperarCarpetaLibre(inst.Datos()));

  EXPECT_EQ(Estado(), antes);
  RecuperarRespaldoDatos(archivo, inst.Datos());
  EXPECT_EQ(Estado(), respaldado);
  EXPECT_EQ(Carpetas(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Pasos, RecuperacionCortada, ::testing::Values("desempaque", "tablas"));

// The child of RecuperacionCortada: restores, and at its step tells so and waits to be ended.
TEST(HijoRespaldo, RecuperaHastaSerCortado) {
  const QString archivo = qEnvironmentVariable("TARSEL_HIJO_RESPALDO");
  if (archivo.isEmpty()) GTEST_SKIP() << "runs as the child of RecuperacionCortada";
  const QByteArray parar = qgetenv("TARSEL_HIJO_PARAR");
  const QString tabla = TextoMensaje(2814).section(QLatin1Char('\''), 0, 0);
  RecuperarRespaldoDatos(archivo, qEnvironmentVariable("TARSEL_HIJO_DATOS"), [&](const QString &texto, int paso, int pasos) {
    const bool aqui = parar == "desempaque" ? paso >= 1 : texto.startsWith(tabla) && paso >= pasos / 2;
    if (!aqui) return;
    QFile(qEnvironmentVariable("TARSEL_HIJO_LISTO")).open(QIODevice::WriteOnly);
    for (;;) QThread::sleep(1);
  });
  ADD_FAILURE() << "the restore ended without its step";
}

// A restore killed at each write, rename and removal of its switch (the kill points counted from
// the first, until the restore runs to its end): the next start of the program finds the data
// as they were or as the backup's, "control.ini" with them, and never asks to create the data
// files; nothing of the restore stays in the folder; and the next restore brings the backup's
// data whole. The backup has a file the current data lack since, and they have one it lacks.
TEST_F(Respaldo, CortadaEnCadaPasoDelCambioElArranqueHallaAntesODespues) {
  int antesVistos = 0, despuesVistos = 0;
  bool terminada = false;
  for (int corte = 1; corte <= 60 && !terminada; ++corte) {
    SCOPED_TRACE(corte);
    TInstalacionUtilidades aqui;
    Preparar(aqui);
    Arrancar(aqui);  // a start as the shop's before: what it writes in "control.ini" is there
    const TEstado respaldado = Estado(aqui.Datos());
    const QString archivo = CrearRespaldoDatos(aqui.Datos(), aqui.Respaldos());
    ASSERT_TRUE(aqui.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
    plat::IniFile::Write(aqui.Control(), QStringLiteral("Configuración"), QStringLiteral("Impuesto"), QStringLiteral("12"));
    ASSERT_TRUE(QFile::remove(QDir(aqui.Datos()).filePath(QStringLiteral("notas.txt"))));
    ASSERT_TRUE(EscribirArchivo(QDir(aqui.Datos()).filePath(QStringLiteral("otro.txt")), "otro\n"));
    const TEstado antes = Estado(aqui.Datos());
    ASSERT_FALSE(antes == respaldado);
    const QStringList archivosAntes = Archivos(aqui.Datos());

    QProcess hijo;
    tarsel_test::IniciarHijo(hijo, QStringLiteral("HijoRespaldo.RecuperaConCorte"),
                             {{QStringLiteral("TARSEL_HIJO_RESPALDO"), archivo},
                              {QStringLiteral("TARSEL_HIJO_DATOS"), aqui.Datos()},
                              {QStringLiteral("TARSEL_CORTE_RECUPERACION"), QString::number(corte)}});
    ASSERT_TRUE(hijo.waitForFinished(120000));
    terminada = hijo.exitStatus() == QProcess::NormalExit;
    if (terminada) {
      EXPECT_EQ(hijo.exitCode(), 0);
    }
    ASSERT_TRUE(tarsel_test::EsperarCarpetaLibre(aqui.Datos()));

    const QString cajas = Arrancar(aqui);
    EXPECT_FALSE(cajas.contains(QStringLiteral("2495|"))) << cajas.toStdString();
    const TEstado hallado = Estado(aqui.Datos());
    EXPECT_TRUE(hallado == antes || hallado == respaldado) << hallado.control.toStdString();
    antesVistos += hallado == antes;
    despuesVistos += hallado == respaldado;
    const QStringList archivosRespaldo = {QStringLiteral("control.ini"), QStringLiteral("notas.txt"), plat::Database::FolderFileName()};
    EXPECT_TRUE(Archivos(aqui.Datos()) == archivosAntes || Archivos(aqui.Datos()) == archivosRespaldo)
        << Archivos(aqui.Datos()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Carpetas(aqui.Datos()), QStringList());

    RecuperarRespaldoDatos(archivo, aqui.Datos());
    EXPECT_EQ(Estado(aqui.Datos()), respaldado);
    EXPECT_EQ(Carpetas(aqui.Datos()), QStringList());
  }
  EXPECT_TRUE(terminada) << "the restore never ran to its end";
  EXPECT_GT(antesVistos, 1);
  EXPECT_GT(despuesVistos, 1);
}

// The child of the test above: restores, killed at the step its environment names.
TEST(HijoRespaldo, RecuperaConCorte) {
  const QString archivo = qEnvironmentVariable("TARSEL_HIJO_RESPALDO");
  if (archivo.isEmpty() || !qEnvironmentVariableIsSet("TARSEL_CORTE_RECUPERACION"))
    GTEST_SKIP() << "runs as the child of CortadaEnCadaPasoDelCambioElArranqueHallaAntesODespues";
  RecuperarRespaldoDatos(archivo, qEnvironmentVariable("TARSEL_HIJO_DATOS"));
}

// Folders that restores cut short left in the data folder (five, as a shop found them) go at
// the next start when nothing needs them: the data are all in the folder.
TEST_F(Respaldo, ElArranqueQuitaLosRestosDeRecuperacionesCortadas) {
  Arrancar(inst);
  const TEstado antes = Estado();
  for (int n = 0; n < 5; ++n) {
    const QDir d(inst.Datos());
    const QString aparte = d.filePath(QStringLiteral(".antes-de-recuperar-%1").arg(n));
    ASSERT_TRUE(d.mkpath(aparte));
    for (const QString &f : {QStringLiteral("control.ini"), QStringLiteral("notas.txt")})
      ASSERT_TRUE(QFile::copy(d.filePath(f), QDir(aparte).filePath(f)));
    ASSERT_TRUE(d.mkpath(d.filePath(QStringLiteral(".recuperacion-%1").arg(n))));
  }
  ASSERT_EQ(Carpetas().size(), 10);
  const QString cajas = Arrancar(inst);
  EXPECT_FALSE(cajas.contains(QStringLiteral("2495|"))) << cajas.toStdString();
  EXPECT_EQ(Carpetas(), QStringList());
  EXPECT_EQ(Estado(), antes);
}

// A restore cut short after its switch began, found at start while the folder cannot be taken (a
// station still has it open): the switch stays to do, and the start says so, naming the folder and
// what to do, and notes it among the program's faults, instead of going on as if nothing were due.
TEST_F(Respaldo, UnaRecuperacionCortadaQueNoSePuedeTerminarSeDiceYSeAnota) {
  const QString diario = QDir(inst.Datos()).filePath(ArchivoDiarioRecuperacion());
  ASSERT_TRUE(EscribirArchivo(diario, "{}"));
  {
    plat::Table abierta(inst.Datos(), QStringLiteral("TBCONTAD"));
    abierta.open();
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_FALSE(TerminarRecuperacionInterrumpida(inst.Datos()));
    ASSERT_EQ(dialogos.numbers(), QList<int>{2869});
    const QString texto = dialogos.shown().first().text;
    EXPECT_EQ(texto, TextoMensajeFmt(2869, {inst.Datos()}));
    EXPECT_TRUE(texto.contains(QStringLiteral("Cierre Tarsel en las demás estaciones"))) << texto.toStdString();
    const QString control = QString::fromUtf8(Contenido(inst.Control()));
    EXPECT_TRUE(control.contains(QStringLiteral("[Errores]"))) << control.toStdString();
    EXPECT_TRUE(control.contains(texto)) << control.toStdString();
  }
  ASSERT_TRUE(QFile::remove(diario));
}

// ---- What a restore unpacks -----------------------------------------------------------------

quint32 Crc32(const QByteArray &datos) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char c : datos) {
    crc ^= quint8(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// One entry of an archive written by hand: its name as stored, its data as stored, and the
// size it declares once unpacked (its data's own, when not given) with their method.
struct TEntradaZip {
  QByteArray nombre, datos;
  qint64 tamano = -1;
  quint16 metodo = 0;  // 0 stored, 8 deflated
  quint32 modo = 0100644;  // the Unix mode its external attributes carry (0120777: a symbolic link)
};

QByteArray Zip(const QList<TEntradaZip> &entradas) {
  QByteArray zip, central;
  const auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
  const auto u32 = [&](QByteArray &b, quint32 v) {
    u16(b, quint16(v & 0xFFFF));
    u16(b, quint16(v >> 16));
  };
  for (const TEntradaZip &e : entradas) {
    const quint32 tamano = quint32(e.tamano < 0 ? e.datos.size() : e.tamano);
    const quint32 crc = e.tamano < 0 ? Crc32(e.datos) : 0;
    const quint32 desde = quint32(zip.size());
    u32(zip, 0x04034b50);
    u16(zip, 20), u16(zip, 0x0800), u16(zip, e.metodo), u16(zip, 0), u16(zip, 0x21);
    u32(zip, crc), u32(zip, quint32(e.datos.size())), u32(zip, tamano);
    u16(zip, quint16(e.nombre.size())), u16(zip, 0);
    zip += e.nombre + e.datos;
    u32(central, 0x02014b50);
    u16(central, 0x031E), u16(central, 20), u16(central, 0x0800), u16(central, e.metodo), u16(central, 0), u16(central, 0x21);
    u32(central, crc), u32(central, quint32(e.datos.size())), u32(central, tamano);
    u16(central, quint16(e.nombre.size())), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
    u32(central, e.modo << 16), u32(central, desde);
    central += e.nombre;
  }
  const quint32 inicio = quint32(zip.size());
  zip += central;
  u32(zip, 0x06054b50);
  u16(zip, 0), u16(zip, 0), u16(zip, quint16(entradas.size())), u16(zip, quint16(entradas.size()));
  u32(zip, quint32(central.size())), u32(zip, inicio), u16(zip, 0);
  return zip;
}

// An archive that is not what a backup of a data folder holds, beside a sound backup's files:
// refused before anything is written, with a message that names the entry.
struct TArchivoAjeno {
  const char *caso;
  const char *nombrada;  // the entry the message names
};

class RecuperarArchivoAjeno : public Respaldo, public ::testing::WithParamInterface<TArchivoAjeno> {};

TEST_P(RecuperarArchivoAjeno, SeNiegaNombrandoLaEntradaSinEscribirNada) {
  const QByteArray caso(GetParam().caso);
  QTemporaryDir foto;
  CopiarInstantanea(inst.Datos(), foto.path(), {}, true);
  const QDir f(foto.path());
  QList<TEntradaZip> entradas;
  for (const QString &n : f.entryList(QDir::Files | QDir::Hidden, QDir::Name))
    if (!(caso == "base-enorme" && n == plat::Database::FileName())) entradas.append(TEntradaZip{n.toUtf8(), Contenido(f.filePath(n))});
  if (caso == "base-enorme")  // 3 GiB said to fit in a few bytes
    entradas.append(TEntradaZip{plat::Database::FileName().toUtf8(), QByteArray(3 << 20, '\0'), qint64(3) << 30, 8});
  else if (caso == "muchas")
    for (int n = 0; n < 20000; ++n) entradas.append(TEntradaZip{QStringLiteral("f%1").arg(n, 5, 10, QLatin1Char('0')).toUtf8(), "x"});
  else if (caso == "doble")
    entradas.append(TEntradaZip{"control.ini", "[Cierre]\nMT=012020\n"});
  else if (caso == "enlace")  // a symbolic link to a file outside, under a name a data folder may hold
    entradas.append(TEntradaZip{"leame.txt", "/etc/passwd", -1, 0, 0120777});
  else if (caso == "base-falsa") {  // its database is no database at all
    entradas.removeIf([](const TEntradaZip &e) { return e.nombre == plat::Database::FileName().toUtf8(); });
    entradas.append(TEntradaZip{plat::Database::FileName().toUtf8(), QByteArray("esto no es una base de datos\n").repeated(200)});
  }
  else
    entradas.append(TEntradaZip{caso, "x"});
  const QString archivo = QDir(inst.Respaldos()).filePath(QStringLiteral("ajeno.zip"));
  ASSERT_TRUE(EscribirArchivo(archivo, Zip(entradas)));
  const TEstado antes = Estado();
  const QStringList archivos = QDir(inst.Datos()).entryList(QDir::Files | QDir::Hidden);
  try {
    RecuperarRespaldoDatos(archivo, inst.Datos());
    ADD_FAILURE() << "restored";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2827);
    EXPECT_TRUE(e.Texto().contains(QStringLiteral("'%1'").arg(QString::fromUtf8(GetParam().nombrada)))) << e.Texto().toStdString();
    EXPECT_FALSE(e.Texto().contains(QStringLiteral("error 106"))) << e.Texto().toStdString();
    // In the program's words: never the engine's, nor the path of a folder of the restore's own.
    for (const char *ajena : {"database", "file is", ".recuperacion-"})
      EXPECT_FALSE(e.Texto().contains(QString::fromLatin1(ajena))) << e.Texto().toStdString();
  }
  EXPECT_EQ(Estado(), antes);
  EXPECT_EQ(QDir(inst.Datos()).entryList(QDir::Files | QDir::Hidden), archivos);
  EXPECT_EQ(Carpetas(), QStringList());
  // A sound backup is restored after it as ever.
  const QString bueno = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
  RecuperarRespaldoDatos(bueno, inst.Datos());
  EXPECT_EQ(Estado(), antes);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RecuperarArchivoAjeno,
    ::testing::Values(TArchivoAjeno{"../x", "../x"}, TArchivoAjeno{"/tmp/absoluta.txt", "/tmp/absoluta.txt"},
                      TArchivoAjeno{"sub/notas.txt", "sub/notas.txt"}, TArchivoAjeno{"c:notas.txt", "c:notas.txt"},
                      TArchivoAjeno{"tarsel.db-wal", "tarsel.db-wal"}, TArchivoAjeno{"tarsel.srv", "tarsel.srv"},
                      TArchivoAjeno{"recuperacion.marca", "recuperacion.marca"},
                      TArchivoAjeno{".antes-de-recuperar-x", ".antes-de-recuperar-x"}, TArchivoAjeno{"doble", "control.ini"},
                      TArchivoAjeno{"base-enorme", "tarsel.db"}, TArchivoAjeno{"muchas", "f00997"},
                      TArchivoAjeno{"enlace", "leame.txt"}, TArchivoAjeno{"base-falsa", "tarsel.db"}),
    [](const ::testing::TestParamInfo<TArchivoAjeno> &i) { return "caso" + std::to_string(i.index); });

// A data folder holding more files than a restore brings back gets no backup that could not be
// restored: the backup is refused, and no archive is left.
TEST_F(Respaldo, UnaCarpetaQueNingunaRecuperacionDevolveriaNoSeRespalda) {
  for (int n = 0; n < 1000; ++n)
    ASSERT_TRUE(EscribirArchivo(QDir(inst.Datos()).filePath(QStringLiteral("f%1").arg(n, 4, 10, QLatin1Char('0'))), "x"));
  try {
    CrearRespaldoDatos(inst.Datos(), inst.Respaldos());
    ADD_FAILURE() << "a backup no restore would take was made";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2826) << e.Texto().toStdString();
  }
  EXPECT_EQ(RespaldosDisponibles(inst.Respaldos()), QStringList());
}

// The files a program keeps beside the data while it works (locks, the settings' temporaries,
// among them the one an open document makes its last document ready in) go into no backup; the
// data and the settings do.
TEST(ArchivosDeTrabajo, LosTemporalesDeLaConfiguracionNoSeRespaldan) {
  for (const char *n : {"control.ini.tmp", "control.ini.a1B2c3.tmp", "control.ini.lck", "tarsel.lck"})
    EXPECT_TRUE(ArchivoDeTrabajo(QString::fromUtf8(n))) << n;
  for (const char *n : {"control.ini", "tarsel.db", "control.ini.bak", "otro.tmp"})
    EXPECT_FALSE(ArchivoDeTrabajo(QString::fromUtf8(n))) << n;
}

// Every result code of the backup library is said in words, never as a bare number.
TEST(CausaRespaldo, CadaCodigoDeLaBibliotecaTienePalabras) {
  for (int codigo : {RESPALDO_NIL, RESPALDO_NADA_QUE_HACER, RESPALDO_ARCHIVO_NO_EXISTE, RESPALDO_NO_ES_ZIP,
                     RESPALDO_ERROR_LECTURA, RESPALDO_ERROR_ESCRITURA, RESPALDO_NOMBRE_RECHAZADO, RESPALDO_INTERRUMPIDO,
                     RESPALDO_OCUPADO, RESPALDO_ARCHIVOS_OMITIDOS, RESPALDO_SIN_KIT, RESPALDO_OTRO_MODO,
                     RESPALDO_VARIOS_DISCOS, RESPALDO_NIL_RECUPERAR, RESPALDO_ERROR_INTERNO}) {
    SCOPED_TRACE(codigo);
    const QString texto = CausaRespaldo(codigo);
    EXPECT_FALSE(texto.trimmed().isEmpty());
    EXPECT_FALSE(texto.contains(QString::number(codigo))) << texto.toStdString();
  }
}

// A backup made on one engine is restored on the other, both ways: the server's onto a
// "tarsel.db" folder, then that folder's, changed, onto the server (a shop moving to a server
// starts from its last backup).
TEST_F(Respaldo, UnRespaldoDelOtroMotorSeRecupera) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "runs where the installation names a database server";
  ASSERT_TRUE(inst.AgregarMovimiento(QStringLiteral("0000000002"), QStringLiteral("2024-03-05")));
  const TEstado delServidor = Estado();
  const QString archivoServidor = CrearRespaldoDatos(inst.Datos(), inst.Respaldos());

  QTemporaryDir otra;
  const QString datos = otra.filePath(QStringLiteral("Datos")), respaldos = otra.filePath(QStringLiteral("Respaldos"));
  ASSERT_TRUE(QDir().mkpath(datos));
  const QString registro = otra.filePath(QStringLiteral("Tarsel.ini"));
  {
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Tarsel]\nDatos=%1\n").arg(datos).toUtf8());
  }
  QString archivoArchivo;
  TEstado delArchivo;
  {
    tarsel_test::ScopedEnv sinServidor("TARSEL_REGISTRO", registro);
    ASSERT_FALSE(plat::InstalledServer().valid());
    RecuperarRespaldoDatos(archivoServidor, datos);
    EXPECT_TRUE(QFileInfo::exists(QDir(datos).filePath(plat::Database::FileName())));
    EXPECT_EQ(Estado(datos), delServidor);
    ASSERT_TRUE(tarsel_test::EscribirSql(datos,
                                         QStringLiteral("INSERT INTO \"TRCAJDIA\" (\"Documento\", \"Tipo documento\", "
                                                        "\"Sub identificador\", \"Fecha\") VALUES ('0000000003', 'ING', '', '2024-03-06')")));
    plat::Database::Release(datos);
    delArchivo = Estado(datos);
    ASSERT_FALSE(delArchivo == delServidor);
    archivoArchivo = CrearRespaldoDatos(datos, respaldos);
    plat::Database::Release(datos);
  }
  RecuperarRespaldoDatos(archivoArchivo, inst.Datos());
  EXPECT_EQ(Estado(), delArchivo);
  EXPECT_EQ(Carpetas(), QStringList());
}

}  // namespace
