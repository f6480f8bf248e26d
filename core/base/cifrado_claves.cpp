/*
 * Turns a password into one line of text that can be stored, and checks a typed password against
 * such a line. CifrarClave draws a salt, derives the digest and joins prefix, rounds, salt and
 * digest with '$'; VerificarClave splits that line again, derives with the salt and rounds found
 * in it and compares. EsClaveCifrada stops after the split, so both accept exactly the same
 * shapes.
 */
#include "core/base/cifrado_claves.h"

#include "core/base/contexto.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const QString kPrefijo = QStringLiteral("PBKDF2-SHA256");
constexpr int kLargoSal = 16;
constexpr int kLargoDigesto = 32;
// A stored digest naming more rounds than this is not ours (and would stall the login).
constexpr int kRondasMaximas = 10000000;

}  // namespace

// PBKDF2 with HMAC-SHA256 (RFC 8018); one block is enough for a 32-byte digest.
QByteArray DerivarPbkdf2Sha256(const QByteArray &clave, const QByteArray &sal, int rondas) {
  QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, clave);
  hmac.addData(sal);
  // The block number 1 as four bytes, high byte first. The length is given because a zero byte
  // would end the literal as a C string.
  hmac.addData("\x00\x00\x00\x01", 4);
  QByteArray u = hmac.result();
  QByteArray t = u;
  for (int i = 1; i < rondas; ++i) {
    hmac.reset();
    hmac.addData(u);
    u = hmac.result();
    // The digest is the XOR of every round's HMAC, each round hashing the one before; with one
    // round the loop never runs.
    for (qsizetype k = 0; k < t.size(); ++k) t[k] = char(t[k] ^ u[k]);
  }
  return t;
}

namespace {

QByteArray Derivar(const QString &clave, const QByteArray &sal, int rondas) {
  return DerivarPbkdf2Sha256(clave.toUtf8(), sal, rondas);
}

bool IgualesTiempoConstante(const QByteArray &a, const QByteArray &b) {
  if (a.size() != b.size()) return false;
  unsigned char diferencia = 0;
  for (qsizetype i = 0; i < a.size(); ++i)
    diferencia |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diferencia == 0;
}

struct Partes {
  int rondas = 0;
  QByteArray sal, digesto;
};

// `p` is filled along the way, so it holds usable values only when this returns true.
bool Separar(const QString &valor, Partes &p) {
  const QStringList campos = valor.split('$');
  if (campos.size() != 4 || campos[0] != kPrefijo) return false;
  bool ok = false;
  p.rondas = campos[1].toInt(&ok);
  if (!ok || p.rondas < 1 || p.rondas > kRondasMaximas) return false;
  const auto sal = QByteArray::fromBase64Encoding(campos[2].toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  const auto dig = QByteArray::fromBase64Encoding(campos[3].toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
  if (!sal || !dig || sal.decoded.isEmpty() || dig.decoded.size() != kLargoDigesto) return false;
  p.sal = sal.decoded;
  p.digesto = dig.decoded;
  return true;
}

}  // namespace

QString CifrarClave(const QString &clave) {
  QByteArray sal(kLargoSal, Qt::Uninitialized);
  // fillRange counts 32-bit words, 16 / 4 = 4 here, so kLargoSal must stay a multiple of 4.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(sal.data()),
                                        kLargoSal / int(sizeof(quint32)));
  // Separar refuses fewer than 1 round, so a lower setting becomes 1.
  const int rondas = Contexto().RondasClave > 0 ? Contexto().RondasClave : 1;
  return kPrefijo + '$' + QString::number(rondas) + '$' + QString::fromLatin1(sal.toBase64()) +
         '$' + QString::fromLatin1(Derivar(clave, sal, rondas).toBase64());
}

bool VerificarClave(const QString &clave, const QString &almacenada) {
  Partes p;
  if (!Separar(almacenada, p)) return false;
  return IgualesTiempoConstante(Derivar(clave, p.sal, p.rondas), p.digesto);
}

bool EsClaveCifrada(const QString &valor) {
  Partes p;
  return Separar(valor, p);
}
