#include "platform/data/data.h"
#include "platform/data/espera.h"
#include "platform/data/internal.h"
#include "platform/data/server.h"
#include "platform/data/server_internal.h"
#include "support/hijo_prueba.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <signal.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

using plat::DataError;
using plat::FieldType;
using plat::Table;
namespace err = plat::err;

namespace {

// The suite runs a second time with the installation pointed at a database server; what only the
// embedded database's own files can show is left to the first run.
bool EnServidor() { return plat::InstalledServer().valid(); }

plat::TableDef Clientes() {
  plat::TableDef d;
  d.name = "TBCLIENT";
  d.fields = {{"Id", FieldType::String, 10},          {"Nombre", FieldType::String, 20},
              {"% Retención", FieldType::Float, 0},   {"Días crédito", FieldType::SmallInt, 0},
              {"Alta", FieldType::Date, 0},           {"Activo", FieldType::Boolean, 0},
              {"Modificado", FieldType::Date, 0}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique},
               {"Nombre_", {"Nombre"}, plat::ixCaseInsensitive}};
  return d;
}

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.path();
    plat::Database::CreateTable(folder, Clientes());
  }
  void TearDown() override { plat::Database::Release(folder); }

  void Add(Table &t, const QString &id, const QString &nombre, double ret = 0) {
    t.append();
    t.field("Id").setString(id);
    t.field("Nombre").setString(nombre);
    t.field("% Retención").setFloat(ret);
    t.post();
  }

  QStringList Walk(Table &t, const char *field = "Id") {
    QStringList out;
    for (t.first(); !t.eof(); t.next()) out << t.field(field).asString();
    return out;
  }

  QTemporaryDir dir;
  QString folder;
};

TEST_F(DataTest, WalksInPrimaryOrderAndBackwards) {
  Table t(folder, "TBCLIENT");
  t.open();
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.bof());
  for (const char *id : {"03", "01", "05", "02", "04"}) Add(t, id, QString("N") + id);
  EXPECT_EQ(Walk(t), QStringList({"01", "02", "03", "04", "05"}));
  EXPECT_EQ(t.recordCount(), 5);
  QStringList back;
  for (t.last(); !t.bof(); t.prior()) back << t.field("Id").asString();
  EXPECT_EQ(back, QStringList({"05", "04", "03", "02", "01"}));
  t.first();
  EXPECT_TRUE(t.bof());
  t.next();
  EXPECT_FALSE(t.bof());
  EXPECT_EQ(t.moveBy(10), 3);
  EXPECT_EQ(t.field("Id").asString(), "05");
}

TEST_F(DataTest, LongWalkCrossesPagesWithoutLosingRows) {
  Table t(folder, "TBCLIENT", "Nombre_");
  t.open();
  {
    plat::Transaction tx(folder);
    // Many equal names: the walk must order ties and never repeat or skip one.
    for (int i = 0; i < 2000; ++i) Add(t, QString::number(i).rightJustified(5, '0'), QString("N%1").arg(i % 7));
    tx.commit();
  }
  QSet<QString> seen;
  QString lastName;
  int n = 0;
  for (t.first(); !t.eof(); t.next()) {
    const QString name = t.field("Nombre").asString();
    EXPECT_LE(lastName, name);
    lastName = name;
    seen.insert(t.field("Id").asString());
    ++n;
  }
  EXPECT_EQ(n, 2000);
  EXPECT_EQ(seen.size(), 2000);
  n = 0;
  for (t.last(); !t.bof(); t.prior()) ++n;
  EXPECT_EQ(n, 2000);
}

TEST_F(DataTest, WalksWithNullKeysAndTiesInBothDirectionsOfBothIndexKinds) {
  plat::TableDef d;
  d.name = "ORDEN";
  d.fields = {{"Id", FieldType::Integer, 0}, {"Grupo", FieldType::String, 5}, {"Fecha", FieldType::Date, 0}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique},
               {"Asc_", {"Grupo", "Fecha"}, plat::ixCaseInsensitive},
               {"Desc_", {"Grupo", "Fecha"}, plat::ixCaseInsensitive | plat::ixDescending}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "ORDEN");
  t.open();
  const QStringList grupos{"", "a", "B", "c"};
  struct Fila {
    int id;
    QString grupo;
    QDate fecha;
  };
  QList<Fila> filas;
  for (int i = 1; i <= 300; ++i) {
    Fila f{i, grupos[(i * 7) % 4], (i % 5 == 0) ? QDate() : QDate(2024, 1, 1 + (i * 3) % 4)};
    filas << f;
    t.append();
    t.field("Id").setInteger(f.id);
    t.field("Grupo").setString(f.grupo);
    t.field("Fecha").setDate(f.fecha);
    t.post();
  }
  for (const bool desc : {false, true}) {
    QList<Fila> esperado = filas;
    std::stable_sort(esperado.begin(), esperado.end(), [&](const Fila &x, const Fila &y) {
      // nulls first ascending, last descending; ties by insertion order
      auto clave = [](const Fila &f) {
        return std::make_tuple(!f.grupo.isEmpty(), f.grupo.toLower(), f.fecha.isValid(), f.fecha);
      };
      return desc ? clave(y) < clave(x) : clave(x) < clave(y);
    });
    QList<int> ids;
    for (const Fila &f : esperado) ids << f.id;
    t.setIndexName(desc ? "Desc_" : "Asc_");
    QList<int> adelante, atras;
    for (t.first(); !t.eof(); t.next()) adelante << int(t.field("Id").asInteger());
    for (t.last(); !t.bof(); t.prior()) atras.prepend(int(t.field("Id").asInteger()));
    EXPECT_EQ(adelante, ids) << desc;
    EXPECT_EQ(atras, ids) << desc;
  }
}

TEST_F(DataTest, FieldsByNameAndPositionWithConversions) {
  Table t(folder, "TBCLIENT");
  t.open();
  t.append();
  t.field("Id").setString("01");
  t.field("Nombre").setString("UN NOMBRE MUCHO MAS LARGO QUE VEINTE");
  t.field("% retención").setString("12,5");
  t.field(3).setInteger(30);
  t.field("Alta").setDate(QDate(2024, 2, 29));
  t.field("Activo").setBoolean(true);
  t.post();
  EXPECT_EQ(t.field("Nombre").asString(), "UN NOMBRE MUCHO MAS ");
  EXPECT_DOUBLE_EQ(t.field("% Retención").asFloat(), 12.5);
  EXPECT_EQ(t.field("% Retención").asString(), "12.5");
  EXPECT_EQ(t.field("Días crédito").asInteger(), 30);
  EXPECT_EQ(t.field("Alta").asDate(), QDate(2024, 2, 29));
  EXPECT_EQ(t.field("Alta").asString(), "29/02/2024");
  EXPECT_TRUE(t.field("Activo").asBoolean());
  EXPECT_TRUE(t.field("Modificado").isNull());
  EXPECT_EQ(t.field("Modificado").asString(), "");
  EXPECT_THROW(t.field("No existe"), DataError);
  EXPECT_THROW(t.field("Nombre").setString("x"), DataError);  // not editing
  t.edit();
  t.field("Nombre").setString("");
  t.field("Alta").setString("15/01/2025");
  t.post();
  EXPECT_TRUE(t.field("Nombre").isNull());
  EXPECT_EQ(t.field("Alta").asDate(), QDate(2025, 1, 15));
  t.edit();
  EXPECT_THROW(t.field("Alta").setString("32/13/2025"), DataError);
  t.cancel();
}

// The texts of a row are written as they were given, whatever characters each holds and however
// plain and other texts alternate in one statement, and a key of either kind finds its row.
TEST_F(DataTest, TextsOfARowAreWrittenAsGivenWhateverTheirCharacters) {
  plat::TableDef d;
  d.name = "TEXTOS";
  d.fields = {{"Id", FieldType::String, 10},  {"A", FieldType::String, 20}, {"B", FieldType::String, 20},
              {"C", FieldType::String, 20},   {"D", FieldType::Memo, 0},    {"N", FieldType::Float, 0}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(folder, d);
  const std::vector<std::vector<const char *>> filas = {
      {"K1", "ABC", "ñandú", "x", "fin de línea\n"},
      {"Ñ2", "Canción", "1234567890", "\t", "😀 y más"},
      {"K3", "", "plain", "", "ÁÉÍÓÚ"},
      {"K4", "a", "b", "c", "d"}};
  Table t(folder, "TEXTOS");
  t.open();
  // The first two alone, the others in one transaction (a server is sent them together).
  std::optional<plat::Transaction> juntas;
  for (const auto &f : filas) {
    if (f == filas[2]) juntas.emplace(folder);
    t.append();
    const char *campos[] = {"Id", "A", "B", "C", "D"};
    for (int i = 0; i < 5; ++i) t.field(QString::fromUtf8(campos[i])).setString(QString::fromUtf8(f[size_t(i)]));
    t.field("N").setFloat(-0.1);
    t.post();
  }
  juntas->commit();
  for (const auto &f : filas) {
    ASSERT_TRUE(t.findKey({QString::fromUtf8(f[0])})) << f[0];
    const char *campos[] = {"Id", "A", "B", "C", "D"};
    for (int i = 0; i < 5; ++i) {
      const plat::Field c = t.field(QString::fromUtf8(campos[i]));
      EXPECT_EQ(c.asString().toStdString(), std::string(f[size_t(i)])) << f[0] << " " << campos[i];
      EXPECT_EQ(c.isNull(), *f[size_t(i)] == 0) << f[0] << " " << campos[i];
    }
    EXPECT_EQ(t.field("N").asFloat(), -0.1) << f[0];
  }
  EXPECT_EQ(Walk(t), QStringList({"K1", "K3", "K4", "Ñ2"}));
}

// A field named by the bytes at an address is the field those bytes name now: a buffer written
// again with another name, a longer or a shorter one, finds that one or none.
TEST_F(DataTest, AFieldNamedAtAnAddressIsTheOneTheBytesThereNameNow) {
  Table t(folder, "TBCLIENT");
  t.open();
  char nombre[32];
  struct Case {
    const char *texto;
    int posicion;
  };
  const Case cases[] = {{"Nombre", 1}, {"Id", 0}, {"Nombre", 1}, {"Nombre2", -1}, {"Nomb", -1}, {"Nombre", 1},
                        {"% Retención", 2}, {"% retención", -1}, {"Modificado", 6}, {"", -1}};
  for (const Case &c : cases) {
    std::strcpy(nombre, c.texto);
    EXPECT_EQ(t.fieldIndexUtf8(static_cast<const char *>(nombre)), c.posicion) << c.texto;
    EXPECT_EQ(t.fieldIndexUtf8(std::string_view(c.texto)), c.posicion) << c.texto;
  }
}

// A text field's size counts characters (code points), not UTF-16 units: a text of exactly that
// many characters is stored whole whatever it takes in UTF-16, a longer one is cut to that many
// characters and never inside one (half an emoji would be stored as "?"), or refused, naming
// the field, by a table that refuses long texts.
TEST_F(DataTest, TextSizesCountCharactersAndALongerTextIsCutWholeOrRefused) {
  plat::TableDef d;
  d.name = "TEXTOS";
  d.fields = {{"Id", FieldType::String, 10}, {"Texto", FieldType::String, 30}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(folder, d);
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), ideograma = QString::fromUtf8("\xF0\xA0\x80\x8B");
  const struct {
    const char *caso;
    QString texto;
    QString cortado;  // what a table that cuts keeps
    int largo;        // the characters a refusing table names; 0: it fits
  } casos[] = {
      {"30 emoji", emoji.repeated(30), emoji.repeated(30), 0},
      {"a y 29 ideogramas", "a" + ideograma.repeated(29), "a" + ideograma.repeated(29), 0},
      {"30 eñes", QString::fromUtf8("ñ").repeated(30), QString::fromUtf8("ñ").repeated(30), 0},
      {"31 emoji", emoji.repeated(31), emoji.repeated(30), 31},
      {"a y 30 emoji", "a" + emoji.repeated(30), "a" + emoji.repeated(29), 31},
      {"40 letras", QString(40, QLatin1Char('x')), QString(30, QLatin1Char('x')), 40},
  };
  const QString id = emoji.repeated(10);  // a key of ten characters, twenty units
  for (const bool rechaza : {false, true}) {
    for (const bool comoValor : {false, true}) {
      for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.caso << (rechaza ? " rechaza" : " corta") << (comoValor ? " setValue" : ""));
        Table t(folder, "TEXTOS");
        t.setRefuseLongTexts(rechaza);
        t.open();
        if (!t.findKey({id})) {
          t.append();
          t.field("Id").setString(id);
        } else {
          t.edit();
        }
        t.field("Texto").setString("antes");
        try {
          if (comoValor) t.field("Texto").setValue(c.texto);
          else t.field("Texto").setString(c.texto);
          EXPECT_FALSE(rechaza && c.largo) << "not refused";
        } catch (const plat::TextTooLong &e) {
          EXPECT_TRUE(rechaza && c.largo) << "refused";
          EXPECT_EQ(e.code(), err::TextTooLong);
          EXPECT_EQ(e.field(), "Texto");
          EXPECT_EQ(e.size(), 30);
          EXPECT_EQ(e.length(), c.largo);
        }
        t.post();
        // Read back by another table object, from the database.
        Table r(folder, "TEXTOS");
        r.open();
        ASSERT_TRUE(r.findKey({id}));
        EXPECT_EQ(r.field("Id").asString(), id);
        EXPECT_EQ(r.field("Texto").asString(), rechaza && c.largo ? QStringLiteral("antes") : c.cortado);
      }
    }
  }
}

TEST_F(DataTest, TimesDateTimesBlobsAndTextInput) {
  plat::TableDef d;
  d.name = "VARIOS";
  d.fields = {{"Hora", FieldType::Time, 0},   {"Momento", FieldType::DateTime, 0}, {"Foto", FieldType::Graphic, 10},
              {"Notas", FieldType::Memo, 0},  {"Flag", FieldType::String, 1},      {"Entero", FieldType::Integer, 0}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "VARIOS");
  t.open();
  const QByteArray foto("\x00\x01\xffJPEG", 7);
  t.append();
  t.field("Hora").setTime(QTime(14, 5, 9));
  t.field("Momento").setDateTime(QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1)));
  t.field("Foto").setBlob(foto);
  t.field("Notas").setString(QString(300, 'n'));
  t.field("Flag").setString("Tal");
  t.field("Entero").setString("12");
  t.post();
  EXPECT_EQ(t.field("Hora").asTime(), QTime(14, 5, 9));
  EXPECT_EQ(t.field("Hora").asString(), "14:05:09");
  EXPECT_EQ(t.field("Momento").asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1)));
  EXPECT_EQ(t.field("Momento").asString(), "01/03/2024 08:00:01");
  EXPECT_EQ(t.field("Foto").asBlob(), foto);
  EXPECT_EQ(t.field("Notas").asString().size(), 300);  // memos are not cut
  EXPECT_EQ(t.field("Flag").asString(), "T");
  EXPECT_TRUE(t.field("Flag").asBoolean());
  EXPECT_EQ(t.field("Entero").asInteger(), 12);
  t.edit();
  t.field("Hora").setString("7:30");
  t.field("Momento").setString("02/03/2024 10:11:12");
  t.field("Foto").clear();
  t.field("Flag").setString("f");
  EXPECT_THROW(t.field("Entero").setString("doce"), DataError);
  t.post();
  EXPECT_EQ(t.field("Hora").asTime(), QTime(7, 30));
  EXPECT_EQ(t.field("Momento").asDateTime(), QDateTime(QDate(2024, 3, 2), QTime(10, 11, 12)));
  EXPECT_TRUE(t.field("Foto").isNull());
  EXPECT_FALSE(t.field("Flag").asBoolean());
}

// A date, a time or a moment is stored in the same form whichever setter gives it: into a field
// of its own type, of another date type (the part that type keeps) or of text (as the program
// shows a date), and nothing for an invalid one.
TEST_F(DataTest, DatesTimesAndMomentsAreStoredInOneFormWhicheverSetterGivesThem) {
  plat::TableDef d;
  d.name = "FECHAS";
  d.fields = {{"Fecha", FieldType::Date, 0},
              {"Hora", FieldType::Time, 0},
              {"Momento", FieldType::DateTime, 0},
              {"Texto", FieldType::String, 20}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "FECHAS");
  t.open();
  const QDateTime manana(QDate(2024, 3, 1), QTime(8, 0, 1));
  struct Case {
    const char *campo;
    std::function<void(plat::Field)> poner;
    const char *guardado;  // null: nothing stored
  };
  const Case cases[] = {
      {"Fecha", [](plat::Field f) { f.setDate(QDate(2024, 2, 29)); }, "2024-02-29"},
      {"Fecha", [](plat::Field f) { f.setDate(QDate(7, 1, 5)); }, "0007-01-05"},
      {"Fecha", [&](plat::Field f) { f.setDateTime(manana); }, "2024-03-01"},
      {"Fecha", [](plat::Field f) { f.setDate(QDate()); }, nullptr},
      {"Hora", [](plat::Field f) { f.setTime(QTime(14, 5, 9)); }, "14:05:09"},
      {"Hora", [&](plat::Field f) { f.setDateTime(manana); }, "08:00:01"},
      {"Hora", [](plat::Field f) { f.setTime(QTime()); }, nullptr},
      {"Momento", [](plat::Field f) { f.setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))); },
       "2024-12-31 23:59:58"},
      {"Momento", [](plat::Field f) { f.setDate(QDate(2024, 3, 1)); }, "2024-03-01 00:00:00"},
      {"Momento", [](plat::Field f) { f.setDateTime(QDateTime()); }, nullptr},
      {"Texto", [](plat::Field f) { f.setDate(QDate(2024, 2, 29)); }, "29/02/2024"},
  };
  for (const Case &c : cases) {
    t.append();
    t.field("Texto").setString("fila");  // a row that holds something, whatever the case stores
    if (QLatin1String(c.campo) == QLatin1String("Texto")) t.field("Texto").clear();
    c.poner(t.field(QString::fromUtf8(c.campo)));
    t.post();
    const plat::Field f = t.field(QString::fromUtf8(c.campo));
    EXPECT_EQ(f.isNull(), c.guardado == nullptr) << c.campo << " " << (c.guardado ? c.guardado : "nada");
    if (EnServidor() || !c.guardado) continue;
    QSqlQuery q(plat::Database::Connection(folder));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT \"%1\" FROM \"FECHAS\" ORDER BY rowid DESC LIMIT 1").arg(c.campo)) &&
                q.next());
    EXPECT_EQ(q.value(0).toString().toStdString(), std::string(c.guardado)) << c.campo;
  }
}

TEST_F(DataTest, FindKeyNearestAndIndexSwitch) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "10", "Zapata");
  Add(t, "20", "ñandú");
  Add(t, "30", "Nuñez");
  Add(t, "40", "Álvarez");
  Add(t, "50", "oscar");
  Add(t, "60", "nube");
  EXPECT_TRUE(t.findKey({"30"}));
  EXPECT_EQ(t.field("Nombre").asString(), "Nuñez");
  EXPECT_FALSE(t.findKey({"35"}));
  EXPECT_EQ(t.field("Id").asString(), "30");  // did not move
  t.findNearest({"35"});
  EXPECT_EQ(t.field("Id").asString(), "40");
  t.findNearest({"99"});
  EXPECT_EQ(t.field("Id").asString(), "60");
  EXPECT_TRUE(t.eof());

  t.setIndexName("Nombre_");
  EXPECT_EQ(t.field("Id").asString(), "60");  // same record after the switch
  // Spanish order: accents and case ignored, ñ after n.
  EXPECT_EQ(Walk(t, "Nombre"), QStringList({"Álvarez", "nube", "Nuñez", "ñandú", "oscar", "Zapata"}));
  EXPECT_TRUE(t.findKey({"ALVAREZ"}));
  EXPECT_EQ(t.field("Id").asString(), "40");
  t.findNearest({"ñ"});
  EXPECT_EQ(t.field("Nombre").asString(), "ñandú");
  t.findNearest({"NUÑ"});
  EXPECT_EQ(t.field("Nombre").asString(), "Nuñez");
  EXPECT_THROW(t.setIndexName("NoExiste_"), DataError);
  t.setIndexName("");
  EXPECT_EQ(Walk(t).first(), "10");
}

TEST_F(DataTest, RangesAndPartialKeys) {
  plat::TableDef d;
  d.name = "TRIVTAS";
  d.fields = {{"Documento", FieldType::String, 10}, {"Tipo documento", FieldType::String, 3},
              {"Orden", FieldType::AutoInc, 0}, {"Producto", FieldType::String, 10}};
  d.indexes = {{"", {"Documento", "Tipo documento", "Orden"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "TRIVTAS");
  t.open();
  for (const auto &[doc, tipo, prod] : std::vector<std::tuple<QString, QString, QString>>{
           {"0001", "FCT", "A"}, {"0001", "FCT", "B"}, {"0001", "DVV", "C"}, {"0002", "FCT", "D"}, {"0003", "FCT", "E"}}) {
    t.append();
    t.field("Documento").setString(doc);
    t.field("Tipo documento").setString(tipo);
    t.field("Producto").setString(prod);
    t.post();
  }
  t.setRange({"0001", "FCT"}, {"0001", "FCT"});
  EXPECT_EQ(Walk(t, "Producto"), QStringList({"A", "B"}));
  EXPECT_EQ(t.recordCount(), 2);
  t.setRange({"0001"}, {"0002"});
  EXPECT_EQ(Walk(t, "Producto"), QStringList({"C", "A", "B", "D"}));
  EXPECT_TRUE(t.findKey({"0001", "DVV"}));
  EXPECT_FALSE(t.findKey({"0003"}));  // outside the range
  t.cancelRange();
  EXPECT_TRUE(t.findKey({"0003"}));
  EXPECT_EQ(t.recordCount(), 5);
}

TEST_F(DataTest, AutoIncTakesHighWaterMarkAndNeverReuses) {
  plat::TableDef d;
  d.name = "TRLINEAS.DB";
  d.fields = {{"Texto", FieldType::String, 10}, {"Orden", FieldType::AutoInc, 0}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "TRLINEAS");  // the extension is optional
  t.open();
  for (int i = 0; i < 3; ++i) {
    t.append();
    t.field("Texto").setString("x");
    t.post();
    EXPECT_EQ(t.field("Orden").asInteger(), i + 1);
  }
  t.last();
  t.deleteRecord();
  t.append();
  t.post();
  EXPECT_EQ(t.field("Orden").asInteger(), 4);
}

TEST_F(DataTest, PostRefusesDuplicateKeyAndKeepsEditing) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "A");
  t.append();
  t.field("Id").setString("01");
  try {
    t.post();
    FAIL() << "duplicate accepted";
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::KeyViolation);
  }
  EXPECT_EQ(t.state(), Table::State::Insert);
  t.cancel();
  EXPECT_EQ(t.state(), Table::State::Browse);
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.field("Id").asString(), "01");
}

TEST_F(DataTest, EditCancelDeleteAndMovingPosts) {
  Table t(folder, "TBCLIENT");
  t.open();
  for (const char *id : {"01", "02", "03"}) Add(t, id, "x");
  t.findKey({"02"});
  t.edit();
  t.field("Nombre").setString("cambiado");
  t.cancel();
  EXPECT_EQ(t.field("Nombre").asString(), "x");
  t.edit();
  t.field("Nombre").setString("cambiado");
  t.next();  // moving posts first
  EXPECT_EQ(t.state(), Table::State::Browse);
  t.findKey({"02"});
  EXPECT_EQ(t.field("Nombre").asString(), "cambiado");
  t.append();  // an appended row nobody filled is dropped when the cursor moves
  t.first();
  EXPECT_EQ(t.recordCount(), 3);
  t.findKey({"02"});
  t.deleteRecord();
  EXPECT_EQ(t.field("Id").asString(), "03");
  t.deleteRecord();
  EXPECT_EQ(t.field("Id").asString(), "01");
  t.deleteRecord();
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(t.eof());
  // Edit on an empty table starts a new record, as the engine always did.
  t.edit();
  EXPECT_EQ(t.state(), Table::State::Insert);
  t.cancel();
}

// A row read keeps what each of its fields held when it was read, whichever field is asked for
// first and however long after the read moved on: through a walk that pages, an edit that changes
// one field and is cancelled (the row as read again), one that is posted, and a new record given
// up. A field that holds nothing reads as a null text.
TEST_F(DataTest, EveryFieldOfARowReadsAsItWasReadWheneverItIsAskedFor) {
  plat::TableDef d;
  d.name = "FILAS";
  d.fields = {{"Id", FieldType::String, 10},  {"Texto", FieldType::String, 20}, {"Monto", FieldType::Float, 0},
              {"Entero", FieldType::Integer, 0}, {"Foto", FieldType::Graphic, 10}, {"Nada", FieldType::String, 5}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(folder, d);
  const QByteArray foto("\x00\x01\xff\x00JPEG", 8);
  Table t(folder, "FILAS");
  t.open();
  for (int i = 1; i <= 40; ++i) {  // more than a page: the walk reads again past the first 32
    t.append();
    t.field("Id").setString(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    t.field("Texto").setString(QStringLiteral("Año %1 ñandú").arg(i));
    t.field("Monto").setFloat(i + 0.25);
    t.field("Entero").setInteger(-i);
    if (i % 2) t.field("Foto").setBlob(foto);
    t.post();
  }
  auto same = [&](int i) {
    EXPECT_EQ(t.field("Id").asString(), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(t.field("Texto").asString(), QStringLiteral("Año %1 ñandú").arg(i));
    EXPECT_EQ(t.field("Monto").asFloat(), i + 0.25);
    EXPECT_EQ(t.field("Entero").asInteger(), -i);
    EXPECT_EQ(t.field("Foto").asBlob(), i % 2 ? foto : QByteArray());
    EXPECT_TRUE(t.field("Nada").isNull());
    EXPECT_EQ(t.field("Nada").value().typeId(), QMetaType::QString);
  };
  int i = 0;
  for (t.first(); !t.eof(); t.next()) {
    ++i;
    if (i % 3 == 0) {  // the row before, asked for in another order after the cursor left it
      t.prior();
      EXPECT_EQ(t.field("Foto").asBlob(), (i - 1) % 2 ? foto : QByteArray());
      same(i - 1);
      t.next();
    }
    same(i);
  }
  EXPECT_EQ(i, 40);
  ASSERT_TRUE(t.findKey({"07"}));
  t.edit();
  t.field("Monto").setFloat(99);
  EXPECT_EQ(t.field("Monto").asFloat(), 99);
  EXPECT_EQ(t.field("Texto").asString(), "Año 7 ñandú");
  EXPECT_EQ(t.field("Foto").asBlob(), foto);
  t.cancel();
  same(7);
  t.edit();
  t.field("Texto").setString("Peña");
  t.field("Nada").setString("x");
  t.post();
  EXPECT_EQ(t.field("Texto").asString(), "Peña");
  EXPECT_EQ(t.field("Nada").asString(), "x");
  EXPECT_EQ(t.field("Monto").asFloat(), 7.25);
  EXPECT_EQ(t.field("Foto").asBlob(), foto);
  t.refresh();
  EXPECT_EQ(t.field("Texto").asString(), "Peña");
  EXPECT_EQ(t.field("Entero").asInteger(), -7);
  ASSERT_TRUE(t.findKey({"08"}));
  t.insert();
  t.field("Id").setString("99");
  t.cancel();
  same(8);
}

TEST_F(DataTest, RecordLockConflictsBetweenHoldersAndFreesOnPostAndClose) {
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.open();
  Add(a, "01", "x");
  b.open();
  a.findKey({"01"});
  b.findKey({"01"});
  a.edit();
  try {
    b.edit();
    FAIL() << "second holder got the lock";
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::RecordLocked);
  }
  EXPECT_THROW(b.deleteRecord(), DataError);
  a.field("Nombre").setString("de a");
  a.post();
  b.edit();  // free now, and the edit re-reads the row
  EXPECT_EQ(b.field("Nombre").asString(), "de a");
  EXPECT_THROW(a.edit(), DataError);
  b.close();
  a.edit();
  a.cancel();
}

// editKey is findKey and edit in one: what it answers is the row as it stands once locked,
// whatever another holder did to it since this table found it.
TEST_F(DataTest, EditKeyLocksAndReadsTheRowAsItStandsNow) {
  struct Caso {
    const char *nombre;
    std::function<void(Table &otra)> cambio;
    const char *clave;
    bool encontrada;
    const char *valor;  // Nombre read in edit
  };
  const Caso casos[] = {
      {"cambiada", [](Table &o) { o.findKey({"01"}); o.edit(); o.field("Nombre").setString("nuevo"); o.post(); },
       "01", true, "nuevo"},
      {"borrada y vuelta a crear", [this](Table &o) { o.findKey({"01"}); o.deleteRecord(); Add(o, "01", "otra"); },
       "01", true, "otra"},
      {"con otra clave", [](Table &o) { o.findKey({"01"}); o.edit(); o.field("Id").setString("09"); o.post(); },
       "01", false, ""},
      {"la clave nueva", [](Table &o) { o.findKey({"01"}); o.edit(); o.field("Id").setString("09"); o.post(); },
       "09", true, "uno"},
      {"nunca vista", [](Table &) {}, "07", false, ""},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
    a.open();
    a.emptyTable();
    Add(a, "01", "uno");
    Add(a, "02", "dos");
    ASSERT_TRUE(a.findKey({"01"}));
    ASSERT_TRUE(a.findKey({"02"}));
    b.open();
    c.cambio(b);
    ASSERT_EQ(a.editKey({c.clave}), c.encontrada);
    if (!c.encontrada) {
      EXPECT_EQ(a.state(), Table::State::Browse);
      EXPECT_EQ(a.field("Id").asString(), "02");  // the cursor did not move
      continue;
    }
    EXPECT_EQ(a.state(), Table::State::Edit);
    EXPECT_EQ(a.field("Nombre").asString(), c.valor);
    // Held: the other holder cannot have it until the post.
    b.findKey({c.clave});
    EXPECT_THROW(b.edit(), DataError);
    a.field("Nombre").setString(a.field("Nombre").asString() + "+");
    a.post();
    b.findKey({c.clave});
    EXPECT_EQ(b.field("Nombre").asString(), QString(c.valor) + "+");
  }
}

TEST_F(DataTest, ATableOfSomeFieldsEditsThemAndLeavesTheRestOfTheRowAsItIs) {
  Table full(folder, "TBCLIENT");
  full.open();
  Add(full, "01", "uno", 7.5);
  full.findKey({"01"});
  full.edit();
  full.field("Alta").setDate(QDate(2026, 3, 4));
  full.post();
  Table some(folder, "TBCLIENT");
  some.setFieldSubset({"% retención", "Modificado"});  // any case; the key comes with it
  some.open();
  ASSERT_EQ(some.fieldCount(), 3);
  EXPECT_EQ(some.indexNames(), QStringList{QString()});  // the name index is left out with its field
  EXPECT_THROW(some.field("Nombre"), DataError);
  // The edit holds the row against the whole table's holders, as any edit does.
  ASSERT_TRUE(some.editKey({"01"}));
  full.findKey({"01"});
  EXPECT_THROW(full.edit(), DataError);
  EXPECT_EQ(some.field("% Retención").asFloat(), 7.5);
  some.field("% Retención").setFloat(8.25);
  some.field("Modificado").setDate(QDate(2026, 5, 6));
  some.post();
  // A row added through it leaves the other fields empty.
  some.append();
  some.field("Id").setString("02");
  some.field("% Retención").setFloat(1);
  some.post();
  full.refresh();
  ASSERT_TRUE(full.findKey({"01"}));
  EXPECT_EQ(full.field("Nombre").asString(), "uno");
  EXPECT_EQ(full.field("Alta").asDate(), QDate(2026, 3, 4));
  EXPECT_EQ(full.field("% Retención").asFloat(), 8.25);
  EXPECT_EQ(full.field("Modificado").asDate(), QDate(2026, 5, 6));
  ASSERT_TRUE(full.findKey({"02"}));
  EXPECT_TRUE(full.field("Nombre").isNull());
  EXPECT_EQ(full.field("% Retención").asFloat(), 1.0);
}

TEST_F(DataTest, EditKeyRefusesARowAnotherHolds) {
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.open();
  Add(a, "01", "uno");
  Add(a, "02", "dos");
  ASSERT_TRUE(a.findKey({"01"}));
  b.open();
  ASSERT_TRUE(b.findKey({"01"}));
  b.edit();
  a.findKey({"02"});
  try {
    a.editKey({"01"});
    FAIL() << "second holder got the lock";
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::RecordLocked);
  }
  EXPECT_EQ(a.state(), Table::State::Browse);
  EXPECT_EQ(a.field("Id").asString(), "02");
  b.cancel();
  EXPECT_TRUE(a.editKey({"01"}));
  a.cancel();
}

namespace {

// The SELECT statements the embedded database runs while `f` does its work; on a server, every
// statement sent to it, as its client library traces them.
int LecturasDurante(const QString &folder, const std::function<void()> &f) {
  const std::shared_ptr<plat::data::Folder> carpeta = plat::data::AcquireFolder(folder, false);
  if (carpeta->server) {
    char *texto = nullptr;
    size_t largo = 0;
    FILE *traza = open_memstream(&texto, &largo);
    PQtrace(carpeta->server->conn, traza);
    PQsetTraceFlags(carpeta->server->conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    f();
    PQuntrace(carpeta->server->conn);
    std::fclose(traza);
    int sentencias = 0;
    for (const QByteArray &linea : QByteArray(texto, qsizetype(largo)).split('\n'))
      if (linea.startsWith("F\t") && (linea.contains("\tBind\t") || linea.contains("\tQuery\t"))) ++sentencias;
    std::free(texto);
    return sentencias;
  }
  int lecturas = 0;
  sqlite3_trace_v2(
      carpeta->handle, SQLITE_TRACE_STMT,
      [](unsigned, void *n, void *st, void *) {
        if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(st))).trimmed().startsWith("SELECT"))
          ++*static_cast<int *>(n);
        return 0;
      },
      &lecturas);
  f();
  sqlite3_trace_v2(carpeta->handle, 0, nullptr, nullptr);
  return lecturas;
}

// Another program's change of a client's name, committed.
void RenombrarDesdeOtroPrograma(const QString &folder, const char *id, const char *nombre) {
  if (EnServidor()) {
    {
      QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otro-programa"));
      QSqlQuery q(otra);
      ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE %1.\"TBCLIENT\" SET \"Nombre\" = ? WHERE \"Id\" = ?")
                                .arg(plat::data::AcquireFolder(folder, false)->schema)));
      q.addBindValue(QString::fromUtf8(nombre));
      q.addBindValue(QString::fromUtf8(id));
      ASSERT_TRUE(q.exec());
      ASSERT_EQ(q.numRowsAffected(), 1);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("otro-programa"));
    return;
  }
  sqlite3 *ajena = nullptr;
  ASSERT_EQ(sqlite3_open_v2((folder + "/tarsel.db").toUtf8().constData(), &ajena, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  plat::data::RegisterCollation(ajena);
  sqlite3_busy_timeout(ajena, 5000);
  const QByteArray sql = QStringLiteral("UPDATE \"TBCLIENT\" SET \"Nombre\" = '%1' WHERE \"Id\" = '%2'")
                             .arg(QString::fromUtf8(nombre), QString::fromUtf8(id))
                             .toUtf8();
  EXPECT_EQ(sqlite3_exec(ajena, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(ajena);
}

}  // namespace

// A save edits rows it looked up before: once locked, the row is read once, not found and then
// read again.
TEST_F(DataTest, EditKeyOfARowFoundBeforeReadsItOnce) {
  if (EnServidor()) GTEST_SKIP() << "counts the embedded database's statements";
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "uno");
  Add(t, "02", "dos");
  ASSERT_TRUE(t.findKey({"01"}));
  t.findKey({"02"});
  EXPECT_EQ(LecturasDurante(folder, [&] { EXPECT_TRUE(t.editKey({"01"})); }), 1);
  t.cancel();
}

// A row looked up beside another just read (a product's currency) is read again only when the
// database changed since it was: by another connection, or by this one through any table, also
// inside a transaction. A server's other programs (the other test programs on the one server of a
// run) commit when they will: the row is looked up again until nothing was committed between.
TEST_F(DataTest, FindKeyAsOfLastReadReadsARowAgainOnlyWhenTheDatabaseChanged) {
  Table t(folder, "TBCLIENT"), otra(folder, "TBCLIENT");
  t.open();
  otra.open();
  Add(t, "01", "uno");
  Add(t, "02", "dos");
  ASSERT_TRUE(t.findKeyAsOfLastRead({"01"}));
  EXPECT_EQ(t.field("Nombre").asString(), "uno");
  int lecturas = -1;
  for (int vez = 0; vez < 1000 && lecturas != 0; ++vez) {
    ASSERT_TRUE(otra.findKey({"02"}));
    lecturas = LecturasDurante(folder, [&] { EXPECT_TRUE(t.findKeyAsOfLastRead({"01"})); });
  }
  EXPECT_EQ(lecturas, 0);
  EXPECT_EQ(t.field("Nombre").asString(), "uno");

  // Another connection's change, seen by the next read of any table: a look-up by key or a walk.
  const std::function<void()> lecturasAntes[] = {[&] { ASSERT_TRUE(otra.findKey({"02"})); }, [&] { otra.first(); }};
  const char *nombres[] = {"UNO", "Uno de nuevo"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    RenombrarDesdeOtroPrograma(folder, "01", nombres[i]);
    lecturasAntes[i]();
    ASSERT_TRUE(t.findKeyAsOfLastRead({"01"}));
    EXPECT_EQ(t.field("Nombre").asString(), nombres[i]);
  }

  // This program's own change through another table.
  ASSERT_TRUE(otra.findKey({"01"}));
  otra.edit();
  otra.field("Nombre").setString("Uno bis");
  otra.post();
  ASSERT_TRUE(t.findKeyAsOfLastRead({"01"}));
  EXPECT_EQ(t.field("Nombre").asString(), "Uno bis");

  // And inside a transaction, where a server's reads see its own writes under the same snapshot.
  {
    plat::Transaction tx(folder);
    ASSERT_TRUE(otra.findKey({"02"}));
    ASSERT_TRUE(t.findKeyAsOfLastRead({"01"}));
    ASSERT_TRUE(otra.editKey({"01"}));
    otra.field("Nombre").setString("Uno ter");
    otra.post();
    ASSERT_TRUE(otra.findKey({"02"}));
    ASSERT_TRUE(t.findKeyAsOfLastRead({"01"}));
    EXPECT_EQ(t.field("Nombre").asString(), "Uno ter");
    tx.commit();
  }

  // Another key is looked up; one not found leaves the cursor where it was.
  ASSERT_TRUE(t.findKeyAsOfLastRead({"02"}));
  EXPECT_EQ(t.field("Nombre").asString(), "dos");
  EXPECT_FALSE(t.findKeyAsOfLastRead({"09"}));
  EXPECT_EQ(t.field("Id").asString(), "02");
}

// Whether each of several tables has a row in its view (its range, filter or master), as a walk
// from its first row would find now, asked in one statement for all of them; their cursors stay.
TEST_F(DataTest, AreEmptyAsksSeveralTablesInOneStatement) {
  plat::TableDef vacia = Clientes();
  vacia.name = "TBVACIA";
  plat::Database::CreateTable(folder, vacia);
  Table t(folder, "TBCLIENT"), conRango(folder, "TBCLIENT"), v(folder, "TBVACIA"), otra(folder, "TBVACIA");
  t.open();
  conRango.open();
  v.open();
  otra.open();
  Add(t, "01", "uno");
  Add(t, "02", "dos");
  ASSERT_TRUE(t.findKey({"02"}));
  conRango.setRange({"05"}, {"09"});
  QList<bool> vacias;
  EXPECT_EQ(LecturasDurante(folder, [&] { vacias = Table::AreEmpty({&t, &conRango, &v}); }), 1);
  EXPECT_EQ(vacias, (QList<bool>{false, true, true}));
  EXPECT_EQ(t.field("Id").asString(), "02");

  // A row entered since through another table is seen.
  Add(otra, "07", "siete");
  Add(t, "07", "siete");
  EXPECT_EQ(Table::AreEmpty({&v, &conRango}), (QList<bool>{false, false}));
  EXPECT_EQ(Table::AreEmpty({}), QList<bool>{});
}

// Another program holding the row of key "01" until its input is closed.
struct OtherHolder {
  pid_t pid = -1;
  int input = -1;
  bool locked = false;
  explicit OtherHolder(const QString &folder) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    const QByteArray program = (QCoreApplication::applicationDirPath() + "/tarsel-bloqueo-prueba").toLocal8Bit();
    const QByteArray where = folder.toLocal8Bit();
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl(program.constData(), program.constData(), where.constData(), "TBCLIENT", "01", nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    char said[32] = {};
    const ssize_t n = read(out[0], said, sizeof said - 1);
    close(out[0]);
    locked = n > 0 && QByteArray(said).startsWith("bloqueado");
  }
  // Closing its input makes it let go and end.
  void letGo() {
    if (input >= 0) close(input);
    input = -1;
  }
  ~OtherHolder() {
    letGo();
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

// While a wait is granted, an edit of a record another program holds gets it the moment that
// program lets it go, instead of being refused; a holder that keeps it still refuses it once the
// wait is over, and without a wait the refusal comes at once, as before.
TEST_F(DataTest, WaitForLocksHandsOverTheRecordItsHolderLetsGo) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "x");
  ASSERT_TRUE(t.findKey({"01"}));
  OtherHolder other(folder);
  ASSERT_TRUE(other.locked);
  auto refused = [&] {
    try {
      t.edit();
    } catch (const DataError &e) {
      return e.code() == err::RecordLocked;
    }
    t.cancel();
    return false;
  };
  EXPECT_TRUE(refused());
  {
    plat::WaitForLocks wait(folder, 20);
    EXPECT_TRUE(refused());
  }
  // The holder lets go only after the edit has begun to wait for it.
  std::thread later([&] {
    QThread::msleep(300);
    other.letGo();
  });
  {
    plat::WaitForLocks wait(folder, 600000);
    EXPECT_NO_THROW(t.edit());
  }
  later.join();
  ASSERT_EQ(t.state(), Table::State::Edit);
  t.field("Nombre").setString("mío");
  t.post();
  EXPECT_EQ(t.field("Nombre").asString(), "mío");
}

// A holder of this same program is waited for as well, and the wait ends with the guard.
TEST_F(DataTest, WaitForLocksEndsWithItsGuard) {
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.open();
  Add(a, "01", "x");
  b.open();
  ASSERT_TRUE(b.findKey({"01"}));
  a.edit();
  {
    plat::WaitForLocks wait(folder, 20);
    EXPECT_THROW(b.edit(), DataError);
  }
  a.cancel();
  {
    plat::WaitForLocks wait(folder, 600000);
    b.edit();
  }
  try {
    a.edit();
    FAIL() << "the record was given twice";
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::RecordLocked);
  }
  b.cancel();
}

TEST_F(DataTest, ExclusiveOpenShutsOthersOut) {
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.setExclusive(true);
  a.open();
  try {
    b.open();
    FAIL();
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::TableInUse);
  }
  EXPECT_THROW(plat::Database::CreateTable(folder, Clientes()), DataError);
  a.close();
  b.open();
  a.setExclusive(true);
  EXPECT_THROW(a.open(), DataError);
}

TEST_F(DataTest, OpenErrorsCarryTheirCodes) {
  struct Case {
    QString folder, table, index;
    int code;
  };
  QTemporaryDir empty;
  const QList<Case> cases{{folder, "NOEXISTE", "", err::NoSuchFile},
                          {folder, "TBCLIENT", "NoExiste_", err::NoSuchIndex},
                          {folder, "", "", err::BadTableName},
                          {folder + "/no/such/folder", "TBCLIENT", "", err::BadPath},
                          {empty.path(), "TBCLIENT", "", err::NoSuchFile}};
  for (const Case &c : cases) {
    Table t(c.folder, c.table, c.index);
    try {
      t.open();
      ADD_FAILURE() << c.table.toStdString() << " opened";
    } catch (const DataError &e) {
      EXPECT_EQ(e.code(), c.code) << c.table.toStdString() << " " << e.what();
    }
    EXPECT_FALSE(t.isOpen());
  }
  // On a server the folder's file names the schema; a file that names none is as damaged.
  QFile junk(empty.path() + (EnServidor() ? "/tarsel.srv" : "/tarsel.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  Table t(empty.path(), "TBCLIENT");
  try {
    t.open();
    ADD_FAILURE();
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::FileDamaged) << e.what();
  }
}

TEST_F(DataTest, TransactionRollsBackUnlessCommitted) {
  Table t(folder, "TBCLIENT");
  t.open();
  {
    plat::Transaction tx(folder);
    Add(t, "01", "a");
    Add(t, "02", "b");
  }
  t.refresh();
  EXPECT_EQ(t.recordCount(), 0);
  {
    plat::Transaction tx(folder);
    Add(t, "01", "a");
    {
      plat::Transaction inner(folder);
      Add(t, "02", "b");
    }  // inner part undone
    tx.commit();
  }
  EXPECT_EQ(Walk(t), QStringList({"01"}));
  EXPECT_FALSE(plat::Transaction::Active(folder));
}

TEST_F(DataTest, LockPostedInsideTransactionIsHeldUntilItEnds) {
  Table a(folder, "TBCLIENT");
  a.open();
  Add(a, "01", "x");
  const qint64 row = a.bookmark().row;
  const QString lockFile = folder + "/tarsel.lck";
  // Another station: a lock of its own on the file, or a session of its own on the server.
  QSqlDatabase otra;
  qint64 salt = 0;
  if (EnServidor()) {
    otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    salt = plat::data::ServerSalt(*plat::data::AcquireFolder(folder, false));
  }
  auto othersCanLock = [&] {
    const qint64 key = plat::data::RecordLockOffset("TBCLIENT", row);
    if (!EnServidor()) return plat::data::FileLock::TryLock(lockFile, key, true) != nullptr;
    const bool got = plat::data::TryServerLock(otra, key ^ salt);
    if (got) plat::data::ReleaseServerLock(otra, key ^ salt);
    return got;
  };
  {
    plat::Transaction tx(folder);
    a.edit();
    EXPECT_FALSE(othersCanLock());
    a.field("Nombre").setString("y");
    a.post();
    EXPECT_FALSE(othersCanLock());  // the change is not committed yet
    a.edit();                       // the holder itself may edit again
    a.post();
    tx.commit();
  }
  EXPECT_TRUE(othersCanLock());
  {
    plat::Transaction tx(folder);
    a.edit();
    a.post();
  }  // rolled back: freed too
  EXPECT_TRUE(othersCanLock());
}

// A save holds a lock for every product it moves until it commits; letting them go one by one
// cost the save more than taking them. Held on one description, they go in one call, yet two
// holders of one row in the transaction still conflict, and an edit left open past the end keeps
// its own.
TEST_F(DataTest, ATransactionsLocksGoInOneCallAndAnEditLeftOpenKeepsItsOwn) {
  if (EnServidor()) GTEST_SKIP() << "counts the calls on the folder's lock file";
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.open();
  b.open();
  for (int i = 1; i <= 20; ++i) Add(a, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), "x");
  std::map<QString, qint64> rows;
  for (const QString id : {"01", "02", "20"}) {
    ASSERT_TRUE(a.findKey({id}));
    rows[id] = a.bookmark().row;
  }
  const QString lockFile = folder + "/tarsel.lck";
  auto othersCanLock = [&](const QString &id) {
    return plat::data::FileLock::TryLock(lockFile, plat::data::RecordLockOffset("TBCLIENT", rows[id]), true) != nullptr;
  };
  const std::shared_ptr<plat::data::LockFiles> locks = plat::data::AcquireFolder(folder, false)->lockFiles;
  quint64 calls = 0;
  {
    plat::Transaction tx(folder);
    for (int i = 1; i <= 19; ++i) {
      ASSERT_TRUE(a.editKey({QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))}));
      a.field("Nombre").setString("y");
      a.post();
    }
    ASSERT_TRUE(a.editKey({"01"}));  // the holder itself edits it again
    a.cancel();
    ASSERT_TRUE(b.editKey({"20"}));  // left open past the commit
    EXPECT_THROW(a.editKey({"20"}), DataError) << "a second holder of a row in the transaction";
    EXPECT_FALSE(othersCanLock("01"));
    EXPECT_FALSE(othersCanLock("20"));
    calls = locks->calls();
    tx.commit();
  }
  EXPECT_EQ(locks->calls() - calls, 19u) << "the edit left open keeps its lock: the others go one by one";
  EXPECT_TRUE(othersCanLock("01"));
  EXPECT_TRUE(othersCanLock("02"));
  EXPECT_FALSE(othersCanLock("20"));
  b.field("Nombre").setString("z");
  b.post();
  EXPECT_TRUE(othersCanLock("20"));
  {
    plat::Transaction tx(folder);
    for (const QString id : {"01", "02", "20"}) {
      ASSERT_TRUE(a.editKey({id}));
      a.field("Nombre").setString("w");
      a.post();
    }
    calls = locks->calls();
    tx.commit();
  }
  EXPECT_EQ(locks->calls() - calls, 1u);
  for (const QString id : {"01", "02", "20"}) EXPECT_TRUE(othersCanLock(id)) << id.toStdString();
  {
    plat::Transaction tx(folder);
    ASSERT_TRUE(a.editKey({"01"}));
    a.post();
  }  // rolled back: freed too
  EXPECT_TRUE(othersCanLock("01"));
  ASSERT_TRUE(a.findKey({"20"}));
  EXPECT_EQ(a.field("Nombre").asString(), "w");
}

// A server is sent a transaction's writes without waiting for each answer; a write it refuses
// fails the transaction all the same, with its own cause, wherever the refusal is heard.
TEST_F(DataTest, AKeyTakenByAnotherRowFailsTheTransactionWithItsCauseAndNothingOfItIsKept) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "a");
  Add(t, "02", "b");
  Add(t, "03", "c");
  bool refused = false;
  try {
    plat::Transaction tx(folder);
    ASSERT_TRUE(t.findKey({"01"}));
    t.edit();
    t.field("Nombre").setString("cambiado");
    t.post();
    ASSERT_TRUE(t.findKey({"03"}));
    t.edit();
    t.field("Id").setString("02");  // the key of another row
    t.post();
    Add(t, "04", "d");
    tx.commit();
  } catch (const DataError &e) {
    refused = true;
    EXPECT_EQ(e.code(), err::KeyViolation) << e.what();
    EXPECT_EQ(e.table(), "TBCLIENT");
  }
  EXPECT_TRUE(refused);
  t.cancel();
  t.refresh();
  EXPECT_EQ(Walk(t), QStringList({"01", "02", "03"}));
  EXPECT_EQ(Walk(t, "Nombre"), QStringList({"a", "b", "c"}));
}

// The row an edit holds, taken away by a program that ignores the record locks: the transaction
// that writes it fails (the server hears of it with the next statement that waits) and keeps nothing.
TEST_F(DataTest, ARowGoneUnderAnEditFailsTheTransactionThatWritesIt) {
  if (!EnServidor()) GTEST_SKIP() << "on the embedded database nobody writes while the transaction is open";
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "a");
  Add(t, "02", "b");
  QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otro-programa"));
  ASSERT_TRUE(t.findKey({"02"}));
  t.edit();
  {
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM %1.\"TBCLIENT\" WHERE \"Id\" = '02'")
                           .arg(plat::data::AcquireFolder(folder, false)->schema)));
  }
  bool refused = false;
  try {
    plat::Transaction tx(folder);
    t.field("Nombre").setString("cambiado");
    t.post();
    Add(t, "03", "c");
    tx.commit();
  } catch (const DataError &e) {
    refused = true;
    EXPECT_EQ(e.code(), err::RecordDeleted) << e.what();
    EXPECT_EQ(e.table(), "TBCLIENT");
  }
  EXPECT_TRUE(refused);
  t.cancel();
  t.refresh();
  EXPECT_EQ(Walk(t), QStringList({"01"}));
  otra = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("otro-programa"));
}

// On a server the rows a transaction is about to edit are locked and read in one exchange: they
// are the transaction's until it ends, and each edit sees its row as it was once locked.
TEST_F(DataTest, RowsLockedAheadAreTheTransactionsAndEachEditSeesItsRowAsLocked) {
  if (!EnServidor()) GTEST_SKIP() << "the embedded database locks each row when it is edited";
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "a");
  Add(t, "02", "b");
  Add(t, "03", "c");
  ASSERT_TRUE(t.findKey({"01"}));
  const qint64 row1 = t.bookmark().row;
  ASSERT_TRUE(t.findKey({"02"}));
  const qint64 row2 = t.bookmark().row;
  QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
  const qint64 salt = plat::data::ServerSalt(*plat::data::AcquireFolder(folder, false));
  const auto othersCanLock = [&](qint64 row) {
    const qint64 key = plat::data::RecordLockOffset("TBCLIENT", row) ^ salt;
    const bool got = plat::data::TryServerLock(otra, key);
    if (got) plat::data::ReleaseServerLock(otra, key);
    return got;
  };
  {
    // Another program writes row 02 before the transaction locks it.
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE %1.\"TBCLIENT\" SET \"Nombre\" = 'nuevo' WHERE \"Id\" = '02'")
                           .arg(plat::data::AcquireFolder(folder, false)->schema)));
  }
  {
    plat::Transaction tx(folder);
    t.lockKeysAhead({{"02"}, {"01"}, {"09"}});
    EXPECT_FALSE(othersCanLock(row1));
    EXPECT_FALSE(othersCanLock(row2));
    ASSERT_TRUE(t.editKey({"02"}));
    EXPECT_EQ(t.field("Nombre").asString(), "nuevo");
    t.field("Nombre").setString(t.field("Nombre").asString() + "+");
    t.post();
    ASSERT_TRUE(t.editKey({"02"}));  // again: the row as this transaction left it
    EXPECT_EQ(t.field("Nombre").asString(), "nuevo+");
    t.field("Nombre").setString(t.field("Nombre").asString() + "+");
    t.post();
    ASSERT_TRUE(t.editKey({"01"}));
    t.field("Nombre").setString("z");
    t.post();
    tx.commit();
  }
  EXPECT_TRUE(othersCanLock(row1));
  EXPECT_TRUE(othersCanLock(row2));
  t.refresh();
  EXPECT_EQ(Walk(t, "Nombre"), QStringList({"z", "nuevo++", "c"}));
  otra = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
}

TEST_F(DataTest, MasterDetailFollowsTheMaster) {
  plat::TableDef d;
  d.name = "LINEAS";
  d.fields = {{"Cliente", FieldType::String, 10}, {"Linea", FieldType::Integer, 0}};
  d.indexes = {{"", {"Cliente", "Linea"}, plat::ixPrimary | plat::ixUnique}};
  plat::Database::CreateTable(folder, d);
  Table m(folder, "TBCLIENT"), det(folder, "LINEAS");
  m.open();
  Add(m, "01", "a");
  Add(m, "02", "b");
  det.open();
  for (const auto &[c, l] : std::vector<std::pair<QString, int>>{{"01", 1}, {"01", 2}, {"02", 1}}) {
    det.append();
    det.field("Cliente").setString(c);
    det.field("Linea").setInteger(l);
    det.post();
  }
  det.setMaster(&m, {"Id"});
  m.findKey({"01"});
  EXPECT_EQ(det.recordCount(), 2);
  m.next();
  EXPECT_EQ(Walk(det, "Linea"), QStringList({"1"}));
  det.append();  // link fields come from the master
  det.field("Linea").setInteger(7);
  det.post();
  EXPECT_EQ(det.field("Cliente").asString(), "02");
  EXPECT_EQ(det.recordCount(), 2);
  det.setMaster(nullptr, {});
  EXPECT_EQ(det.recordCount(), 4);
}

TEST_F(DataTest, BookmarksAndRefreshSeeOtherWriters) {
  Table a(folder, "TBCLIENT"), b(folder, "TBCLIENT");
  a.open();
  for (const char *id : {"01", "02", "03"}) Add(a, id, "x");
  a.findKey({"02"});
  const plat::Bookmark mark = a.bookmark();
  a.first();
  EXPECT_TRUE(a.gotoBookmark(mark));
  EXPECT_EQ(a.field("Id").asString(), "02");
  b.open();
  b.findKey({"02"});
  b.edit();
  b.field("Nombre").setString("nuevo");
  b.post();
  a.refresh();
  EXPECT_EQ(a.field("Nombre").asString(), "nuevo");
  b.deleteRecord();
  EXPECT_FALSE(a.gotoBookmark(mark));
  a.refresh();  // its row is gone: the next one
  EXPECT_EQ(a.field("Id").asString(), "03");
}

TEST_F(DataTest, CreateTableReplacesAndDefinitionRoundTrips) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "x");
  t.close();
  plat::Database::CreateTable(folder, Clientes());
  t.open();
  EXPECT_TRUE(t.isEmpty());
  const plat::TableDef got = plat::Database::Definition(folder, "tbclient");
  const plat::TableDef want = Clientes();
  ASSERT_EQ(got.fields.size(), want.fields.size());
  for (int i = 0; i < got.fields.size(); ++i) {
    EXPECT_EQ(got.fields[i].name, want.fields[i].name);
    EXPECT_EQ(got.fields[i].type, want.fields[i].type);
    if (want.fields[i].type == FieldType::String) {
      EXPECT_EQ(got.fields[i].size, want.fields[i].size);
    }
  }
  ASSERT_EQ(got.indexes.size(), 2);
  EXPECT_EQ(got.indexes[0].name, "");
  EXPECT_EQ(got.indexes[0].options & (plat::ixPrimary | plat::ixUnique), plat::ixPrimary | plat::ixUnique);
  EXPECT_EQ(got.indexes[1].name, "Nombre_");
  EXPECT_TRUE(got.indexes[1].options & plat::ixCaseInsensitive);
  EXPECT_TRUE(plat::Database::TableExists(folder, "TBCLIENT.DB"));
  EXPECT_EQ(plat::Database::IntegrityCheck(folder), "ok");
  if (EnServidor()) return;
  // After a checkpoint a copy of the one file holds the committed rows.
  Add(t, "09", "copia");
  plat::Database::Checkpoint(folder);
  QTemporaryDir otra;
  ASSERT_TRUE(QFile::copy(folder + "/tarsel.db", otra.path() + "/tarsel.db"));
  Table c(otra.path(), "TBCLIENT");
  c.open();
  EXPECT_TRUE(c.findKey({"09"}));
  EXPECT_FALSE(plat::Database::Release(otra.path()));  // still open
  c.close();
  EXPECT_TRUE(plat::Database::Release(otra.path()));
  EXPECT_EQ(plat::Database::IntegrityCheck(folder), "ok");
}

TEST_F(DataTest, FiltersSelectRowsAndUserTextCannotChangeTheStatement) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "O'Brien", 1);
  Add(t, "02", "Obras", 5);
  Add(t, "03", "x' OR '1'='1", 10);
  Add(t, "04", "A*B", 0);
  Add(t, "05", "", 3);
  struct Case {
    QString filter;
    QStringList ids;
  };
  const QList<Case> cases{
      {"[Nombre]=" + plat::FilterQuote("O'Brien"), {"01"}},
      {"[Nombre]='Ob*'", {"02"}},
      {"[Nombre]='O*'", {"01", "02"}},
      {"[Nombre]=" + plat::FilterQuote("x' OR '1'='1"), {"03"}},
      {"[Nombre]=" + plat::FilterQuote("A*"), {"04"}},
      {"[Nombre]='A*B'", {"04"}},  // a "*" inside the text is a plain character
      {"[Nombre]=''", {"05"}},
      {"[Nombre]<>''", {"01", "02", "03", "04"}},
      {"([% Retención] >= 3) and ([Id]<='03')", {"02", "03"}},
      {"[% retención] > 4 or [Id] = '01'", {"01", "02", "03"}},
      {"not ([Id] = '01')", {"02", "03", "04", "05"}},
      {"Id >= '04'", {"04", "05"}},
      {"", {"01", "02", "03", "04", "05"}},
  };
  for (const Case &c : cases) {
    t.setFilter(c.filter);
    t.setFiltered(true);
    EXPECT_EQ(Walk(t), c.ids) << c.filter.toStdString();
    EXPECT_EQ(t.recordCount(), c.ids.size()) << c.filter.toStdString();
  }
  for (const QString bad : {"[Nombre]='abc", "[NoExiste]='1'", "[Nombre]=", "[Nombre]='a') or (1=1",
                            "[Nombre]='a'; DROP TABLE TBCLIENT", "[Días crédito] = 'abc'"}) {
    try {
      t.setFilter(bad);
      ADD_FAILURE() << bad.toStdString() << " accepted";
    } catch (const DataError &e) {
      EXPECT_EQ(e.code(), err::BadFilter) << bad.toStdString();
    }
  }
  t.setFiltered(false);
  EXPECT_EQ(t.recordCount(), 5);
}


// Another station deletes the last record and adds one: SQLite alone would give the new row
// the deleted one's id, and an edit or delete of the record on screen would land on it.
// On a unique index the rows of a null key are many and every other key is one row's: a walk over
// pages in both directions and deleting row after row from the first meet every row once, in the
// index's order (null keys first, by the order they were written; then the keys by the Spanish
// order, case aside).
TEST_F(DataTest, AUniqueIndexWithNullKeysIsWalkedAndEmptiedInItsOrder) {
  plat::TableDef d;
  d.name = "UNICOS";
  d.fields = {{"Id", FieldType::Integer, 0}, {"Codigo", FieldType::String, 8}};
  d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique},
               {"Codigo_", {"Codigo"}, plat::ixUnique | plat::ixCaseInsensitive}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "UNICOS");
  t.open();
  // Ids 1-100: every third without a code; the others "c<n>" or "C<n>" by n (n = 100 - id, so
  // that the codes' order runs against the ids').
  QList<int> nulos, conCodigo;
  for (int id = 1; id <= 100; ++id) {
    t.append();
    t.field("Id").setInteger(id);
    if (id % 3 == 0) {
      nulos << id;
    } else {
      const int n = 100 - id;
      t.field("Codigo").setString(QStringLiteral("%1%2").arg(n % 2 ? "c" : "C").arg(n, 3, 10, QLatin1Char('0')));
      conCodigo.prepend(id);
    }
    t.post();
  }
  const QList<int> esperado = nulos + conCodigo;
  t.setIndexName("Codigo_");
  QList<int> adelante, atras, borrados;
  for (t.first(); !t.eof(); t.next()) adelante << int(t.field("Id").asInteger());
  for (t.last(); !t.bof(); t.prior()) atras.prepend(int(t.field("Id").asInteger()));
  EXPECT_EQ(adelante, esperado);
  EXPECT_EQ(atras, esperado);
  for (t.first(); !t.isEmpty();) {
    borrados << int(t.field("Id").asInteger());
    t.deleteRecord();
  }
  EXPECT_EQ(borrados, esperado);
}

TEST_F(DataTest, ARecordDeletedUnderTheCursorIsNeverAnotherOne) {
  Table mine(folder, "TBCLIENT"), other(folder, "TBCLIENT");
  mine.open();
  Add(mine, "01", "Uno");
  Add(mine, "02", "Dos");
  Add(mine, "03", "Tres");
  mine.last();
  const plat::Bookmark seen = mine.bookmark();
  other.open();
  ASSERT_TRUE(other.findKey({"03"}));
  other.deleteRecord();
  Add(other, "04", "Cuatro");
  EXPECT_NE(other.bookmark(), seen);

  for (int intento = 0; intento < 2; ++intento) {
    try {
      if (intento == 0) mine.edit();
      else mine.deleteRecord();
      ADD_FAILURE() << intento << ": no error";
    } catch (const DataError &e) {
      EXPECT_EQ(e.code(), err::RecordDeleted) << intento << " " << e.what();
    }
  }
  EXPECT_EQ(Walk(other, "Nombre"), QStringList({"Uno", "Dos", "Cuatro"}));

  // The ids given are remembered with the data, not by the process.
  other.close();
  mine.close();
  ASSERT_TRUE(plat::Database::Release(folder));
  Table again(folder, "TBCLIENT");
  again.open();
  ASSERT_TRUE(again.findKey({"04"}));
  const plat::Bookmark cuatro = again.bookmark();
  again.deleteRecord();
  Add(again, "05", "Cinco");
  EXPECT_NE(again.bookmark(), cuatro);
  EXPECT_NE(again.bookmark(), seen);
  EXPECT_EQ(plat::Database::TableNames(folder), QStringList{"TBCLIENT"});
}

// An amount comes back from the database to its last bit, whether it was written inside a
// transaction (a server queues it) or alone; the server is given numbers as text.
TEST_F(DataTest, AmountsComeBackToTheirLastBit) {
  const double casos[] = {0.1,
                          1.0 / 3,
                          98765.43 * 120 * 1.16,
                          13748147.856,
                          999999999999.99,
                          -1234.5678,
                          5e-324,
                          2.2250738585072014e-308,
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::lowest(),
                          0.30000000000000004,
                          1e21,
                          123456789.12345679};
  Table t(folder, "TBCLIENT");
  t.open();
  int n = 0;
  {
    plat::Transaction tx(folder);
    for (double v : casos) Add(t, QStringLiteral("T%1").arg(n++, 2, 10, QLatin1Char('0')), "", v);
    tx.commit();
  }
  for (double v : casos) Add(t, QStringLiteral("T%1").arg(n++, 2, 10, QLatin1Char('0')), "", v);
  t.close();
  t.open();
  n = 0;
  for (t.first(); !t.eof(); t.next(), ++n) {
    const double esperado = casos[n % std::size(casos)], leido = t.field("% Retención").asFloat();
    EXPECT_EQ(std::memcmp(&esperado, &leido, sizeof(double)), 0)
        << t.field("Id").asString().toStdString() << ": " << esperado << " / " << leido;
  }
  EXPECT_EQ(n, 2 * int(std::size(casos)));
}

// A document's rows go to a server together: each lands whole in its own row, the last keeps its
// row id, also mixed with another table's rows, past the number that fits in one statement, and
// when read back before the transaction ends.
TEST_F(DataTest, RowsWrittenTogetherKeepTheirValuesAndTheirIds) {
  plat::TableDef d = Clientes();
  d.name = "TBVENDED";
  plat::Database::CreateTable(folder, d);
  for (int n : {1, 2, 33, 70}) {
    for (bool mezcla : {false, true}) {
      const QString prefijo = QStringLiteral("%1%2-").arg(n).arg(mezcla ? "m" : "");
      const auto id = [&](int i) { return prefijo + QString::number(i); };
      Table t(folder, "TBCLIENT"), v(folder, "TBVENDED");
      t.open();
      v.open();
      plat::Bookmark ultima;
      {
        plat::Transaction tx(folder);
        for (int i = 0; i < n; ++i) {
          Add(t, id(i), QStringLiteral("Cliente %1").arg(i), i / 4.0);
          if (mezcla && i % 10 == 0) Add(v, id(i), QStringLiteral("Vendedor %1").arg(i));
        }
        ultima = t.bookmark();
        Table leida(folder, "TBCLIENT");
        leida.open();
        ASSERT_TRUE(leida.findKey({id(0)})) << prefijo.toStdString();
        EXPECT_EQ(leida.field("Nombre").asString(), "Cliente 0");
        tx.commit();
      }
      ASSERT_TRUE(t.gotoBookmark(ultima));
      EXPECT_EQ(t.field("Id").asString(), id(n - 1));
      for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(t.findKey({id(i)})) << id(i).toStdString();
        EXPECT_EQ(t.field("Nombre").asString(), QStringLiteral("Cliente %1").arg(i));
        EXPECT_EQ(t.field("% Retención").asFloat(), i / 4.0);
      }
      int vendedores = 0;
      for (v.first(); !v.eof(); v.next()) vendedores += v.field("Id").asString().startsWith(prefijo);
      EXPECT_EQ(vendedores, mezcla ? (n + 9) / 10 : 0) << prefijo.toStdString();
    }
  }
}

// The changes of rows locked ahead go to a server together: each row keeps its own values, past
// the number that fits in one statement and with another table's rows in between, and a read
// inside the transaction sees them; a row another program deleted under one of them fails the
// transaction, with none of them written.
TEST_F(DataTest, RowsChangedTogetherKeepTheirValuesAndFailWholeWhenOneIsGone) {
  plat::TableDef d = Clientes();
  d.name = "TBVENDED";
  plat::Database::CreateTable(folder, d);
  Table t(folder, "TBCLIENT"), v(folder, "TBVENDED");
  t.open();
  v.open();
  constexpr int kFilas = 40;
  const auto id = [](int i) { return QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')); };
  QList<QVariantList> claves;
  for (int i = 0; i < kFilas; ++i) {
    Add(t, id(i), "Antes", i);
    claves << QVariantList{id(i)};
  }
  const auto cambiar = [&](int desde, int hasta, const QString &nombre) {
    for (int i = desde; i < hasta; ++i) {
      ASSERT_TRUE(t.editKey({id(i)})) << i;
      t.field("Nombre").setString(nombre.arg(i));
      t.field("% Retención").setFloat(i + 0.25);
      t.post();
      if (i % 9 == 0) Add(v, nombre.left(1) + id(i), "Entre medio");
    }
  };
  for (const QVariantList &c : claves) ASSERT_TRUE(t.findKey(c));
  {
    plat::Transaction tx(folder);
    t.lockKeysAhead(claves);
    cambiar(0, kFilas, QStringLiteral("Cambio %1"));
    Table leida(folder, "TBCLIENT");
    leida.open();
    ASSERT_TRUE(leida.findKey({id(kFilas - 1)}));
    EXPECT_EQ(leida.field("Nombre").asString(), QStringLiteral("Cambio %1").arg(kFilas - 1));
    tx.commit();
  }
  for (int i = 0; i < kFilas; ++i) {
    ASSERT_TRUE(t.findKey({id(i)}));
    EXPECT_EQ(t.field("Nombre").asString(), QStringLiteral("Cambio %1").arg(i));
    EXPECT_EQ(t.field("% Retención").asFloat(), i + 0.25);
  }
  EXPECT_EQ(Walk(v).size(), 5);
  if (!EnServidor()) return;

  QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otro-programa"));
  bool refused = false;
  try {
    plat::Transaction tx(folder);
    t.lockKeysAhead(claves.mid(0, 10));
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM %1.\"TBCLIENT\" WHERE \"Id\" = '%2'")
                           .arg(plat::data::AcquireFolder(folder, false)->schema, id(5))));
    cambiar(0, 10, QStringLiteral("Segundo %1"));
    tx.commit();
  } catch (const DataError &e) {
    refused = true;
    EXPECT_EQ(e.code(), err::RecordDeleted) << e.what();
  }
  EXPECT_TRUE(refused);
  if (t.state() != Table::State::Browse) t.cancel();
  for (int i = 0; i < 10; ++i) {
    if (i == 5) continue;
    ASSERT_TRUE(t.findKey({id(i)}));
    EXPECT_EQ(t.field("Nombre").asString(), QStringLiteral("Cambio %1").arg(i));
  }
  otra = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("otro-programa"));
}

// Rows only read ahead are what a look-up by key finds, until their table is written: a row the
// transaction changed, or inserted with a key read ahead as missing, is read again.
TEST_F(DataTest, RowsReadAheadAreFoundByKeyUntilTheirTableIsWritten) {
  if (!EnServidor()) GTEST_SKIP() << "the embedded database reads nothing ahead";
  Table t(folder, "TBCLIENT"), u(folder, "TBCLIENT");
  t.open();
  u.open();
  Add(t, "A", "Uno");
  Add(t, "C", "Tres");
  ASSERT_TRUE(t.findKey({"A"}));
  {
    plat::Transaction tx(folder);
    EXPECT_TRUE(plat::Table::LockAhead({{&u, {{"A"}, {"B"}, {"C"}}, false, false}}, 0));
    t.edit();
    t.field("Nombre").setString("Dos");
    t.post();
    ASSERT_TRUE(u.findKey({"A"}));
    EXPECT_EQ(u.field("Nombre").asString(), "Dos");
    Add(t, "B", "Nuevo");
    ASSERT_TRUE(u.findKey({"B"}));
    EXPECT_EQ(u.field("Nombre").asString(), "Nuevo");
    ASSERT_TRUE(u.findKey({"C"}));
    EXPECT_EQ(u.field("Nombre").asString(), "Tres");
    tx.commit();
  }
  {
    plat::Transaction tx(folder);
    EXPECT_TRUE(plat::Table::LockAhead({{&u, {{"D"}}, false, false}}, 0));
    Add(t, "D", "Cuatro");
    ASSERT_TRUE(u.findKey({"D"}));
    EXPECT_EQ(u.field("Nombre").asString(), "Cuatro");
    tx.commit();
  }
}

// A save one of whose rows the database refuses writes none of them, and the next save of as
// many rows goes through (what the refused save left unprepared is prepared again).
TEST_F(DataTest, ASaveWithARefusedRowWritesNoneAndTheNextSaves) {
  plat::TableDef d = Clientes();
  d.name = "TBVENDED";
  plat::Database::CreateTable(folder, d);
  {
    Table v(folder, "TBVENDED");
    v.open();
    Add(v, "K", "Ya estaba");
  }
  Table t(folder, "TBCLIENT"), v(folder, "TBVENDED");
  t.open();
  v.open();
  // Rows like those of the save written before: the save sends its rows without asking first.
  Add(t, "W", "Antes");
  bool rechazada = false;
  try {
    plat::Transaction tx(folder);
    Add(v, "K", "Repetido");
    for (int i = 0; i < 5; ++i) Add(t, QStringLiteral("A%1").arg(i), "Uno de cinco");
    tx.commit();
  } catch (const DataError &) {
    rechazada = true;
  }
  EXPECT_TRUE(rechazada);
  if (t.state() != Table::State::Browse) t.cancel();
  if (v.state() != Table::State::Browse) v.cancel();
  t.refresh();
  EXPECT_EQ(Walk(t), QStringList({"W"}));
  {
    plat::Transaction tx(folder);
    for (int i = 0; i < 5; ++i) Add(t, QStringLiteral("B%1").arg(i), "Uno de cinco");
    tx.commit();
  }
  t.refresh();
  EXPECT_EQ(Walk(t), QStringList({"B0", "B1", "B2", "B3", "B4", "W"}));
}

// A change whose statement was first used behind a refused row (its preparation skipped with the
// rest of the transaction) is made in the next transaction all the same.
TEST_F(DataTest, AChangeFirstMadeBehindARefusedRowIsMadeInTheNextTransaction) {
  plat::TableDef d = Clientes();
  d.name = "TBVENDED";
  plat::Database::CreateTable(folder, d);
  d.name = "TBPROVEE";
  plat::Database::CreateTable(folder, d);
  Table t(folder, "TBCLIENT"), v(folder, "TBVENDED"), p(folder, "TBPROVEE");
  t.open();
  v.open();
  p.open();
  Add(t, "W", "Antes");
  Add(v, "K", "Ya estaba");
  bool rechazada = false;
  try {
    plat::Transaction tx(folder);
    ASSERT_TRUE(t.findKey({"W"}));
    t.edit();
    t.field("Nombre").setString("Primera");
    // The refused row goes to the server ahead of the change.
    Add(v, "K", "Repetido");
    Add(p, "P", "Otro");
    t.post();
    tx.commit();
  } catch (const DataError &) {
    rechazada = true;
  }
  EXPECT_TRUE(rechazada);
  if (t.state() != Table::State::Browse) t.cancel();
  if (v.state() != Table::State::Browse) v.cancel();
  {
    plat::Transaction tx(folder);
    ASSERT_TRUE(t.findKey({"W"}));
    t.edit();
    t.field("Nombre").setString("Segunda");
    t.post();
    tx.commit();
  }
  t.refresh();
  ASSERT_TRUE(t.findKey({"W"}));
  EXPECT_EQ(t.field("Nombre").asString(), "Segunda");
}

// Values a field cannot hold are refused with the field's error, never stored as another number.
TEST_F(DataTest, NumbersOutOfAFieldsRangeAreRefused) {
  plat::TableDef d;
  d.name = "NUMEROS";
  d.fields = {{"Corto", FieldType::SmallInt, 0}, {"Largo", FieldType::Integer, 0}, {"Real", FieldType::Float, 0}};
  plat::Database::CreateTable(folder, d);
  Table t(folder, "NUMEROS");
  t.open();
  struct Caso {
    const char *campo;
    QVariant valor;
    bool aceptado;
    qint64 guardado;
  };
  const QList<Caso> casos{
      {"Corto", 32767, true, 32767},
      {"Corto", -32768, true, -32768},
      {"Corto", 70000, false, 0},
      {"Corto", "-32769", false, 0},
      {"Corto", 40000.0, false, 0},
      {"Corto", "12.6", true, 13},
      {"Largo", "2147483647", true, 2147483647},
      {"Largo", qint64(2147483648LL), false, 0},
      {"Largo", "9999999999999999999999", false, 0},
      {"Largo", "-9223372036854775808", false, 0},
      {"Largo", 1e10, false, 0},
      {"Largo", QVariant::fromValue(quint64(18446744073709551615ULL)), false, 0},
      {"Largo", std::numeric_limits<double>::quiet_NaN(), false, 0},
      {"Real", "1e999", false, 0},
      {"Real", std::numeric_limits<double>::infinity(), false, 0},
  };
  for (const Caso &c : casos) {
    t.append();
    try {
      t.field(c.campo).setValue(c.valor);
      EXPECT_TRUE(c.aceptado) << c.campo << " " << c.valor.toString().toStdString();
      if (c.aceptado) {
        EXPECT_EQ(t.field(c.campo).asInteger(), c.guardado);
      }
    } catch (const DataError &e) {
      EXPECT_FALSE(c.aceptado) << c.campo << " " << c.valor.toString().toStdString();
      EXPECT_TRUE(e.message().contains(c.campo)) << e.what();
    }
    t.cancel();
  }
}

// A disk with no room left is a fault of its own, neither a wrong path nor a damaged file: the
// person mends it by freeing space. The engine is held to the pages it has.
TEST_F(DataTest, AFullDiskIsAFaultOfItsOwn) {
  if (EnServidor()) GTEST_SKIP() << "the server's disk is the server's";
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "0001", "Uno");
  QSqlQuery q(plat::Database::Connection(folder));
  ASSERT_TRUE(q.exec("PRAGMA page_count") && q.next());
  const int paginas = q.value(0).toInt();
  ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(paginas)));
  int codigo = 0;
  QString texto;
  try {
    for (int i = 0; i < 5000; ++i) Add(t, QStringLiteral("%1").arg(1000 + i), QStringLiteral("Cliente número %1").arg(i));
  } catch (const DataError &e) {
    codigo = e.code();
    texto = e.message();
    t.cancel();
  }
  ASSERT_TRUE(q.exec("PRAGMA max_page_count = 1073741823"));
  EXPECT_EQ(codigo, err::DiskFull) << texto.toStdString();
  EXPECT_TRUE(texto.contains("full")) << texto.toStdString();
}

// A data file the program may read but not write is an access problem (2496), and a folder it may
// read but not write is said as such (2882), neither a wrong path (520) nor a damaged table (523):
// the operator must not be sent to repair good data nor to look for it elsewhere.
TEST_F(DataTest, AReadOnlyFolderIsAnAccessErrorNotADamagedFile) {
  if (EnServidor()) GTEST_SKIP() << "the server's rights are the server's";
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "Uno");
  t.close();
  ASSERT_TRUE(plat::Database::Release(folder));
  QTemporaryDir otra;
  QFile junk(otra.path() + "/tarsel.db");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  struct Caso {
    QString carpeta;
    bool carpetaSoloLectura;
    bool archivoSoloLectura;
    int codigo;
  } casos[] = {{folder, true, true, err::NoAccess},
               // The file may be written but its folder, where the journal goes, may not: the
               // folder is said to be read-only, not the path to be wrong.
               {folder, true, false, err::ReadOnly},
               {otra.path(), false, false, err::FileDamaged}};
  for (const Caso &c : casos) {
    // Readable by all, writable by nobody (or by all); root writes anyway, so the child is an
    // ordinary user.
    QFile::setPermissions(c.carpeta, QFile::Permissions(c.carpetaSoloLectura ? 0x5555 : 0x7777));
    QFile::setPermissions(c.carpeta + "/tarsel.db", QFile::Permissions(c.archivoSoloLectura ? 0x4444 : 0x6666));
    // The lock file stays writable, so that it is the database itself that cannot be written.
    QFile::setPermissions(c.carpeta + "/tarsel.lck", QFile::Permissions(0x6666));
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      ::close(tubo[0]);
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
      int codigo = 0;
      try {
        Table r(c.carpeta, "TBCLIENT");
        r.open();
      } catch (const DataError &e) {
        codigo = e.code();
      }
      (void)!::write(tubo[1], &codigo, sizeof codigo);
      _exit(0);
    }
    ::close(tubo[1]);
    int codigo = -1;
    EXPECT_EQ(::read(tubo[0], &codigo, sizeof codigo), ssize_t(sizeof codigo));
    ::close(tubo[0]);
    waitpid(pid, nullptr, 0);
    QFile::setPermissions(c.carpeta, QFile::Permissions(0x7700));
    EXPECT_EQ(codigo, c.codigo) << c.carpeta.toStdString();
  }
}

TEST_F(DataTest, FilterNestingIsBoundedAndLongChainsWork) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "Uno");
  Add(t, "02", "Dos");
  struct Caso {
    QString filtro;
    bool valido;
  };
  const QList<Caso> casos{
      {QString(8000, '(') + "[Id]='01'" + QString(8000, ')'), false},
      {QString("not ").repeated(50000) + "[Id]='01'", false},
      {QString(201, '(') + "[Id]='01'" + QString(201, ')'), false},
      {QString(150, '(') + "[Id]='01'" + QString(150, ')'), true},
      {QString("not ").repeated(30) + "[Id]='02'", true},  // an even count: [Id]='02'
      {QString("not ").repeated(50) + "[Id]='02'", false},
      {QString("not (").repeated(20) + "[Id]='02' or [Id]='x'" + QString(20, ')'), true},
  };
  for (const Caso &c : casos) {
    try {
      t.setFilter(c.filtro);
      t.setFiltered(true);
      EXPECT_TRUE(c.valido) << c.filtro.left(40).toStdString();
      EXPECT_EQ(Walk(t), QStringList{c.filtro.startsWith('n') ? "02" : "01"}) << c.filtro.left(40).toStdString();
    } catch (const DataError &e) {
      EXPECT_FALSE(c.valido) << c.filtro.left(40).toStdString() << " " << e.what();
      EXPECT_EQ(e.code(), err::BadFilter);
    }
    t.setFiltered(false);
  }
  // Chained, 3,000 terms would pass the database's expression depth.
  QStringList terminos;
  for (int i = 0; i < 3000; ++i) terminos << QString("[Id]<>'x%1'").arg(i);
  t.setFilter(terminos.join(" and "));
  t.setFiltered(true);
  EXPECT_EQ(Walk(t), QStringList({"01", "02"}));
  t.setFilter(QString("[Id]='x' or ").repeated(3000) + "[Id]='02'");
  EXPECT_EQ(Walk(t), QStringList({"02"}));
  // 40,000 terms compile (their time is measured in bench/data_bench).
  terminos.clear();
  for (int i = 0; i < 40000; ++i) terminos << QString("[Id]='x%1'").arg(i);
  const auto compilado = plat::data::CompileFilter(terminos.join(" or "), t.definition());
  EXPECT_EQ(compilado.binds.size(), 40000);
  EXPECT_EQ(compilado.binds.last(), "x39999");
}

// "*" ends a prefix; the prefix is counted in characters as the database counts them, also
// when it holds characters outside the basic plane.
TEST_F(DataTest, PrefixFiltersCountCharactersOutsideTheBasicPlane) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "😀abc");
  Add(t, "02", "a😀b");
  Add(t, "03", "ab");
  Add(t, "04", "ñandú 𝄞");
  struct Caso {
    QString prefijo;
    QStringList ids;
  };
  const QList<Caso> casos{{"😀", {"01"}},      {"😀a", {"01"}},   {"a😀", {"02"}}, {"a😀b", {"02"}},
                          {"a", {"02", "03"}}, {"ñandú 𝄞", {"04"}}, {"ñandú 𝄞x", {}}};
  for (const Caso &c : casos) {
    t.setFilter("[Nombre]=" + plat::FilterQuote(c.prefijo + "*"));
    t.setFiltered(true);
    EXPECT_EQ(Walk(t), c.ids) << c.prefijo.toStdString();
  }
}

namespace {
// A second program: the same test program started with TARSEL_HIJO_PLAT naming the folder.
// It opens the folder's table, answers the engine's error code (0 when it opened) in the file
// "<folder>.codigo" and then stays until killed when TARSEL_HIJO_QUEDARSE is set.
// With an action it also writes, as another station would: "borrar" deletes the table's last
// record, "vaciar" empties the table, "recrear" makes it anew with one more field; then it
// adds the record "99".
QProcess *OtroPrograma(const QString &folder, bool quedarse, const QString &accion = QString()) {
  auto *p = new QProcess;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_PLAT", folder);
  if (quedarse) env.insert("TARSEL_HIJO_QUEDARSE", "1");
  if (!accion.isEmpty()) env.insert("TARSEL_HIJO_ACCION", accion);
  p->setProcessEnvironment(env);
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QFile::remove(folder + ".codigo");
  p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HijoPlataforma.Abrir"});
  return p;
}

int CodigoDelOtro(const QString &folder) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000) {
    QFile f(folder + ".codigo");
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray b = f.readAll();
      if (b.endsWith('\n')) return b.trimmed().toInt();
    }
    QThread::msleep(10);
  }
  return -1;
}
}  // namespace

// Nobody moves or replaces a database that another program has open, and nobody opens one
// that is being replaced.
TEST_F(DataTest, TheFolderIsTakenExclusivelyOnlyWhenNoOtherProgramHasItOpen) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "Uno");
  // A table of this very process counts too.
  EXPECT_EQ(plat::Database::TakeExclusive(folder), nullptr);
  t.close();

  std::unique_ptr<QProcess> otro(OtroPrograma(folder, true));
  ASSERT_EQ(CodigoDelOtro(folder), 0);
  EXPECT_EQ(plat::Database::TakeExclusive(folder), nullptr);
  tarsel_test::MatarHijo(*otro);

  decltype(plat::Database::TakeExclusive(folder)) exclusiva;
  ASSERT_TRUE(tarsel_test::EsperarHasta([&] { return (exclusiva = plat::Database::TakeExclusive(folder)) != nullptr; }));
  // Its holder goes on using the folder; another program is shut out.
  Table mia(folder, "TBCLIENT");
  mia.open();
  EXPECT_EQ(mia.recordCount(), 1);
  otro.reset(OtroPrograma(folder, false));
  EXPECT_EQ(CodigoDelOtro(folder), err::TableInUse);
  otro->waitForFinished();
  exclusiva.reset();
  // A table still open when the guard ends keeps the folder in use like any other.
  EXPECT_EQ(plat::Database::TakeExclusive(folder), nullptr);
  mia.close();

  otro.reset(OtroPrograma(folder, false));
  EXPECT_EQ(CodigoDelOtro(folder), 0);
  otro->waitForFinished();
}

// A table held exclusively of other programs only (the users' configuration): this program's own
// tables of it are no other user, opened before or after; another program's is, and is shut out
// while it is held.
TEST_F(DataTest, ExclusiveOfOtherProgramsLeavesThisProgramsOwnTables) {
  Table propia(folder, "TBCLIENT"), usuarios(folder, "TBCLIENT"), despues(folder, "TBCLIENT");
  propia.open();
  usuarios.setExclusiveOfOthers(true);
  usuarios.open();
  despues.open();
  // Exclusive of every holder, or a second one of other programs: both are refused.
  Table todo(folder, "TBCLIENT"), segunda(folder, "TBCLIENT");
  todo.setExclusive(true);
  segunda.setExclusiveOfOthers(true);
  for (Table *t : {&todo, &segunda}) {
    try {
      t->open();
      ADD_FAILURE() << "opened";
    } catch (const DataError &e) {
      EXPECT_EQ(e.code(), err::TableInUse);
    }
  }
  std::unique_ptr<QProcess> otro(OtroPrograma(folder, false));
  EXPECT_EQ(CodigoDelOtro(folder), err::TableInUse);
  otro->waitForFinished();
  // Let go, the table is this program's shared holders' again: another program opens it, and
  // while it has it open nobody holds it exclusively of it.
  usuarios.close();
  otro.reset(OtroPrograma(folder, true));
  ASSERT_EQ(CodigoDelOtro(folder), 0);
  try {
    usuarios.open();
    ADD_FAILURE() << "opened under another program";
  } catch (const DataError &e) {
    EXPECT_EQ(e.code(), err::TableInUse);
  }
  EXPECT_TRUE(propia.isOpen() && despues.isOpen());
  tarsel_test::MatarHijo(*otro);
  ASSERT_TRUE(tarsel_test::EsperarHasta([&] {
    try {
      usuarios.open();
      return true;
    } catch (const DataError &e) {
      if (e.code() != err::TableInUse) throw;
      return false;
    }
  }));
  propia.close();
  despues.close();
  usuarios.close();
  // With none of this program's own, it is held as before.
  usuarios.open();
  otro.reset(OtroPrograma(folder, false));
  EXPECT_EQ(CodigoDelOtro(folder), err::TableInUse);
  otro->waitForFinished();
}

// The same from another program, with its own connection: the record on screen was the
// table's last, and the other program deleted it (or emptied the table) and added one.
TEST_F(DataTest, ARecordAnotherProgramDeletedIsNeverTheOneItAddedAfter) {
  for (const char *accion : {"borrar", "vaciar"}) {
    for (const bool borrar : {false, true}) {
      SCOPED_TRACE(std::string(accion) + (borrar ? " / delete" : " / edit"));
      plat::Database::CreateTable(folder, Clientes());
      Table mine(folder, "TBCLIENT");
      mine.open();
      Add(mine, "01", "Uno");
      Add(mine, "02", "Dos");
      mine.last();
      std::unique_ptr<QProcess> otro(OtroPrograma(folder, false, accion));
      ASSERT_EQ(CodigoDelOtro(folder), 0);
      otro->waitForFinished();
      try {
        if (borrar) {
          mine.deleteRecord();
        } else {
          mine.edit();
          mine.field("Nombre").setString("Mío");
          mine.post();
        }
        ADD_FAILURE() << "no error";
      } catch (const DataError &e) {
        EXPECT_EQ(e.code(), err::RecordDeleted) << e.what();
      }
      ASSERT_TRUE(mine.findKey({"99"}));
      EXPECT_EQ(mine.field("Nombre").asString(), "Del otro");
      mine.close();
      ASSERT_TRUE(plat::Database::Release(folder));
    }
  }
}

// A table another program made anew is opened with its new fields.
TEST_F(DataTest, ATableAnotherProgramMadeAnewOpensWithItsNewFields) {
  Table t(folder, "TBCLIENT");
  t.open();
  Add(t, "01", "Uno");
  EXPECT_EQ(t.fieldIndex("Extra"), -1);
  t.close();
  std::unique_ptr<QProcess> otro(OtroPrograma(folder, false, "recrear"));
  ASSERT_EQ(CodigoDelOtro(folder), 0);
  otro->waitForFinished();
  t.open();
  EXPECT_EQ(t.fieldCount(), Clientes().fields.size() + 1);
  EXPECT_EQ(t.fieldIndex("Extra"), t.fieldCount() - 1);
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_EQ(t.field("Id").asString(), "99");
}

// Files written by earlier versions: their table of row ids holds the last id given to every
// insert, or there is no such table at all. Neither lets an id be given twice.
TEST_F(DataTest, RowIdsOfFilesFromEarlierVersionsAreNeverGivenAgain) {
  if (EnServidor()) GTEST_SKIP() << "a server's row ids come from a sequence";
  struct Caso {
    const char *nombre;
    bool tablaDeIds;  // the file has the table of last row ids
  } casos[] = {{"with the table of ids", true}, {"from before it", false}};
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    plat::Database::CreateTable(folder, Clientes());
    {
      // Written as the earlier version left it: ids 1..7 given, 6 and 7 deleted since.
      QSqlQuery q(plat::Database::Connection(folder));
      ASSERT_TRUE(q.exec("DROP TABLE IF EXISTS \"TARSEL$FILAS\""));
      for (int id = 1; id <= 5; ++id)
        ASSERT_TRUE(q.exec(QString("INSERT INTO \"TBCLIENT\" (rowid, \"Id\") VALUES (%1, '0%1')").arg(id)));
      if (c.tablaDeIds) {
        ASSERT_TRUE(q.exec("CREATE TABLE \"TARSEL$FILAS\" (tabla TEXT PRIMARY KEY, ultimo INTEGER NOT NULL)"));
        ASSERT_TRUE(q.exec("INSERT INTO \"TARSEL$FILAS\" VALUES ('TBCLIENT', 7)"));
      }
    }
    ASSERT_TRUE(plat::Database::Release(folder));
    Table t(folder, "TBCLIENT");
    t.open();
    {
      // A save given up: whatever it made in the file goes with it.
      plat::Transaction deshecha(folder);
      Add(t, "07", "Siete");
    }
    t.refresh();
    Add(t, "08", "Ocho");
    EXPECT_EQ(t.bookmark().row, c.tablaDeIds ? 8 : 6);
    const plat::Bookmark ultimo = t.bookmark();
    t.deleteRecord();
    Add(t, "09", "Nueve");
    EXPECT_GT(t.bookmark().row, ultimo.row);
    EXPECT_EQ(plat::Database::TableNames(folder), QStringList{"TBCLIENT"});
    t.close();
    ASSERT_TRUE(plat::Database::Release(folder));
  }
}

TEST(HijoPlataforma, Abrir) {
  const QString folder = qEnvironmentVariable("TARSEL_HIJO_PLAT");
  if (folder.isEmpty()) return;
  int codigo = 0;
  Table t(folder, "TBCLIENT");
  try {
    t.open();
    const QString accion = qEnvironmentVariable("TARSEL_HIJO_ACCION");
    if (!accion.isEmpty()) {
      if (accion == "recrear") {
        t.close();
        plat::TableDef d = Clientes();
        d.fields.append({"Extra", FieldType::String, 5});
        plat::Database::CreateTable(folder, d);
        t.open();
      } else if (accion == "borrar") {
        t.last();
        t.deleteRecord();
      } else {
        t.emptyTable();
      }
      t.append();
      t.field("Id").setString("99");
      t.field("Nombre").setString("Del otro");
      t.post();
    }
  } catch (const DataError &e) {
    codigo = e.code();
  }
  QFile f(folder + ".codigo");
  f.open(QIODevice::WriteOnly);
  f.write(QByteArray::number(codigo) + "\n");
  f.close();
  if (qEnvironmentVariableIsSet("TARSEL_HIJO_QUEDARSE")) QThread::sleep(600);
  _exit(0);
}

TEST(SpanishOrder, FoldsCaseAndAccentsAndPutsEnyeAfterN) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  const Case cases[] = {{"á", "A", 0},     {"Ñ", "ñ", 0},       {"ü", "U", 0},     {"n", "ñ", -1},
                        {"nz", "ña", -1},  {"ñ", "o", -1},      {"Z", "a", 1},     {"abc", "ab", 1},
                        {"é", "f", -1},    {"Peña", "PENA", 1}, {"1", "A", -1},    {"", "a", -1},
                        {"ÁRBOL", "arbol", 0}};
  for (const Case &c : cases) {
    const int r = plat::data::CompareSpanish(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

// Keys of an index share long beginnings; the order is still decided by the first character that
// differs, also when the first byte that differs is inside a character of two bytes (à is C3 A0,
// Ñ is C3 91: byte by byte A0 comes after 91, as a letter a comes before n).
TEST(SpanishOrder, DecidesOnTheFirstDifferentCharacterAfterALongEqualBeginning) {
  struct Case {
    const char *a, *b;
    int sign;
  };
  const Case cases[] = {{"B0000000021", "B0000000019", 1},   {"P0000007", "P0000007", 0},
                        {"aaaaaaaaà", "aaaaaaaaÑ", -1},      {"aaaaaaaaÑ", "aaaaaaaan", 1},
                        {"aaaaaaaaá", "aaaaaaaaA", 0},       {"documento ñandú", "documento nandu", 1},
                        {"Canción de cuna 1", "CANCION DE CUNA 2", -1}, {"aaaaaaaaaaaaaaaaé", "aaaaaaaaaaaaaaaaE", 0},
                        {"aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaá", -1},  {"pingüino ártico", "PINGUINO ARTICO", 0}};
  for (const Case &c : cases) {
    const int r = plat::data::CompareSpanish(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace
