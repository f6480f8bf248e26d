/*
 * Checks the folder helpers and the column plan on small folders made in a temporary directory.
 * The folder tests build a known layout, call a helper and read the result back from disk, so both
 * the answer and the files are verified. The plan test needs no disk: it hands lists of columns
 * and instruction lines to PlanCampos and compares the plan and the warnings with a table of
 * expected entries.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>

#include "core/datafiles/actualizacion.h"
#include "core/base/excepciones.h"
#include "core/datafiles/archivos_prueba_test.h"

namespace {

using tarsel_test::Escribir;

// A file that cannot be opened reads as empty, so a missing file fails the comparisons with
// "viejo" or "nuevo" instead of stopping the test.
QByteArray LeerBytes(const QString &ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(NombreCarpetaLibre, TakesTheNextFreeNumberBesideTheFolder) {
  QTemporaryDir tmp;
  const QString datos = tmp.filePath("Datos");
  QDir().mkpath(datos);
  EXPECT_EQ(NombreCarpetaLibre(datos, "d_ant"), tmp.filePath("d_ant"));
  // The trailing slash must not make "Datos" itself the parent; the answer stays beside it.
  EXPECT_EQ(NombreCarpetaLibre(datos + "/", "d_ant"), tmp.filePath("d_ant"));
  QDir().mkpath(tmp.filePath("d_ant"));
  EXPECT_EQ(NombreCarpetaLibre(datos, "d_ant"), tmp.filePath("d_ant2"));
  QDir().mkpath(tmp.filePath("d_ant2"));
  EXPECT_EQ(NombreCarpetaLibre(datos, "d_ant"), tmp.filePath("d_ant3"));
}

TEST(NombreCarpetaLibre, FailsInsteadOfAnsweringATakenFolder) {
  QTemporaryDir tmp;
  QDir().mkpath(tmp.filePath("o_ant"));
  // Together with the bare "o_ant" this takes every name but the 999th. "Original" is not created,
  // as only the parent part of its path is used.
  for (int n = 2; n <= 998; ++n) QDir().mkpath(tmp.filePath("o_ant" + QString::number(n)));
  EXPECT_EQ(NombreCarpetaLibre(tmp.filePath("Original"), "o_ant"), tmp.filePath("o_ant999"));
  QDir().mkpath(tmp.filePath("o_ant999"));
  EXPECT_THROW(NombreCarpetaLibre(tmp.filePath("Original"), "o_ant"), ETarsel);
}

TEST(CopiarArchivo, NeverOverwritesAndReportsAMissingSource) {
  QTemporaryDir tmp;
  Escribir(tmp.filePath("a"), "nuevo");
  Escribir(tmp.filePath("b"), "viejo");
  EXPECT_FALSE(CopiarArchivo(tmp.filePath("no"), tmp.filePath("c")));
  EXPECT_TRUE(CopiarArchivo(tmp.filePath("a"), tmp.filePath("b")));
  EXPECT_EQ(LeerBytes(tmp.filePath("b")), "viejo");
  EXPECT_TRUE(CopiarArchivo(tmp.filePath("a"), tmp.filePath("c")));
  EXPECT_EQ(LeerBytes(tmp.filePath("c")), "nuevo");
}

TEST(MoverCarpeta, MovesFilesButNotSubfoldersAndShowsProgress) {
  QTemporaryDir tmp;
  // Neither "x" nor "x/y" exists yet, so the move has to create the target's parents as well.
  const QString o = tmp.filePath("o"), d = tmp.filePath("x/y/d");
  QDir().mkpath(o + "/sub");
  Escribir(o + "/uno.db", QByteArray(300, 'a'));
  Escribir(o + "/dos.ini", QByteArray(100, 'b'));
  EXPECT_EQ(TamanoCarpeta(o), 400);
  QProgressBar barra;
  EXPECT_EQ(MoverCarpeta(o, d, false, 0, nullptr, &barra, false), mcHecho);
  EXPECT_EQ(LeerBytes(d + "/uno.db").size(), 300);
  EXPECT_EQ(LeerBytes(d + "/dos.ini").size(), 100);
  EXPECT_FALSE(QFile::exists(o + "/uno.db"));
  EXPECT_TRUE(QDir(o + "/sub").exists());  // a folder with something left in it stays
  // This bar has no "Tag" property, which reads as 0, so the maximum is 0 + 100. By name "dos.ini"
  // goes first: 100 of 400 bytes shows 25, then "uno.db" brings it to 100.
  EXPECT_EQ(barra.maximum(), 100);
  EXPECT_EQ(barra.value(), 100);
}

TEST(MoverCarpeta, CopyKeepsTheSourceAndSkipsExistingTargets) {
  QTemporaryDir tmp;
  const QString o = tmp.filePath("o"), d = tmp.filePath("d");
  QDir().mkpath(o);
  QDir().mkpath(d);
  Escribir(o + "/a", "nuevo");
  Escribir(d + "/a", "viejo");
  // The three calls differ in what stops them: an existing target with omitirSiExiste set, a
  // missing source, and nothing. The last one enters the existing folder and leaves its "a" alone.
  EXPECT_EQ(MoverCarpeta(o, d, true, 0, nullptr, nullptr, true), mcDestinoPresente);
  EXPECT_EQ(MoverCarpeta(tmp.filePath("no"), d, true, 0, nullptr, nullptr, false), mcOrigenAusente);
  EXPECT_EQ(MoverCarpeta(o, d, true, 0, nullptr, nullptr, false), mcHecho);
  EXPECT_EQ(LeerBytes(d + "/a"), "viejo");
  EXPECT_EQ(LeerBytes(o + "/a"), "nuevo");
}

TEST(PlanCampos, FillsEachNewColumnAsTheOldTableAndTheInstructionsSay) {
  const QStringList instrucciones = {
      "comentario",
      "TBCLIENT,Notas2=F,Notas",
      "TBCLIENT,Nota=V,VALOR DE NOTA",
      "TBCLIENT,Clave=V," + QString(300, 'x'),
      "TBCLIENT,Otro=X,algo",
      "TBCLIENT,Perdido=F,NoExiste",
      "tbclient,Minusc=V,no aplica",
      "TBCLIENT,Notas2=V,SEGUNDA",
  };
  // Apart from "Id", each name takes a different way through the plan; its entry in the expected
  // list stands at the same position.
  const QStringList nuevas = {"Id", "NOMBRE", "Notas2", "Nota", "Clave", "Otro", "Perdido", "Minusc",
                              "Correo Electronico"};
  // "Nombre" differs from "NOMBRE" in case, and "Notas" is reachable from "Notas2" only through
  // its instruction line.
  const QStringList viejas = {"Id", "Nombre", "Notas"};
  QStringList advertencias;
  const auto plan = PlanCampos("TBCLIENT", nuevas, viejas, instrucciones, "/d", advertencias);
  ASSERT_EQ(plan.size(), nuevas.size());
  struct Esperado { TPlanCampo::TClase clase; const char *anterior; QString valor; };
  const Esperado esperado[] = {
      {TPlanCampo::F, "Id", {}},
      {TPlanCampo::F, "Nombre", {}},             // same name, other case
      {TPlanCampo::F, "Notas", {}},              // first matching line wins
      {TPlanCampo::V, "", "VALOR DE NOTA"},      // "Nota" does not take the "Notas2" line
      {TPlanCampo::V, "", QString(255, 'x')},    // value cut to 255
      {TPlanCampo::N, "", {}},                   // unknown kind: nothing, no warning
      {TPlanCampo::V, "", {}},                   // old column missing: empty value
      {TPlanCampo::N, "", {}},                   // table compared with case
      {TPlanCampo::N, "", {}},
  };
  for (int i = 0; i < plan.size(); ++i) {
    // Names the column in a failure message, since the checks below share the same lines for all
    // of them.
    SCOPED_TRACE(nuevas[i].toStdString());
    EXPECT_EQ(plan[i].Clase, esperado[i].clase);
    EXPECT_EQ(plan[i].CampoAnterior.toStdString(), esperado[i].anterior);
    EXPECT_EQ(plan[i].Valor, esperado[i].valor);
  }
  // Only the two columns without a matching line warn, in column order. "Otro" and "Perdido" have
  // a line, so they stay silent even though they receive nothing.
  EXPECT_EQ(advertencias,
            (QStringList{"El campo /d/TBCLIENT.Minusc no se pudo actualizar ya que se desconoce su valor o campo relacionado",
                         "El campo /d/TBCLIENT.Correo Electronico no se pudo actualizar ya que se desconoce su valor o campo "
                         "relacionado"}));
}
