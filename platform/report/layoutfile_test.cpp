/*
 * Checks that layout files survive a round trip and that damaged ones are refused with an empty
 * report and no user-data callback. Most tests start from the same two fixtures, a report filled
 * with varied components and a 304-byte block, turn them into bytes, then compare, cut or alter
 * those bytes before loading. Several tests rely on exact offsets in the format, so a change to
 * the record layout has to be followed here. A last test covers paper sizes, apart from files.
 */
#include "platform/report/layoutfile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/report/report.h"

namespace {

QByteArray Png() {
  QImage img(4, 3, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return b;
}

// One of every kind of component, with settings off their defaults.
void Fill(rpt::Report &r) {
  r.name = "QuickReport";
  r.tag = 7;
  r.title = "Estado de cuenta — clientes";
  r.page.paper = rpt::PaperSize::Custom;
  r.page.width = 70;
  r.page.length = 139;
  r.page.orientation = rpt::Orientation::Landscape;
  r.page.leftMargin = 8;
  r.page.columns = 2;
  r.page.columnSpace = 3.5;
  r.page.units = rpt::Units::Inches;
  r.frame.top = true;
  r.frame.style = rpt::PenStyle::Dot;
  r.font.family = "Courier New";
  r.font.size = 9;
  r.dataSetName = "TBCLIENT_Tabla";
  r.showProgress = false;
  r.printIfEmpty = false;
  r.printerIndex = 2;
  r.copies = 3;
  r.fromPage = 1;
  r.toPage = 4;
  r.modoDOS = true;
  r.emulacionDOS = "Epson LX";
  auto *m = r.addDataSet("TBCLIENT_Tabla");
  m->tableName = "TBCLIENT";
  m->indexName = "Nombre_";
  auto *d = r.addDataSet("TRCXC_Tabla");
  d->tableName = "TRCXC";
  d->tag = 4;
  d->masterSource = "TBCLIENT_Tabla";
  d->masterFields = {"Id"};
  d->indexFieldNames = {"Cliente"};
  auto *title = r.addBand(rpt::BandType::Title, "Titulo", 40);
  title->frame.bottom = true;
  auto *lab = title->add<rpt::Label>("Etiqueta1");
  lab->caption = "Señores";
  lab->alignment = rpt::Alignment::Center;
  lab->font.bold = true;
  lab->blockChange = true;
  lab->tag = 3;
  auto *sys = title->add<rpt::SysData>("Empresa");
  sys->setVariable("qrsRif");
  sys->text = "RIF: ";
  auto *img = title->add<rpt::Image>("Logo");
  img->picture = Png();
  img->stretch = true;
  auto *det = r.addBand(rpt::BandType::Detail, "Maestro", 18);
  det->forceNewPage = true;
  auto *f = det->add<rpt::DBText>("Nombre");
  f->dataSet = "TBCLIENT_Tabla";
  f->dataField = "Nombre";
  auto *e = det->add<rpt::Expr>("Saldo");
  e->expression = "SUM(TRCXC_Tabla.Monto total)";
  e->mask = "#,##0.00;-#,##0.00";
  e->resetAfterPrint = true;
  e->master = "Detalle";
  // The header names its footer before that band is added below, so the link is held as text and
  // not as a pointer. The child band further down refers to its parent the same way.
  auto *g = r.addBand(rpt::BandType::GroupHeader, "GrupoCat", 20);
  g->expression = "TBCLIENT_Tabla.Categoría";
  g->footerBand = "PieGrupoCat";
  g->enabled = false;
  r.addBand(rpt::BandType::GroupFooter, "PieGrupoCat", 20);
  auto *sub = r.addBand(rpt::BandType::SubDetail, "Detalle", 16);
  sub->dataSet = "TRCXC_Tabla";
  sub->master = "TBCLIENT_Tabla";
  sub->headerBand = "TituloDetalle";
  sub->printIfEmpty = false;
  auto *serie = sub->add<rpt::Label>("NumeroSeriales");
  serie->wordWrap = true;
  serie->growBand = true;
  auto *memo = sub->add<rpt::Memo>("CampoCondiciones");
  memo->lines = {"Fecha: Desde 01/01/2026", "Cliente(s): Hasta 00040"};
  auto *shape = sub->add<rpt::Shape>("Linea");
  shape->shape = rpt::ShapeType::VertLine;
  auto *bc = sub->add<rpt::DBBarcode>("Codigo");
  bc->dataSet = "TRCXC_Tabla";
  bc->dataField = "Documento";
  sub->add<rpt::RichText>("Nota")->html = "<b>Nota</b>";
  sub->add<rpt::DBImage>("Foto")->dataField = "Foto";
  sub->add<rpt::DBRichText>("Obs")->dataField = "Observaciones";
  auto *child = r.addBand(rpt::BandType::Child, "SEPINF_Pie", 6);
  child->parentBand = "PiePagina";
  r.addBand(rpt::BandType::PageFooter, "PiePagina", 30);
}

// Byte 0 is 17, bytes 1 to 3 stay zero, and the rest follow i * 7 modulo 256: byte 4 is 28, byte
// 37 is 3 (259 - 256). As 7 is odd, the 300 patterned bytes run through every byte value, zeros
// included, so treating the block as text would be noticed.
QByteArray Block304() {
  QByteArray b(304, '\0');
  b[0] = 17;
  for (int i = 4; i < 304; ++i) b[i] = static_cast<char>(i * 7);
  return b;
}

TEST(LayoutFile, SavedAndLoadedGivesTheSameModelAndTheBlockByteForByte) {
  QTemporaryDir dir;
  const QString path = dir.filePath("FACTURAV.QR2");
  rpt::Report r;
  Fill(r);
  ASSERT_TRUE(rpt::LayoutFile::save(path, r, [] { return Block304(); }));

  rpt::Report back;
  QByteArray got;
  int calls = 0;
  ASSERT_TRUE(rpt::LayoutFile::load(path, back, [&](const QByteArray &b) {
    got = b;
    ++calls;
  }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, Block304());
  // Equal JSON proves only what toJson writes; a field missing from it would be lost on both sides
  // unseen, hence the direct checks that follow.
  EXPECT_EQ(QJsonDocument(back.toJson()).toJson(), QJsonDocument(r.toJson()).toJson());
  // A few values read through the model, not only through its JSON.
  EXPECT_EQ(back.title, r.title);
  EXPECT_EQ(back.page.paper, rpt::PaperSize::Custom);
  EXPECT_TRUE(back.modoDOS);
  // The component was added as "Saldo", so the lookup has to ignore case.
  EXPECT_EQ(back.findAs<rpt::Expr>("saldo")->expression, "SUM(TRCXC_Tabla.Monto total)");
  EXPECT_EQ(back.findAs<rpt::Image>("Logo")->picture, r.findAs<rpt::Image>("Logo")->picture);
  // Fill calls setVariable without setting data itself, so this also expects that call to select
  // the Variable kind.
  EXPECT_EQ(back.findAs<rpt::SysData>("Empresa")->data, rpt::SysDataType::Variable);
  EXPECT_EQ(back.findAs<rpt::SysData>("Empresa")->variable, "qrsRif");
  EXPECT_EQ(back.findAs<rpt::Label>("Etiqueta1")->tag, 3);
  EXPECT_TRUE(back.findAs<rpt::Label>("NumeroSeriales")->growBand);
  EXPECT_FALSE(back.findAs<rpt::Label>("Etiqueta1")->growBand);
  // The seven are the label, memo, shape, barcode, rich text, image and database rich text that
  // Fill adds to this band.
  EXPECT_EQ(back.findBand("Detalle")->controls().size(), 7u);
  // Loaded components must point to the band in the new report that holds them.
  EXPECT_EQ(back.findBand("Detalle")->controls()[0]->band(), back.findBand("Detalle"));
  EXPECT_EQ(back.findDataSet("TRCXC_Tabla")->masterFields, QStringList{"Id"});
}

TEST(LayoutFile, TheBlockTravelsAsATag58RecordBeforeTheComponents) {
  rpt::Report r;
  Fill(r);
  const QByteArray bytes = rpt::LayoutFile::toBytes(r, Block304());
  // Tag 58 is 3A 00, the length 304 (0x0130) is 30 01, and 11 00 00 00 are the first four bytes of
  // the block. Adding 4 to the match therefore skips tag and length and lands on the block itself.
  const qsizetype at = bytes.indexOf(QByteArray::fromHex("3A00300111000000"));
  ASSERT_GE(at, 0);
  EXPECT_LT(at, bytes.indexOf("\"bands\""));
  EXPECT_EQ(bytes.mid(at + 4, 304), Block304());
}

TEST(LayoutFile, WithoutUserDataTheEventIsNeverCalled) {
  rpt::Report r;
  Fill(r);
  const QByteArray bytes = rpt::LayoutFile::toBytes(r, QByteArray());
  // The JSON is full of colons, which are byte 3A too, but in JSON text no zero byte follows them.
  EXPECT_LT(bytes.indexOf(QByteArray::fromHex("3A00")), 0);
  rpt::Report back;
  bool called = false;
  ASSERT_TRUE(rpt::LayoutFile::fromBytes(bytes, back, [&](const QByteArray &) { called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(back.bands().size(), r.bands().size());
}

TEST(LayoutFile, DamagedFilesAnswerFalseAndNeverCrash) {
  rpt::Report r;
  Fill(r);
  const QByteArray good = rpt::LayoutFile::toBytes(r, Block304());
  rpt::Report back;
  bool called = false;
  const auto event = [&](const QByteArray &) { called = true; };
  // Every truncation, and a byte flipped in every header position.
  for (qsizetype n = 0; n < good.size(); n += (n < 400 ? 1 : 97)) {
    // Steps of one up to 400 cut inside every field before the JSON: the user-data record fills
    // bytes 10 to 317 and the layout's tag and length end at 323. From 400 on, steps of 97 sample
    // the rest.
    EXPECT_FALSE(rpt::LayoutFile::fromBytes(good.left(n), back, event)) << n;
    EXPECT_TRUE(back.bands().empty());
  }
  // These bytes are the signature (0 to 7), the version (8 and 9) and the first tag (10 and 11).
  // For example, version 2 becomes 0x58, above kVersion, and tag 0x3A becomes 0x60, which the
  // reader does not know.
  for (int i = 0; i < 12; ++i) {
    QByteArray bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x5A);
    EXPECT_FALSE(rpt::LayoutFile::fromBytes(bad, back, event)) << i;
  }
  QByteArray lenTooBig = good;
  // The length now claims 65535 bytes instead of 304.
  lenTooBig[12] = static_cast<char>(0xFF);  // the user-data length
  lenTooBig[13] = static_cast<char>(0xFF);
  EXPECT_FALSE(rpt::LayoutFile::fromBytes(lenTooBig, back, event));
  QByteArray badJson = good;
  // The new key is as long as the old one, so the record length still fits and the JSON still
  // parses; the checksum is what refuses it.
  badJson.replace("\"bands\"", "\"bandz\"");
  EXPECT_FALSE(rpt::LayoutFile::fromBytes(badJson, back, event));
  // The flag is shared by all the attempts above, so one early call in any of them would show
  // here.
  EXPECT_FALSE(called);
  EXPECT_FALSE(rpt::LayoutFile::load("/nonexistent/x.QR2", back, event));
}

// A small layout whose every byte matters: any one of them changed, the file does not load.
TEST(LayoutFile, ALayoutWithAnyOneByteChangedDoesNotLoad) {
  rpt::Report r;
  r.setTitle("Nota");
  auto *b = r.addBand(rpt::BandType::Detail, "Detalle", 20);
  b->add<rpt::Label>("Etiqueta1", 4, 2, 80, 16)->caption = "Hola";
  // The size is passed explicitly because the block contains a zero byte, at which a plain C
  // string would end.
  const QByteArray good = rpt::LayoutFile::toBytes(r, QByteArray("\x11\x00\x07W", 4));
  rpt::Report back;
  ASSERT_TRUE(rpt::LayoutFile::fromBytes(good, back));
  // Bounds the work below: four loads for each byte, so fewer than 16000.
  ASSERT_LT(good.size(), 4000);
  bool called = false;
  for (qsizetype i = 0; i < good.size(); ++i)
    for (const char mask : {'\x01', '\x20', '\x80', '\xFF'}) {
      QByteArray bad = good;
      // The masks flip the lowest bit, the bit that separates upper from lower case, the top bit,
      // and all eight. XOR with a nonzero mask changes the byte whatever it held, so no turn tests
      // an unchanged file.
      bad[i] = static_cast<char>(bad[i] ^ mask);
      EXPECT_FALSE(rpt::LayoutFile::fromBytes(bad, back, [&](const QByteArray &) { called = true; }))
          << "byte " << i << " mask " << int(uchar(mask));
      EXPECT_TRUE(back.bands().empty());
    }
  EXPECT_FALSE(called);
  // Nor with a byte added at the end.
  EXPECT_FALSE(rpt::LayoutFile::fromBytes(good + '\0', back));
  // And through the file, as the print paths read it.
  QTemporaryDir dir;
  QFile f(dir.filePath("NOTA.QR2"));
  QByteArray bad = good;
  // Only the case of a caption letter changes, so the JSON remains valid and just the sum can
  // tell.
  bad[good.indexOf("Hola")] = 'h';
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bad);
  // Closing flushes the buffered bytes; load opens the file separately and must find them all.
  f.close();
  EXPECT_FALSE(rpt::LayoutFile::load(f.fileName(), back));
}

// Files written before the checksum: version 1, records without it. They still load.
TEST(LayoutFile, AFileOfTheFormerVersionStillLoads) {
  rpt::Report r;
  Fill(r);
  const QByteArray now = rpt::LayoutFile::toBytes(r, Block304());
  // The former writer's bytes: the same records, version 1, no checksum record.
  QByteArray former = now.left(now.size() - 2 - 2 - 32) + QByteArray(2, '\0');
  // The cut above drops 36 bytes, made up of the checksum tag, the 32-byte sum and the end tag,
  // and puts a new end tag back. Bytes 8 and 9 are the version, low byte first.
  former[8] = 1;
  former[9] = 0;
  rpt::Report back;
  QByteArray got;
  ASSERT_TRUE(rpt::LayoutFile::fromBytes(former, back, [&](const QByteArray &b) { got = b; }));
  EXPECT_EQ(got, Block304());
  EXPECT_EQ(QJsonDocument(back.toJson()).toJson(), QJsonDocument(r.toJson()).toJson());
  // A version-2 file without its checksum is a damaged one.
  QByteArray unsummed = former;
  unsummed[8] = 2;
  EXPECT_FALSE(rpt::LayoutFile::fromBytes(unsummed, back));
}

TEST(LayoutFile, AFileOverTheSaneSizeIsRefusedWithoutReadingIt) {
  QTemporaryDir dir;
  rpt::Report r;
  Fill(r);
  const QString path = dir.filePath("GRANDE.QR2");
  ASSERT_TRUE(rpt::LayoutFile::save(path, r));
  rpt::Report back;
  // Shows that the file is good at its normal size, so the later refusal comes from its length
  // alone.
  ASSERT_TRUE(rpt::LayoutFile::load(path, back));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Growing keeps the existing content, so the signature and records at the front are still
    // valid in a file of 33554433 bytes.
    ASSERT_TRUE(f.resize(rpt::LayoutFile::kMaxFileSize + 1));  // sparse: no disk, no memory
  }
  EXPECT_FALSE(rpt::LayoutFile::load(path, back));
  EXPECT_TRUE(back.bands().empty());
}

TEST(LayoutFile, AnUnwritablePlaceAnswersFalseWithTheReason) {
  QTemporaryDir dir;
  rpt::Report r;
  Fill(r);
  QString error;
  // The parent directory does not exist, so opening fails before anything is written, and the
  // error text comes from the file object.
  EXPECT_FALSE(rpt::LayoutFile::save(dir.filePath("no/such/dir/X.QR2"), r, {}, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(Paper, SizesMapToPageSizes) {
  rpt::PageSettings p;
  p.paper = rpt::PaperSize::Letter;
  EXPECT_NEAR(p.sheetMillimetres().width(), 215.9, 0.1);
  p.orientation = rpt::Orientation::Landscape;
  // Letter is 8.5 by 11 inches, 215.9 by 279.4 mm; landscape swaps the sides, so the width becomes
  // the long one.
  EXPECT_NEAR(p.sheetMillimetres().width(), 279.4, 0.1);
  p.paper = rpt::PaperSize::Custom;
  p.width = 70;
  p.length = 139;
  // Still landscape from above, so the custom length of 139 comes back as the width.
  EXPECT_NEAR(p.sheetMillimetres().width(), 139, 0.01);
  rpt::PaperSize s;
  // The name is given with its "qr" prefix here, while PaperSizeName below answers "Custom"
  // without one.
  ASSERT_TRUE(rpt::PaperSizeFromName("qr11X17", &s));
  EXPECT_EQ(static_cast<int>(s), 17);
  EXPECT_EQ(rpt::PaperSizeName(rpt::PaperSize::Custom), "Custom");
}

}  // namespace
