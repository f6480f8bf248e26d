/*
 * Keeps the print settings as one 300-byte record and edits its fields in place, so a record read
 * from a layout goes back out with the bytes nobody touched. The two names share a pair of helpers
 * for length-prefixed text, and the block functions put a four-byte little-endian tag in front of
 * the record or check it when reading.
 */
#include "core/base/configuracion_impresion.h"

#include <QtEndian>
#include <algorithm>

#include "platform/codepage.h"

namespace {

// The cap keeps a damaged length byte inside its field: at 259 a stored 200 reads 40 characters,
// ending exactly at byte 299.
QString Texto(const ConfiguracionImpresion &c, int desde, int maximo) {
  const int n = qMin<int>(c.Bytes[desde], maximo);
  return QString::fromLatin1(reinterpret_cast<const char *>(c.Bytes.data()) + desde + 1, n);
}

// Characters of a longer previous name stay behind the new one; the length byte is what hides
// them.
void FijarTexto(ConfiguracionImpresion &c, int desde, int maximo, const QString &texto) {
  const QByteArray b = plat::ToWindows1252(texto).left(maximo);
  c.Bytes[desde] = static_cast<unsigned char>(b.size());
  std::copy(b.begin(), b.end(), c.Bytes.begin() + desde + 1);
}

}  // namespace

QChar ConfiguracionImpresion::Impresora() const { return Bytes[0] == 'R' ? QChar('R') : QChar('W'); }
QString ConfiguracionImpresion::NombreImpresora() const { return Texto(*this, 1, 255); }
QString ConfiguracionImpresion::Emulacion() const { return Texto(*this, 259, 40); }

void ConfiguracionImpresion::FijarImpresora(QChar eleccion, const QString &nombre) {
  Bytes[0] = static_cast<unsigned char>(eleccion.toLatin1());
  FijarTexto(*this, 1, 255, nombre);
}

void ConfiguracionImpresion::FijarEmulacion(const QString &nombre) { FijarTexto(*this, 259, 40, nombre); }

QByteArray BloqueImpresion(const ConfiguracionImpresion &c) {
  QByteArray b(4, '\0');
  qToLittleEndian<qint32>(17, b.data());
  b.append(reinterpret_cast<const char *>(c.Bytes.data()), ConfiguracionImpresion::kTamano);
  return b;
}

int LeerBloqueImpresion(const QByteArray &bloque, ConfiguracionImpresion &c) {
  if (bloque.size() < 4) return 0;
  const qint32 tag = qFromLittleEndian<qint32>(bloque.constData());
  // A block shorter than its tag says would leave the record half old, half read: it is ignored.
  const int n = tag == 16 ? 258 : tag == 17 ? ConfiguracionImpresion::kTamano : 0;
  // Tag 16 needs 262 bytes in all and stops before offset 258, so text mode and emulation keep
  // what the caller had in the record.
  if (n == 0 || bloque.size() < 4 + n) return 0;
  std::copy(bloque.begin() + 4, bloque.begin() + 4 + n, c.Bytes.begin());
  return tag;
}

