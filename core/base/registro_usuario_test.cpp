// The users record without any window: its checks, its save in one transaction, and its reading.
#include "core/base/registro_usuario.h"

#include <gtest/gtest.h>

#include "core/base/cifrado_claves.h"
#include "core/base/excepciones.h"
#include "core/base/textos.h"
#include "support/fixtures.h"
#include "support/usuarios_datos.h"

namespace {

// A record that passes Verificar, which each test alters or saves. Its name is lower-case with
// blanks around it, so a save has to turn " ana " into the key "ANA"; Nuevo keeps its default of
// true, so Grabar appends.
TRegistroUsuario Completo() {
  TRegistroUsuario r;
  r.UserName = QStringLiteral(" ana ");
  r.Nombre = QStringLiteral("Ana Pérez");
  r.Clave = r.ClaveConfirmada = QStringLiteral("CLAVE1");
  r.Menu = QStringLiteral("015090");
  r.Opciones = QStringLiteral("FC,41,01,02,3");
  // 2 + 4 + 16 = 22: bit 16 is set so that the reading test shows it survives a save.
  r.Gerencia = 2 | 4 | 16;
  r.MostrarSeleccion = true;
  r.ImpresoraPropia = true;
  r.ImpresoraPorDefecto = QStringLiteral("/dev/usb/lp0");
  return r;
}

TEST(RegistroUsuario, Verificar) {
  struct Caso {
    const char *que;
    std::function<void(TRegistroUsuario &)> cambio;
    int mensaje;
    TCampoUsuario campo;
  } casos[] = {
      {"completo", [](TRegistroUsuario &) {}, 0, TCampoUsuario::Ninguno},
      {"sin usuario", [](TRegistroUsuario &r) { r.UserName = "  "; }, 257, TCampoUsuario::Usuario},
      {"sin nombre", [](TRegistroUsuario &r) { r.Nombre = " "; }, 257, TCampoUsuario::Nombre},
      {"nuevo sin clave", [](TRegistroUsuario &r) { r.Clave = r.ClaveConfirmada = ""; }, 257, TCampoUsuario::Clave},
      {"guardado sin clave",
       [](TRegistroUsuario &r) {
         // Only a new user must have a password, so the same empty boxes that give 257 in the case
         // above give 0 here.
         r.Nuevo = false;
         r.Clave = r.ClaveConfirmada = "";
       },
       0, TCampoUsuario::Ninguno},
      {"confirmación distinta", [](TRegistroUsuario &r) { r.ClaveConfirmada = "CLAVE2"; }, 1168, TCampoUsuario::Clave},
  };
  for (const Caso &c : casos) {
    // A fresh record for each case, so that one case's change cannot cause the next one's message.
    TRegistroUsuario r = Completo();
    c.cambio(r);
    TCampoUsuario campo = TCampoUsuario::Ninguno;
    EXPECT_EQ(r.Verificar(&campo), c.mensaje) << c.que;
    EXPECT_EQ(campo, c.campo) << c.que;
  }
}

TEST(RegistroUsuario, GrabarYLeer) {
  tarsel_test::DatosUsuarios datos;
  plat::Table tabla(Contexto().RutaDatos, kTablaUsuarios);
  tabla.open();
  TRegistroUsuario r = Completo();
  r.Grabar(tabla);
  EXPECT_FALSE(r.Nuevo);

  TRegistroUsuario leido;
  // Asked for as "Ana" while the stored key is "ANA": the look-up must not depend on how the name
  // was typed.
  ASSERT_TRUE(leido.Leer(tabla, QStringLiteral("Ana")));
  EXPECT_FALSE(leido.Nuevo);
  EXPECT_EQ(leido.Llave(), QStringLiteral("ANA"));
  EXPECT_EQ(leido.Nombre, r.Nombre);
  EXPECT_EQ(leido.Menu, r.Menu);
  EXPECT_EQ(leido.Opciones, r.Opciones);
  EXPECT_EQ(leido.Gerencia, r.Gerencia);
  EXPECT_TRUE(leido.MostrarSeleccion);
  EXPECT_TRUE(leido.ImpresoraPropia);
  EXPECT_EQ(leido.ImpresoraPorDefecto, r.ImpresoraPorDefecto);
  EXPECT_TRUE(leido.Clave.isEmpty());  // the password never comes back
  // Read straight from the row Leer has just found. The column holds the digest encoded with the
  // name, so CodificarTexto with "ANA" must undo that before VerificarClave can check it.
  const QString digesto = tabla.field(QStringLiteral("PASS")).asString();
  EXPECT_TRUE(VerificarClave(QStringLiteral("CLAVE1"), CodificarTexto(digesto, QStringLiteral("ANA"))));

  // Saved again without a password: the digest stays; the printer of the reports clears the flag.
  leido.Nombre = QStringLiteral("Ana P.");
  leido.ImpresoraPropia = false;
  leido.Grabar(tabla);
  // Another record, so that what is checked comes from the table and not from what `leido` held in
  // memory.
  TRegistroUsuario otra;
  ASSERT_TRUE(otra.Leer(tabla, QStringLiteral("ANA")));
  EXPECT_EQ(otra.Nombre, QStringLiteral("Ana P."));
  EXPECT_FALSE(otra.ImpresoraPropia);
  // The stored text itself is compared: the digest is salted, so even hashing the same password
  // again would be expected to change it.
  EXPECT_EQ(tabla.field(QStringLiteral("PASS")).asString(), digesto);

  TRegistroUsuario nadie;
  EXPECT_FALSE(nadie.Leer(tabla, QStringLiteral("PEDRO")));
  EXPECT_TRUE(nadie.Nuevo);
  EXPECT_EQ(nadie.Llave(), QStringLiteral("PEDRO"));
  EXPECT_TRUE(nadie.Nombre.isEmpty());
}

TEST(RegistroUsuario, UnaGrabacionFallidaNoDejaNada) {
  tarsel_test::DatosUsuarios datos;
  // The stored name "Ana" and rights 15 differ from Completo's "Ana Pérez" and 22, so an
  // overwritten row would show in the last two checks.
  datos.Agregar({QStringLiteral("ANA"), QStringLiteral("VIEJA"), QStringLiteral("Ana"), {}, {}, 15});
  plat::Table tabla(Contexto().RutaDatos, kTablaUsuarios);
  tabla.open();
  TRegistroUsuario r = Completo();  // "new", but the name is taken: the key refuses the row
  try {
    r.Grabar(tabla);
    // ADD_FAILURE does not throw, so a save that wrongly succeeds is reported and the checks below
    // still run.
    ADD_FAILURE() << "the save should have failed";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 1031);
  }
  // The refused row must not stay pending in the table: the insert is over and the count is still
  // 1.
  EXPECT_EQ(tabla.state(), plat::Table::State::Browse);
  EXPECT_EQ(tabla.recordCount(), 1);
  TRegistroUsuario guardado;
  ASSERT_TRUE(guardado.Leer(tabla, QStringLiteral("ANA")));
  EXPECT_EQ(guardado.Nombre, QStringLiteral("Ana"));
  EXPECT_EQ(guardado.Gerencia, 15);
}

TEST(RegistroUsuario, Eliminar) {
  tarsel_test::DatosUsuarios datos;
  datos.Agregar({QStringLiteral("ANA"), QStringLiteral("CLAVE"), QStringLiteral("Ana"), {}, {}, 15});
  datos.Agregar({QStringLiteral("LUIS"), QStringLiteral("CLAVE"), QStringLiteral("Luis"), {}, {}, 2});
  plat::Table tabla(Contexto().RutaDatos, kTablaUsuarios);
  tabla.open();
  TRegistroUsuario r;
  // Leer comes first because it fills the record that Eliminar works from; "luis" also finds the
  // key "LUIS".
  ASSERT_TRUE(r.Leer(tabla, QStringLiteral("luis")));
  r.Eliminar(tabla);
  EXPECT_EQ(tabla.recordCount(), 1);
  EXPECT_FALSE(TRegistroUsuario().Leer(tabla, QStringLiteral("LUIS")));
  // The other user must remain, which the count alone would not tell.
  EXPECT_TRUE(TRegistroUsuario().Leer(tabla, QStringLiteral("ANA")));
}

}  // namespace
