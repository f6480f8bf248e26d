// The backup library's rules through its C interface: crafted archives against the restore's
// name rules, failures that must leave the previous archive alone, events that throw or call
// back into the library, and the settings the archives depend on.
#include "respaldo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Leer(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Escribir(const fs::path &p, const std::string &texto) {
  std::ofstream f(p, std::ios::binary);
  f << texto;
}

uint32_t Crc32(const std::string &d) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : d) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

void Le(std::string &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A stored (uncompressed) ZIP archive written by hand, so that entry names no sound writer
// would produce can be put in.
std::string ArchivoArtesanal(const std::vector<std::pair<std::string, std::string>> &entradas) {
  std::string zip, central;
  for (const auto &[nombre, datos] : entradas) {
    const uint32_t offset = uint32_t(zip.size()), crc = Crc32(datos), n = uint32_t(datos.size());
    Le(zip, 0x04034b50u, 4);
    Le(zip, 20, 2), Le(zip, 0, 2), Le(zip, 0, 2), Le(zip, 0, 2), Le(zip, 0x21, 2);
    Le(zip, crc, 4), Le(zip, n, 4), Le(zip, n, 4);
    Le(zip, uint32_t(nombre.size()), 2), Le(zip, 0, 2);
    zip += nombre + datos;
    Le(central, 0x02014b50u, 4);
    Le(central, 0x031E, 2), Le(central, 20, 2), Le(central, 0, 2), Le(central, 0, 2);
    Le(central, 0, 2), Le(central, 0x21, 2);
    Le(central, crc, 4), Le(central, n, 4), Le(central, n, 4);
    Le(central, uint32_t(nombre.size()), 2), Le(central, 0, 2), Le(central, 0, 2);
    Le(central, 0, 2), Le(central, 0, 2), Le(central, 0100644u << 16, 4), Le(central, offset, 4);
    central += nombre;
  }
  const uint32_t inicio = uint32_t(zip.size());
  zip += central;
  Le(zip, 0x06054b50u, 4);
  Le(zip, 0, 2), Le(zip, 0, 2);
  Le(zip, uint32_t(entradas.size()), 2), Le(zip, uint32_t(entradas.size()), 2);
  Le(zip, uint32_t(central.size()), 4), Le(zip, inicio, 4), Le(zip, 0, 2);
  return zip;
}

struct Entrada {
  std::string nombre;
  int metodo;
};

// The archive's entries and comment, read with libzip.
struct Contenido {
  std::vector<Entrada> entradas;
  std::string comentario;
};

Contenido LeerArchivo(const fs::path &p) {
  Contenido c;
  int err = 0;
  zip_t *za = zip_open(p.c_str(), ZIP_RDONLY, &err);
  if (!za) return c;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    c.entradas.push_back({st.name, int(st.comp_method)});
  }
  int len = 0;
  if (const char *t = zip_get_archive_comment(za, &len, 0)) c.comentario.assign(t, size_t(len));
  zip_discard(za);
  return c;
}

std::vector<std::string> Nombres(const Contenido &c) {
  std::vector<std::string> v;
  for (const auto &e : c.entradas) v.push_back(e.nombre);
  return v;
}

// An event bound to a std::function, so each test says what its event does.
struct Evento {
  std::function<void(void *handle, const RespaldoArchivo &)> fn;
  std::vector<std::string> nombres;
  static void Llamar(void *ctx, void *handle, const RespaldoArchivo *a) {
    auto *e = static_cast<Evento *>(ctx);
    e->nombres.emplace_back(a->nombre);
    if (e->fn) e->fn(handle, *a);
  }
  RespaldoEvento c() { return {&Evento::Llamar, this}; }
};

const RespaldoEvento kSinEvento{nullptr, nullptr};

class RespaldoTest : public ::testing::Test {
 protected:
  fs::path raiz, datos, archivo, destino;
  void SetUp() override {
    char plantilla[] = "/tmp/respaldo-prueba-XXXXXX";
    raiz = mkdtemp(plantilla);
    datos = raiz / "datos";
    destino = raiz / "base" / "destino";
    archivo = raiz / "copia.zip";
    fs::create_directories(datos);
    fs::create_directories(destino);
  }
  void TearDown() override { fs::remove_all(raiz); }

  int32_t Respaldar(const std::vector<std::string> &archivos, RespaldoEvento ev = kSinEvento, uint8_t multi = 0) {
    Respaldo *h = AbrirRespaldo(archivo.c_str(), multi, 0, 0);
    for (const auto &a : archivos) AgregarArchivosARespaldo(h, a.c_str());
    return HacerRespaldo(h, 1, ev);
  }
  int32_t Recuperar(RespaldoEvento ev = kSinEvento) {
    Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
    return RecuperarRespaldo(h, destino.c_str(), 1, ev);
  }
  std::vector<std::string> TemporalesEn(const fs::path &dir) {
    std::vector<std::string> v;
    for (const auto &e : fs::directory_iterator(dir))
      if (e.path().filename().string().find("copia.zip.") == 0 || e.path().filename().string().find(".respaldo-") == 0)
        v.push_back(e.path().filename().string());
    return v;
  }
};

// ---- restore never writes outside the target ----------------------------------------------

TEST_F(RespaldoTest, CraftedNamesRestoreInsideTheTargetOrAreRefused) {
  const fs::path afuera = raiz / "afuera" / "x";
  const bool tmpxExistia = fs::exists("/tmp/x");
  const auto tmpxAntes = tmpxExistia ? Leer("/tmp/x") : std::string();
  Escribir(archivo, ArchivoArtesanal({{"../x", "sube"},
                                      {"/tmp/x", "absoluto"},
                                      {afuera.string(), "absoluto propio"},
                                      {"", "vacio"},
                                      {"..", "punto punto"},
                                      {".", "punto"},
                                      {"a/../../y", "y"},
                                      {"C:\\w", "unidad"},
                                      {"\\v", "barra invertida"},
                                      {"sub/", ""},
                                      {"ok.db", "bien"}}));
  EXPECT_EQ(Recuperar(), RESPALDO_NOMBRE_RECHAZADO);

  EXPECT_EQ(Leer(destino / "x"), "sube");
  EXPECT_EQ(Leer(destino / "y"), "y");
  EXPECT_EQ(Leer(destino / "ok.db"), "bien");
  std::vector<std::string> enDestino;
  for (const auto &e : fs::directory_iterator(destino)) enDestino.push_back(e.path().filename().string());
  std::sort(enDestino.begin(), enDestino.end());
  EXPECT_EQ(enDestino, (std::vector<std::string>{"ok.db", "x", "y"}));
  // Nothing beside or above the target.
  std::vector<std::string> enBase;
  for (const auto &e : fs::directory_iterator(raiz / "base")) enBase.push_back(e.path().filename().string());
  EXPECT_EQ(enBase, std::vector<std::string>{"destino"});
  EXPECT_FALSE(fs::exists(raiz / "x"));
  EXPECT_FALSE(fs::exists(afuera));
  EXPECT_EQ(fs::exists("/tmp/x"), tmpxExistia);
  if (tmpxExistia) {
    EXPECT_EQ(Leer("/tmp/x"), tmpxAntes);
  }
}

TEST_F(RespaldoTest, ALinkPlantedUnderTheTargetNameIsReplacedNotWrittenThrough) {
  const fs::path afuera = raiz / "afuera.txt";
  Escribir(afuera, "no tocar");
  fs::create_symlink(afuera, destino / "x");
  Escribir(archivo, ArchivoArtesanal({{"x", "nuevo"}}));
  EXPECT_EQ(Recuperar(), RESPALDO_OK);
  EXPECT_FALSE(fs::is_symlink(destino / "x"));
  EXPECT_EQ(Leer(destino / "x"), "nuevo");
  EXPECT_EQ(Leer(afuera), "no tocar");
}

// ---- failures keep the previous archive ----------------------------------------------------

TEST_F(RespaldoTest, AnEventThatThrowsStopsTheBackupAndKeepsThePreviousArchive) {
  Escribir(datos / "a.db", "uno");
  Escribir(datos / "b.db", "dos");
  ASSERT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  const std::string antes = Leer(archivo);

  Evento lanza;
  lanza.fn = [&](void *, const RespaldoArchivo &a) {
    if (std::string(a.nombre) == "b.db") throw std::runtime_error("el llamador se queja");
  };
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  AgregarArchivosARespaldo(h, (datos / "*.db").c_str());
  EXPECT_EQ(HacerRespaldo(h, 1, lanza.c()), RESPALDO_INTERRUMPIDO);
  EXPECT_EQ(Leer(archivo), antes);
  EXPECT_TRUE(TemporalesEn(raiz).empty());
  // Freed as asked although the operation failed.
  EXPECT_EQ(HacerRespaldo(h, 0, kSinEvento), RESPALDO_NIL);
}

TEST_F(RespaldoTest, AFileThatIsNotAnArchiveIsNeverOverwritten) {
  Escribir(archivo, "contabilidad importante, no es un zip");
  Escribir(datos / "a.db", "uno");
  EXPECT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_NO_ES_ZIP);
  EXPECT_EQ(Leer(archivo), "contabilidad importante, no es un zip");
}

TEST_F(RespaldoTest, EventsThatThrowWhileListingOrRestoringComeBackAsACode) {
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}, {"b.db", "dos"}}));
  Evento lanza;
  lanza.fn = [](void *, const RespaldoArchivo &) { throw 42; };
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(ListarContenidoRespaldo(h, "", 0, lanza.c()), RESPALDO_INTERRUMPIDO);
  EXPECT_EQ(RecuperarRespaldo(h, destino.c_str(), 0, lanza.c()), RESPALDO_INTERRUMPIDO);
  EXPECT_FALSE(fs::exists(destino / "a.db"));
  EXPECT_TRUE(TemporalesEn(destino).empty());
  // The handle survives a failed operation that was not told to free it.
  EXPECT_EQ(RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  EXPECT_EQ(Leer(destino / "b.db"), "dos");
}

// ---- handles -------------------------------------------------------------------------------

TEST_F(RespaldoTest, ClosingFromInsideAnEventFreesTheHandleWhenTheOperationEnds) {
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}, {"b.db", "dos"}}));
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  Evento ev;
  std::vector<int32_t> anidados;
  ev.fn = [&](void *handle, const RespaldoArchivo &) {
    auto *r = static_cast<Respaldo *>(handle);
    anidados.push_back(ListarContenidoRespaldo(r, "", 0, kSinEvento));
    CerrarRespaldo(r);
  };
  EXPECT_EQ(ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "b.db"}));
  EXPECT_EQ(anidados, (std::vector<int32_t>{RESPALDO_OCUPADO, RESPALDO_OCUPADO}));
  EXPECT_EQ(ListarContenidoRespaldo(h, "", 0, kSinEvento), RESPALDO_NIL);
  EXPECT_EQ(RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_NIL_RECUPERAR);
  CerrarRespaldo(h);
}

// ---- the file list -------------------------------------------------------------------------

TEST_F(RespaldoTest, TheFileListServesOneOperationAndAnEmptyNameEmptiesIt) {
  for (const char *n : {"a.db", "b.db", "c.txt", ".oculto.db"}) Escribir(datos / n, n);
  fs::create_directories(datos / "sub");
  Escribir(datos / "sub" / "d.db", "d");

  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  AgregarArchivosARespaldo(h, (datos / "c.txt").c_str());
  AgregarArchivosARespaldo(h, "");
  AgregarArchivosARespaldo(h, (datos / "*.db").c_str());
  AgregarArchivosARespaldo(h, (datos / "*.db").c_str());  // twice: one entry each
  EXPECT_EQ(HacerRespaldo(h, 0, kSinEvento), RESPALDO_OK);
  // No folders, no sub-folder, no hidden file, nothing named before the empty name.
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), (std::vector<std::string>{"a.db", "b.db"}));

  // The backup emptied the list: listing with an empty name selects every entry.
  Evento ev;
  EXPECT_EQ(ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "b.db"}));
  ev.nombres.clear();
  EXPECT_EQ(ListarContenidoRespaldo(h, "b*", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, std::vector<std::string>{"b.db"});
  EXPECT_EQ(ListarContenidoRespaldo(h, "z*", 0, ev.c()), RESPALDO_NADA_QUE_HACER);

  // A restore takes its names from the list too.
  AgregarArchivosARespaldo(h, "a.db");
  EXPECT_EQ(RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  EXPECT_TRUE(fs::exists(destino / "a.db"));
  EXPECT_FALSE(fs::exists(destino / "b.db"));
}

TEST_F(RespaldoTest, ABackupUpdatesTheArchiveAndSaysWhatItCouldNotFind) {
  Escribir(datos / "a.db", "uno");
  Escribir(datos / "b.db", "dos");
  ASSERT_EQ(Respaldar({(datos / "a.db").string(), (datos / "b.db").string()}), RESPALDO_OK);
  Escribir(datos / "a.db", "uno cambiado");
  Escribir(datos / "c.db", "tres");
  Evento ev;
  EXPECT_EQ(Respaldar({(datos / "a.db").string(), (datos / "c.db").string(), (datos / "falta.db").string()}, ev.c()),
            RESPALDO_ARCHIVOS_OMITIDOS);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "c.db"}));
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), (std::vector<std::string>{"a.db", "b.db", "c.db"}));
  EXPECT_EQ(Recuperar(), RESPALDO_OK);
  EXPECT_EQ(Leer(destino / "a.db"), "uno cambiado");
  EXPECT_EQ(Leer(destino / "b.db"), "dos");

  // Nothing to back up: the archive is left as it was.
  const std::string antes = Leer(archivo);
  EXPECT_EQ(Respaldar({(datos / "*.nada").string()}), RESPALDO_NADA_QUE_HACER);
  EXPECT_EQ(Leer(archivo), antes);
}

TEST_F(RespaldoTest, AMaskOverTheArchivesOwnFolderLeavesTheArchiveOut) {
  archivo = datos / "copia.zip";
  Escribir(datos / "a.db", "uno");
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), std::vector<std::string>{"a.db"});
}

// ---- settings the archives depend on -------------------------------------------------------

TEST_F(RespaldoTest, ArchivedExtensionsAreStoredAndTheRestDeflated) {
  const std::string texto(20000, 'a');
  for (const char *n : {"a.db", "b.ZIP", "c.arj", "d.Lzh", "e.zoo", "f.arc", "g.zipx"}) Escribir(datos / n, texto);
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  for (const auto &e : LeerArchivo(archivo).entradas) {
    const bool guardado = e.nombre != "a.db" && e.nombre != "g.zipx";
    EXPECT_EQ(e.metodo, guardado ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << e.nombre;
  }
}

TEST_F(RespaldoTest, TheCommentGoesOnlyOnArchivesOutsideMultiDiskMode) {
  Escribir(datos / "a.db", "uno");
  struct Caso {
    uint8_t multidisco, limpiar;
    const char *comentario;
  };
  for (const Caso &c : {Caso{0, 1, "Sistema de Respaldo Tarsel."}, Caso{1, 1, ""}, Caso{1, 0, ""}}) {
    fs::remove(archivo);
    Respaldo *h = AbrirRespaldo(archivo.c_str(), c.multidisco, c.limpiar, 0);
    AgregarArchivosARespaldo(h, (datos / "a.db").c_str());
    EXPECT_EQ(HacerRespaldo(h, 1, kSinEvento), RESPALDO_OK);
    EXPECT_EQ(LeerArchivo(archivo).comentario, c.comentario) << int(c.multidisco);
    EXPECT_TRUE(fs::exists(datos / "a.db"));  // clearing disks erases nothing here
  }
  // Opening an existing archive puts the comment on it at once, also only to restore it.
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}));
  CerrarRespaldo(AbrirRespaldo(archivo.c_str(), 1, 0, 0));
  EXPECT_EQ(LeerArchivo(archivo).comentario, "");
  CerrarRespaldo(AbrirRespaldo(archivo.c_str(), 0, 0, 0));
  EXPECT_EQ(LeerArchivo(archivo).comentario, "Sistema de Respaldo Tarsel.");
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), std::vector<std::string>{"a.db"});
}

TEST_F(RespaldoTest, ARestoredFileKeepsItsDateAndTheEventSeesTheEntry) {
  Escribir(datos / "a.db", std::string(5000, 'z'));
  const auto fecha = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(datos / "a.db", fecha);
  ASSERT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  std::vector<RespaldoArchivo> vistos;
  Evento ev;
  ev.fn = [&](void *, const RespaldoArchivo &a) { vistos.push_back(a); };
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  ASSERT_EQ(ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].tamano, 5000u);
  EXPECT_GT(vistos[0].tamanoComprimido, 0u);
  EXPECT_LT(vistos[0].tamanoComprimido, 5000u);
  struct stat st {};
  stat((datos / "a.db").c_str(), &st);
  EXPECT_EQ(vistos[0].atributos >> 16, uint32_t(st.st_mode));
  // ZIP times have two-second steps.
  EXPECT_NEAR(double(vistos[0].fechaHora), double(st.st_mtime), 2.0);
  ASSERT_EQ(RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  struct stat rt {};
  stat((destino / "a.db").c_str(), &rt);
  EXPECT_NEAR(double(rt.st_mtime), double(st.st_mtime), 2.0);
}

TEST_F(RespaldoTest, AMissingArchiveOrTargetThatCannotBeMadeAnswersACode) {
  EXPECT_EQ(Recuperar(), RESPALDO_ARCHIVO_NO_EXISTE);
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}));
  Escribir(raiz / "archivo-comun", "");
  Respaldo *h = AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(RecuperarRespaldo(h, (raiz / "archivo-comun" / "dentro").c_str(), 1, kSinEvento),
            RESPALDO_ERROR_ESCRITURA);
}

}  // namespace
