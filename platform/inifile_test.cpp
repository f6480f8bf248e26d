#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using plat::IniDocument;
using plat::IniFile;

namespace {
QByteArray ReadBytes(const QString &p) {
  QFile f(p);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}
void WriteBytes(const QString &p, const QByteArray &b) {
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(b);
}
}  // namespace

TEST(IniDocument, LookupIgnoresCaseAndKeepsValuesAsWritten) {
  const auto d = IniDocument::FromText(
      "[Descuento Facturas]\nRango1=1;100;5\n[Configuración]\nImpuesto = 16.5 \n");
  EXPECT_EQ(d.value("descuento facturas", "RANGO1"), "1;100;5");
  EXPECT_EQ(d.value("CONFIGURACIÓN", "impuesto"), "16.5");
  EXPECT_EQ(d.value("Configuración", "Falta", "x"), "x");
  EXPECT_TRUE(d.hasSection("configuración"));
}

TEST(IniDocument, RoundTripKeepsFileByteForByte) {
  const QStringList samples = {
      "",
      "; comentario\r\n[Cierre]\r\nMT=122026\r\n\r\n[Otro]\r\nclave=valor con = igual\r\nbasura sin igual\r\n",
      "[A]\nx=1\n\n\n[B]\ny=2",
      "[Fallas de Transacciones]\nPróximo=3\nError_1=FCN 0000000001\n",
  };
  for (const QString &s : samples) EXPECT_EQ(IniDocument::FromText(s).toText(), s) << s.toStdString();
}

TEST(IniDocument, SetValueReplacesInPlaceAndAppendsInSection) {
  auto d = IniDocument::FromText("[A]\r\nUno=1\r\nDos=2\r\n\r\n[B]\r\nx=y\r\n");
  d.setValue("a", "DOS", "22");
  d.setValue("A", "Tres", "3");
  d.setValue("Nueva Sección", "k", "v");
  EXPECT_EQ(d.toText(),
            "[A]\r\nUno=1\r\nDos=22\r\nTres=3\r\n\r\n[B]\r\nx=y\r\n\r\n[Nueva Sección]\r\nk=v\r\n");
  d.removeKey("B", "X");
  d.removeSection("a");
  EXPECT_EQ(d.sections(), QStringList({"B", "Nueva Sección"}));
  EXPECT_TRUE(d.keys("b").isEmpty());
}

TEST(IniFile, WriteKeepsUnknownLinesAndMissingFileReadsEmpty) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  EXPECT_EQ(IniFile::Read(p, "Cierre", "MT"), "");
  WriteBytes(p, "# nota\n[Cierre]\nMT=99999\nN7=0\n");
  ASSERT_TRUE(IniFile::Write(p, "cierre", "mt", "012027"));
  EXPECT_EQ(ReadBytes(p), "# nota\n[Cierre]\nMT=012027\nN7=0\n");
}

TEST(IniFile, ConcurrentWritersLoseNothing) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  constexpr int kProcesses = 4, kKeys = 50;
  std::vector<pid_t> kids;
  for (int n = 0; n < kProcesses; ++n) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int k = 0; k < kKeys; ++k)
        IniFile::Write(p, QString("S%1").arg(k % 3), QString("P%1_%2").arg(n).arg(k), "v");
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) waitpid(k, nullptr, 0);
  const IniDocument d = IniFile::Load(p);
  int total = 0;
  for (const QString &s : d.sections()) total += d.keys(s).size();
  EXPECT_EQ(total, kProcesses * kKeys);
}
