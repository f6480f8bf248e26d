/*
 * Exercises TUsuario's read-only questions (status text, denied menu options, management rights,
 * invoicing options) without a login or a users table. A derived class fills the protected fields
 * through its constructor, and the tables of cases then compare each answer with the expected one.
 * Two tests also touch state outside the user object: the run's termination request, and a control
 * file in a temporary folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/base/configuracion.h"
#include "core/base/terminacion.h"
#include "core/base/usuario.h"
#include "platform/inifile.h"

namespace {

// A user whose record is set directly, as if it had been read from the users table.
class UsuarioDePrueba : public TUsuario {
 public:
  // The session counts as open unless a case says otherwise, because the rights and the
  // current-user check depend on it.
  UsuarioDePrueba(const QString &menu, const QString &opciones, int gerencia = 0,
                  bool conectado = true) {
    codigo_ = QStringLiteral("ANA");
    nombre_ = QStringLiteral("Ana Pérez");
    menu_ = menu;
    opciones_ = opciones;
    gerencia_ = quint16(gerencia);
    conectado_ = conectado;
  }
};

TEST(Usuario, ObjetoNuevo) {
  TUsuario u;
  EXPECT_FALSE(u.Conectado());
  EXPECT_EQ(u.ModoImpresion(), QChar('D'));
  EXPECT_EQ(u.Fallas(), 0);
  EXPECT_TRUE(u.TextoEstado().isEmpty());
  EXPECT_FALSE(u.EsGerente());
  EXPECT_TRUE(u.OpcionesDenegadas().none());
}

TEST(Usuario, TextoEstadoYUsuarioActual) {
  UsuarioDePrueba u({}, {});
  EXPECT_EQ(u.TextoEstado(), QStringLiteral("Usuario : [ Ana Pérez ]"));
  EXPECT_TRUE(u.EsUsuarioActual(QStringLiteral("ANA")));
  // The code is compared with case, so "ana" is not "ANA".
  EXPECT_FALSE(u.EsUsuarioActual(QStringLiteral("ana")));
  // Same code and all four management bits, but no session: the match must still fail.
  UsuarioDePrueba fuera({}, {}, 15, false);
  EXPECT_FALSE(fuera.EsUsuarioActual(QStringLiteral("ANA")));
}

TEST(Usuario, OpcionesDenegadas) {
  OlvidarTerminacion();
  // Menu is read in groups of three digits: "012045" denies 12 and 45. Numbers past 255 are
  // dropped quietly, as 256 and 999 are, while a group that is not a number requests termination
  // without losing the valid groups around it.
  struct Caso {
    const char *menu;
    QList<int> denegadas;
    bool termina;
  } casos[] = {
      {"", {}, false},
      {"012045", {12, 45}, false},
      {"017100", {17, 100}, false},
      {"000255256999", {0, 255}, false},
      {"001300abc", {1}, true},
      {"abc002", {2}, true},
  };
  for (const auto &c : casos) {
    // The request outlives the user object, so without this a bad case would make the next one
    // look as if it had ended the run.
    OlvidarTerminacion();
    UsuarioDePrueba u(QString::fromLatin1(c.menu), {});
    const TOpcionesDenegadas d = u.OpcionesDenegadas();
    TOpcionesDenegadas esperado;
    // Comparing whole sets also catches an option denied by mistake.
    for (int n : c.denegadas) esperado.set(size_t(n));
    EXPECT_EQ(d, esperado) << c.menu;
    EXPECT_EQ(TerminacionSolicitada(), c.termina) << c.menu;
  }
  OlvidarTerminacion();
}

TEST(Usuario, DerechosDeGerenciaPidenSesion) {
  // The bits are independent: 12 is 4 + 8, modify and delete only. 16 lies outside the four known
  // bits and grants nothing.
  struct Caso {
    int gerencia;
    bool conectado, gerente, agregar, modificar, eliminar;
  } casos[] = {
      {15, true, true, true, true, true},
      {15, false, false, false, false, false},
      {2, true, false, true, false, false},
      {12, true, false, false, true, true},
      {16, true, false, false, false, false},
  };
  for (const auto &c : casos) {
    UsuarioDePrueba u({}, {}, c.gerencia, c.conectado);
    EXPECT_EQ(u.EsGerente(), c.gerente) << c.gerencia;
    EXPECT_EQ(u.PuedeAgregar(), c.agregar) << c.gerencia;
    EXPECT_EQ(u.PuedeModificar(), c.modificar) << c.gerencia;
    EXPECT_EQ(u.PuedeEliminar(), c.eliminar) << c.gerencia;
  }
}

TEST(Usuario, OpcionesDeFacturacion) {
  QTemporaryDir dir;
  TContextoInstalado contexto;
  // Set before the writes below, since the control file's path follows the data folder.
  contexto->RutaDatos = dir.path();
  plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("Descuento Facturas"),
                       QStringLiteral("ClientePuntoVenta"), QStringLiteral("C99"));
  plat::IniFile::Write(Contexto().ArchivoControl(), QStringLiteral("Descuento Facturas"),
                       QStringLiteral("VendedorPuntoVenta"), QStringLiteral("V99"));
  // 34 is 2 + 32: maximum price and free change. 72 is 8 + 64: the wholesale bit also opens levels
  // 1 and 2, but not 4. 241 includes 16, which opens levels 1 to 4. Text without the "FC" prefix
  // acts like empty text, allowing everything.
  struct Caso {
    const char *opciones;
    bool precio[5];
    bool existencia, descuento, flete;
    const char *cliente, *vendedor;
    int deposito;
  } casos[] = {
      {"", {true, true, true, true, true}, true, true, true, "C99", "V99", 1},
      {"FC,34,01,02,3", {true, true, false, false, false}, false, false, false, "01", "02", 3},
      {"FC,x", {false, false, false, false, false}, false, false, false, "", "", 1},
      {"XX,0", {true, true, true, true, true}, true, true, true, "C99", "V99", 1},
      {"FC,241,,,9", {true, true, true, true, true}, true, true, true, "", "", 1},
      {"FC,72,A,,5", {false, true, true, true, false}, false, true, false, "A", "", 5},
  };
  for (const auto &c : casos) {
    // A new object for each case, because the flags are cached in it.
    UsuarioDePrueba u(QString(), QString::fromLatin1(c.opciones));
    for (int nivel = 0; nivel <= 4; ++nivel)
      EXPECT_EQ(u.PermitePrecio(nivel), c.precio[nivel]) << c.opciones << " nivel " << nivel;
    // asked again from the cache
    for (int nivel = 0; nivel <= 4; ++nivel)
      EXPECT_EQ(u.PermitePrecio(nivel), c.precio[nivel]) << c.opciones << " nivel " << nivel;
    // unreadable flags refuse every level, even one outside 0-4
    EXPECT_EQ(u.PermitePrecio(7), std::string(c.opciones) != "FC,x") << c.opciones;
    EXPECT_EQ(u.PermiteExistenciaCero(), c.existencia) << c.opciones;
    EXPECT_EQ(u.PermiteCambiarDescuento(), c.descuento) << c.opciones;
    EXPECT_EQ(u.PermiteCambiarFlete(), c.flete) << c.opciones;
    // An empty customer within an "FC" text stays empty; C99 from the control file serves only
    // when there is no such text.
    EXPECT_EQ(u.ClientePorDefecto(), QString::fromLatin1(c.cliente)) << c.opciones;
    EXPECT_EQ(u.VendedorPorDefecto(), QString::fromLatin1(c.vendedor)) << c.opciones;
    EXPECT_EQ(u.DepositoPorDefecto(), c.deposito) << c.opciones;
  }
}

}  // namespace
