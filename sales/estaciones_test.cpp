// Many stations saving invoices on one data folder and dying in the middle of their saves: what
// is left are whole documents numbered without a gap, the stock moved by those documents only,
// and no record lock of a dead station. Runs on the embedded database and on the server.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "core/base/textos.h"
#include "platform/data/data.h"
#include "sales/ventas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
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

class Estaciones : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos.Valido());
    carpeta = datos.Carpeta();
    SesionPrueba(contexto, carpeta);
    MaestrosVentas(carpeta);
    Fila(carpeta, "TBCLIENT", {{"Id", "CN1"}, {"Nombre", "Cliente CN1"}, {"Denominación fiscal", "CN"},
                               {"Tipo de precio", "1"}});
    for (const char *id : {"P1", "P2"})
      Fila(carpeta, "TBINVENT", {{"Id", id}, {"Tipo", "P"}, {"Categoría", "GEN"}, {"Moneda", "BS"},
                                 {"Descripción", QStringLiteral("Producto ") + id}, {"Precio máximo", 10},
                                 {"Impuesto", 0}, {"Cantidad", kExistencia}, {"Existencia Deposito 1", kExistencia}});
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
        ::kill(static_cast<pid_t>(v->proceso->processId()), SIGKILL);
        v->proceso->waitForFinished();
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

}  // namespace
