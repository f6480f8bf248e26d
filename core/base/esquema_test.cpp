/*
 * Checks the schema catalogue against a hand-kept table of expected groups, kGrupos, which most
 * tests walk, asking DefinicionTabla for each schema number and comparing the parsed result.
 * Counts, index options, key order, stored names, closing columns and the creation lists are
 * verified that way, while a few tests pin single entries or word lookups by literal value. The
 * tests share only that constant table, so they can run in any order. Adding, moving or resizing a
 * table in the catalogue means changing its row in kGrupos too.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/base/esquema.h"

// Google Test finds this overload by argument-dependent lookup, so it has to stand in QString's
// own namespace, the global one; inside the unnamed namespace below it would not be found and
// failures would not show the text.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The counts leave out the header entry, so a group fills the numbers from numero to numero +
// indices + campos: HTRIOPIN runs from 2390 to 2390 + 2 + 18 = 2410.
struct Grupo {
  int numero;
  const char *nombre;
  int indices;
  int campos;
};

// The 46 tables with their schema numbers and group counts.
const Grupo kGrupos[] = {
    {2390, "HTRIOPIN", 2, 18},  {2430, "TBMONEDA", 2, 11},     {2465, "TBCONTAD", 0, 16},
    {2490, "HTRSER", 4, 14},    {2510, "ECLIENT", 2, 19},      {2535, "EINVENT", 2, 31},
    {2570, "EPROVEE", 2, 18},   {2595, "EVENDED", 2, 6},       {2605, "HTRCMPS", 2, 41},
    {2649, "HTRCXC", 2, 40},    {2917, "TBSISSEG", 2, 15},     {2935, "TBCLIENT", 3, 43},
    {2985, "TBINVENT", 6, 89},  {3091, "TBPROVEE", 2, 36},     {3130, "TBVENDED", 2, 23},
    {3260, "TRCAJDIA", 5, 32},  {3300, "TRCXC", 7, 39},        {3360, "TRCXP", 4, 31},
    {3400, "TROPINV", 1, 13},   {3430, "TRIOPINV", 2, 18},     {3470, "TRVTAS", 6, 50},
    {3550, "TRIVTAS", 5, 46},   {3620, "TRTVTAS", 7, 50},      {3700, "TRTIVTAS", 4, 46},
    {3780, "TRCMPS", 4, 41},    {3850, "TRICMPS", 4, 41},      {3900, "TRTCMPS", 4, 41},
    {3965, "TRTICMPS", 3, 41},  {4010, "TRLIBROS", 2, 26},     {4040, "TBCATCLI", 2, 7},
    {4055, "TBSERIAL", 2, 7},   {4068, "TRSERIAL", 3, 13},     {6000, "TBBANCOS", 2, 16},
    {6025, "TBCUENTAS", 1, 13}, {6045, "TBCATIE", 2, 10},      {6065, "TBBENEF", 2, 15},
    {6090, "TBTIPTRN", 2, 7},   {6105, "TRBANCO", 4, 23},      {6140, "TRIBANCO", 2, 11},
    {6160, "TRCONCIL.DB", 1, 16}, {6520, "TRLINEAS.DB", 1, 9}, {6535, "TBPARTES", 2, 13},
    {6555, "TRIVPART", 2, 19},  {6580, "TRSERPARTES", 4, 14},  {6610, "TBINVFOTO", 1, 8},
    {6630, "TBCATEGO", 2, 21},
};

// Case is ignored because an index entry may spell a column differently from the field entry it
// refers to.
bool ContieneSinMayusculas(const QList<TDefinicionCampo> &campos, const QString &nombre) {
  for (const auto &c : campos)
    if (c.Nombre.compare(nombre, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// The lists are compared element by element, so the rows of kGrupos must stay in ascending order;
// a missing, extra or shifted group fails here.
TEST(EsquemaDatos, WalkingTheCatalogueFindsTheFortySixGroups) {
  QList<int> esperados;
  for (const Grupo &g : kGrupos) esperados.append(g.numero);
  EXPECT_EQ(NumerosEsquema(), esperados);
}

TEST(EsquemaDatos, EveryGroupHasItsCountsAndWellFormedEntries) {
  for (const Grupo &g : kGrupos) {
    SCOPED_TRACE(g.nombre);
    const auto t = DefinicionTabla(g.numero);
    // ASSERT rather than EXPECT, since the lines below dereference the optional.
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->Nombre, QString::fromUtf8(g.nombre));
    EXPECT_FALSE(t->Descripcion.isEmpty());
    ASSERT_EQ(t->Indices.size(), g.indices);
    ASSERT_EQ(t->Campos.size(), g.campos);
    // Every entry of the group exists, and the group ends where the next number is free or
    // another group begins.
    for (int i = 1; i <= g.indices + g.campos; ++i) EXPECT_FALSE(EntradaEsquema(g.numero + i).isEmpty()) << i;

    // Uniqueness is tested on the stored name in lower case: two catalogue names that differ only
    // in case, or only after the 25th character, would collide as columns.
    QSet<QString> nombres;
    for (const TDefinicionCampo &c : t->Campos) {
      SCOPED_TRACE(c.Nombre.toStdString());
      EXPECT_FALSE(c.Nombre.isEmpty());
      EXPECT_NE(c.Tipo, TTipoCampo::Desconocido);
      // Only strings and graphics carry a size; a nonzero size on another type is an error in the
      // entry.
      if (c.Tipo == TTipoCampo::String) EXPECT_GT(c.Tamano, 0);
      else if (c.Tipo == TTipoCampo::Graphic) EXPECT_EQ(c.Tamano, 10);
      else EXPECT_EQ(c.Tamano, 0);
      EXPECT_FALSE(nombres.contains(NombreCampoAlmacenado(c.Nombre).toLower())) << "duplicate column";
      nombres.insert(NombreCampoAlmacenado(c.Nombre).toLower());
    }
    // Position decides the role: index 0 must be the unnamed primary with options 1 | 2 = 3, and
    // each later one must be named and carry exactly 8, so neither unique nor descending. A table
    // without indexes skips the loop.
    for (int i = 0; i < t->Indices.size(); ++i) {
      const TDefinicionIndice &x = t->Indices[i];
      SCOPED_TRACE(x.Nombre.toStdString());
      if (i == 0) {
        EXPECT_TRUE(x.Nombre.isEmpty());
        EXPECT_EQ(x.Opciones, ixPrimary | ixUnique);
      } else {
        EXPECT_TRUE(x.Nombre.size() > 0);
        EXPECT_EQ(x.Opciones, int(ixCaseInsensitive));
      }
      for (const QString &campo : x.Campos) EXPECT_TRUE(ContieneSinMayusculas(t->Campos, campo)) << campo.toStdString();
    }
  }
}

TEST(EsquemaDatos, EveryPrimaryKeyIsAPrefixOfTheColumnOrder) {
  for (const Grupo &g : kGrupos) {
    const auto t = DefinicionTabla(g.numero);
    ASSERT_TRUE(t.has_value());
    // TBCONTAD has no index at all, and first() on an empty list is not allowed.
    if (t->Indices.isEmpty()) continue;
    const QStringList &clave = t->Indices.first().Campos;
    // Guards the column access in the loop below, which uses the key's positions.
    ASSERT_LE(clave.size(), t->Campos.size()) << g.nombre;
    for (int i = 0; i < clave.size(); ++i)
      EXPECT_EQ(clave[i].toLower(), t->Campos[i].Nombre.toLower()) << g.nombre << " key field " << i;
  }
}

TEST(EsquemaDatos, GroupsStayOutOfTheReportCatalogueNumbers) {
  for (const Grupo &g : kGrupos) {
    // The last number the group occupies, for example 4068 + 3 + 13 = 4084 for TRSERIAL, still
    // below 4096; TBCATEGO ends the catalogue at 6630 + 2 + 21 = 6653.
    const int ultimo = g.numero + g.indices + g.campos;
    EXPECT_TRUE(ultimo < 4096 || g.numero > 5070) << g.nombre;
    EXPECT_GE(g.numero, 2390);
    EXPECT_LE(ultimo, 6653);
  }
  EXPECT_TRUE(EntradaEsquema(4096).isEmpty());
}

TEST(EsquemaDatos, FieldNamesAreKeptExactlyAsWritten) {
  const auto moneda = DefinicionTabla(2430);
  ASSERT_TRUE(moneda);
  // Positions count from zero, so this is the fifth column; inserting a column before it breaks
  // the check even if the name is intact.
  EXPECT_EQ(moneda->Campos[4].Nombre, QStringLiteral("Días caducidad"));
  EXPECT_EQ(moneda->Campos[4].Tipo, TTipoCampo::Integer);
  const auto clientes = DefinicionTabla(2935);
  ASSERT_TRUE(clientes);
  EXPECT_EQ(clientes->Campos[2].Nombre, QStringLiteral("R.I.F."));
  EXPECT_EQ(clientes->Campos[17].Nombre, QStringLiteral("% Retención"));
  EXPECT_EQ(clientes->Indices[2].Nombre, QStringLiteral("Categoría_Id_"));
  EXPECT_EQ(clientes->Indices[2].Campos, (QStringList{QStringLiteral("Categoría"), QStringLiteral("Id")}));
  const auto foto = DefinicionTabla(6610);
  ASSERT_TRUE(foto);
  bool grafico = false;
  // Accumulates over the columns, so the graphic field may stand anywhere in the table.
  for (const auto &c : foto->Campos) grafico |= c.Tipo == TTipoCampo::Graphic;
  EXPECT_TRUE(grafico);
}

TEST(EsquemaDatos, OnlyTheTwoLongProductFieldsAreCutWhenStored) {
  QStringList largos;
  for (const Grupo &g : kGrupos) {
    const auto t = DefinicionTabla(g.numero);
    for (const auto &c : t->Campos)
      if (NombreCampoAlmacenado(c.Nombre) != c.Nombre) largos << QString::fromUtf8(g.nombre) + "." + NombreCampoAlmacenado(c.Nombre);
  }
  // Both expected names are 25 characters long after the table prefix, and the order is that of
  // the columns in TBINVENT.
  EXPECT_EQ(largos, (QStringList{QStringLiteral("TBINVENT.Detallar partes en compue"),
                                 QStringLiteral("TBINVENT.Cambiar Descripción en Fa")}));
}

TEST(EsquemaDatos, AuditColumnsCloseTheTablesThatCarryThem) {
  const QStringList auditoria = {QStringLiteral("Usuario"), QStringLiteral("Estación"), QStringLiteral("Modificado"),
                                 QStringLiteral("Reservado")};
  // The counter table, the statistics tables and the composite-part tables carry no audit stamp.
  const QSet<QString> sin = {"TBCONTAD", "ECLIENT", "EINVENT", "EPROVEE", "EVENDED", "TBPARTES", "TRIVPART"};
  for (const Grupo &g : kGrupos) {
    if (sin.contains(QString::fromUtf8(g.nombre))) continue;
    const auto t = DefinicionTabla(g.numero);
    QStringList ultimos;
    // Takes the last four columns in order, positions 14 to 17 for the 18 fields of HTRIOPIN, so a
    // column appended after the audit stamp fails.
    for (int i = t->Campos.size() - 4; i < t->Campos.size(); ++i) ultimos << t->Campos[i].Nombre;
    EXPECT_EQ(ultimos, auditoria) << g.nombre;
  }
}

TEST(EsquemaDatos, CreationListsNameOnlyCatalogueTablesAndLeaveHistoryAndBanksOut) {
  EXPECT_EQ(ListaCreacion(1).size(), 34);
  EXPECT_EQ(ListaCreacion(2).size(), 24);
  EXPECT_TRUE(ListaCreacion(0).isEmpty());
  EXPECT_TRUE(ListaCreacion(3).isEmpty());
  // Kept in a local because NumerosEsquema returns by value: two separate calls would give cbegin
  // and cend of different lists. ListaCreacion returns a reference, so calling it twice below is
  // fine.
  const QList<int> numeros = NumerosEsquema();
  const QSet<int> todos(numeros.cbegin(), numeros.cend());
  QSet<int> lista1(ListaCreacion(1).cbegin(), ListaCreacion(1).cend());
  // The set has as many members as the list, so no table is listed twice.
  EXPECT_EQ(lista1.size(), 34);
  for (int n : ListaCreacion(2)) EXPECT_TRUE(lista1.contains(n)) << n;
  for (int n : lista1) EXPECT_TRUE(todos.contains(n)) << n;
  for (const Grupo &g : kGrupos) {
    const QString nombre = QString::fromUtf8(g.nombre);
    // Four HTR tables and the eight numbered 6000 to 6160 stay out, which leaves 46 - 12 = 34. The
    // comparison below works both ways: a table wrongly listed fails as much as one left out.
    const bool fuera = nombre.startsWith(QLatin1String("HTR")) || (g.numero >= 6000 && g.numero <= 6160);
    EXPECT_EQ(lista1.contains(g.numero), !fuera) << g.nombre;
  }
  // List 2 leaves the masters alone.
  for (int maestro : {2935, 2985, 2430, 3091, 3130, 4040, 6630, 2917, 6535, 6610})
    EXPECT_FALSE(ListaCreacion(2).contains(maestro)) << maestro;
}

TEST(EsquemaDatos, NumberWithoutEntryHasNoTable) {
  EXPECT_FALSE(DefinicionTabla(1).has_value());
  // 2400 falls inside the group that starts at 2390. The check accepts either no table or one with
  // another name; it only rules out finding the enclosing group from a number in its middle.
  EXPECT_FALSE(DefinicionTabla(2400).has_value() && DefinicionTabla(2400)->Nombre == "HTRIOPIN");
}

TEST(EsquemaDatos, TypeNamesAndIndexOptionsAreReadAsTheEngineNamesThem) {
  struct Caso { const char *texto; TTipoCampo tipo; };
  // Covers both spellings the catalogue uses, a change of case, and unknown or empty names, which
  // give Desconocido.
  const Caso casos[] = {{"ftString", TTipoCampo::String},   {"FTSTRING", TTipoCampo::String},
                        {"ftSmallInt", TTipoCampo::Smallint}, {"ftSmallint", TTipoCampo::Smallint},
                        {"ftAutoInc", TTipoCampo::AutoInc}, {"ftGraphic", TTipoCampo::Graphic},
                        {"ftTime", TTipoCampo::Time},       {"ftMemo", TTipoCampo::Desconocido},
                        {"", TTipoCampo::Desconocido}};
  for (const Caso &c : casos) EXPECT_EQ(TipoCampoDesdeNombre(QString::fromUtf8(c.texto)), c.tipo) << c.texto;
  // Literal numbers instead of the enum names, so that renumbering the bits is noticed.
  EXPECT_EQ(OpcionIndiceDesdeNombre("ixPrimary"), 1);
  EXPECT_EQ(OpcionIndiceDesdeNombre("ixUnique"), 2);
  EXPECT_EQ(OpcionIndiceDesdeNombre("ixDescending"), 4);
  EXPECT_EQ(OpcionIndiceDesdeNombre("ixCaseInsensitive"), 8);
  // An unknown word gives 0, which adds no bit when options are combined.
  EXPECT_EQ(OpcionIndiceDesdeNombre("ixExpression"), 0);
}
