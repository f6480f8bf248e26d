/*
 * Checks the key derivation against fixed vectors, then the stored text built on it: that it
 * verifies only its own password, differs at each call, carries its rounds and is refused once
 * damaged. Tests that call CifrarClave first install a context, since the rounds come from there.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/cifrado_claves.h"
#include "core/base/contexto.h"

namespace {

// Installs a context for the length of a test and lowers its rounds; it must be alive before
// CifrarClave runs.
struct RondasCortas {
  TContextoInstalado contexto;
  RondasCortas() { contexto->RondasClave = 1000; }
};

TEST(Clave, VectoresPbkdf2Sha256) {
  struct Caso {
    int rondas;
    const char *hex;
  } casos[] = {
      {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
      {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
  };
  // No context is needed, as the rounds are an argument. One round skips the loop in the
  // derivation, two enter it once.
  for (const auto &c : casos)
    EXPECT_EQ(DerivarPbkdf2Sha256("password", "salt", c.rondas).toHex(), QByteArray(c.hex));
}

TEST(Clave, DigestoVerificaSoloSuClave) {
  RondasCortas r;
  const QString d = CifrarClave(QStringLiteral("SECRETO1"));
  EXPECT_TRUE(EsClaveCifrada(d));
  EXPECT_FALSE(d.contains(QStringLiteral("SECRETO1")));
  EXPECT_TRUE(VerificarClave(QStringLiteral("SECRETO1"), d));
  EXPECT_FALSE(VerificarClave(QStringLiteral("secreto1"), d));
  EXPECT_FALSE(VerificarClave(QStringLiteral("SECRETO"), d));
  EXPECT_FALSE(VerificarClave(QString(), d));
}

TEST(Clave, CadaDigestoLlevaSuPropiaSal) {
  RondasCortas r;
  const QString a = CifrarClave(QStringLiteral("X"));
  const QString b = CifrarClave(QStringLiteral("X"));
  EXPECT_NE(a, b);
  EXPECT_TRUE(VerificarClave(QStringLiteral("X"), a));
  EXPECT_TRUE(VerificarClave(QStringLiteral("X"), b));
}

TEST(Clave, LasRondasViajanConElDigesto) {
  RondasCortas r;
  const QString d = CifrarClave(QStringLiteral("ABC"));
  // The digest was made with 1000 rounds; it still verifies because the count is read from its
  // text, not from the context.
  Contexto().RondasClave = 2000;
  EXPECT_TRUE(VerificarClave(QStringLiteral("ABC"), d));
}

TEST(Clave, ValoresQueNoSonDigestosNoDanAcceso) {
  RondasCortas r;
  const QString bueno = CifrarClave(QStringLiteral("ABC"));
  const QStringList partes = bueno.split('$');
  // Starting from a good digest, the damaged cases each break one rule of Separar: 0 rounds is
  // below 1, 99999999 is above 10000000, "%%%" is not base 64, and 10 characters cannot hold 32
  // bytes.
  const QString casos[] = {
      QString(),                                        // empty "PASS"
      QStringLiteral("ABC"),                            // clear text equal to the password
      QStringLiteral("PBKDF2-SHA256$0$") + partes[2] + '$' + partes[3],
      QStringLiteral("PBKDF2-SHA256$99999999$") + partes[2] + '$' + partes[3],
      QStringLiteral("PBKDF2-SHA256$1000$%%%$") + partes[3],
      partes[0] + '$' + partes[1] + '$' + partes[2] + '$' + partes[3].left(10),
      QStringLiteral("MD5$1000$") + partes[2] + '$' + partes[3],
  };
  for (const QString &c : casos) {
    EXPECT_FALSE(EsClaveCifrada(c)) << c.toStdString();
    EXPECT_FALSE(VerificarClave(QStringLiteral("ABC"), c)) << c.toStdString();
  }
}

TEST(Clave, CabeEnElCampoPASS) {
  TContextoInstalado contexto;  // the rounds of the program itself
  // The length is 13 + 24 + 44 characters plus three '$', 84 in all, and the digits of the rounds;
  // the password's own length does not count.
  EXPECT_LE(CifrarClave(QStringLiteral("CLAVEDEQUINCE15")).size(), 100);
}

}  // namespace
