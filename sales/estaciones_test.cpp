// Many stations saving invoices on one data folder and dying in the middle of their saves: what
// is left are whole documents numbered without a gap, the stock moved by those documents only,
// and no record lock of a dead station. Runs on the embedded database and on the server.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <vector>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "core/base/fallas.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "core/base/usuario.h"
#include "platform/data/data.h"
#include "platform/data/internal.h"
#include "platform/data/server.h"
#include "platform/data/test_server.h"
#include "platform/inifile.h"
#include "sales/factura_venta.h"
#include "sales/forma_pago_venta.h"
#include "sales/ventas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/hijo_prueba.h"
#include "support/ventas_prueba.h"

namespace {

using tarsel_test::DatosMaestros;
using tarsel_test::Fila;
using tarsel_test::MaestrosVentas;
using tarsel_test::SesionPrueba;
using tarsel_test::TInterfazVentasPrueba;

using TFacturaEstacion = tarsel_test::TFacturaContadoPrueba;

constexpr double kExistencia = 1000000;
// Each invoice: P1 x 1, P2 x 2, P1 x 3.
constexpr int kLineasPorFactura = 3;
constexpr double kP1PorFactura = 4, kP2PorFactura = 2;

void LlenarFactura(TVentas &v) {
  v.NuevoDocumento();
  v.AsignarCliente("CN1");
  v.AsignarVendedor("V1");
  for (const auto &[codigo, cantidad] : {std::pair{"P1", 1.0}, std::pair{"P2", 2.0}, std::pair{"P1", 3.0}}) {
    TInventarioItemVenta &l = v.AgregarLinea();
    l.AsignarCodigo(codigo);
    l.OpcionesItem &= ~static_cast<std::uint32_t>(oiVerificarExistencia);
    l.AsignarCantidad(cantidad);
  }
}

// The masters every station sells from: the customer CN1 and the products P1 and P2 at 10.00,
// untaxed, with a stock that never runs out.
void MaestrosEstaciones(const QString &carpeta) {
  MaestrosVentas(carpeta);
  Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Cliente CN1"}, {"Denominación fiscal", "CN"},
                             {"Tipo de precio", "1"}});
  for (const char *id : {"P1", "P2"})
    Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                               {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", 10},
                               {"Impuesto", 0}, {"Cantidad", kExistencia}, {"Existencia Deposito 1", kExistencia}});
}

class Estaciones : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosEstaciones(carpeta);
  }

  double Existencia(const QString &id) {
    plat::Table t(carpeta, "TBINVENT");
    t.open();
    return t.findKey({id}) ? RealCampo(t, "Cantidad") : -1;
  }

  DatosMaestros datos;
  QString carpeta;
  TContextoInstalado contexto;
};

// 80 stations killed with SIGKILL, eight at a time: half stop for good at a step of one of their
// first saves (each of the first 40 hook calls once), half are killed after a random delay while
// they save one invoice after another. The delays' seed is printed; TARSEL_SEMILLA replays it.
TEST_F(Estaciones, SaversKilledAtRandomLeaveWholeDocumentsNoLockAndTheNextNumber) {
  constexpr int kMuertes = 80, kJuntas = 8;
  const quint32 semilla = qEnvironmentVariableIsSet("TARSEL_SEMILLA")
                              ? quint32(qEnvironmentVariableIntValue("TARSEL_SEMILLA"))
                              : QRandomGenerator::global()->generate();
  std::cout << "semilla " << semilla << std::endl;
  RecordProperty("semilla", static_cast<int>(semilla));
  QRandomGenerator generador(semilla);
  auto *azar = &generador;
  plat::Database::Release(carpeta);
  const QDir trabajo(QDir(carpeta).filePath("estaciones"));
  QDir().mkpath(trabajo.path());
  struct Viva {
    std::unique_ptr<QProcess> proceso;
    QString listo;
    bool alAzar = false;
    qint64 matarEn = -1;
  };
  QList<Viva *> vivas;
  QElapsedTimer reloj;
  reloj.start();
  int lanzadas = 0, muertas = 0;
  while (muertas < kMuertes) {
    while (vivas.size() < kJuntas && lanzadas < kMuertes) {
      auto *v = new Viva;
      v->listo = trabajo.filePath(QStringLiteral("listo-%1").arg(lanzadas));
      v->proceso = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("TARSEL_HIJO_ESTACION", carpeta);
      env.insert("TARSEL_HIJO_LISTO", v->listo);
      // Even: stop at hook call n (a step of one of the first saves); odd: keep saving.
      v->alAzar = lanzadas % 2 == 1;
      env.insert("TARSEL_HIJO_PARAR", v->alAzar ? QString("-1") : QString::number(lanzadas / 2 % 40));
      env.insert("TARSEL_MENSAJES", trabajo.filePath(QStringLiteral("mensajes-%1.txt").arg(lanzadas)));
      v->proceso->setProcessEnvironment(env);
      v->proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      v->proceso->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoEstaciones.Graba"});
      ASSERT_TRUE(v->proceso->waitForStarted());
      vivas << v;
      ++lanzadas;
    }
    for (int i = 0; i < vivas.size(); ++i) {
      Viva *v = vivas[i];
      if (v->matarEn < 0 && QFile::exists(v->listo))
        v->matarEn = reloj.elapsed() + (v->alAzar ? azar->bounded(120) : 0);
      const bool salio = v->proceso->state() == QProcess::NotRunning;
      if (salio) ADD_FAILURE() << "a station ended by itself: " << v->proceso->exitCode();
      if (salio || (v->matarEn >= 0 && reloj.elapsed() >= v->matarEn)) {
        tarsel_test::MatarHijo(*v->proceso);
        delete v;
        vivas.removeAt(i--);
        ++muertas;
      }
    }
    ASSERT_LT(reloj.elapsed(), 400000) << "stations stopped getting on";
    QThread::msleep(1);
  }

  // Every header has all its lines and every line its header.
  plat::Table cab(carpeta, "TRVTAS"), lin(carpeta, "TRIVTAS");
  cab.open();
  lin.open();
  QMap<QString, int> lineas;
  for (lin.first(); !lin.eof(); lin.next()) ++lineas[TextoCampo(lin, "Documento")];
  QStringList numeros;
  for (cab.first(); !cab.eof(); cab.next()) {
    const QString numero = TextoCampo(cab, "Documento");
    numeros << numero;
    EXPECT_EQ(lineas.value(numero), kLineasPorFactura) << numero.toStdString();
    lineas.remove(numero);
  }
  EXPECT_TRUE(lineas.isEmpty()) << "lines without a header: " << lineas.firstKey().toStdString();
  // Numbered without a gap, and the stock moved by the saved ones only.
  numeros.sort();
  const int guardadas = numeros.size();
  for (int i = 0; i < guardadas; ++i) ASSERT_EQ(numeros[i], RellenarCeros(QString::number(i + 1), 10));
  EXPECT_EQ(Existencia("P1"), kExistencia - kP1PorFactura * guardadas);
  EXPECT_EQ(Existencia("P2"), kExistencia - kP2PorFactura * guardadas);
  EXPECT_EQ(plat::Database::IntegrityCheck(carpeta), "ok");
  cab.close();
  lin.close();

  // No lock of a dead station is left: a new save takes the next number without asking anyone.
  // On a server, a killed station's locks go with its session, which the server ends a moment
  // after the process once it notices the closed connection.
  ASSERT_TRUE(tarsel_test::EsperarCarpetaLibre(carpeta));
  tarsel_test::ScriptedDialogs preguntas;
  TInterfazVentasPrueba interfaz{false};
  TFacturaEstacion v;
  v.Interfaz = &interfaz;
  ASSERT_TRUE(v.AbrirTablas(carpeta));
  LlenarFactura(v);
  ASSERT_EQ(tarsel_test::Registrar(v), 0);
  EXPECT_EQ(v.Numero, RellenarCeros(QString::number(guardadas + 1), 10));
  EXPECT_TRUE(preguntas.numbers().isEmpty());
  plat::Table contador(carpeta, "TBCONTAD");
  contador.open();
  EXPECT_EQ(contador.field(ccFCT).asInteger(), guardadas + 2);
  std::cout << guardadas << " invoices saved by " << kMuertes << " stations killed\n";
}

// How the server goes away under the stations, and what they are held to once it is back.
struct Caidas {
  int veces;                // stops while the stations save
  bool alternarRapida;      // every other stop an administrator's ("pg_ctl stop -m fast"), else all crashes
  int mas;                  // saves every station makes after each restart
  qint64 plazoPrimeraMs;    // from the restart to every station's first save after it
  qint64 plazoMs;           // from the restart to every station's `mas` saves
  int entreCaidas;          // saves every station makes between two stops
};

// Eight stations saving invoices, one after another, on the server of the data folder `carpeta`,
// whatever the server does (HijoEstaciones.GrabaTrasCaidas); each counts its saves in a file of
// `trabajo`. What is still running when this goes is killed.
class EstacionesEnServidor {
 public:
  static constexpr int kEstaciones = 8;

  EstacionesEnServidor(const QString &carpeta, const QString &trabajo, qint64 sal)
      : carpeta_(carpeta), trabajo_(trabajo), pausa_(trabajo_.filePath("pausa")), sal_(sal) {
    QDir().mkpath(trabajo_.path());
  }
  ~EstacionesEnServidor() { Matar(); }

  void Lanzar() {
    for (int i = 0; i < kEstaciones; ++i) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("TARSEL_HIJO_SERVIDOR", carpeta_);
      env.insert("TARSEL_HIJO_CUENTA", trabajo_.filePath(QStringLiteral("cuenta-%1").arg(i)));
      env.insert("TARSEL_HIJO_PAUSA", pausa_);
      env.insert("TARSEL_MENSAJES", trabajo_.filePath(QStringLiteral("mensajes-%1.txt").arg(i)));
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoEstaciones.GrabaTrasCaidas"});
      ASSERT_TRUE(p->waitForStarted());
      estaciones_.push_back(std::move(p));
    }
  }

  void Matar() {
    for (auto &p : estaciones_)
      if (p->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
        p->waitForFinished();
      }
  }

  // A station's saves, as it counts them; "pausada" once it stopped between two saves.
  QString Cuenta(int i) const {
    QFile f(trabajo_.filePath(QStringLiteral("cuenta-%1").arg(i)));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
  }
  int Guardadas(int i) const { return Cuenta(i).section(' ', 0, 0).toInt(); }
  QList<int> Contar() const {
    QList<int> c;
    for (int i = 0; i < kEstaciones; ++i) c << Guardadas(i);
    return c;
  }

  // Waits until every station has saved `mas` more than `desde`; the milliseconds it took.
  qint64 EsperarTodas(const QList<int> &desde, int mas, qint64 limiteMs) const {
    QElapsedTimer reloj;
    reloj.start();
    for (;;) {
      bool todas = true;
      for (int i = 0; i < kEstaciones; ++i) {
        if (estaciones_[size_t(i)]->state() == QProcess::NotRunning) {
          ADD_FAILURE() << "station " << i << " ended by itself";
          return -1;
        }
        todas = todas && Guardadas(i) >= desde[i] + mas;
      }
      if (todas) return reloj.elapsed();
      if (reloj.elapsed() > limiteMs) return -1;
      QThread::msleep(20);
    }
  }

  // The record locks held on the server: key -> whether its session is idle.
  QList<QPair<qint64, QString>> CerrojosDeRegistro() const {
    QList<QPair<qint64, QString>> out;
    QSqlDatabase db = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("observador"));
    {
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("SELECT (l.classid::bigint << 32) | l.objid::bigint, a.state || ' ' || a.pid || ' ' || a.query FROM pg_locks l JOIN "
                         "pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted"));
      while (q.next()) {
        const qint64 offset = q.value(0).toLongLong() ^ sal_;
        if (offset < plat::data::WriterLockOffset()) out << qMakePair(offset, q.value(1).toString());
      }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("observador"));
    return out;
  }
  std::string Retenidos() const {
    QString s;
    for (const auto &[o, estado] : CerrojosDeRegistro()) s += QStringLiteral("%1 (%2) ").arg(o).arg(estado);
    return s.toStdString();
  }

  // Stopped between two saves, no station holds a record lock.
  void PausarSinCerrojos() {
    QFile(pausa_).open(QIODevice::WriteOnly);
    QElapsedTimer reloj;
    reloj.start();
    for (int i = 0; i < kEstaciones; ++i)
      while (!Cuenta(i).endsWith("pausada")) {
        ASSERT_LT(reloj.elapsed(), 60000) << "station " << i << " did not stop";
        ASSERT_NE(estaciones_[size_t(i)]->state(), QProcess::NotRunning);
        QThread::msleep(20);
      }
    const auto cerrojos = CerrojosDeRegistro();
    EXPECT_TRUE(cerrojos.isEmpty()) << cerrojos.size() << " record locks held by stations between saves, the first "
                                    << cerrojos.value(0).first << " ("
                                    << cerrojos.value(0).second.toStdString() << ")";
  }

 private:
  const QString carpeta_;
  const QDir trabajo_;
  const QString pausa_;
  const qint64 sal_;
  std::vector<std::unique_ptr<QProcess>> estaciones_;
};

std::string Texto(const QList<int> &c) {
  std::string s;
  for (const int n : c) s += std::to_string(n) + ' ';
  return s;
}

// The server stopped `caidas.veces` times under the stations and started again: after each
// restart every station saves again within the time asked.
void CaerYVolver(plat::TestServer &servidor, const EstacionesEnServidor &e, const Caidas &caidas) {
  ASSERT_GE(e.EsperarTodas(QList<int>(EstacionesEnServidor::kEstaciones, 0), 3, 120000), 0)
      << "the stations did not start saving";
  for (int caida = 0; caida < caidas.veces; ++caida) {
    // The stations save a while before each stop.
    ASSERT_GE(e.EsperarTodas(e.Contar(), caidas.entreCaidas, 120000), 0) << "stop " << caida << ": the stations stopped saving";
    const bool rapida = caidas.alternarRapida && caida % 2 == 1;
    servidor.stop(rapida);
    QThread::msleep(300);
    const QList<int> antes = e.Contar();
    ASSERT_TRUE(servidor.start()) << servidor.error().toStdString();
    const qint64 primera = e.EsperarTodas(antes, 1, caidas.plazoPrimeraMs);
    ASSERT_GE(primera, 0) << "stop " << caida << (rapida ? " (fast)" : " (crash)") << ": saves since the restart "
                          << Texto(e.Contar()) << " against " << Texto(antes) << " after " << caidas.plazoPrimeraMs
                          << " ms; record locks held: " << e.Retenidos();
    // Counted from the restart too.
    const qint64 despues = e.EsperarTodas(antes, caidas.mas, caidas.plazoMs - primera);
    const qint64 ms = despues < 0 ? despues : primera + despues;
    ASSERT_GE(ms, 0) << "stop " << caida << ": saves since the restart " << Texto(e.Contar()) << " against "
                     << Texto(antes) << "; record locks held: " << e.Retenidos();
    std::cout << "stop " << caida << (rapida ? " (fast)" : " (crash)") << ": every station saved again within "
              << primera << " ms, " << caidas.mas << " times within " << ms << " ms" << std::endl;
  }
}

// Whole documents numbered without a gap in `carpeta`, the stock and the cash of those only.
void EnterosTrasCaidas(const QString &carpeta, int caidas) {
  plat::Table cab(carpeta, "TRVTAS"), lin(carpeta, "TRIVTAS"), caja(carpeta, "TRCAJDIA");
  cab.open();
  lin.open();
  caja.open();
  QMap<QString, int> lineas;
  for (lin.first(); !lin.eof(); lin.next()) ++lineas[TextoCampo(lin, "Documento")];
  QMap<QString, double> cobrado;
  for (caja.first(); !caja.eof(); caja.next()) cobrado[TextoCampo(caja, "Documento")] += RealCampo(caja, "Monto Total");
  QStringList numeros;
  for (cab.first(); !cab.eof(); cab.next()) {
    const QString numero = TextoCampo(cab, "Documento");
    numeros << numero;
    EXPECT_EQ(lineas.take(numero), kLineasPorFactura) << numero.toStdString();
    EXPECT_EQ(cobrado.take(numero), 60) << numero.toStdString();
  }
  EXPECT_TRUE(lineas.isEmpty()) << "lines without a header";
  EXPECT_TRUE(cobrado.isEmpty()) << "cash rows without a header";
  numeros.sort();
  const int total = int(numeros.size());
  for (int i = 0; i < total; ++i) ASSERT_EQ(numeros[i], RellenarCeros(QString::number(i + 1), 10));
  plat::Table inv(carpeta, "TBINVENT");
  inv.open();
  ASSERT_TRUE(inv.findKey({"P1"}));
  EXPECT_EQ(RealCampo(inv, "Cantidad"), kExistencia - kP1PorFactura * total);
  ASSERT_TRUE(inv.findKey({"P2"}));
  EXPECT_EQ(RealCampo(inv, "Cantidad"), kExistencia - kP2PorFactura * total);
  std::cout << total << " invoices saved by " << EstacionesEnServidor::kEstaciones << " stations over " << caidas
            << " stops\n";
  cab.close();
  lin.close();
  caja.close();
  inv.close();
  plat::Database::Release(carpeta);
}

// Eight stations saving on a server that stops and comes back, several times: every station
// saves again within the time asked, no session is left holding a record lock while it does
// nothing, and what was saved is whole and numbered without a gap. Runs on a server of its own,
// which it stops.
void EstacionesTrasCaidas(const Caidas &caidas) {
  // The run on the shared server would only repeat it.
  if (qEnvironmentVariableIsSet("TARSEL_SERVIDOR_PRUEBAS")) GTEST_SKIP() << "runs on a server of its own";
  plat::TestServer servidor;
  if (!servidor.start()) {
    if (servidor.missingPrograms()) GTEST_SKIP() << servidor.error().toStdString();
    FAIL() << servidor.error().toStdString();
  }
  QTemporaryDir dir;
  const QString carpeta = dir.filePath("Datos");
  const QString registro = dir.filePath("Tarsel.ini");
  {
    QFile ini(registro);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Tarsel]\nDatos=%1\nOriginal=%2\nServidor=%3\n")
                  .arg(carpeta, dir.filePath("Original"), servidor.url())
                  .toUtf8());
  }
  const QByteArray registroAntes = qgetenv("TARSEL_REGISTRO");
  qputenv("TARSEL_REGISTRO", registro.toLocal8Bit());
  struct Restaurar {
    QByteArray antes;
    ~Restaurar() { qputenv("TARSEL_REGISTRO", antes); }
  } restaurar{registroAntes};
  {
    QProcess crear;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_WININI", dir.filePath("win.ini"));
    env.insert("TARSEL_MENSAJES", dir.filePath("crear.txt"));
    crear.setProcessEnvironment(env);
    crear.start(QDir(tarsel_test::CarpetaBinarios()).filePath("tarsel"), {"CREARDB", "NR"});
    ASSERT_TRUE(crear.waitForFinished(120000));
    ASSERT_TRUE(plat::Database::TableExists(carpeta, "TBVENDED"));
  }
  TContextoInstalado contexto;
  SesionPrueba(contexto, carpeta);
  MaestrosEstaciones(carpeta);
  const qint64 sal = plat::data::ServerSalt(*plat::data::AcquireFolder(carpeta, false));
  plat::Database::Release(carpeta);

  EstacionesEnServidor estaciones(carpeta, dir.filePath("estaciones"), sal);
  ASSERT_NO_FATAL_FAILURE(estaciones.Lanzar());
  ASSERT_NO_FATAL_FAILURE(CaerYVolver(servidor, estaciones, caidas));
  ASSERT_NO_FATAL_FAILURE(estaciones.PausarSinCerrojos());
  estaciones.Matar();
  EnterosTrasCaidas(carpeta, caidas.veces);
}

TEST(EstacionesServidorCaido, EveryStationSavesAgainAndNoIdleSessionKeepsARecordLock) {
  EstacionesTrasCaidas({.veces = 5, .alternarRapida = false, .mas = 3, .plazoPrimeraMs = 30000, .plazoMs = 30000,
                        .entreCaidas = 0});
}

// The long run of the above (see "Long runs" in docs/pruebas.md): four stops, crashes and an
// administrator's stops in turn, each after the stations have saved a while, and every station
// saves again within 2 s of the server's return.
TEST(EstacionesServidorCaido, LargaCadaEstacionGrabaDosSegundosTrasCadaParada) {
  if (qEnvironmentVariable("TARSEL_PRUEBAS_LARGAS") != QLatin1String("1"))
    GTEST_SKIP() << "a long run: TARSEL_PRUEBAS_LARGAS=1 (ctest -L larga)";
  EstacionesTrasCaidas({.veces = 4, .alternarRapida = true, .mas = 20, .plazoPrimeraMs = 2000, .plazoMs = 60000,
                        .entreCaidas = 50});
}

// The child of the test above: one station saving invoices, one after another, whatever the
// server does; it counts its saves in a file and stops between two while the pause file is there.
TEST(HijoEstaciones, GrabaTrasCaidas) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_SERVIDOR");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 5;
  TInterfazVentasPrueba interfaz{false};
  const QString cuenta = qEnvironmentVariable("TARSEL_HIJO_CUENTA");
  const QString pausa = qEnvironmentVariable("TARSEL_HIJO_PAUSA");
  auto escribir = [&](const QString &texto) {
    QFile f(cuenta + ".tmp");
    if (f.open(QIODevice::WriteOnly)) f.write(texto.toLatin1());
    f.close();
    QFile::remove(cuenta);
    QFile::rename(cuenta + ".tmp", cuenta);
  };
  int guardadas = 0;
  for (;;) {
    if (QFile::exists(pausa)) {
      escribir(QStringLiteral("%1 pausada").arg(guardadas));
      for (;;) QThread::sleep(1);
    }
    try {
      TFacturaVenta v;
      v.Interfaz = &interfaz;
      v.Gaveta = [] {};
      v.DialogoFormaPago = [](TFormaPagoVenta &p) {
        p.Registrar();
        return p.Aceptado;
      };
      if (!v.AbrirTablas(carpeta)) {
        QThread::msleep(50);
        continue;
      }
      LlenarFactura(v);
      if (tarsel_test::Registrar(v) == 0) escribir(QString::number(++guardadas));
    } catch (const std::exception &) {
      // The server went away under the station: it tries again, as a cashier would.
      QThread::msleep(50);
    }
  }
}

// The child of the test above: one station saving invoices until it is killed.
TEST(HijoEstaciones, Graba) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_ESTACION");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  contexto->PausaReintentoMs = 1;
  TInterfazVentasPrueba interfaz{false};
  const QString listo = qEnvironmentVariable("TARSEL_HIJO_LISTO");
  const int parar = qEnvironmentVariableIntValue("TARSEL_HIJO_PARAR");
  auto avisar = [&] { QFile(listo).open(QIODevice::WriteOnly); };
  int llamadas = 0;
  auto paso = [&](const char *) {
    if (llamadas++ != parar) return;
    avisar();
    for (;;) QThread::sleep(1);
  };
  if (parar < 0) avisar();
  for (int i = 0;; ++i) {
    TFacturaEstacion v;
    v.Interfaz = &interfaz;
    v.PasoGrabacion = paso;
    ASSERT_TRUE(v.AbrirTablas(carpeta));
    LlenarFactura(v);
    ASSERT_EQ(tarsel_test::Registrar(v), 0) << i;
  }
}


// ---- Readers of "control.ini" beside its writers ----------------------------------------------

// An invoice object of a station that saves one invoice after another as a window does, its
// user's last invoice made ready ahead in one side file, save after save.
struct FacturaDeVentana {
  TInterfazVentasPrueba interfaz{false};
  TFacturaVenta v;
  FacturaDeVentana() {
    v.Interfaz = &interfaz;
    v.Gaveta = [] {};
    v.DialogoFormaPago = [](TFormaPagoVenta &p) {
      p.Registrar();
      return p.Aceptado;
    };
  }
};

QByteArray Bytes(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program that opened "control.ini" before a station saved two invoices with one invoice
// object reads on, after both, the version it opened, whole: its first 30 bytes before, the rest
// after.
TEST_F(Estaciones, AReaderOfControlIniAcrossTwoSavesOfOneInvoiceReadsTheVersionItOpened) {
  const QString control = QDir(carpeta).filePath("control.ini");
  ASSERT_TRUE(plat::IniFile::Write(control, "ANA", "Ult_FacturaVenta", "0000000000,FCN"));
  const QByteArray antes = Bytes(control);
  ASSERT_GT(antes.size(), 30);
  plat::Database::Release(carpeta);
  const int fd = ::open(QFile::encodeName(control).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  QByteArray leido(30, '\0');
  ASSERT_EQ(::read(fd, leido.data(), 30), 30);
  QProcess hijo;
  tarsel_test::IniciarHijo(hijo, "HijoEstaciones.GrabaDos", {{"TARSEL_HIJO_DOS", carpeta}});
  ASSERT_TRUE(tarsel_test::EsperarFin(hijo));
  ASSERT_EQ(hijo.exitCode(), 0);
  ASSERT_EQ(plat::IniFile::Read(control, "ANA", "Ult_FacturaVenta"), "0000000002,FCN");
  char resto[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, resto, sizeof resto)) > 0) leido.append(resto, n);
  ::close(fd);
  EXPECT_EQ(leido, antes);
}

// The child of the test above: two invoices saved with one invoice object.
TEST(HijoEstaciones, GrabaDos) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_DOS");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  SesionPrueba(contexto, carpeta);
  FacturaDeVentana f;
  ASSERT_TRUE(f.v.AbrirTablas(carpeta));
  for (int i = 0; i < 2; ++i) {
    LlenarFactura(f.v);
    ASSERT_EQ(tarsel_test::Registrar(f.v), 0) << i;
  }
}

// The long run's "control.ini": the tax rate, the working month of the children's fixed day
// (14/03/2026), each station's user's last invoice, the other writer's section, the error notes
// and a last section, which stays the last whatever is written: a whole version has it.
constexpr int kEstacionesControl = 8;
const char *const kFechaControl = "2026-03-14T10:00:00";

void PrepararControl(const QString &control) {
  ASSERT_TRUE(plat::IniFile::Update(control, [](plat::IniDocument &d) {
    d.setValue(QStringLiteral("Configuración"), "Impuesto", "16");
    d.setValue("Cierre", "MT", "032026");
    d.removeKey("Cierre", "N7");
    for (int i = 0; i < kEstacionesControl; ++i) d.setValue(QStringLiteral("E%1").arg(i), "Ult_FacturaVenta", "");
    d.setValue("Otro", "K0", "0");
    d.setValue("Errores", "ID0", "inicio");
    d.removeSection("Fin");
    d.setValue("Fin", "Marca", "1");
  }));
}

// Whether `d` is a whole version of the long run's "control.ini": every section it starts with,
// the last one last, and the other writer's keys K0 to Kn with none missing.
bool VersionEntera(const plat::IniDocument &d) {
  if (d.value(QStringLiteral("Configuración"), "Impuesto") != "16" || d.value("Cierre", "MT") != "032026" ||
      d.value("Fin", "Marca") != "1" || d.sections().value(d.sections().size() - 1) != "Fin")
    return false;
  for (int i = 0; i < kEstacionesControl; ++i)
    if (!d.contains(QStringLiteral("E%1").arg(i), "Ult_FacturaVenta")) return false;
  const QStringList otras = d.keys("Otro");
  for (int k = 0; k < otras.size(); ++k)
    if (d.value("Otro", QStringLiteral("K%1").arg(k)) != QString::number(k)) return false;
  return true;
}

QString LeerTexto(const QString &ruta) { return QString::fromUtf8(Bytes(ruta)).trimmed(); }

void EscribirTexto(const QString &ruta, const QString &texto) {
  QFile f(ruta + ".tmp");
  if (f.open(QIODevice::WriteOnly)) f.write(texto.toUtf8());
  f.close();
  QFile::remove(ruta);
  QFile::rename(ruta + ".tmp", ruta);
}

// Eight stations save invoices one after another, each with one invoice object under a user of
// its own; a ninth program writes keys of its own and error notes; two programs start again and
// again, one loading the settings (the tax rate) and one passing the working-month gate, each
// also reading the whole file. For TARSEL_CARGA_SEGUNDOS (60 when unset): no read is torn
// (the tax rate 16 %, the gate open, every whole file one version) and no write is lost (each
// station's last invoice, every key and every note of the ninth).
TEST_F(Estaciones, LargaLectoresDeControlIniJuntoAOchoEstacionesYUnEscritor) {
  if (qEnvironmentVariable("TARSEL_PRUEBAS_LARGAS") != QLatin1String("1"))
    GTEST_SKIP() << "a long run: TARSEL_PRUEBAS_LARGAS=1 (ctest -L larga)";
  const int segundos = qEnvironmentVariableIsSet("TARSEL_CARGA_SEGUNDOS") ? qEnvironmentVariableIntValue("TARSEL_CARGA_SEGUNDOS") : 60;
  const QString control = QDir(carpeta).filePath("control.ini");
  ASSERT_NO_FATAL_FAILURE(PrepararControl(control));
  plat::Database::Release(carpeta);
  const QDir trabajo(QDir(carpeta).filePath("lectores"));
  QDir().mkpath(trabajo.path());
  const QString fin = trabajo.filePath("fin");
  const QString registro = trabajo.filePath("Tarsel.ini");
  EscribirTexto(registro, QStringLiteral("[Tarsel]\nDatos=%1\n").arg(carpeta));
  std::vector<std::unique_ptr<QProcess>> hijos;
  // The stations and the readers on the fixed day, the other writer's notes at the moments it
  // writes them.
  auto lanzar = [&](const QString &prueba, const QString &nombre, QList<QPair<QString, QString>> variables) {
    variables << qMakePair(QStringLiteral("TARSEL_HIJO_CONTROL"), carpeta)
              << qMakePair(QStringLiteral("TARSEL_HIJO_FIN"), fin)
              << qMakePair(QStringLiteral("TARSEL_HIJO_CUENTA"), trabajo.filePath(nombre))
              << qMakePair(QStringLiteral("TARSEL_MENSAJES"), trabajo.filePath(nombre + "-mensajes.txt"));
    if (nombre != "escritor") variables << qMakePair(QStringLiteral("TARSEL_FECHA"), QString::fromLatin1(kFechaControl));
    hijos.push_back(std::make_unique<QProcess>());
    tarsel_test::IniciarHijo(*hijos.back(), prueba, variables);
  };
  for (int i = 0; i < kEstacionesControl; ++i)
    lanzar("HijoControl.Estacion", QStringLiteral("E%1").arg(i), {{"TARSEL_HIJO_USUARIO", QStringLiteral("E%1").arg(i)}});
  lanzar("HijoControl.Escritor", "escritor", {});
  for (const char *lector : {"tasa", "mes"})
    lanzar("HijoControl.Lector", lector, {{"TARSEL_HIJO_LECTOR", lector}, {"TARSEL_REGISTRO", registro}});
  QElapsedTimer reloj;
  reloj.start();
  while (reloj.elapsed() < segundos * 1000LL) {
    for (auto &h : hijos) ASSERT_NE(h->state(), QProcess::NotRunning) << "a child ended by itself";
    QThread::msleep(100);
  }
  EscribirTexto(fin, "1");
  for (auto &h : hijos) {
    ASSERT_TRUE(tarsel_test::EsperarFin(*h));
    EXPECT_EQ(h->exitCode(), 0);
  }

  const plat::IniDocument d = plat::IniFile::Load(control);
  EXPECT_TRUE(VersionEntera(d));
  int guardadas = 0;
  for (int i = 0; i < kEstacionesControl; ++i) {
    const QString cuenta = LeerTexto(trabajo.filePath(QStringLiteral("E%1").arg(i)));
    guardadas += cuenta.section(' ', 0, 0).toInt();
    EXPECT_GT(cuenta.section(' ', 0, 0).toInt(), 0) << i;
    EXPECT_EQ(d.value(QStringLiteral("E%1").arg(i), "Ult_FacturaVenta"), cuenta.section(' ', 1, 1) + ",FCN") << i;
  }
  const int escritas = LeerTexto(trabajo.filePath("escritor")).toInt();
  EXPECT_EQ(d.keys("Otro").size(), escritas + 1);
  QSet<QString> notas;
  for (const QString &clave : d.keys("Errores")) notas.insert(d.value("Errores", clave));
  int perdidas = 0;
  for (int n = 1; n <= escritas; ++n) perdidas += notas.contains(QStringLiteral("nota %1").arg(n)) ? 0 : 1;
  EXPECT_EQ(perdidas, 0);
  std::cout << guardadas << " invoices saved by " << kEstacionesControl << " stations, " << escritas
            << " keys and notes by another writer (" << perdidas << " notes lost) in " << segundos << " s\n";
  for (const char *lector : {"tasa", "mes"}) {
    const QString cuenta = LeerTexto(trabajo.filePath(lector));
    std::cout << lector << ": " << cuenta.section(' ', 0, 0).toStdString() << " loads, "
              << cuenta.section(' ', 1, 1).toStdString() << " refused, " << cuenta.section(' ', 2, 2).toStdString()
              << " whole-file reads, " << cuenta.section(' ', 3, 3).toStdString() << " torn\n";
    EXPECT_GT(cuenta.section(' ', 0, 0).toInt(), 0) << lector;
    EXPECT_EQ(cuenta.section(' ', 1, 1), "0") << lector;
    EXPECT_EQ(cuenta.section(' ', 3, 3), "0") << lector;
  }
}

// A station of the test above: one invoice object saving invoices until the end file is there;
// then its count and its last invoice's number, "n number".
TEST(HijoControl, Estacion) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CONTROL");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  TContextoInstalado contexto;
  SesionPrueba(contexto, carpeta);
  const QString usuario = qEnvironmentVariable("TARSEL_HIJO_USUARIO");
  contexto->FuenteCodigoUsuario = [usuario] { return usuario; };
  const QString fin = qEnvironmentVariable("TARSEL_HIJO_FIN");
  FacturaDeVentana f;
  ASSERT_TRUE(f.v.AbrirTablas(carpeta));
  int guardadas = 0;
  QString ultima;
  while (!QFile::exists(fin)) {
    LlenarFactura(f.v);
    ASSERT_EQ(tarsel_test::Registrar(f.v), 0) << guardadas;
    ultima = f.v.Numero;
    ++guardadas;
  }
  EscribirTexto(qEnvironmentVariable("TARSEL_HIJO_CUENTA"), QStringLiteral("%1 %2").arg(guardadas).arg(ultima));
}

// The ninth writer of the test above: key Kn := n in section "Otro" and the error note "nota n",
// n = 1, 2... until the end file is there; then the last n.
TEST(HijoControl, Escritor) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CONTROL");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  const QString control = QDir(carpeta).filePath("control.ini");
  const QString fin = qEnvironmentVariable("TARSEL_HIJO_FIN");
  int n = 0;
  while (!QFile::exists(fin)) {
    ++n;
    ASSERT_TRUE(plat::IniFile::Write(control, "Otro", QStringLiteral("K%1").arg(n), QString::number(n)));
    AnotarError(carpeta, QStringLiteral("nota %1").arg(n));
  }
  EscribirTexto(qEnvironmentVariable("TARSEL_HIJO_CUENTA"), QString::number(n));
}

// A user signed in, for the working-month gate.
class UsuarioConectado : public TUsuario {
 public:
  UsuarioConectado() {
    codigo_ = QStringLiteral("ANA");
    conectado_ = true;
  }
};

// A reader of the test above, as a program starting again and again: "tasa" loads the settings
// and takes the tax rate, "mes" passes the working-month gate; each also reads the whole file.
// Then "loads refused whole torn": a tax rate other than 16 % or a closed gate is refused, a whole
// file that is no version of it torn.
TEST(HijoControl, Lector) {
  const QString carpeta = qEnvironmentVariable("TARSEL_HIJO_CONTROL");
  if (carpeta.isEmpty()) GTEST_SKIP() << "only as a child process";
  const bool tasa = qEnvironmentVariable("TARSEL_HIJO_LECTOR") == "tasa";
  const QString fin = qEnvironmentVariable("TARSEL_HIJO_FIN");
  TContextoInstalado contexto;
  contexto->RutaDatos = carpeta;
  UsuarioConectado usuario;
  contexto->Usuario = &usuario;
  qint64 lecturas = 0, rechazadas = 0, enteras = 0, rotas = 0;
  while (!QFile::exists(fin)) {
    ++lecturas;
    if (tasa) {
      ASSERT_TRUE(CargarConfiguracion());
      if (std::abs(contexto->TasaImpuesto - 0.16) > 1e-9) ++rechazadas;
    } else if (!VerificarMesDeTrabajo()) {
      ++rechazadas;
    }
    ++enteras;
    if (!VersionEntera(plat::IniFile::Load(Contexto().ArchivoControl()))) ++rotas;
  }
  EscribirTexto(qEnvironmentVariable("TARSEL_HIJO_CUENTA"),
                QStringLiteral("%1 %2 %3 %4").arg(lecturas).arg(rechazadas).arg(enteras).arg(rotas));
}

}  // namespace
