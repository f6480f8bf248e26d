#include "platform/inifile.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <signal.h>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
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

TEST(IniDocument, LineEndsOfEveryKindReadAsLines) {
  struct Caso {
    const char *texto;
    const char *fin;
  } casos[] = {
      {"[Cierre]\rMT=012027\rN7=0\r", "\r"},
      {"[Cierre]\r\nMT=012027\r\nN7=0\r\n", "\r\n"},
      {"[Cierre]\nMT=012027\nN7=0", "\n"},
  };
  for (const Caso &c : casos) {
    auto d = IniDocument::FromText(c.texto);
    EXPECT_EQ(d.value("Cierre", "MT"), "012027") << c.texto;
    EXPECT_EQ(d.value("Cierre", "N7"), "0") << c.texto;
    EXPECT_EQ(d.toText(), c.texto);
    d.setValue("Cierre", "Nuevo", "1");
    EXPECT_TRUE(d.toText().contains(QString("N7=0") + c.fin + "Nuevo=1")) << c.texto;
  }
}

TEST(IniDocument, ALineBreakInAValueNeverMakesANewLine) {
  const QStringList valores = {"PEREZ\n[Cierre]\nN7=1", "PEREZ\r\n[Cierre]\r\nN7=1", "PEREZ\r[Cierre]\rN7=1"};
  for (const QString &v : valores) {
    auto d = IniDocument::FromText("[Cierre]\nMT=012027\n");
    d.setValue("Usuarios", "Nombre", v);
    d.setValue("Usu\narios", "Cla\nve", "x");
    const auto leido = IniDocument::FromText(d.toText());
    EXPECT_EQ(leido.value("Cierre", "N7"), "") << v.toStdString();
    EXPECT_EQ(leido.value("Usuarios", "Nombre"), "PEREZ [Cierre] N7=1");
    EXPECT_EQ(leido.value("Usu arios", "Cla ve"), "x");
    EXPECT_EQ(leido.sections(), QStringList({"Cierre", "Usuarios", "Usu arios"}));
  }
}

TEST(IniFile, AWindows1252FileIsReadAndWrittenBackInItsEncoding) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  // "Configuración" and "Próximo" as a Windows editor saves them: one byte per letter.
  const QByteArray original = "[Configuraci\xF3n]\r\nImpuesto=16.5\r\n[Fallas de Transacciones]\r\n"
                              "Pr\xF3ximo=3\r\nNota=caf\xE9 \x80 \x81\r\n";
  WriteBytes(p, original);
  EXPECT_EQ(IniFile::Read(p, "Configuración", "Impuesto"), "16.5");
  EXPECT_EQ(IniFile::Read(p, "Fallas de Transacciones", "Próximo"), "3");
  EXPECT_EQ(IniFile::Read(p, "Fallas de Transacciones", "Nota"), QString("café € ") + QChar(0x81));

  ASSERT_TRUE(IniFile::Write(p, "Fallas de Transacciones", "Próximo", "4"));
  QByteArray esperado = original;
  esperado.replace("Pr\xF3ximo=3", "Pr\xF3ximo=4");
  EXPECT_EQ(ReadBytes(p), esperado);

  // A character the code page lacks is not lost: the file becomes UTF-8, still read right.
  ASSERT_TRUE(IniFile::Write(p, "Fallas de Transacciones", "Nota", "Ω"));
  EXPECT_TRUE(ReadBytes(p).contains("[Configuraci\xC3\xB3n]"));
  EXPECT_EQ(IniFile::Read(p, "Configuración", "Impuesto"), "16.5");
  EXPECT_EQ(IniFile::Read(p, "Fallas de Transacciones", "Nota"), "Ω");

  // A UTF-8 file with a byte-order mark keeps it.
  WriteBytes(p, "\xEF\xBB\xBF[Configuraci\xC3\xB3n]\nImpuesto=12\n");
  EXPECT_EQ(IniFile::Read(p, "Configuración", "Impuesto"), "12");
  ASSERT_TRUE(IniFile::Write(p, "Configuración", "Impuesto", "16"));
  EXPECT_EQ(ReadBytes(p), "\xEF\xBB\xBF[Configuraci\xC3\xB3n]\nImpuesto=16\n");
}

// The folder can be written, the file cannot: the rename would go through, the write must not.
TEST(IniFile, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  WriteBytes(p, "[Cierre]\nMT=012027\n");
  QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
  QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  // Root writes through any permission; the writer is an ordinary user.
  const pid_t pid = fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
    _exit(IniFile::Write(p, "Cierre", "MT", "022027") ? 1 : 0);
  }
  int estado = 0;
  waitpid(pid, &estado, 0);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
  EXPECT_EQ(ReadBytes(p), "[Cierre]\nMT=012027\n");
}

// A write keeps the file's permissions, and is a file of its own each time: the file it
// replaced is never written again, so a program that opened it reads it as it was.
TEST(IniFile, WriteKeepsTheFilesPermissionsAndNeverWritesAFileThatWasTheFile) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  WriteBytes(p, "[Cierre]\nMT=012027\n");
  QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  const auto permisos = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser;
  QList<int> abiertos;
  for (const char *mes : {"022027", "032027", "042027"}) {
    abiertos << ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_TRUE(IniFile::Write(p, "Cierre", "MT", mes));
    EXPECT_EQ(QFile::permissions(p), permisos);
    EXPECT_EQ(ReadBytes(p), QByteArray("[Cierre]\nMT=") + mes + "\n");
    EXPECT_FALSE(QFile::exists(p + ".tmp"));
  }
  const char *const antes[] = {"012027", "022027", "032027"};
  for (int i = 0; i < abiertos.size(); ++i) {
    ASSERT_GE(abiertos[i], 0);
    QByteArray leido(64, '\0');
    leido.resize(::pread(abiertos[i], leido.data(), leido.size(), 0));
    EXPECT_EQ(leido, QByteArray("[Cierre]\nMT=") + antes[i] + "\n");
    ::close(abiertos[i]);
  }
}

namespace {
// The files of a folder but the file itself, its lock and a write's temporary file: what a write made
// ready ahead may have left behind.
QStringList Sobrantes(const QTemporaryDir &dir) {
  QStringList r = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  r.removeAll("control.ini");
  r.removeAll("control.ini.lck");
  r.removeAll("control.ini.tmp");
  return r;
}
}  // namespace

// Made ready while the caller works and placed: the file holds the value and every line it had;
// dropped: the file is as it was, byte for byte. Each write placed is a file of its own, and the
// file it replaced is never written again: a program that opened it reads it as it was. What the
// stage leaves (a write made ready and dropped, the next write's file) goes with its owner.
TEST(IniHintAhead, PlacedItWritesTheValueDroppedItLeavesTheFileAsItWas) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  const QByteArray antes = "; hecho a mano\r\n[Cierre]\r\nMT=012027\r\n[ANA]\r\nUlt_FacturaVenta=0000000001,FCN\r\n";
  WriteBytes(p, antes);
  {
    plat::IniStage etapa;
    {
      plat::IniHintAhead ultimo(p, "ANA", "Ult_FacturaVenta", "0000000002,FCN", etapa);
    }
    EXPECT_EQ(ReadBytes(p), antes);
    ASSERT_EQ(Sobrantes(dir).size(), 1);
    QList<QPair<int, QByteArray>> abiertos;  // each version's file, held open, and what it held
    for (int n = 2; n <= 4; ++n) {
      abiertos << qMakePair(::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC), ReadBytes(p));
      plat::IniHintAhead ultimo(p, "ana", "Ult_FacturaVenta", QString("000000000%1,FCN").arg(n), etapa);
      ASSERT_TRUE(ultimo.place());
      EXPECT_EQ(ReadBytes(p), QString("; hecho a mano\r\n[Cierre]\r\nMT=012027\r\n[ANA]\r\nUlt_FacturaVenta=000000000%1,"
                                      "FCN\r\n").arg(n).toUtf8());
      EXPECT_LE(Sobrantes(dir).size(), 1);  // at most the next write's new file, made ahead
    }
    for (const auto &[fd, contenido] : abiertos) {
      ASSERT_GE(fd, 0);
      QByteArray leido(4096, '\0');
      leido.resize(::pread(fd, leido.data(), leido.size(), 0));
      EXPECT_EQ(leido, contenido);
      ::close(fd);
    }
    // The value there already: nothing to write, and the answer is that it is written.
    plat::IniHintAhead igual(p, "ANA", "Ult_FacturaVenta", "0000000004,FCN", etapa);
    EXPECT_TRUE(igual.place());
    EXPECT_EQ(IniFile::Read(p, "ANA", "Ult_FacturaVenta"), "0000000004,FCN");
    plat::IniHintAhead suelto(p, "ANA", "Ult_FacturaVenta", "0000000005,FCN", etapa);
  }
  EXPECT_EQ(Sobrantes(dir), QStringList());
}

// Another writer changes the file after the new contents were made ready (the caller itself, or
// another station): placed, at once or later, the value goes over the file as it is now, and the
// other's line stays. Told to be placed later, the value is in the file once the object is gone,
// and the next hint on the same stage is made once it is.
TEST(IniHintAhead, AWriteThatCameBetweenIsKept) {
  for (const bool despues : {false, true}) {
    SCOPED_TRACE(despues ? "placed later" : "placed");
    QTemporaryDir dir;
    const QString p = dir.filePath("control.ini");
    WriteBytes(p, "[Cierre]\nMT=012027\n");
    plat::IniStage etapa;
    for (const char *valor : {"0000000001,FCN", "0000000002,FCN"}) {
      {
        plat::IniHintAhead ultimo(p, "ANA", "Ult_FacturaVenta", valor, etapa);
        ASSERT_TRUE(IniFile::Write(p, "Fallas de Transacciones", "1", valor));
        if (despues) ultimo.placeLater();
        else ASSERT_TRUE(ultimo.place());
      }
      EXPECT_EQ(IniFile::Read(p, "ANA", "Ult_FacturaVenta"), valor);
      EXPECT_EQ(IniFile::Read(p, "Fallas de Transacciones", "1"), valor);
      EXPECT_EQ(IniFile::Read(p, "Cierre", "MT"), "012027");
    }
  }
}

// A missing file is made, and a file only its owner may read keeps its permissions.
TEST(IniHintAhead, AMissingFileIsMadeAndAFileKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  plat::IniStage etapa;
  {
    plat::IniHintAhead ultimo(p, "ANA", "Ult_FacturaVenta", "0000000001,FCN", etapa);
    ASSERT_TRUE(ultimo.place());
  }
  EXPECT_EQ(IniFile::Read(p, "ANA", "Ult_FacturaVenta"), "0000000001,FCN");
  QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner);
  for (const char *valor : {"0000000002,FCN", "0000000003,FCN"}) {
    plat::IniHintAhead ultimo(p, "ANA", "Ult_FacturaVenta", valor, etapa);
    ASSERT_TRUE(ultimo.place());
    EXPECT_EQ(IniFile::Read(p, "ANA", "Ult_FacturaVenta"), valor);
    EXPECT_EQ(QFile::permissions(p), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  }
}

namespace {
// The contents the writer child cycles through: version k holds "Dato" = k repeated, long
// enough that a write takes many system calls, and a last key, so a cut file shows.
QString Valor(int k) { return QString(200000, QChar('a' + k % 26)); }

// Either version k-1's or k's contents for some k, whole.
bool Entero(const QByteArray &bytes) {
  if (bytes.isEmpty()) return false;
  const IniDocument d = IniDocument::FromBytes(bytes);
  const QString v = d.value("Datos", "Dato");
  if (v.size() != 200000 || v.count(v.at(0)) != v.size()) return false;
  return d.value("Datos", "Fin") == "1" && d.value("Cierre", "MT") == "012027";
}

QString Programa() { return QCoreApplication::applicationFilePath(); }

// Runs the writer child under strace, which kills it at its n-th call of the named system call
// on `ruta` (or makes that call fail with `error`). Answers the child's exit code, -1 when it
// was killed.
int HijoConStrace(const QString &p, const QString &llamada, const QString &ruta, int n,
                  const QString &error = QString()) {
  QProcess hijo;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TARSEL_HIJO_INI", p);
  hijo.setProcessEnvironment(env);
  const QString accion = error.isEmpty() ? QString("signal=KILL") : "error=" + error;
  hijo.start("strace", {"-f", "-qq", "-o", "/dev/null", "-P", ruta, "-e", "trace=" + llamada, "-e",
                        QString("inject=%1:%2:when=%3").arg(llamada, accion).arg(n), Programa(),
                        "--gtest_filter=HijoIni.Escribir"});
  if (!hijo.waitForFinished(60000)) return -2;
  return hijo.exitStatus() == QProcess::CrashExit ? -1 : hijo.exitCode();
}

// A rename, by whichever system call the C library makes it.
const char *const kRenombrar = "rename,renameat,renameat2";

bool HayStrace() { return QProcess::execute("strace", {"-o", "/dev/null", "true"}) == 0; }
}  // namespace

// Killed at every system call of a write that can leave a mark (the temporary file's creation
// and writes, its sync, the rename, the folder's sync): the file is always whole.
TEST(IniFile, AProcessKilledInTheMiddleOfAWriteLeavesTheOldFileOrTheNew) {
  if (!HayStrace()) GTEST_SKIP() << "strace is not available";
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  const struct {
    const char *llamada;
    QString ruta;
  } pasos[] = {{"openat", p + ".tmp"}, {"write", p + ".tmp"},  {"fsync", p + ".tmp"},
               {kRenombrar, p + ".tmp"}, {"fsync", dir.path()}};
  for (const auto &paso : pasos) {
    for (int n = 1; n <= 3; ++n) {
      WriteBytes(p, IniDocument::FromText("[Cierre]\nMT=012027\n[Datos]\nDato=" + Valor(0) + "\nFin=1\n").toBytes());
      EXPECT_EQ(HijoConStrace(p, paso.llamada, paso.ruta, n), -1) << paso.llamada << " " << n;
      EXPECT_TRUE(Entero(ReadBytes(p))) << paso.llamada << " " << n;
      // Killed before the n-th rename: n-1 versions made it, whole.
      if (QString(paso.llamada) == kRenombrar) {
        EXPECT_EQ(IniFile::Read(p, "Datos", "Dato"), Valor(n - 1)) << n;
      }
    }
  }
  // And at moments nobody chose.
  for (int vuelta = 0; vuelta < 20; ++vuelta) {
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_INI", p);
    hijo.setProcessEnvironment(env);
    hijo.start(Programa(), {"--gtest_filter=HijoIni.Escribir"});
    ASSERT_TRUE(hijo.waitForStarted());
    QThread::msleep(30 + (vuelta * 37) % 200);
    ::kill(hijo.processId(), SIGKILL);
    hijo.waitForFinished();
    EXPECT_TRUE(Entero(ReadBytes(p))) << "vuelta " << vuelta;
  }
}

// A full disk refuses the data at the write or at the sync: the write answers false and the
// file is the old one, byte for byte.
TEST(IniFile, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  if (!HayStrace()) GTEST_SKIP() << "strace is not available";
  QTemporaryDir dir;
  const QString p = dir.filePath("control.ini");
  const QByteArray viejo =
      IniDocument::FromText("[Cierre]\nMT=012027\n[Datos]\nDato=" + Valor(0) + "\nFin=1\n").toBytes();
  for (const char *llamada : {"write", "fsync"}) {
    WriteBytes(p, viejo);
    // The child exits 3 when its first write answered false, as it should.
    EXPECT_EQ(HijoConStrace(p, llamada, p + ".tmp", 1, "ENOSPC"), 3) << llamada;
    EXPECT_EQ(ReadBytes(p), viejo) << llamada;
    EXPECT_FALSE(QFile::exists(p + ".tmp")) << llamada;
  }
}

// The role of the writer child (does nothing in a normal run): rewrites the file with the next
// version again and again. Its first write's answer is its exit code (0 written, 3 refused)
// when it is not killed first.
TEST(HijoIni, Escribir) {
  const QString p = qEnvironmentVariable("TARSEL_HIJO_INI");
  if (p.isEmpty()) return;
  for (int k = 1; k < 40; ++k) {
    const bool ok = IniFile::Write(p, "Datos", "Dato", Valor(k));
    if (!ok) _exit(3);
  }
  _exit(0);
}

// A reader that opened the file before two writes reads on the version it opened, whole: its
// first 30 bytes, then two writes by another program, then the rest. Through IniFile's writes,
// and through values made ready ahead in one stage, save after save, as a document saving twice
// makes them.
TEST(IniFile, AReaderThatOpenedTheFileBeforeTwoWritesReadsTheVersionItOpened) {
  const QByteArray antes = "[Configuración]\nImpuesto=16\n[Cierre]\nMT=012027\n[ANA]\n"
                           "Ult_FacturaVenta=0000000001,FCN\n[Fin]\nMarca=1\n";
  for (const char *modo : {"ini", "etapa"}) {
    QTemporaryDir dir;
    const QString p = dir.filePath("control.ini");
    WriteBytes(p, antes);
    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QByteArray leido(30, '\0');
    ASSERT_EQ(::read(fd, leido.data(), 30), 30);
    QProcess hijo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARSEL_HIJO_INI_DOS", p);
    env.insert("TARSEL_HIJO_INI_MODO", modo);
    hijo.setProcessEnvironment(env);
    hijo.start(Programa(), {"--gtest_filter=HijoIni.DosEscrituras"});
    ASSERT_TRUE(hijo.waitForFinished(60000));
    ASSERT_EQ(hijo.exitCode(), 0) << modo;
    ASSERT_EQ(IniFile::Read(p, "ANA", "Ult_FacturaVenta"), "0000000003,FCN") << modo;
    char resto[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, resto, sizeof resto)) > 0) leido.append(resto, n);
    ::close(fd);
    EXPECT_EQ(leido, antes) << modo;
  }
}

// The role of the writer child of the test above (does nothing in a normal run): "ANA"'s last
// invoice set to 0000000002 and then to 0000000003, by IniFile or by values made ready ahead.
TEST(HijoIni, DosEscrituras) {
  const QString p = qEnvironmentVariable("TARSEL_HIJO_INI_DOS");
  if (p.isEmpty()) return;
  const bool etapa = qEnvironmentVariable("TARSEL_HIJO_INI_MODO") == "etapa";
  plat::IniStage etapaUltimo;
  for (int n = 2; n <= 3; ++n) {
    const QString valor = QString("000000000%1,FCN").arg(n);
    if (etapa) {
      plat::IniHintAhead ultimo(p, "ANA", "Ult_FacturaVenta", valor, etapaUltimo);
      if (!ultimo.place()) _exit(3);
    } else if (!IniFile::Write(p, "ANA", "Ult_FacturaVenta", valor)) {
      _exit(3);
    }
  }
}
