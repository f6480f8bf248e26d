#pragma once
#include <QByteArray>
#include <QString>

// Passwords are kept as salted PBKDF2-SHA256 digests, never as typed. A stored value reads
// "PBKDF2-SHA256$<iterations>$<salt>$<digest>" (salt and digest in base 64), so the number of
// rounds can be raised later without making older digests unreadable.

// New digests use Contexto().RondasClave rounds. Tests lower it to keep the suite fast; digests
// made with any count verify, since the count travels with the digest.

// A fresh digest of `clave` with a new random salt.
QString CifrarClave(const QString &clave);

// True when `clave` is the password `almacenada` was made from. The digests are compared in
// constant time; a stored value that is not a digest of ours never matches (so an empty or
// clear-text "PASS" lets nobody in).
bool VerificarClave(const QString &clave, const QString &almacenada);

// True when `valor` has the shape of a stored digest.
bool EsClaveCifrada(const QString &valor);

// The key derivation itself (exposed for its test vectors).
QByteArray DerivarPbkdf2Sha256(const QByteArray &clave, const QByteArray &sal, int rondas);
