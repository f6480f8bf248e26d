/*
 * Exercises the settings code against real files in a temporary folder, with the clock, the
 * environment variables and the message boxes under the tests' control. The fixture installs a
 * fresh context and a registry file; a test then writes "control.ini", loads the settings and
 * looks at Contexto(), at the files or at the boxes recorded. Loading comes before anything that
 * needs the data folder, because ArchivoControl() is empty until RutaDatos is known. Tables of
 * cases reload into the same context, so a value surviving from the case before can be noticed.
 */
#include "core/base/configuracion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/excepciones.h"
#include "core/base/usuario.h"
#include "platform/clock.h"
#include "platform/inifile.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::ScopedEnv;
using tarsel_test::ScriptedDialogs;

// Sets the inherited login fields directly, so the gate can be tried with or without a logged-in
// user and no login has to run.
class UsuarioPrueba : public TUsuario {
 public:
  explicit UsuarioPrueba(bool conectado) {
    codigo_ = QStringLiteral("01");
    conectado_ = conectado;
  }
};

// The file is truncated on opening, so a second call replaces the earlier contents instead of
// adding to them. A failed ASSERT here ends only this helper; the calling test goes on, marked as
// failed.
void Escribir(const QString &ruta, const QByteArray &texto) {
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(texto);
}

// The result of opening is not checked: a missing file reads as empty, which the refused-paths
// check of the utility library can live with.
QByteArray Leer(const QString &ruta) {
  QFile f(ruta);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// An installation in a temporary folder: the registry stand-in, a data folder with its
// "control.ini", the clock fixed and the process-wide values put back afterwards.
class Instalacion : public ::testing::Test {
 protected:
  void SetUp() override {
    datos_ = dir_.path() + "/Datos";
    QDir().mkpath(datos_);
    registro_ = dir_.path() + "/Tarsel.ini";
    Escribir(registro_, ("[Tarsel]\nDatos=" + datos_ + "\nOriginal=" + dir_.path() +
                         "/Original\nReportes=" + dir_.path() + "/Reportes\nExportar=" + dir_.path() +
                         "/Exportar\nHistoricos=" + dir_.path() + "/Historico\nRespaldos=" + dir_.path() +
                         "/Respaldos\n")
                            .toUtf8());
    env_ = std::make_unique<ScopedEnv>("TARSEL_REGISTRO", registro_);
    // With the clock on 7 March 2024, the text "032024" in MT is the current month throughout the
    // tests that do not move it.
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(9, 30)));
  }
  void TearDown() override { plat::SetNowForTests(QDateTime()); }
  void Control(const QByteArray &texto) { Escribir(datos_ + "/control.ini", texto); }
  // The context holds a bare pointer, so usuario_ keeps the object alive for as long as the test
  // may ask for the user. Calling it again replaces both together.
  void Conectar(bool conectado = true) {
    usuario_ = std::make_unique<UsuarioPrueba>(conectado);
    contexto_->Usuario = usuario_.get();
  }

  // Members are destroyed in reverse order: the context, declared first, goes last, after the user
  // it points to, and the environment variable goes before the folder that its value names.
  TContextoInstalado contexto_;
  std::unique_ptr<TUsuario> usuario_;
  QTemporaryDir dir_;
  QString datos_, registro_;
  std::unique_ptr<ScopedEnv> env_;
};

TEST_F(Instalacion, CargaLasCarpetasDelRegistro) {
  Control("[Configuración]\nImpuesto=16.5\n");
  ScriptedDialogs dialogos;
  ASSERT_TRUE(CargarConfiguracion());
  EXPECT_EQ(Contexto().RutaDatos, datos_);
  EXPECT_EQ(Contexto().RutaOriginal, dir_.path() + "/Original");
  EXPECT_EQ(Contexto().RutaHistoricos, dir_.path() + "/Historico");
  EXPECT_EQ(Contexto().ArchivoControl(), datos_ + "/control.ini");
  // The file holds a percentage and the context a fraction: 16.5 / 100 = 0.165.
  EXPECT_DOUBLE_EQ(Contexto().TasaImpuesto, 0.165);
  EXPECT_TRUE(dialogos.shown().isEmpty());
}

TEST_F(Instalacion, CarpetasVaciasTomanLaCarpetaDelPrograma) {
  // "Reportes" is present but empty while the other folders have no key at all; both situations
  // must end in the same default under the program's folder.
  Escribir(registro_, ("[Tarsel]\nDatos=" + datos_ + "\nReportes=\n").toUtf8());
  ASSERT_TRUE(CargarConfiguracion());
  const QString programa = QCoreApplication::applicationDirPath() + "/";
  EXPECT_EQ(Contexto().RutaReportes, programa + "Reportes");
  EXPECT_EQ(Contexto().RutaOriginal, programa + "Original");
  EXPECT_EQ(Contexto().RutaHistoricos, programa + "Historico");
  EXPECT_EQ(Contexto().RutaRespaldos, programa + "Respaldos");
}

TEST_F(Instalacion, SinRegistroAvisaYDejaLosValores) {
  Contexto().RutaDatos = "/antes";
  // This second override hides the fixture's registry file until the test ends. The load still
  // answers true, because a missing registry is reported to the user and not treated as an
  // unexpected error.
  ScopedEnv sinRegistro("TARSEL_REGISTRO", dir_.path() + "/no-existe.ini");
  ScriptedDialogs dialogos;
  EXPECT_TRUE(CargarConfiguracion());
  ASSERT_EQ(dialogos.shown().size(), 1);
  EXPECT_EQ(dialogos.shown().at(0).text,
            "No se posible ubicar la ruta de acceso que contiene los datos/reportes del sistema. "
            "Tarsel no está correctamente instalado");
  EXPECT_EQ(Contexto().RutaDatos, "/antes");
}

TEST_F(Instalacion, SinCarpetaDeDatosNoLeeNadaMas) {
  Control("[Configuración]\nImpuesto=12\n");
  // The folder goes after "control.ini" was written into it, so a rate of 0.12 would mean the file
  // had somehow been read. The expected 0 also differs from the 0.165 a fresh context starts with,
  // which shows that the load resets the rate before it gives up on the folder.
  QDir(datos_).removeRecursively();
  ASSERT_TRUE(CargarConfiguracion());
  EXPECT_EQ(Contexto().TasaImpuesto, 0.0f);
  EXPECT_EQ(Contexto().ArchivoControl(), datos_ + "/control.ini");
}

TEST_F(Instalacion, TasaDeImpuesto) {
  struct Caso {
    QByteArray linea;
    float tasa;
  };
  // A comma is not accepted as the decimal sign, and text that is no finite number counts as 0.
  // Spaces around the value are ignored: " 8 " gives 0.08. The second case follows one that loaded
  // 0.165, so its 0 also proves that the old rate is not kept.
  const Caso casos[] = {{"Impuesto=16.5", 0.165f}, {"Impuesto=16,5", 0.0f}, {"Impuesto=", 0.0f},
                        {"Otra=1", 0.0f},          {"Impuesto=12", 0.12f},  {"Impuesto= 8 ", 0.08f},
                        {"Impuesto=inf", 0.0f},    {"Impuesto=abc", 0.0f}};
  for (const auto &c : casos) {
    Control("[Configuración]\n" + c.linea + "\n");
    ASSERT_TRUE(CargarConfiguracion());
    // The expected column is float while the context holds a double, so the comparison is made at
    // float precision; an exact one would fail on 0.165.
    EXPECT_FLOAT_EQ(Contexto().TasaImpuesto, c.tasa) << c.linea.constData();
  }
}

TEST_F(Instalacion, RangosDeDescuento) {
  struct Caso {
    QByteArray seccion;
    double minimo[3], porcentaje[3];
  };
  // Of the three fields, the second is the minimum amount and the third the percentage, so
  // "2;500;7.5" gives 500 and 0.075. The first is not checked, as "x" shows. The ranges stand or
  // fall together: one that is empty, lacks a field or uses a decimal comma zeroes all three, even
  // those that read well.
  const Caso casos[] = {
      {"Rango1=1;100;5\nRango2=2;500;7.5\nRango3=x;1000;10\n", {100, 500, 1000}, {0.05, 0.075, 0.10}},
      {"Rango1=1;100;5\nRango2=\nRango3=3;1000;10\n", {0, 0, 0}, {0, 0, 0}},  // an empty range zeroes all
      {"Rango1=1;100;5\nRango2=2;500;7,5\nRango3=3;1000;10\n", {0, 0, 0}, {0, 0, 0}},
      {"Rango1=1;100\nRango2=2;500;7\nRango3=3;1000;10\n", {0, 0, 0}, {0, 0, 0}},
      {"", {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto &c : casos) {
    // Filling the ranges with 9 beforehand makes the zero cases meaningful: the load has to write
    // the zeros, not merely leave fresh ones alone.
    for (auto &r : Contexto().RangoDescuento) r = {9, 9};
    Control("[Descuento Facturas]\n" + c.seccion);
    ASSERT_TRUE(CargarConfiguracion());
    for (int i = 0; i < 3; ++i) {
      EXPECT_DOUBLE_EQ(Contexto().RangoDescuento[i].Minimo, c.minimo[i]) << c.seccion.constData() << i;
      EXPECT_DOUBLE_EQ(Contexto().RangoDescuento[i].Porcentaje, c.porcentaje[i]) << c.seccion.constData() << i;
    }
  }
}

TEST_F(Instalacion, VerificarMesDeTrabajo) {
  struct Caso {
    const char *nombre;
    QByteArray control;
    bool conectado;
    bool resultado;
    int mensaje;     // number of the box shown (-1 for none)
    QString texto;   // its text when a value follows the message's
  };
  // Each refusal case spoils one condition and leaves the others good, so the message number tells
  // which check answered. An unset month ("99999") passes even with nobody logged in, because the
  // gate answers before it reaches the user. The failed-closing flag is compared as text, so "01"
  // does not count as 1.
  const Caso casos[] = {
      {"mes al día", "[Cierre]\nMT=032024\n", true, true, -1, ""},
      {"sin fijar", "[Cierre]\nMT=99999\n", false, true, -1, ""},
      {"mes distinto", "[Cierre]\nMT=022024\n", true, false, 1088,
       "El mes de trabajo no coincide con el mes de la fecha actual. Mes de trabajo : 02"},
      {"año distinto", "[Cierre]\nMT=032023\n", true, false, 1089,
       "El año de trabajo no coincide con el año de la fecha actual. Año de trabajo : 2023"},
      {"cierre fallido", "[Cierre]\nMT=032024\nN7=1\n", true, false, 1087, ""},
      {"N7 no es exactamente 1", "[Cierre]\nMT=032024\nN7=01\n", true, true, -1, ""},
      {"nadie identificado", "[Cierre]\nMT=032024\n", false, false, 1157, ""},
      {"MT no numérico", "[Cierre]\nMT=ab2024\n", true, false, 1158, ""},
      {"sin MT", "[Otra]\nx=1\n", true, false, 1158, ""},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nombre);
    Control(c.control);
    ASSERT_TRUE(CargarConfiguracion());
    Conectar(c.conectado);
    // Created afresh for each case, so the boxes counted below belong to this case alone.
    ScriptedDialogs dialogos;
    EXPECT_EQ(VerificarMesDeTrabajo(), c.resultado);
    if (c.mensaje < 0) {
      EXPECT_TRUE(dialogos.shown().isEmpty());
    } else {
      // ASSERT stops the test here when no box was shown; the lines below would otherwise read the
      // first element of an empty list.
      ASSERT_EQ(dialogos.shown().size(), 1);
      EXPECT_EQ(dialogos.shown().at(0).number, c.mensaje);
      // Shown with its number, its help is offered.
      EXPECT_EQ(dialogos.shown().at(0).helpTopic, c.mensaje);
      EXPECT_TRUE(dialogos.shown().at(0).buttons.contains(plat::Button::Help));
      if (!c.texto.isEmpty()) {
        EXPECT_EQ(dialogos.shown().at(0).text, c.texto);
      }
    }
  }
}

TEST_F(Instalacion, MesSinFijarSeEscribeConElMesDeHoy) {
  Control("; cabecera\n[Cierre]\nMT=99999\nN7=0\n");
  ASSERT_TRUE(CargarConfiguracion());
  EXPECT_TRUE(VerificarMesDeTrabajo());
  // Comparing the whole file shows that the write touches the MT value alone: the comment line,
  // the order of the keys and N7 survive.
  EXPECT_EQ(Leer(datos_ + "/control.ini"), "; cabecera\n[Cierre]\nMT=032024\nN7=0\n");

  Control("[Cierre]\nMT=99999\n");
  plat::SetNowForTests(QDateTime(QDate(2024, 11, 30), QTime(8, 0)));
  // The call that fills in an unset month answers 0, and only the next one reads the stored
  // "112024" and answers 11. Callers therefore have to tell this 0 from a real month.
  EXPECT_EQ(MesDeTrabajo(), 0);
  EXPECT_EQ(LeerIni(Contexto().ArchivoControl(), "Cierre", "MT"), "112024");
  EXPECT_EQ(MesDeTrabajo(), 11);
}

TEST_F(Instalacion, ConsultaDeMesCerradoDejaPasarTodo) {
  const QString mes = dir_.path() + "/Historico/2024-FEB";
  QDir().mkpath(mes);
  // Both files would be refused outside a consultation: this one for its failed closing, the live
  // one for its month of January 2020. Nobody is logged in either, so the gate can pass only by
  // skipping its checks.
  Escribir(mes + "/control.ini", "[Cierre]\nMT=022024\nN7=1\n");
  Control("[Cierre]\nMT=012020\n[Datos Empresa]\nNombre=Comercial Tarsel\n");
  ASSERT_TRUE(CargarConfiguracion());
  CambiarMesHistorico(mes);
  EXPECT_TRUE(Contexto().ModoHistorico());
  EXPECT_EQ(Contexto().RutaDatos, mes);
  EXPECT_EQ(Contexto().ArchivoControl(), mes + "/control.ini");
  // The month and year come from the closed month's own MT, "022024", and not from the folder's
  // name; the folder "2023-DIC" further down, whose MT is unreadable, leaves them at 2 and 2024.
  EXPECT_EQ(Contexto().MesHistorico(), 2);
  EXPECT_EQ(Contexto().AnioHistorico(), 2024);
  ScriptedDialogs dialogos;
  EXPECT_TRUE(VerificarMesDeTrabajo());
  EXPECT_TRUE(dialogos.shown().isEmpty());
  // The company data stays that of the installation.
  EXPECT_EQ(DatoEmpresa("Nombre"), "Comercial Tarsel");

  // Another closed month, then back: the live folder is not lost on the way.
  const QString otro = dir_.path() + "/Historico/2023-DIC";
  QDir().mkpath(otro);
  Escribir(otro + "/control.ini", "[Cierre]\nMT=xx\n");
  CambiarMesHistorico(otro);
  EXPECT_EQ(Contexto().MesHistorico(), 2);  // not numeric: the numbers stay
  CambiarMesHistorico("");
  EXPECT_FALSE(Contexto().ModoHistorico());
  EXPECT_EQ(Contexto().RutaDatos, datos_);
  EXPECT_EQ(Contexto().ArchivoControl(), datos_ + "/control.ini");
  // Leaving twice must do nothing. The live folder was already put back and its saved copy
  // cleared, so a second restore would empty RutaDatos.
  CambiarMesHistorico("");
  EXPECT_EQ(Contexto().RutaDatos, datos_);
}

TEST_F(Instalacion, FechaDeTrabajo) {
  struct Caso {
    QDateTime hoy;
    int mes, anio;
    QDateTime esperada;
  };
  // A day missing from the consulted month falls back to that month's last day: the 31st becomes
  // 30 April, and 30 January becomes 29 February in 2024 but 28 February in 2023. The time of day
  // is carried over unchanged.
  const Caso casos[] = {
      {QDateTime(QDate(2024, 3, 7), QTime(9, 30)), 2, 2023, QDateTime(QDate(2023, 2, 7), QTime(9, 30))},
      {QDateTime(QDate(2024, 3, 31), QTime(18, 5)), 4, 2023, QDateTime(QDate(2023, 4, 30), QTime(18, 5))},
      {QDateTime(QDate(2024, 1, 30), QTime(7, 0)), 2, 2024, QDateTime(QDate(2024, 2, 29), QTime(7, 0))},
      {QDateTime(QDate(2024, 1, 30), QTime(7, 0)), 2, 2023, QDateTime(QDate(2023, 2, 28), QTime(7, 0))},
  };
  // Needed although no setting is checked here: a consultation counts as active only while a
  // non-empty live folder is kept aside, so entering one with RutaDatos still empty would leave
  // the date at today's.
  ASSERT_TRUE(CargarConfiguracion());
  for (const auto &c : casos) {
    plat::SetNowForTests(c.hoy);
    Contexto().SalirMesHistorico();
    EXPECT_EQ(FechaDeTrabajo(), c.hoy);
    Contexto().EntrarMesHistorico(datos_, c.mes, c.anio);
    EXPECT_EQ(FechaDeTrabajo(), c.esperada);
  }
}

TEST(Configuracion, NombreMesHistorico) {
  struct Caso {
    QString carpeta, nombre;
  };
  // The character between year and month may be anything and the abbreviation may be in lower
  // case, but it must be complete: "FE" matches no month.
  const Caso casos[] = {{"2000-FEB", "Mes de Febrero de 2000"}, {"2024_sep", "Mes de Septiembre de 2024"},
                        {"1999 DIC", "Mes de Diciembre de 1999"}, {"2000-XXX", ""},
                        {"2000-FE", ""}, {"", ""}};
  for (const auto &c : casos) EXPECT_EQ(NombreMesHistorico(c.carpeta), c.nombre) << c.carpeta.toStdString();
  for (const QString &n : NombresMeses) EXPECT_LE(n.size(), 12);
}

TEST_F(Instalacion, LeerYEscribirIni) {
  ScopedEnv winIni("TARSEL_WININI", dir_.path() + "/win.ini");
  EscribirIni("Win.ini", "Tarsel", "ChequearMemoria", "SI");
  // Section and key are found whatever their case, and so is the special name "Win.ini"; the
  // lookup of "CONFIGURACIÓN" below extends this to accented letters.
  EXPECT_EQ(LeerIni("WIN.INI", "tarsel", "chequearmemoria"), "SI");
  EXPECT_EQ(Leer(dir_.path() + "/win.ini"), "[Tarsel]\nChequearMemoria=SI\n");
  EscribirIni(datos_ + "/control.ini", "Configuración", "Impuesto", "16.5");
  EXPECT_EQ(LeerIni(datos_ + "/control.ini", "CONFIGURACIÓN", "Impuesto"), "16.5");
  EXPECT_EQ(LeerIni(datos_ + "/control.ini", "Configuración", "Falta"), "");
  // The parent folders do not exist and are not created for the caller, so the write has to raise
  // the exception.
  EXPECT_THROW(EscribirIni(dir_.path() + "/no/existe/control.ini", "a", "b", "c"), ETarsel);
}

TEST_F(Instalacion, DatosDeLaEmpresa) {
  ASSERT_TRUE(CargarConfiguracion());
  EXPECT_EQ(DatoEmpresa("R.I.F."), "");
  // The test wrote no "control.ini" beforehand, so this assignment also covers creating the file.
  AsignarDatoEmpresa("R.I.F.", "J-12345678-9");
  AsignarDatoEmpresa("Direccion", "Av. Principal, Local 3");
  EXPECT_EQ(DatoEmpresa("R.I.F."), "J-12345678-9");
  EXPECT_EQ(DatoEmpresa("Direccion"), "Av. Principal, Local 3");
  EXPECT_EQ(LeerIni(Contexto().ArchivoControl(), SeccionDatosEmpresa, "R.I.F."), "J-12345678-9");
}

TEST_F(Instalacion, FuncionDeLaBibliotecaDeUtilidades) {
  ASSERT_TRUE(CargarConfiguracion());
  const QString anotaciones = dir_.path() + "/llamadas.txt";
  ScopedEnv registro("TARSEL_PRUEBA_DLL", anotaciones);
  ScriptedDialogs dialogos;
  // The test library notes the paths it receives and the jobs it runs in the file named by
  // TARSEL_PRUEBA_DLL. "CierreMes" appears there, so its false is the job's own answer; "NoExiste"
  // answers false because there is no such export. Neither shows a box.
  EXPECT_TRUE(EjecutarFuncionDLL("AcercaDe", "tarsel-utilidades-prueba"));
  EXPECT_FALSE(EjecutarFuncionDLL("CierreMes", "tarsel-utilidades-prueba"));
  EXPECT_FALSE(EjecutarFuncionDLL("NoExiste", "tarsel-utilidades-prueba"));
  EXPECT_TRUE(dialogos.shown().isEmpty());
  const QStringList lineas = QString::fromUtf8(Leer(anotaciones)).split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lineas.size(), 8);
  // The order matters: the seven paths reach the library by position, so two swapped arguments
  // would be noticed only here.
  EXPECT_EQ(lineas.mid(0, 8), QStringList({Contexto().RutaDatos, Contexto().RutaOriginal, Contexto().RutaReportes, Contexto().RutaExportar, Contexto().RutaHistoricos,
                                           Contexto().RutaRespaldos, Contexto().ArchivoControl(), "AcercaDe"}));
  EXPECT_TRUE(lineas.contains("CierreMes"));

  // Paths the library refuses: the job is not run.
  QFile::remove(anotaciones);
  Contexto().RutaDatos = dir_.path() + "/rechazar";
  EXPECT_FALSE(EjecutarFuncionDLL("AcercaDe", "tarsel-utilidades-prueba"));
  EXPECT_FALSE(QString::fromUtf8(Leer(anotaciones)).contains("AcercaDe"));
}

TEST_F(Instalacion, BibliotecaQueFaltaOFueraDeLaCarpeta) {
  // This name leaves the program's folder and comes back into it: from a folder "bin" it is
  // "../bin/tarsel-utilidades-prueba". It leads to a library that does exist, so the refusal has
  // to come from the path in the name and not from a missing file.
  const QString noPermitida = QString("../") + QFileInfo(QCoreApplication::applicationDirPath()).fileName() +
                              "/tarsel-utilidades-prueba";
  for (const QString &nombre : {QString("tarsel-utilidades-ausente"), noPermitida}) {
    ScriptedDialogs dialogos;
    EXPECT_FALSE(EjecutarFuncionDLL("AcercaDe", nombre));
    ASSERT_EQ(dialogos.shown().size(), 1);
    EXPECT_EQ(dialogos.shown().at(0).text, "No es posible ubicar el archivo '" + nombre + "'. Proceso cancelado");
    EXPECT_EQ(dialogos.shown().at(0).icon, plat::Icon::Error);
  }
  LiberarDLL("nunca-cargada");  // nothing to do
}

}  // namespace
