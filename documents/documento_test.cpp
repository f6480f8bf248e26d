// The contract of the document layer, shown on a small document of its own: numbers drawn under
// the counter lock (unique and without gaps, also across processes), the save in one
// transaction, the failure log, a document embedded in another one's save, the print after the
// commit, pending documents reopened, and the source documents' statuses.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <limits>
#include <tuple>

#include "core/base/contexto.h"
#include "core/base/esquema.h"
#include "core/base/excepciones.h"
#include "core/base/mensajes.h"
#include "core/base/tablas.h"
#include "core/datafiles/tablas_esquema.h"
#include "documents/campos_prueba_test.h"
#include "documents/documento.h"
#include "platform/data/server.h"
#include "platform/inifile.h"
#include "support/conexion_cortada.h"
#include "support/hijo_prueba.h"
#include "support/fixtures.h"

namespace {

// A connection of another station to the folder's database, named "otra-estacion".
QSqlDatabase OtraEstacion(const QString &carpeta) {
  if (!plat::InstalledServer().valid()) {
    QSqlDatabase otra = QSqlDatabase::addDatabase("QSQLITE", "otra-estacion");
    otra.setDatabaseName(QDir(carpeta).filePath(plat::Database::FileName()));
    otra.open();
    return otra;
  }
  // On a server: the folder's schema, named by its file there.
  QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), "otra-estacion");
  QFile esquema(QDir(carpeta).filePath("tarsel.srv"));
  esquema.open(QIODevice::ReadOnly);
  QSqlQuery q(otra);
  q.prepare("SELECT set_config('search_path', ?, false)");
  q.addBindValue(QString::fromUtf8(esquema.readAll()).trimmed());
  q.exec();
  return otra;
}

// A statement run at another station; false, with the server's words on the test's output, when
// it fails.
bool EnOtraEstacion(const QString &carpeta, const QString &sentencia) {
  bool ok = false;
  {
    QSqlDatabase otra = OtraEstacion(carpeta);
    QSqlQuery q(otra);
    ok = q.exec(sentencia);
    if (!ok) ADD_FAILURE() << sentencia.toStdString() << ": " << q.lastError().text().toStdString();
  }
  QSqlDatabase::removeDatabase("otra-estacion");
  return ok;
}

struct TLineaPrueba {
  double Monto = 0;
  double Tasa = 0;
};

// A document of header rows in "TRDOCPRU" and line rows in "TRIDOCPRU", numbered by the FCT
// counter (pending ones by DTT). Its sources are rows of the same header table.
class TDocumentoPrueba : public TDocumento {
 public:
  TDocumentoPrueba(plat::Table *contador, plat::Table *encabezados, plat::Table *lineas)
      : encabezados_(encabezados), lineas_(lineas) {
    TablaContador = contador;
  }

  TLineasDocumento<TLineaPrueba> Lineas;
  // A document saved inside this one's save, and whether this one goes on when it fails.
  TDocumentoPrueba *Interno = nullptr;
  bool ToleraFallaInterna = false;
  // What the print saw.
  int Impresiones = 0;
  bool TransaccionAbiertaAlImprimir = false;
  int FilasVistasAlImprimir = -1;
  bool FallaImpresion = false;
  // What the save checks under the counter lock.
  std::function<void()> Comprobacion;
  // The numbers and the customer code the save stores.
  QList<TValorGrabado> Valores;
  QString Cliente;

  TTransacciones TipoDocumento() const override { return Pendiente ? PVT : FCN; }
  using TDocumento::Status;

 protected:
  plat::Table *TablaPrincipal() const override { return encabezados_; }
  QList<plat::Table *> TablasGrabacion() const override { return {encabezados_, lineas_}; }
  int TipoFalla() const override { return 1; }
  QList<TImporteLinea> Importes() const override {
    QList<TImporteLinea> r;
    Lineas.ParaCada([&](const TLineaPrueba &l) {
      r << TImporteLinea{l.Monto, l.Monto * l.Tasa / 100, l.Tasa};
    });
    return r;
  }

  QList<TPaso> PasosGrabacion() override {
    return {{"numerar", [this] { return Numerar(); }},
            PasoContador(),
            {"encabezado", [this] { return GrabarEncabezado(); }},
            {"lineas", [this] { return GrabarLineas(); }},
            {"interno", [this] { return GrabarInterno(); }},
            {"origenes", [this] { return MarcarOrigenes(); }}};
  }

  void ComprobarBajoBloqueo() override {
    if (Comprobacion) Comprobacion();
  }
  QList<TValorGrabado> ValoresGrabados() override { return Valores; }
  QList<TTextoGrabado> TextosGrabados() override { return {{encabezados_, QStringLiteral("Cliente"), Cliente}}; }

  void Imprimir() override {
    ++Impresiones;
    TransaccionAbiertaAlImprimir = plat::Transaction::Active(encabezados_->folder());
    // What another station sees: a connection of its own.
    QSqlDatabase otra = OtraEstacion(encabezados_->folder());
    {
      QSqlQuery q(otra);
      q.prepare(R"(SELECT COUNT(*) FROM "TRDOCPRU" WHERE "Documento" = ?)");
      q.addBindValue(Numero);
      q.exec();
      FilasVistasAlImprimir = q.next() ? q.value(0).toInt() : -1;
    }
    otra.close();
    otra = QSqlDatabase();
    QSqlDatabase::removeDatabase("otra-estacion");
    if (FallaImpresion) throw ETarsel("Sin impresora");
  }

 private:
  bool Numerar() {
    if (Incrustado) Numero = NumeroAsignado;
    else if (Reabierto && Pendiente) Numero = NumeroCargado;
    else Numero = Pendiente ? TomarNumeroPendiente() : TomarNumero(ccFCT);
    return !Numero.isEmpty();
  }
  bool GrabarEncabezado() {
    if (Reabierto && (!BorrarFilasDocumento(*encabezados_) || !BorrarFilasDocumento(*lineas_))) return false;
    CalcularTotales();
    plat::Table &t = *encabezados_;
    if (!AgregarRegistro(t)) return false;
    t.field("Documento").setString(Numero);
    t.field("Tipo documento").setString(NombreTransaccion(TipoDocumento()));
    t.field("Cliente").setString(Codigo);
    t.field("Total").setFloat(Total);
    t.field("Status").setString(Status());
    MarcarAuditoria(t);
    return GrabarRegistro(t);
  }
  bool GrabarLineas() {
    plat::Table &t = *lineas_;
    for (int i = 0; i < Lineas.size(); ++i) {
      if (!AgregarRegistro(t)) return false;
      t.field("Documento").setString(Numero);
      t.field("Tipo documento").setString(NombreTransaccion(TipoDocumento()));
      t.field("Orden").setInteger(i + 1);
      t.field("Monto").setFloat(Lineas[i].Monto);
      MarcarAuditoria(t);
      if (!GrabarRegistro(t)) return false;
    }
    return true;
  }
  bool GrabarInterno() {
    if (!Interno) return true;
    try {
      Interno->Grabar();
    } catch (const ETarsel &) {
      if (!ToleraFallaInterna) throw;
    }
    return true;
  }
  bool MarcarOrigenes() {
    if (Pendiente) return true;
    for (const TDocumentoOrigen &o : DocumentosOrigen)
      if (!MarcarOrigen(*encabezados_, o, QStringLiteral("F"))) return false;
    return true;
  }

  plat::Table *encabezados_;
  plat::Table *lineas_;
};

plat::FieldDef CampoDeTipo(const char *nombre, plat::FieldType tipo) { return {QString::fromUtf8(nombre), tipo, 0}; }

void CrearDatos(const QString &carpeta) {
  QDir().mkpath(carpeta);
  {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, 2465 /*TBCONTAD*/, false);
  }
  const QList<plat::FieldDef> auditoria = {Texto("Usuario", 15), Texto("Estación", 3),
                                           CampoDeTipo("Modificado", plat::FieldType::Date)};
  plat::TableDef e{"TRDOCPRU",
                   {Texto("Documento", 10), Texto("Tipo documento", 3), Texto("Cliente", 10),
                    CampoDeTipo("Total", plat::FieldType::Float), Texto("Status", 1)},
                   {{"", {"Documento", "Tipo documento"}, plat::ixPrimary | plat::ixUnique}}};
  e.fields << auditoria;
  plat::Database::CreateTable(carpeta, e);
  plat::TableDef l{"TRIDOCPRU",
                   {Texto("Documento", 10), Texto("Tipo documento", 3), CampoDeTipo("Orden", plat::FieldType::Integer),
                    CampoDeTipo("Monto", plat::FieldType::Float)},
                   {{"", {"Documento", "Tipo documento", "Orden"}, plat::ixPrimary | plat::ixUnique}}};
  l.fields << auditoria;
  plat::Database::CreateTable(carpeta, l);
  plat::Table c(carpeta, "TBCONTAD");
  c.open();
  c.append();
  for (int i = 0; i < 15; ++i) c.field(i).setInteger(1);
  c.post();
}

// One station: its own open tables on the data folder.
struct Estacion {
  explicit Estacion(const QString &carpeta)
      : contador(carpeta, "TBCONTAD"), encabezados(carpeta, "TRDOCPRU"), lineas(carpeta, "TRIDOCPRU") {
    contador.open();
    encabezados.open();
    lineas.open();
  }
  std::unique_ptr<TDocumentoPrueba> Nuevo(const QList<double> &montos = {10, 20}) {
    auto d = std::make_unique<TDocumentoPrueba>(&contador, &encabezados, &lineas);
    d->Codigo = "C1";
    for (double m : montos) d->Lineas.Agregar(TLineaPrueba{m, 16});
    return d;
  }
  plat::Table contador, encabezados, lineas;
};

class Documentos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    carpeta = dir.filePath("Datos");
    contexto->RutaDatos = carpeta;
    contexto->PausaReintentoMs = 1;
    CrearDatos(carpeta);
    estacion = std::make_unique<Estacion>(carpeta);
  }
  void TearDown() override {
    estacion.reset();
    plat::Database::Release(carpeta);
  }

  QVariant Valor(const QString &sentencia) {
    QSqlQuery q(plat::Database::Connection(carpeta));
    EXPECT_TRUE(q.exec(sentencia)) << sentencia.toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  QStringList Columna(const QString &sentencia) {
    QSqlQuery q(plat::Database::Connection(carpeta));
    EXPECT_TRUE(q.exec(sentencia)) << sentencia.toStdString();
    QStringList r;
    while (q.next()) r << q.value(0).toString();
    return r;
  }
  int Contador(const char *campo) { return Valor(QStringLiteral("SELECT \"%1\" FROM \"TBCONTAD\"").arg(campo)).toInt(); }
  QString Falla(int n) {
    return plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", QStringLiteral("Error_%1").arg(n));
  }
  // The number of the ETarsel the save raised; 0 when it saved.
  static int Grabar(TDocumento &d) {
    try {
      d.Grabar();
      return 0;
    } catch (const ETarsel &e) {
      return e.Numero();
    }
  }
  static std::function<void(const char *)> FallarEn(const char *paso) {
    return [paso](const char *p) {
      if (QByteArray(p) == paso) throw plat::DataError(plat::err::Other, "disco lleno");
    };
  }

  QTemporaryDir dir;
  QString carpeta;
  TContextoInstalado contexto;
  std::unique_ptr<Estacion> estacion;
};

TEST(SumarImportes, TotalsAndTheBreakdownByRate) {
  struct Caso {
    QList<TImporteLinea> importes;
    double neto, impuesto, total;
    QList<TImpuestoTasa> desglose;
  } casos[] = {
      {{}, 0, 0, 0, {}},
      {{{100, 16, 16}, {50, 8, 16}}, 150, 24, 174, {{16, 150, 24}}},
      {{{100, 16, 16}, {30, 0, 0}, {10, 0.8, 8}}, 140, 16.8, 156.8, {{16, 100, 16}, {0, 30, 0}, {8, 10, 0.8}}},
      // Thirds of a cent add up before the total is rounded.
      {{{0.333, 0, 0}, {0.333, 0, 0}, {0.339, 0, 0}}, 1.005, 0, 1.01, {{0, 1.005, 0}}},
  };
  for (const Caso &c : casos) {
    const TTotalesDocumento t = SumarImportes(c.importes);
    EXPECT_DOUBLE_EQ(t.Neto, c.neto);
    EXPECT_DOUBLE_EQ(t.Impuesto, c.impuesto);
    EXPECT_DOUBLE_EQ(t.Total, c.total);
    ASSERT_EQ(t.Desglose.size(), c.desglose.size());
    for (int i = 0; i < t.Desglose.size(); ++i) {
      EXPECT_DOUBLE_EQ(t.Desglose[i].Tasa, c.desglose[i].Tasa);
      EXPECT_DOUBLE_EQ(t.Desglose[i].Base, c.desglose[i].Base);
      EXPECT_DOUBLE_EQ(t.Desglose[i].Impuesto, c.desglose[i].Impuesto);
    }
  }
}

TEST_F(Documentos, ASaveWritesEverythingTakesTheNextNumberAndPrintsAfterTheCommit) {
  auto d = estacion->Nuevo({10, 20});
  ASSERT_EQ(Grabar(*d), 0);
  EXPECT_EQ(d->Numero, "0000000001");
  EXPECT_EQ(Contador("FCT"), 2);
  EXPECT_DOUBLE_EQ(Valor(R"(SELECT "Total" FROM "TRDOCPRU" WHERE "Documento" = '0000000001')").toDouble(), 34.8);
  EXPECT_EQ(Valor(R"(SELECT "Status" FROM "TRDOCPRU" WHERE "Documento" = '0000000001')").toString(), "R");
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU" WHERE "Documento" = '0000000001')").toInt(), 2);
  // Printed once, with the transaction closed and the rows visible to another station.
  EXPECT_EQ(d->Impresiones, 1);
  EXPECT_FALSE(d->TransaccionAbiertaAlImprimir);
  EXPECT_EQ(d->FilasVistasAlImprimir, 1);
  // The counter row is free again: another station takes the next number at once.
  Estacion otra(carpeta);
  auto e = otra.Nuevo();
  ASSERT_EQ(Grabar(*e), 0);
  EXPECT_EQ(e->Numero, "0000000002");
}

TEST_F(Documentos, AFailureHalfWayLeavesNothingLogsItAndPrintsNothing) {
  for (const char *paso : {"encabezado", "lineas", "origenes", "confirmar"}) {
    SCOPED_TRACE(paso);
    auto d = estacion->Nuevo();
    d->PasoGrabacion = FallarEn(paso);
    tarsel_test::ScriptedDialogs dialogos;
    EXPECT_EQ(Grabar(*d), 1091);
    EXPECT_TRUE(dialogos.shown().isEmpty());  // the object raises; the window shows
    EXPECT_EQ(d->Impresiones, 0);
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU")").toInt(), 0);
    EXPECT_EQ(Contador("FCT"), 1);
  }
  EXPECT_EQ(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores"), "SI");
  EXPECT_TRUE(Falla(1).startsWith("FCN,0000000001,")) << Falla(1).toStdString();
  EXPECT_TRUE(Falla(4).startsWith("FCN,0000000001,")) << Falla(4).toStdString();
  EXPECT_EQ(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Próximo"), "5");
  // No gap: the failed saves gave their number back.
  auto d = estacion->Nuevo();
  ASSERT_EQ(Grabar(*d), 0);
  EXPECT_EQ(d->Numero, "0000000001");
}

// A check under the lock that refuses the save is the user's answer, not a failure: its own
// message, nothing written or logged, the counter row free again.
TEST_F(Documentos, ACheckUnderTheLockRefusesTheSaveWithItsOwnMessage) {
  auto d = estacion->Nuevo();
  bool bloqueado = false;
  d->Comprobacion = [&] {
    // Another station cannot take the counter row meanwhile.
    Estacion otra(carpeta);
    otra.contador.first();
    try {
      otra.contador.edit();
    } catch (const plat::DataError &e) {
      bloqueado = e.code() == plat::err::RecordLocked;
    }
    throw ETarsel("alterado por otro usuario", 1120);
  };
  EXPECT_EQ(Grabar(*d), 1120);
  EXPECT_TRUE(bloqueado);
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
  EXPECT_EQ(Contador("FCT"), 1);
  EXPECT_TRUE(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores").isEmpty());
  Estacion otra(carpeta);
  auto e = otra.Nuevo();
  ASSERT_EQ(Grabar(*e), 0);
  EXPECT_EQ(e->Numero, "0000000001");
}

// A full disk, a database that takes no writes and a server stopped during the save are faults the
// person can mend: the save's message is followed by the program's words for them (free space on
// the data's disk, ask for the right to write, save again once the server is back), and the
// engine's own words go only to the notes of the program's faults ("Errores"). Besides the faults
// given to a step, each engine is made to answer the save with its own: the embedded database held
// to the pages it has or to reads only; the server answers a line written with its disk_full or
// read_only_sql_transaction. The server's own disk is not filled: it is one for the whole run of
// the tests, whose other programs save on it at the same time, and it has no limit of its own for
// one folder's tables (only a tablespace on a file system of its own would fill, which takes a
// mount).
TEST_F(Documentos, AFullDiskAReadOnlyDatabaseOrAStoppedServerIsSaidInTheProgramsWordsAndTheEnginesAreNoted) {
  const bool servidor = plat::InstalledServer().valid();
  const QString lleno = QStringLiteral("El disco donde están los datos ('%1') está lleno: el documento no quedó grabado. "
                                       "Libere espacio en ese disco y grábelo de nuevo.")
                            .arg(QDir::toNativeSeparators(carpeta));
  const QString soloLectura = QStringLiteral("No es posible escribir en la carpeta de datos de la tabla %1: la carpeta es "
                                             "de solo lectura, la ruta es correcta. Pida a quien administra el equipo "
                                             "permiso de escritura sobre esa carpeta.");
  const QString detenido = QStringLiteral("El servidor de datos se detuvo durante la grabación: el documento no quedó "
                                          "grabado. Grábelo de nuevo cuando el servidor vuelva a estar en servicio.");
  enum Origen { Paso, PaginasDelMotor, SoloLecturaDelMotor };
  struct Caso {
    const char *nombre;
    Origen origen;
    int codigo;        // a step's fault
    QString estado;    // the server's answer to a line written
    QString motor;     // the engine's words, noted
    QString palabras;  // the program's
  };
  const QList<Caso> casos{
      {"disco lleno", Paso, plat::err::DiskFull, "", "could not extend file: No space left on device", lleno},
      {"solo lectura", Paso, plat::err::ReadOnly, "", "cannot execute UPDATE in a read-only transaction",
       soloLectura.arg("TRIDOCPRU")},
      {"servidor detenido", Paso, plat::err::ServerUnreachable, "", "server closed the connection unexpectedly", detenido},
      {"disco lleno del motor", PaginasDelMotor, 0, "disk_full",
       servidor ? "could not extend file \"base/5/16384\": No space left on device" : "database or disk is full", lleno},
      {"solo lectura del motor", SoloLecturaDelMotor, 0, "read_only_sql_transaction",
       servidor ? "cannot execute INSERT in a read-only transaction" : "attempt to write a readonly database",
       // The server refuses the line; the embedded database, the save's transaction before any of
       // its tables: the words name the document's own.
       soloLectura.arg(servidor ? "TRIDOCPRU" : "TRDOCPRU")}};
  if (servidor)
    EnOtraEstacion(carpeta, R"(CREATE FUNCTION "falla_linea"() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN )"
                            R"(RAISE EXCEPTION USING ERRCODE = TG_ARGV[0], MESSAGE = TG_ARGV[1]; END $$)");
  int notas = 0;
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    auto d = estacion->Nuevo(QList<double>(c.origen == PaginasDelMotor ? 400 : 2, 10.0));
    if (c.origen == Paso) {
      d->PasoGrabacion = [&c](const char *p) {
        if (QByteArray(p) == "lineas") throw plat::DataError(c.codigo, c.motor, "TRIDOCPRU");
      };
    } else if (servidor) {
      EnOtraEstacion(carpeta, QStringLiteral(R"(CREATE TRIGGER "falla" BEFORE INSERT ON "TRIDOCPRU" FOR EACH ROW )"
                                             R"(EXECUTE FUNCTION "falla_linea"('%1', '%2'))")
                                  .arg(c.estado, QString(c.motor).replace('\'', "''")));
    } else if (c.origen == PaginasDelMotor) {
      Valor(QStringLiteral("PRAGMA max_page_count = %1").arg(Valor("PRAGMA page_count").toInt()));
    } else {
      Valor(QStringLiteral("PRAGMA query_only = 1"));
    }
    EXPECT_EQ(Grabar(*d), 1091);
    if (c.origen != Paso && servidor) {
      EnOtraEstacion(carpeta, R"(DROP TRIGGER "falla" ON "TRIDOCPRU")");
    } else if (c.origen == PaginasDelMotor) {
      Valor(QStringLiteral("PRAGMA max_page_count = 1073741823"));
    } else if (c.origen == SoloLecturaDelMotor) {
      Valor(QStringLiteral("PRAGMA query_only = 0"));
    }
    EXPECT_EQ(d->CausaFalla.toStdString(), c.palabras.toStdString());
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
    const plat::IniDocument control = plat::IniFile::Load(contexto->ArchivoControl());
    const QStringList claves = control.keys("Errores");
    ASSERT_EQ(claves.size(), ++notas);
    QStringList textos;
    for (const QString &k : claves) textos << control.value("Errores", k);
    EXPECT_TRUE(textos.filter(c.motor).size() == 1) << textos.join('|').toStdString();
  }
}

// The server's connection cut in the middle of a save, as a server stop cuts it: the person reads
// that the server stopped and the document was not saved, never the client library's words, which
// go to the notes of the program's faults; and the document saved again, its server there, is
// saved whole on the session made anew.
TEST_F(Documentos, AServerStoppedDuringASaveIsSaidInTheProgramsWordsAndTheSaveMadeAgainIsKept) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  auto d = estacion->Nuevo();
  bool cortada = false;
  d->PasoGrabacion = [&](const char *p) {
    if (QByteArray(p) == "lineas" && !cortada) cortada = tarsel_test::CortarConexion(carpeta);
  };
  EXPECT_EQ(Grabar(*d), 1091);
  ASSERT_TRUE(cortada);
  EXPECT_EQ(d->CausaFalla.toStdString(), TextoMensaje(2881).toStdString());
  ASSERT_FALSE(d->FallaMotor.isEmpty());
  const plat::IniDocument control = plat::IniFile::Load(contexto->ArchivoControl());
  QStringList notas;
  for (const QString &k : control.keys("Errores")) notas << control.value("Errores", k);
  // A note is one line of the file: the client library's lines go on it side by side.
  EXPECT_EQ(notas.join('|').toStdString(), QString(d->FallaMotor).replace('\n', ' ').toStdString());
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);

  EXPECT_EQ(Grabar(*d), 0) << d->CausaFalla.toStdString();
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 1);
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU")").toInt(), 2);
}

TEST_F(Documentos, AFailureLogThatCannotBeWrittenRaises1092) {
  ASSERT_TRUE(QDir().mkpath(contexto->ArchivoControl()));  // a folder where the file should be
  auto d = estacion->Nuevo();
  d->PasoGrabacion = FallarEn("lineas");
  EXPECT_EQ(Grabar(*d), 1092);
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
}

TEST_F(Documentos, APrintThatFailsKeepsTheSaveAndItsText) {
  auto d = estacion->Nuevo();
  d->FallaImpresion = true;
  ASSERT_EQ(Grabar(*d), 0);
  EXPECT_EQ(d->ErrorImpresion, "Sin impresora");
  EXPECT_FALSE(d->Ocupado);
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 1);
}

// A document saved inside another one's save is a savepoint of it: it draws no number, takes
// no lock, prints and logs nothing; when it fails it takes back only its own rows and raises,
// and the embedding save fails as a whole unless it chooses to go on without it.
TEST_F(Documentos, AnEmbeddedDocumentIsASavepointOfTheEmbeddingSave) {
  auto interno = [&] {
    auto i = estacion->Nuevo({5});
    i->Incrustado = true;
    i->NumeroAsignado = "INT-1";
    return i;
  };
  // Both written: one number drawn, one print.
  {
    auto d = estacion->Nuevo();
    auto i = interno();
    d->Interno = i.get();
    ASSERT_EQ(Grabar(*d), 0);
    EXPECT_EQ(Columna(R"(SELECT "Documento" FROM "TRDOCPRU" ORDER BY "Documento")"), (QStringList{"0000000001", "INT-1"}));
    EXPECT_EQ(Contador("FCT"), 2);
    EXPECT_EQ(d->Impresiones, 1);
    EXPECT_EQ(i->Impresiones, 0);
  }
  estacion->encabezados.emptyTable();
  estacion->lineas.emptyTable();
  // The inner one fails after writing its header: nothing of either is left, one failure logged
  // (the embedding document's).
  {
    auto d = estacion->Nuevo();
    auto i = interno();
    i->PasoGrabacion = FallarEn("lineas");
    d->Interno = i.get();
    EXPECT_EQ(Grabar(*d), 1091);
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU")").toInt(), 0);
    EXPECT_EQ(Contador("FCT"), 2);
    EXPECT_EQ(d->Impresiones, 0);
    EXPECT_TRUE(Falla(1).startsWith("FCN,0000000002,")) << Falla(1).toStdString();
    EXPECT_TRUE(Falla(2).isEmpty());
  }
  // An embedding save that goes on without it keeps its own rows only.
  {
    auto d = estacion->Nuevo();
    auto i = interno();
    i->PasoGrabacion = FallarEn("lineas");
    d->Interno = i.get();
    d->ToleraFallaInterna = true;
    ASSERT_EQ(Grabar(*d), 0);
    EXPECT_EQ(Columna(R"(SELECT "Documento" FROM "TRDOCPRU")"), QStringList{"0000000002"});
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU")").toInt(), 2);
    EXPECT_EQ(Contador("FCT"), 3);
  }
}

TEST_F(Documentos, APendingDocumentReopenedIsReplacedByTheDefinitiveOne) {
  auto d = estacion->Nuevo({10, 20, 30});
  d->Pendiente = true;
  ASSERT_EQ(Grabar(*d), 0);
  // A fresh DTT counter is empty: nine zeros, and the counter becomes 1.
  EXPECT_EQ(d->Numero, "*000000000");
  EXPECT_EQ(Contador("DTT"), 1);
  EXPECT_EQ(Contador("FCT"), 1);
  EXPECT_EQ(Valor(R"(SELECT "Status" FROM "TRDOCPRU" WHERE "Documento" = '*000000000')").toString(), "T");

  // Reopened and saved pending again: the same number, its rows replaced.
  auto r = estacion->Nuevo({10, 20});
  r->Pendiente = true;
  r->Reabrir("*000000000", PVT);
  ASSERT_EQ(Grabar(*r), 0);
  EXPECT_EQ(r->Numero, "*000000000");
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU" WHERE "Documento" = '*000000000')").toInt(), 2);
  EXPECT_EQ(Contador("DTT"), 1);

  // Registered: the pending rows give way to the definitive number's.
  auto f = estacion->Nuevo({10, 20});
  f->Reabrir("*000000000", PVT);
  ASSERT_EQ(Grabar(*f), 0);
  EXPECT_EQ(f->Numero, "0000000001");
  EXPECT_EQ(Columna(R"(SELECT "Documento" || "Status" FROM "TRDOCPRU")"), QStringList{"0000000001R"});
  EXPECT_EQ(Columna(R"(SELECT DISTINCT "Documento" FROM "TRIDOCPRU")"), QStringList{"0000000001"});
}

TEST_F(Documentos, TheSourcesTakeTheirStatusWithTheSaveAndOnlyWithIt) {
  for (const char *n : {"0000000070", "0000000071"}) {
    plat::Table &t = estacion->encabezados;
    t.append();
    t.field("Documento").setString(n);
    t.field("Tipo documento").setString("NET");
    t.field("Status").setString("P");
    t.post();
  }
  auto d = estacion->Nuevo();
  EXPECT_EQ(d->AgregarOrigen("0000000070", NET), 0);
  EXPECT_EQ(d->AgregarOrigen("0000000071", NET), 1);
  EXPECT_EQ(d->AgregarOrigen("0000000070", NET), 0);  // already there
  EXPECT_EQ(d->AgregarOrigen("0000000070", PVT), 2);  // another type is another document
  EXPECT_EQ(d->AgregarOrigen("0000000072", NET), 3);  // gone meanwhile: skipped by the save
  EXPECT_EQ(d->AgregarOrigen("0000000073", NET), 4);
  EXPECT_EQ(d->AgregarOrigen("0000000074", NET), -1);  // five at most

  d->PasoGrabacion = FallarEn("confirmar");
  EXPECT_EQ(Grabar(*d), 1091);
  EXPECT_EQ(Columna(R"(SELECT "Status" FROM "TRDOCPRU" WHERE "Tipo documento" = 'NET')"), (QStringList{"P", "P"}));
  d->PasoGrabacion = nullptr;
  ASSERT_EQ(Grabar(*d), 0);
  EXPECT_EQ(Columna(R"(SELECT "Status" FROM "TRDOCPRU" WHERE "Tipo documento" = 'NET')"), (QStringList{"F", "F"}));
}

// ---- Several stations ----------------------------------------------------------------------

constexpr int kHijos = 3;
constexpr int kDocumentosPorHijo = 30;

// Stations saving at the same time get every number once and leave none out.
TEST_F(Documentos, StationsSavingAtOnceGetUniqueNumbersWithoutGaps) {
  estacion.reset();
  plat::Database::Release(carpeta);
  // The stations start saving together once every one of them is up.
  const QString salida = dir.filePath("salida");
  QList<QProcess *> hijos;
  for (int i = 0; i < kHijos; ++i) {
    auto *h = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_DOCUMENTOS", carpeta);
    env.insert("TARSEL_HIJO_SALIDA", salida);
    env.insert("TARSEL_MENSAJES", dir.filePath(QStringLiteral("mensajes-%1.txt").arg(i)));
    h->setProcessEnvironment(env);
    h->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    h->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoDocumentos.Graba"});
    hijos << h;
  }
  for (QProcess *h : hijos) EXPECT_TRUE(h->waitForStarted());
  QFile(salida).open(QIODevice::WriteOnly);
  for (QProcess *h : hijos) {
    EXPECT_TRUE(h->waitForFinished(120000));
    EXPECT_EQ(h->exitCode(), 0);
    delete h;
  }
  const QStringList numeros = Columna(R"(SELECT "Documento" FROM "TRDOCPRU" ORDER BY "Documento")");
  QStringList esperados;
  for (int n = 1; n <= kHijos * kDocumentosPorHijo; ++n) esperados << QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
  EXPECT_EQ(numeros, esperados);
  EXPECT_EQ(Contador("FCT"), kHijos * kDocumentosPorHijo + 1);
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRIDOCPRU")").toInt(), 2 * kHijos * kDocumentosPorHijo);
}

// Another program holds the counter row: the save waits for it the usual way and asks, with no
// transaction open; told to stop, it leaves nothing; once the row is let go, the save takes it.
TEST_F(Documentos, ACounterRowAnotherProgramHoldsIsAskedForOutsideTheTransaction) {
  const QString aviso = dir.filePath("retenido"), soltar = dir.filePath("soltar");
  QProcess hijo;
  tarsel_test::IniciarHijo(
      hijo, "HijoDocumentos.Retener",
      {{"TARSEL_HIJO_RETENER", carpeta}, {"TARSEL_HIJO_AVISO", aviso}, {"TARSEL_HIJO_SOLTAR", soltar}});
  ASSERT_TRUE(tarsel_test::EsperarAviso(hijo, aviso));
  {
    tarsel_test::ScriptedDialogs dialogos;
    // A server tells which station holds it.
    const int pregunta = plat::InstalledServer().valid() ? 2537 : 526;
    dialogos.reply(pregunta, plat::Button::No);
    auto d = estacion->Nuevo();
    // Nothing was tried: the row is another's and nothing was written (1037), not a failed save.
    EXPECT_EQ(Grabar(*d), 1037);
    EXPECT_EQ(dialogos.numbers(), QList<int>{pregunta});
  }
  EXPECT_FALSE(plat::Transaction::Active(carpeta));
  EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), 0);
  EXPECT_TRUE(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores").isEmpty());
  QFile(soltar).open(QIODevice::WriteOnly);
  EXPECT_TRUE(hijo.waitForFinished(60000));
  auto e = estacion->Nuevo();
  ASSERT_EQ(Grabar(*e), 0);
  EXPECT_EQ(e->Numero, "0000000001");
  EXPECT_EQ(Contador("FCT"), 2);
}

// The other program of the test above: holds the counter row until told to let go.
TEST(HijoDocumentos, Retener) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_RETENER");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  Estacion e(carpeta);
  e.contador.first();
  e.contador.edit();
  QFile(qEnvironmentVariable("TARSEL_HIJO_AVISO")).open(QIODevice::WriteOnly);
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(qEnvironmentVariable("TARSEL_HIJO_SOLTAR")) && espera.elapsed() < 60000) QThread::msleep(5);
  e.contador.cancel();
}

// The child of the test above: one station saving its documents.
TEST(HijoDocumentos, Graba) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DOCUMENTOS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 2;
  Estacion e(carpeta);
  QElapsedTimer espera;
  espera.start();
  while (!QFile::exists(qEnvironmentVariable("TARSEL_HIJO_SALIDA")) && espera.elapsed() < 60000) QThread::msleep(1);
  for (int i = 0; i < kDocumentosPorHijo; ++i) {
    auto d = e.Nuevo();
    ASSERT_NO_THROW(d->Grabar()) << i;
  }
}

}  // namespace

namespace {

// Every kind lists what it stores; the shared save refuses, before the counter is taken, what the
// rows would not keep as given, and saves what is just within the bounds.
TEST_F(Documentos, ValuesBeyondTheBoundsOrNotNumbersAndTextsLongerThanTheirFieldAreRefusedWithNothingWritten) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Caso {
    const char *caso;
    TValorGrabado valor;
    QString cliente;
    int numero;  // 0 saved
  };
  const Caso casos[] = {
      {"monto en el máximo", {"Total", 999999999999.99, TValorGrabado::Monto}, "C1", 0},
      {"monto negativo", {"Total", -5, TValorGrabado::Monto}, "C1", 0},
      {"monto de un billón", {"Total", 1000000000000.00, TValorGrabado::Monto}, "C1", 2533},
      {"monto de veinte cifras", {"Total", 1e20, TValorGrabado::Monto}, "C1", 2533},
      {"monto negativo de veinte cifras", {"Total", -1e20, TValorGrabado::Monto}, "C1", 2533},
      {"pago de -0.01", {"Efectivo", -0.01, TValorGrabado::MontoNoNegativo}, "C1", 2532},
      {"cantidad en el máximo", {"Cantidad", 999999999.999, TValorGrabado::Cantidad}, "C1", 0},
      {"cantidad 1e20", {"Cantidad", 1e20, TValorGrabado::Cantidad}, "C1", 2536},
      {"monto NaN", {"Flete", nan, TValorGrabado::Monto}, "C1", 2535},
      {"cantidad infinita", {"Cantidad", -inf, TValorGrabado::Cantidad}, "C1", 2535},
      {"código de diez", {"Total", 1, TValorGrabado::Monto}, "C123456789", 0},
      {"código de once", {"Total", 1, TValorGrabado::Monto}, "C1234567890", 2534},
  };
  for (const Caso &c : casos) {
    auto d = estacion->Nuevo();
    d->Valores = {c.valor};
    d->Cliente = c.cliente;
    const int filas = Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), numero = Contador("FCT");
    EXPECT_EQ(Grabar(*d), c.numero) << c.caso;
    EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), filas + (c.numero == 0)) << c.caso;
    EXPECT_EQ(Contador("FCT"), numero + (c.numero == 0)) << c.caso;
  }
  EXPECT_TRUE(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores").isEmpty());
}

// The refusal quotes the figure and the bound as every window shows figures: with their
// thousands separators.
TEST_F(Documentos, ARefusedFigureAndItsBoundAreQuotedWithTheirSeparators) {
  const struct {
    TValorGrabado valor;
    const char *mensaje;
  } casos[] = {
      {{"Total", 1000000000000.00, TValorGrabado::Monto},
       "El monto 1,000,000,000,000.00 excede el máximo admitido (999,999,999,999.99)."},
      {{"Total", -1234567890123.456, TValorGrabado::Monto},
       "El monto -1,234,567,890,123.46 excede el máximo admitido (999,999,999,999.99)."},
      {{"Cantidad", 1000000000, TValorGrabado::Cantidad},
       "La cantidad 1,000,000,000.000 excede la máxima admitida (999,999,999.999)."},
  };
  for (const auto &c : casos) {
    auto d = estacion->Nuevo();
    d->Valores = {c.valor};
    d->Cliente = QStringLiteral("C1");
    try {
      d->Grabar();
      ADD_FAILURE() << c.mensaje;
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Texto(), QString::fromUtf8(c.mensaje));
    }
  }
}

// A text is measured in characters, as the person counts them: ten of them fill the ten of the
// field whatever they take in UTF-16, and are stored whole; eleven are refused with character
// counts in the message. Nothing is ever stored cut (half an emoji would read back as "?").
TEST_F(Documentos, ATextIsMeasuredInCharactersStoredWholeUpToItsFieldAndRefusedBeyond) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), ideograma = QString::fromUtf8("\xF0\xA0\x80\x8B");
  const struct {
    const char *caso;
    QString texto;
    int rechazado;  // the characters the message counts; 0: stored
  } casos[] = {
      {"diez emoji", emoji.repeated(10), 0},
      {"diez acentuadas", QString::fromUtf8("ñáéíóúüÑÁÉ"), 0},
      {"diez ideogramas", QString::fromUtf8("漢字") + ideograma.repeated(8), 0},
      {"once emoji", emoji.repeated(11), 11},
      {"a y diez ideogramas", "a" + ideograma.repeated(10), 11},
      {"once acentuadas", QString::fromUtf8("ñáéíóúüÑÁÉÍ"), 11},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.caso);
    auto d = estacion->Nuevo();
    d->Codigo = d->Cliente = c.texto;
    const int filas = Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt();
    QString aviso;
    try {
      d->Grabar();
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2534);
      aviso = e.Texto();
    }
    if (c.rechazado == 0) {
      EXPECT_EQ(aviso, QString());
      EXPECT_EQ(Columna(QStringLiteral(R"(SELECT "Cliente" FROM "TRDOCPRU" WHERE "Documento" = '%1')").arg(d->Numero)),
                QStringList{c.texto});
    } else {
      EXPECT_EQ(aviso, QStringLiteral("El campo \"Cliente\" admite 10 caracteres como máximo; el texto tiene %1.")
                           .arg(c.rechazado));
      EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRDOCPRU")").toInt(), filas);
    }
  }
}

// An amount with a crumb of a cent written to a money column of the catalogue (a split worked out
// in binary: 0.1 + 0.2 is 0.30000000000000004) is a fault of the program. Under the tests the
// write fails naming the table, the field and the amount, and nothing is kept; in a shop's run
// the amount is kept to the cent (0.30) and the same words, with what was kept, go to the notes
// of the program's faults ("Errores"), never to the failed transactions: the document was saved,
// and a shop told to enter it again (1156, "Reorganizar Documentos") would enter it twice. A price
// is not money at rest and passes as it is.
TEST_F(Documentos, AnAmountWithACrumbOfACentFailsUnderTheTestsAndIsKeptToTheCentInAShop) {
  ASSERT_EQ(qgetenv("TARSEL_CENTAVOS_ESTRICTOS"), "1") << "CTest sets it for every test program";
  {
    plat::Table t;
    t.setFolder(carpeta);
    CrearTablaDesdeEsquema(t, 3470 /*TRVTAS*/, false);
  }
  const QString palabras =
      QStringLiteral("La tabla TRVTAS recibió en \"Flete\" el monto 0.30000000000000004, que no es de centavos enteros.");
  // Every amount, total, balance, tax and part; not a price, a cost, a quantity, a percentage, a
  // rate or a factor.
  for (const auto &[tabla, campo, dinero] :
       {std::tuple{"TRVTAS", "Flete", true}, {"TRVTAS", "Comisión", true}, {"TRIVTAS", "Descuento en cantidad", true},
        {"TRCXC", "Saldo", true}, {"TRCMPS", "Retención", true}, {"TRIVTAS", "Precio", false},
        {"TRVTAS", "Costo", false}, {"TBCLIENT", "Monto costo", false}, {"TRIVTAS", "% Comisión", false},
        {"TRIVTAS", "Cantidad", false}, {"TRIVTAS", "Factor cambio", false}, {"TBINVENT", "Impuesto", false},
        {"TBVENDED", "Comisión precio máximo", false}, {"TBCATEGO", "Comisión por utilidad", false}})
    EXPECT_EQ(ColumnasDeDinero(tabla).contains(NombreCampoAlmacenado(QString::fromUtf8(campo))), dinero)
        << tabla << " " << campo;
  for (const bool estricto : {true, false}) {
    qputenv("TARSEL_CENTAVOS_ESTRICTOS", estricto ? "1" : "0");
    plat::Table ventas(carpeta, "TRVTAS");
    ventas.open();
    QString aviso;
    int numero = 0;
    {
      plat::Transaction transaccion(carpeta);
      ventas.append();
      ventas.field("Documento").setString(estricto ? "1" : "2");
      ventas.field("Tipo documento").setString("FCT");
      ventas.field("Flete").setFloat(0.1 + 0.2);
      ventas.field("Descuento").setFloat(0.3);
      try {
        ventas.post();
        transaccion.commit();
      } catch (const ETarsel &e) {
        numero = e.Numero();
        aviso = e.Texto();
        ventas.cancel();
      }
    }
    const QString falla = Falla(1);
    if (estricto) {
      EXPECT_EQ(numero, kMontoConFraccionDeCentavo);
      EXPECT_EQ(aviso, palabras);
      EXPECT_EQ(Valor(R"(SELECT COUNT(*) FROM "TRVTAS")").toInt(), 0);
      EXPECT_EQ(falla, QString());
    } else {
      EXPECT_EQ(numero, 0) << aviso.toStdString();
      EXPECT_EQ(Valor(R"(SELECT "Flete" = 0.3 AND "Descuento" = 0.3 FROM "TRVTAS")").toInt(), 1);
      EXPECT_EQ(falla, QString());
      EXPECT_EQ(plat::IniFile::Read(contexto->ArchivoControl(), "Fallas de Transacciones", "Errores"), QString());
      const plat::IniDocument control = plat::IniFile::Load(contexto->ArchivoControl());
      QStringList notas;
      for (const QString &k : control.keys("Errores")) notas << control.value("Errores", k);
      EXPECT_EQ(notas, QStringList{palabras + " Se grabó 0.30, redondeado al centavo: el registro quedó guardado "
                                              "y no hace falta ingresarlo de nuevo."});
    }
  }
  qputenv("TARSEL_CENTAVOS_ESTRICTOS", "1");
}

// A test program run by hand, as the long runs are (the simulated month's, the stations'), is as
// strict as under CTest: the program it tests never rounds a crumb of a cent in silence.
TEST_F(Documentos, ATestProgramRunByHandIsStrictAboutCents) {
  QProcess hijo;
  tarsel_test::IniciarHijo(hijo, QStringLiteral("HijoCentavos.EstrictoSinQueNadieLoDiga"),
                           {{QStringLiteral("TARSEL_CENTAVOS_ESTRICTOS"), QString()},
                            {QStringLiteral("TARSEL_HIJO_CENTAVOS"), QStringLiteral("1")}});
  ASSERT_TRUE(tarsel_test::EsperarFin(hijo));
  EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(hijo.exitCode(), 0);
}

TEST(HijoCentavos, EstrictoSinQueNadieLoDiga) {
  if (!qEnvironmentVariableIsSet("TARSEL_HIJO_CENTAVOS")) GTEST_SKIP() << "runs as the child of ATestProgramRunByHandIsStrictAboutCents";
  EXPECT_EQ(qgetenv("TARSEL_CENTAVOS_ESTRICTOS"), "1");
  EXPECT_THROW(MontoAGrabar(QStringLiteral("TRVTAS"), QStringLiteral("Total"), 0.1 + 0.2), ETarsel);
}

// What is not an amount at all (not a number, an infinity) is refused by the gate in a shop's run
// as under the tests: stored as it came, it would be a figure no report can add.
TEST_F(Documentos, AnAmountThatIsNoNumberIsRefusedInAShopAsUnderTheTests) {
  for (const bool estricto : {true, false})
    for (const double monto : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity()}) {
      qputenv("TARSEL_CENTAVOS_ESTRICTOS", estricto ? "1" : "0");
      int numero = 0;
      try {
        MontoAGrabar(QStringLiteral("TRVTAS"), QStringLiteral("Flete"), monto);
      } catch (const ETarsel &e) {
        numero = e.Numero();
      }
      EXPECT_EQ(numero, kMontoConFraccionDeCentavo) << estricto << " " << monto;
    }
  qputenv("TARSEL_CENTAVOS_ESTRICTOS", "1");
  EXPECT_EQ(Falla(1), QString());
}

// Every money column of the catalogue goes through the gate, whoever writes it: a table object
// opened anywhere in the program (a master, a utility, the data upgrade), not only a document's
// save. 1000/3 is 333.33333333333331 in binary; a price and a quantity next to it pass as they are.
TEST_F(Documentos, EveryMoneyColumnOfTheCatalogueIsGatedWhoeverWritesIt) {
  ASSERT_EQ(qgetenv("TARSEL_CENTAVOS_ESTRICTOS"), "1");
  int columnas = 0, rechazadas = 0;
  for (int n : NumerosEsquema()) {
    const std::optional<TDefinicionTabla> d = DefinicionTabla(n);
    if (!d || ColumnasDeDinero(d->Nombre).isEmpty()) continue;
    {
      plat::Table nueva;
      nueva.setFolder(carpeta);
      CrearTablaDesdeEsquema(nueva, n, false);
    }
    plat::Table t(carpeta, d->Nombre);
    t.open();
    for (const QString &campo : ColumnasDeDinero(d->Nombre)) {
      ++columnas;
      t.append();
      t.field(campo).setFloat(1000.0 / 3);
      try {
        t.post();
        ADD_FAILURE() << (d->Nombre + " " + campo).toStdString() << " was stored with a crumb";
      } catch (const ETarsel &e) {
        EXPECT_EQ(e.Texto(), QStringLiteral("La tabla %1 recibió en \"%2\" el monto 333.33333333333331, que no es de "
                                            "centavos enteros.").arg(d->Nombre, campo));
        rechazadas += e.Numero() == kMontoConFraccionDeCentavo;
      }
      t.cancel();
    }
    t.close();
  }
  EXPECT_GT(columnas, 100);
  EXPECT_EQ(rechazadas, columnas);
  plat::Table lineas(carpeta, "TRIVTAS");
  lineas.open();
  lineas.append();
  lineas.field("Documento").setString("1");
  lineas.field("Tipo documento").setString("FCT");
  lineas.field("Precio").setFloat(1000.0 / 3);
  lineas.field("Cantidad").setFloat(1.0 / 3);
  lineas.post();
  EXPECT_EQ(Valor(R"(SELECT "Precio" = 1000.0 / 3 AND "Cantidad" = 1.0 / 3 FROM "TRIVTAS")").toInt(), 1);
}

}  // namespace
