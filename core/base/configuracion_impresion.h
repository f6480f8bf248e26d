#pragma once
#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>

// The print settings every layout file carries (300 bytes, little-endian): printer choice
// (offset 0: 'R' the printer named at 1, anything else the default printer), printer name
// (1: length byte and up to 255 characters), ask before printing (257), text mode (258) and the
// emulation's name (259: length byte and up to 40 characters). Zero-filled when created.
struct ConfiguracionImpresion {
  static constexpr int kTamano = 300;
  std::array<unsigned char, kTamano> Bytes{};

  QChar Impresora() const;  // 'R' or 'W'
  QString NombreImpresora() const;
  bool Preguntar() const { return Bytes[257] != 0; }
  bool ModoTexto() const { return Bytes[258] != 0; }
  QString Emulacion() const;
  void FijarImpresora(QChar eleccion, const QString &nombre);  // the name cut to 255
  void FijarPreguntar(bool si) { Bytes[257] = si ? 1 : 0; }
  void FijarModoTexto(bool si) { Bytes[258] = si ? 1 : 0; }
  void FijarEmulacion(const QString &nombre);  // cut to 40
};

// The block a layout file stores for its record: tag 17 and the 300 bytes (304 bytes).
QByteArray BloqueImpresion(const ConfiguracionImpresion &c);
// Reads a layout's block into `c` as the print paths do: tag 16 takes the first 258 bytes,
// tag 17 all 300; a block shorter than its tag needs, or of another tag, is ignored. Answers the
// tag taken, or 0.
int LeerBloqueImpresion(const QByteArray &bloque, ConfiguracionImpresion &c);
