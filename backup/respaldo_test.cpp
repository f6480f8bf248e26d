// The backup library's rules through its C interface, loaded by path as an outside caller
// loads it: crafted archives against the restore's name rules, failures that must leave the
// previous archive alone, events that throw or call back into the library, handles, links,
// leftovers of a killed backup, and the settings the archives depend on.
#include "respaldo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The six exports, looked up once in the library loaded with dlopen.
namespace dl {

// dlsym hands back an untyped address, so nothing checks these signatures against the extern "C"
// definitions. A change to an export's parameters has to be repeated here by hand, or the calls
// pass wrong arguments without a compile error.
struct Exportaciones {
  Respaldo *(*abrir)(const char *, uint8_t, uint8_t, uint64_t);
  void (*agregar)(Respaldo *, const char *);
  int32_t (*hacer)(Respaldo *, uint8_t, RespaldoEvento);
  int32_t (*listar)(Respaldo *, const char *, uint8_t, RespaldoEvento);
  int32_t (*recuperar)(Respaldo *, const char *, uint8_t, RespaldoEvento);
  void (*cerrar)(Respaldo *);
};

// T is deduced from the destination field, so the cast takes its type from the table and cannot
// differ from the pointer it fills. A missing symbol throws at once instead of leaving a null
// pointer to be called later.
template <typename T>
void Buscar(void *lib, const char *nombre, T &destino) {
  void *p = dlsym(lib, nombre);
  if (!p) throw std::runtime_error(std::string("no export ") + nombre);
  destino = reinterpret_cast<T>(p);
}

// The table is built on the first call and kept; if a lookup throws, the static stays
// uninitialised and the next call tries again. The library is not closed, so its registry of
// handles lives on from one test to the next.
const Exportaciones &Biblioteca() {
  static const Exportaciones e = [] {
    // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a test, and
    // RTLD_LOCAL keeps the library's symbols out of the lookup of libraries loaded later.
    void *lib = dlopen(RESPALDO_BIBLIOTECA, RTLD_NOW | RTLD_LOCAL);
    if (!lib) throw std::runtime_error(dlerror());
    Exportaciones x{};
    Buscar(lib, "AbrirRespaldo", x.abrir);
    Buscar(lib, "AgregarArchivosARespaldo", x.agregar);
    Buscar(lib, "HacerRespaldo", x.hacer);
    Buscar(lib, "ListarContenidoRespaldo", x.listar);
    Buscar(lib, "RecuperarRespaldo", x.recuperar);
    Buscar(lib, "CerrarRespaldo", x.cerrar);
    return x;
  }();
  return e;
}

// The wrappers carry the exports' own names, so the tests write dl:: to go through the looked-up
// pointers and not through a directly linked function.
Respaldo *AbrirRespaldo(const char *archivo, uint8_t multidisco, uint8_t limpiar, uint64_t ignorado) {
  return Biblioteca().abrir(archivo, multidisco, limpiar, ignorado);
}
void AgregarArchivosARespaldo(Respaldo *h, const char *nombre) { Biblioteca().agregar(h, nombre); }
int32_t HacerRespaldo(Respaldo *h, uint8_t liberar, RespaldoEvento e) { return Biblioteca().hacer(h, liberar, e); }
int32_t ListarContenidoRespaldo(Respaldo *h, const char *nombre, uint8_t multidisco, RespaldoEvento e) {
  return Biblioteca().listar(h, nombre, multidisco, e);
}
int32_t RecuperarRespaldo(Respaldo *h, const char *dir, uint8_t liberar, RespaldoEvento e) {
  return Biblioteca().recuperar(h, dir, liberar, e);
}
void CerrarRespaldo(Respaldo *h) { Biblioteca().cerrar(h); }

}  // namespace dl

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests for
// which the difference matters check existence as well.
std::string Leer(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Truncates a file already there, keeping its inode and permissions. The stream is closed on
// return, so the library sees all the bytes; the folder must exist, since a failed open is not
// reported.
void Escribir(const fs::path &p, const std::string &texto) {
  std::ofstream f(p, std::ios::binary);
  f << texto;
}

// The bitwise, reflected CRC-32 that ZIP uses. An entry with a wrong sum could be refused for that
// alone, hiding the rule under test. "123456789" gives 0xCBF43926, and empty data gives 0.
uint32_t Crc32(const std::string &d) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : d) {
    c ^= b;
    // 0 minus the low bit is all ones when the bit is set and zero otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Appends the low bytes of v, lowest first, as ZIP fields require: 0x04034b50 in four bytes
// becomes 50 4B 03 04. Higher bytes are dropped silently, so 70000 in two bytes would be written
// as 4464.
void Le(std::string &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The field order matters: the tests fill it by position and ArchivoArtesanal unpacks it by
// position. The mode may be left out, which makes an ordinary file; 0120777 makes a symbolic link
// and 0 an entry with no mode at all.
struct EntradaArtesanal {
  std::string nombre, datos;
  uint32_t modo = 0100644;  // Unix type and permission bits
};

// A stored (uncompressed) ZIP archive written by hand, so that entry names and types no sound
// writer would produce can be put in.
std::string ArchivoArtesanal(const std::vector<EntradaArtesanal> &entradas, const std::string &comentario = {}) {
  // The central directory grows beside the local entries because each of its records needs the
  // offset of the matching local header. It can be appended only after the last entry's data.
  std::string zip, central;
  for (const auto &[nombre, datos, modo] : entradas) {
    // The offset is taken before the header is appended. With a 30-byte header, an entry "x"
    // holding "nuevo" takes 36 bytes, so the first entry is at 0 and whatever follows it at 36.
    const uint32_t offset = uint32_t(zip.size()), crc = Crc32(datos), n = uint32_t(datos.size());
    Le(zip, 0x04034b50u, 4);
    // Version needed, flags, method, time and date. Zero flags mean that sizes and CRC stand in
    // this header, and method 0 means stored. The date 0x21 is 1 January 1980, since a zero month
    // or day would not be a valid date.
    Le(zip, 20, 2), Le(zip, 0, 2), Le(zip, 0, 2), Le(zip, 0, 2), Le(zip, 0x21, 2);
    // Compressed and uncompressed size are the same number because the data is stored.
    Le(zip, crc, 4), Le(zip, n, 4), Le(zip, n, 4);
    Le(zip, uint32_t(nombre.size()), 2), Le(zip, 0, 2);
    zip += nombre + datos;
    Le(central, 0x02014b50u, 4);
    // The high byte 3 says the entry was made on Unix. That tells a reader to take the upper half
    // of the external attributes as a Unix mode; without it the link and permission cases would
    // test nothing.
    Le(central, 0x031E, 2), Le(central, 20, 2), Le(central, 0, 2), Le(central, 0, 2);
    Le(central, 0, 2), Le(central, 0x21, 2);
    Le(central, crc, 4), Le(central, n, 4), Le(central, n, 4);
    Le(central, uint32_t(nombre.size()), 2), Le(central, 0, 2), Le(central, 0, 2);
    // The mode goes in the upper 16 bits of the external attributes: 0100644 is 0x81A4 and is
    // written as 0x81A40000. The local header's offset closes the fixed part of the record.
    Le(central, 0, 2), Le(central, 0, 2), Le(central, modo << 16, 4), Le(central, offset, 4);
    central += nombre;
  }
  // Taken before the directory is appended, since the end record must say where the directory
  // starts.
  const uint32_t inicio = uint32_t(zip.size());
  zip += central;
  // The end record. With no entries and no comment it is the whole archive, 22 bytes, which is how
  // the empty-archive test gets a valid ZIP that holds nothing.
  Le(zip, 0x06054b50u, 4);
  Le(zip, 0, 2), Le(zip, 0, 2);
  Le(zip, uint32_t(entradas.size()), 2), Le(zip, uint32_t(entradas.size()), 2);
  Le(zip, uint32_t(central.size()), 4), Le(zip, inicio, 4), Le(zip, uint32_t(comentario.size()), 2);
  return zip + comentario;
}

// The method is libzip's number for how the entry is compressed, to be compared with ZIP_CM_STORE
// or ZIP_CM_DEFLATE.
struct Entrada {
  std::string nombre;
  int metodo;
};

// The archive's entries and comment, read with libzip.
struct Contenido {
  std::vector<Entrada> entradas;
  std::string comentario;
};

// Reads the archive with libzip directly, so a backup is judged by another reader than the exports
// under test. An archive that cannot be opened comes back with no entries and no comment, so a
// missing file looks like an empty archive here.
Contenido LeerArchivo(const fs::path &p) {
  Contenido c;
  int err = 0;
  zip_t *za = zip_open(p.c_str(), ZIP_RDONLY, &err);
  if (!za) return c;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, zip_uint64_t(i), 0, &st);
    // The name belongs to the open archive, so it is copied into a string before the archive is
    // discarded.
    c.entradas.push_back({st.name, int(st.comp_method)});
  }
  int len = 0;
  // The comment is taken by its length, not up to a terminator. An archive without one gives null
  // and leaves the string empty, which the multi-disk cases compare with "".
  if (const char *t = zip_get_archive_comment(za, &len, 0)) c.comentario.assign(t, size_t(len));
  // Discarding closes the archive without writing, so looking at it cannot change what a later
  // check compares.
  zip_discard(za);
  return c;
}

// Keeps the archive's order and does not sort, so comparisons also show where an updated or a new
// entry was placed.
std::vector<std::string> Nombres(const Contenido &c) {
  std::vector<std::string> v;
  for (const auto &e : c.entradas) v.push_back(e.nombre);
  return v;
}

// An event bound to a std::function, so each test says what its event does.
struct Evento {
  // May be left empty: the event then only records names.
  std::function<void(void *handle, const RespaldoArchivo &)> fn;
  std::vector<std::string> nombres;
  // Static because the C interface takes a plain function pointer; the object comes back through
  // the context. The name is recorded before fn runs, so it is kept even when fn throws, and the
  // exception passes from here straight into the library.
  static void Llamar(void *ctx, void *handle, const RespaldoArchivo *a) {
    auto *e = static_cast<Evento *>(ctx);
    e->nombres.emplace_back(a->nombre);
    if (e->fn) e->fn(handle, *a);
  }
  // Hands out the address of this object, so it has to stay alive and in place until the operation
  // returns.
  RespaldoEvento c() { return {&Evento::Llamar, this}; }
};

// With a null function the library builds no wrapper and gives its component an empty function.
const RespaldoEvento kSinEvento{nullptr, nullptr};

// Each test gets its own tree under /tmp: the data to back up, a target folder and the path of an
// archive not made yet. The target sits one level down in "base", so that a file climbing out of
// it can be noticed in a folder that should hold nothing else.
class RespaldoTest : public ::testing::Test {
 protected:
  fs::path raiz, datos, archivo, destino;
  void SetUp() override {
    // mkdtemp writes the final letters into this buffer, so it must be an array and not a pointer
    // to a literal.
    char plantilla[] = "/tmp/respaldo-prueba-XXXXXX";
    raiz = mkdtemp(plantilla);
    datos = raiz / "datos";
    destino = raiz / "base" / "destino";
    archivo = raiz / "copia.zip";
    fs::create_directories(datos);
    fs::create_directories(destino);
  }
  // Links are removed as links, so what a test pointed them at is not deleted through them.
  void TearDown() override { fs::remove_all(raiz); }

  // The handle is not closed here: the 1 makes the operation free it whatever code it answers. If
  // opening fails, the null handle is ignored when names are added and the backup answers
  // RESPALDO_NIL.
  int32_t Respaldar(const std::vector<std::string> &archivos, RespaldoEvento ev = kSinEvento, uint8_t multi = 0) {
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), multi, 0, 0);
    for (const auto &a : archivos) dl::AgregarArchivosARespaldo(h, a.c_str());
    return dl::HacerRespaldo(h, 1, ev);
  }
  // Adds no names, so the whole archive is restored. Opening comes first and can already put the
  // comment on an archive that lacks it.
  int32_t Recuperar(RespaldoEvento ev = kSinEvento) {
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
    return dl::RecuperarRespaldo(h, destino.c_str(), 1, ev);
  }
  // Temporaries of this library, and those of a writer that names them after the archive.
  std::vector<std::string> TemporalesEn(const fs::path &dir) {
    // "copia.zip" does not count, as nothing follows its extension, while "copia.zip.Ab12" does.
    // The second pattern must stand at the start of the name.
    std::vector<std::string> v;
    for (const auto &n : Listado(dir))
      if (n.find(".zip.") != std::string::npos || n.find(".respaldo-") == 0) v.push_back(n);
    return v;
  }
  // Sorted because a folder is read in no fixed order. Hidden names are included, which is what
  // lets leftover temporaries show up.
  static std::vector<std::string> Listado(const fs::path &dir) {
    std::vector<std::string> v;
    for (const auto &e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
};

// lstat looks at the name itself, so a link is not judged by the file it leads to. A missing file
// reads as 0.
mode_t Permisos(const fs::path &p) {
  struct stat st {};
  lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

// ---- restore never writes outside the target ----------------------------------------------

TEST_F(RespaldoTest, CraftedNamesRestoreInsideTheTargetOrAreRefused) {
  // An absolute path that the test owns, in a folder that does not exist. /tmp/x may be somebody's
  // real file, so its state is noted first and compared at the end instead of being assumed
  // absent.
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
  // The code reports that names were refused although the acceptable entries were restored: one
  // bad name does not stop the rest.
  EXPECT_EQ(Recuperar(), RESPALDO_NOMBRE_RECHAZADO);

  // Three entries end in "x". The text of "../x" shows that it was restored under its last part,
  // and that neither of the absolute paths after it was put in its place.
  EXPECT_EQ(Leer(destino / "x"), "sube");
  EXPECT_EQ(Leer(destino / "y"), "y");
  EXPECT_EQ(Leer(destino / "ok.db"), "bien");
  std::vector<std::string> enDestino;
  for (const auto &e : fs::directory_iterator(destino)) enDestino.push_back(e.path().filename().string());
  std::sort(enDestino.begin(), enDestino.end());
  // The exact list also shows that the folder entry "sub/" made no folder and that the drive and
  // backslash names left nothing behind.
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
  // The link is there before the restore, so simply opening "x" for writing would change the file
  // outside. The target must end up with a file of its own.
  fs::create_symlink(afuera, destino / "x");
  Escribir(archivo, ArchivoArtesanal({{"x", "nuevo"}}));
  EXPECT_EQ(Recuperar(), RESPALDO_OK);
  EXPECT_FALSE(fs::is_symlink(destino / "x"));
  EXPECT_EQ(Leer(destino / "x"), "nuevo");
  EXPECT_EQ(Leer(afuera), "no tocar");
}

TEST_F(RespaldoTest, EntriesRestoreAsPlainFilesWithTheirBitsLessTheUmaskNeverWritableByOthers) {
  // The link entry's data is its target path. Restored as a plain file, that text becomes the
  // file's content.
  Escribir(archivo, ArchivoArtesanal({{"enlace", "/etc/passwd", 0120777},
                                      {"abierto.db", "abierto", 0100666},
                                      {"propio.db", "propio", 0100600},
                                      {"sin-modo.db", "sin modo", 0}}));
  struct Caso {
    mode_t mascara, enlace, abierto, propio, sinModo;
  };
  // The bits lose the umask and also the write bit for others. With mask 022, 0777 becomes 0755
  // and 0666 becomes 0644; with mask 0 they become 0775 and 0664. An entry with no mode gets 0644
  // less the mask, so 0600 under 077.
  for (const Caso &c : {Caso{022, 0755, 0644, 0600, 0644}, Caso{0, 0775, 0664, 0600, 0644},
                        Caso{077, 0700, 0600, 0600, 0600}}) {
    SCOPED_TRACE(c.mascara);
    // Every round starts without the target, so the files are created under the current mask and
    // the restore has to make the folder too.
    fs::remove_all(destino);
    // The umask belongs to the whole process. It is put back before the first assertion, because a
    // failed ASSERT leaves the test at once and would pass the changed mask on to later tests.
    const mode_t previa = umask(c.mascara);
    const int32_t r = Recuperar();
    umask(previa);
    ASSERT_EQ(r, RESPALDO_OK);
    EXPECT_FALSE(fs::is_symlink(destino / "enlace"));
    EXPECT_TRUE(fs::is_regular_file(destino / "enlace"));
    EXPECT_EQ(Leer(destino / "enlace"), "/etc/passwd");
    EXPECT_EQ(Permisos(destino / "enlace"), c.enlace);
    EXPECT_EQ(Permisos(destino / "abierto.db"), c.abierto);
    EXPECT_EQ(Permisos(destino / "propio.db"), c.propio);
    EXPECT_EQ(Permisos(destino / "sin-modo.db"), c.sinModo);
  }
}

TEST_F(RespaldoTest, ListingOrRestoringNeverWritesTheArchive) {
  // With its comment already: opening the handle has nothing to put on it.
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}, "Sistema de Respaldo Tarsel."));
  // An old date makes a rewrite visible, since a file written during the test would carry the
  // present time.
  fs::last_write_time(archivo, fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
  const bool root = geteuid() == 0;
  if (root) {
    // Only root may give a file away. With a foreign owner, a copy put in the archive's place
    // would show in the owner and group.
    ASSERT_EQ(chown(archivo.c_str(), 4242, 4242), 0);
  }
  const std::string bytes = Leer(archivo);
  struct stat antes {}, despues {};
  stat(archivo.c_str(), &antes);

  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, kSinEvento), RESPALDO_OK);
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  EXPECT_EQ(Leer(destino / "a.db"), "uno");

  stat(archivo.c_str(), &despues);
  EXPECT_EQ(Leer(archivo), bytes);
  // The inode reveals a replacement by renaming even when the new file has the same bytes and
  // date.
  EXPECT_EQ(despues.st_ino, antes.st_ino);
  EXPECT_EQ(despues.st_mtime, antes.st_mtime);
  EXPECT_EQ(despues.st_uid, antes.st_uid);
  EXPECT_EQ(despues.st_gid, antes.st_gid);
  EXPECT_TRUE(TemporalesEn(raiz).empty());
}

TEST_F(RespaldoTest, AnEmptyArchiveIsKeptByOpeningListingAndRestoringAndFilledByABackup) {
  Escribir(archivo, ArchivoArtesanal({}));
  const std::string vacio = Leer(archivo);
  // Opening normally puts the comment on an existing archive; one without entries is left byte for
  // byte as it was.
  dl::CerrarRespaldo(dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0));
  ASSERT_TRUE(fs::exists(archivo));
  EXPECT_EQ(Leer(archivo), vacio);

  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, kSinEvento), RESPALDO_NADA_QUE_HACER);
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_NADA_QUE_HACER);
  EXPECT_EQ(Leer(archivo), vacio);

  Escribir(datos / "a.db", "uno");
  EXPECT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  const Contenido c = LeerArchivo(archivo);
  EXPECT_EQ(Nombres(c), std::vector<std::string>{"a.db"});
  // The comment that opening did not add arrives with the backup that gives the archive its first
  // entry.
  EXPECT_EQ(c.comentario, "Sistema de Respaldo Tarsel.");
}

// ---- failures keep the previous archive ----------------------------------------------------

TEST_F(RespaldoTest, AnEventThatThrowsStopsTheBackupAndKeepsThePreviousArchive) {
  Escribir(datos / "a.db", "uno");
  Escribir(datos / "b.db", "dos");
  ASSERT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  const std::string antes = Leer(archivo);

  Evento lanza;
  // The mask takes a.db, which is in the archive already, and b.db, which is new. The library
  // gives adding and updating the same event, so the throw interrupts a backup that has both kinds
  // of work.
  lanza.fn = [&](void *, const RespaldoArchivo &a) {
    if (std::string(a.nombre) == "b.db") throw std::runtime_error("el llamador se queja");
  };
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  dl::AgregarArchivosARespaldo(h, (datos / "*.db").c_str());
  EXPECT_EQ(dl::HacerRespaldo(h, 1, lanza.c()), RESPALDO_INTERRUMPIDO);
  EXPECT_EQ(Leer(archivo), antes);
  EXPECT_TRUE(TemporalesEn(raiz).empty());
  // Freed as asked although the operation failed.
  EXPECT_EQ(dl::HacerRespaldo(h, 0, kSinEvento), RESPALDO_NIL);
}

TEST_F(RespaldoTest, AFileThatIsNotAnArchiveIsNeverOverwritten) {
  Escribir(datos / "a.db", "uno");
  // A file of zero bytes is refused as well. It is not the same as the 22-byte archive without
  // entries, which a backup does fill.
  for (const std::string contenido : {"contabilidad importante, no es un zip", ""}) {
    Escribir(archivo, contenido);
    EXPECT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_NO_ES_ZIP);
    EXPECT_EQ(Leer(archivo), contenido);
  }
}

TEST_F(RespaldoTest, EventsThatThrowWhileListingOrRestoringComeBackAsACode) {
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}, {"b.db", "dos"}}));
  Evento lanza;
  // Throws an int on purpose: a handler for std::exception alone would let it through the C
  // interface.
  lanza.fn = [](void *, const RespaldoArchivo &) { throw 42; };
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, lanza.c()), RESPALDO_INTERRUMPIDO);
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 0, lanza.c()), RESPALDO_INTERRUMPIDO);
  // Stopping in the event must leave neither the finished file nor a temporary in the target.
  EXPECT_FALSE(fs::exists(destino / "a.db"));
  EXPECT_TRUE(TemporalesEn(destino).empty());
  // The handle survives a failed operation that was not told to free it.
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  EXPECT_EQ(Leer(destino / "b.db"), "dos");
}

// ---- handles -------------------------------------------------------------------------------

TEST_F(RespaldoTest, ClosingFromInsideAnEventFreesTheHandleWhenTheOperationEnds) {
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}, {"b.db", "dos"}}));
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  Evento ev;
  std::vector<int32_t> anidados;
  // The nested call can answer because the registry's lock is held only while the handle is marked
  // busy, not during the operation. Closing a busy handle just sets its flag, so the second
  // entry's event still finds it alive and gets RESPALDO_OCUPADO again.
  ev.fn = [&](void *handle, const RespaldoArchivo &) {
    auto *r = static_cast<Respaldo *>(handle);
    anidados.push_back(dl::ListarContenidoRespaldo(r, "", 0, kSinEvento));
    dl::CerrarRespaldo(r);
  };
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "b.db"}));
  EXPECT_EQ(anidados, (std::vector<int32_t>{RESPALDO_OCUPADO, RESPALDO_OCUPADO}));
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, kSinEvento), RESPALDO_NIL);
  // A dead handle has a different code for restoring than for the other operations.
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_NIL_RECUPERAR);
  dl::CerrarRespaldo(h);
}

TEST_F(RespaldoTest, AFreedHandlePassedAgainNamesNothingAlsoWhenANewerOneIsOpen) {
  Escribir(datos / "a.db", "uno");
  // Alternates the two ways of freeing. Handles are numbers from a counter that only goes up, so
  // the old one cannot match the new one even if the memory is used again.
  for (const bool porOperacion : {false, true, false, true}) {
    SCOPED_TRACE(porOperacion);
    fs::remove(archivo);
    Respaldo *viejo = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
    // With an empty list the backup has nothing to do, yet it still frees the handle as asked.
    if (porOperacion)
      EXPECT_EQ(dl::HacerRespaldo(viejo, 1, kSinEvento), RESPALDO_NADA_QUE_HACER);
    else
      dl::CerrarRespaldo(viejo);
    Respaldo *nuevo = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);

    // The file does not exist. Had the name reached the newer handle's list, its backup below
    // would answer RESPALDO_ARCHIVOS_OMITIDOS instead of RESPALDO_OK.
    dl::AgregarArchivosARespaldo(viejo, (datos / "falta.db").c_str());
    EXPECT_EQ(dl::HacerRespaldo(viejo, 0, kSinEvento), RESPALDO_NIL);
    EXPECT_EQ(dl::ListarContenidoRespaldo(viejo, "", 0, kSinEvento), RESPALDO_NIL);
    EXPECT_EQ(dl::RecuperarRespaldo(viejo, destino.c_str(), 1, kSinEvento), RESPALDO_NIL_RECUPERAR);
    dl::CerrarRespaldo(viejo);

    // The newer handle is untouched: its list, its life.
    dl::AgregarArchivosARespaldo(nuevo, (datos / "a.db").c_str());
    EXPECT_EQ(dl::HacerRespaldo(nuevo, 1, kSinEvento), RESPALDO_OK);
    EXPECT_EQ(Nombres(LeerArchivo(archivo)), std::vector<std::string>{"a.db"});
  }
}

TEST_F(RespaldoTest, FreeWhenDoneAskedFromInsideAnEventFreesTheHandleWhenTheOperationEnds) {
  Escribir(datos / "c.db", "tres");
  // Two of these names hide the fixture's helpers of the same name inside this test, so the calls
  // below go to dl:: directly.
  enum Exterior { Listar, Respaldar, Recuperar };
  struct Caso {
    Exterior exterior;
    bool interiorRecupera;  // else the inner call is a backup
  };
  for (const Caso &c : {Caso{Listar, false}, Caso{Listar, true}, Caso{Respaldar, false}, Caso{Respaldar, true},
                        Caso{Recuperar, false}, Caso{Recuperar, true}}) {
    // Gives each combination its own number from 0 to 5; a backup with a restore inside it is 1 *
    // 2 + 1 = 3.
    SCOPED_TRACE(int(c.exterior) * 2 + c.interiorRecupera);
    Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}, {"b.db", "dos"}}));
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
    std::vector<int32_t> interiores;
    Evento ev;
    // The inner call asks to free the handle. It is turned away as busy, but the request is
    // remembered in the flag that the outer operation reads when it ends.
    ev.fn = [&](void *handle, const RespaldoArchivo &) {
      auto *r = static_cast<Respaldo *>(handle);
      interiores.push_back(c.interiorRecupera ? dl::RecuperarRespaldo(r, destino.c_str(), 1, kSinEvento)
                                              : dl::HacerRespaldo(r, 1, kSinEvento));
    };
    int32_t exterior = -2;
    switch (c.exterior) {
      case Listar: exterior = dl::ListarContenidoRespaldo(h, "", 0, ev.c()); break;
      case Respaldar:
        dl::AgregarArchivosARespaldo(h, (datos / "c.db").c_str());
        // The outer call passes 0, so if the handle is gone afterwards, only the refused inner
        // call can have caused it.
        exterior = dl::HacerRespaldo(h, 0, ev.c());
        break;
      case Recuperar: exterior = dl::RecuperarRespaldo(h, destino.c_str(), 0, ev.c()); break;
    }
    EXPECT_EQ(exterior, RESPALDO_OK);
    // Without this the loop below would pass even if the event had never run.
    EXPECT_FALSE(interiores.empty());
    for (const int32_t i : interiores) EXPECT_EQ(i, RESPALDO_OCUPADO);
    // Freed once the operation ended.
    EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, kSinEvento), RESPALDO_NIL);
  }
}

// ---- the archive's name and folder ---------------------------------------------------------

TEST_F(RespaldoTest, AnArchiveNameThatIsALinkStaysALinkAndTheBackupWritesWhereItLeads) {
  const fs::path real = raiz / "real";
  fs::create_directories(real);
  const fs::path objetivo = real / "copia.zip";
  Escribir(objetivo, ArchivoArtesanal({{"viejo.db", "viejo"}}, "Sistema de Respaldo Tarsel."));
  // The permissions, and as root two different ids, are unlike what a new file would get, so
  // losing or swapping any of them shows.
  fs::permissions(objetivo, fs::perms(0640));
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(objetivo.c_str(), 4242, 4243), 0);
  }
  archivo = raiz / "enlace.zip";
  // A relative link is resolved from the folder it lies in, not from the current one.
  fs::create_symlink("real/copia.zip", archivo);
  const std::string antes = Leer(objetivo);

  // Opening and listing through the link leave link and archive (its comment on already) as they were.
  Evento ev;
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  dl::CerrarRespaldo(h);
  EXPECT_EQ(ev.nombres, std::vector<std::string>{"viejo.db"});
  EXPECT_TRUE(fs::is_symlink(archivo));
  EXPECT_EQ(Leer(objetivo), antes);

  // A backup through the link rewrites the archive it leads to, keeping its permissions and owner.
  Escribir(datos / "a.db", "uno");
  EXPECT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  ASSERT_TRUE(fs::is_symlink(archivo));
  EXPECT_EQ(fs::read_symlink(archivo), "real/copia.zip");
  const Contenido c = LeerArchivo(objetivo);
  // The old entry stays first and the new one follows it, so the backup updated the archive behind
  // the link and did not start another.
  EXPECT_EQ(Nombres(c), (std::vector<std::string>{"viejo.db", "a.db"}));
  EXPECT_EQ(c.comentario, "Sistema de Respaldo Tarsel.");
  EXPECT_EQ(Permisos(objetivo), mode_t(0640));
  if (root) {
    struct stat st {};
    stat(objetivo.c_str(), &st);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4243u);
  }
  // Both folders are searched, as a temporary could have been made beside the link or beside the
  // archive.
  EXPECT_TRUE(TemporalesEn(raiz).empty());
  EXPECT_TRUE(TemporalesEn(real).empty());

  // A link to an archive not made yet: the backup makes it where the link leads.
  archivo = raiz / "colgante.zip";
  // This link leads to nothing yet; the backup must create the file there and not put a regular
  // file in the link's place.
  fs::create_symlink(real / "nuevo.zip", archivo);
  EXPECT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  EXPECT_TRUE(fs::is_symlink(archivo));
  EXPECT_EQ(Nombres(LeerArchivo(real / "nuevo.zip")), std::vector<std::string>{"a.db"});
}

TEST_F(RespaldoTest, AKilledBackupLeavesNothingAMaskTakesAndTheNextOpenClearsItsTemporary) {
  archivo = datos / "copia.zip";  // among the data it backs up
  Escribir(datos / "a.db", std::string(200000, 'a'));
  Escribir(datos / "b.db", "dos");
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  const std::string antes = Leer(archivo);
  const auto carpetaAntes = Listado(datos);

  // The backup dies in a child process, since SIGKILL cannot be caught and no cleanup code runs.
  // Any file lock the child held goes with it, which is what later marks its temporary as
  // abandoned.
  const pid_t hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    Evento muere;
    muere.fn = [](void *, const RespaldoArchivo &) { kill(getpid(), SIGKILL); };
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
    dl::AgregarArchivosARespaldo(h, (datos / "*").c_str());
    dl::HacerRespaldo(h, 1, muere.c());
    // Reached only if the kill did not happen. _exit keeps the child from going on with the tests
    // or removing the parent's folders, and the WIFSIGNALED check then fails.
    _exit(0);
  }
  int estado = 0;
  ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFSIGNALED(estado));
  EXPECT_EQ(Leer(archivo), antes);
  ASSERT_NE(Listado(datos), carpetaAntes) << "the kill came before the backup wrote anything";

  // A mask over the folder does not take what the kill left.
  const fs::path otro = raiz / "otro.zip";
  // This archive lies in another folder, so opening it does not clear the leftover, which is still
  // there when the mask is read. copia.zip is taken because here it is ordinary data.
  Respaldo *h = dl::AbrirRespaldo(otro.c_str(), 0, 0, 0);
  dl::AgregarArchivosARespaldo(h, (datos / "*").c_str());
  EXPECT_EQ(dl::HacerRespaldo(h, 1, kSinEvento), RESPALDO_OK);
  EXPECT_EQ(Nombres(LeerArchivo(otro)), (std::vector<std::string>{"a.db", "b.db", "copia.zip"}));

  // The next open of an archive in that folder removes it; one being written stays.
  Evento abre;
  // A second handle on the same archive is opened while the backup is running. Opening clears old
  // temporaries from the folder, and the one left over must be the one this backup is writing.
  abre.fn = [&](void *, const RespaldoArchivo &) {
    dl::CerrarRespaldo(dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0));
    EXPECT_EQ(TemporalesEn(datos).size(), 1u);
  };
  dl::CerrarRespaldo(dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0));
  EXPECT_EQ(Listado(datos), carpetaAntes);
  Escribir(datos / "b.db", "dos cambiado");
  EXPECT_EQ(Respaldar({(datos / "b.db").string()}, abre.c()), RESPALDO_OK);
  EXPECT_EQ(Listado(datos), carpetaAntes);
  EXPECT_EQ(Recuperar(), RESPALDO_OK);
  EXPECT_EQ(Leer(destino / "b.db"), "dos cambiado");
}

TEST_F(RespaldoTest, OnlyUnlockedTemporariesOfThisLibraryAreClearedFromTheArchiveAndTargetFolders) {
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}));
  struct Caso {
    fs::path carpeta;
    std::function<void()> accion;
  };
  // Opening a handle clears the archive's folder; restoring clears the target's. Each case fills
  // its own folder and runs the action responsible for it.
  const std::vector<Caso> casos = {
      {raiz, [&] { dl::CerrarRespaldo(dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0)); }},
      {destino, [&] { EXPECT_EQ(Recuperar(), RESPALDO_OK); }},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.carpeta.string());
    // Each of the other three names differs from this one in a single respect: one is locked, one
    // has five characters after the dash instead of six, and one lacks the leading dot. Only this
    // one may go.
    Escribir(c.carpeta / ".respaldo-Muert0", "dejado por un proceso que murió");
    Escribir(c.carpeta / ".respaldo-Vivo22", "escribiéndose");
    Escribir(c.carpeta / ".respaldo-notas", "del usuario");
    Escribir(c.carpeta / "respaldo-Muert0", "del usuario");
    // flock belongs to the open file and not to the process, so this lock also stops the library
    // when it opens the file again in the same process.
    const int vivo = open((c.carpeta / ".respaldo-Vivo22").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(vivo, 0);
    ASSERT_EQ(flock(vivo, LOCK_EX), 0);
    c.accion();
    close(vivo);
    EXPECT_FALSE(fs::exists(c.carpeta / ".respaldo-Muert0"));
    EXPECT_TRUE(fs::exists(c.carpeta / ".respaldo-Vivo22"));
    EXPECT_TRUE(fs::exists(c.carpeta / ".respaldo-notas"));
    EXPECT_TRUE(fs::exists(c.carpeta / "respaldo-Muert0"));
  }
}

// ---- the file list -------------------------------------------------------------------------

TEST_F(RespaldoTest, TheFileListServesOneOperationAndAnEmptyNameEmptiesIt) {
  for (const char *n : {"a.db", "b.db", "c.txt", ".oculto.db"}) Escribir(datos / n, n);
  fs::create_directories(datos / "sub");
  Escribir(datos / "sub" / "d.db", "d");

  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  // Added and then dropped by the empty name, so c.txt must be absent from the archive.
  dl::AgregarArchivosARespaldo(h, (datos / "c.txt").c_str());
  dl::AgregarArchivosARespaldo(h, "");
  dl::AgregarArchivosARespaldo(h, (datos / "*.db").c_str());
  dl::AgregarArchivosARespaldo(h, (datos / "*.db").c_str());  // twice: one entry each
  EXPECT_EQ(dl::HacerRespaldo(h, 0, kSinEvento), RESPALDO_OK);
  // No folders, no sub-folder, no hidden file, nothing named before the empty name.
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), (std::vector<std::string>{"a.db", "b.db"}));

  // The backup emptied the list: listing with an empty name selects every entry.
  Evento ev;
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "b.db"}));
  ev.nombres.clear();
  // A mask given to the listing replaces the handle's list for that one call.
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "b*", 0, ev.c()), RESPALDO_OK);
  EXPECT_EQ(ev.nombres, std::vector<std::string>{"b.db"});
  EXPECT_EQ(dl::ListarContenidoRespaldo(h, "z*", 0, ev.c()), RESPALDO_NADA_QUE_HACER);

  // A restore takes its names from the list too.
  dl::AgregarArchivosARespaldo(h, "a.db");
  EXPECT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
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
  // One file to update, one new and one missing. The code tells of the missing one, but the
  // archive is still written with the other two, and only those reach the event.
  EXPECT_EQ(Respaldar({(datos / "a.db").string(), (datos / "c.db").string(), (datos / "falta.db").string()}, ev.c()),
            RESPALDO_ARCHIVOS_OMITIDOS);
  EXPECT_EQ(ev.nombres, (std::vector<std::string>{"a.db", "c.db"}));
  // b.db was not named this time and stays: a backup adds and replaces entries but does not drop
  // the others.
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
  // The second run is the one that counts, since only then does the mask find an archive already
  // in the folder.
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  EXPECT_EQ(Nombres(LeerArchivo(archivo)), std::vector<std::string>{"a.db"});
}

TEST_F(RespaldoTest, ABackupRefusesFilesARestoreWouldNotGiveBackUnderTheirNames) {
  // One letter followed by a colon, a backslash anywhere in the name, and a byte 0xE9 that is not
  // valid UTF-8 by itself.
  const std::vector<std::string> rechazados = {"c:notas.txt", "Z:\\caja.db", "\\x.db", "a\\b.db", "fin\\",
                                               "caf\xe9.db"};
  for (const auto &n : rechazados) {
    SCOPED_TRACE(n);
    fs::remove(archivo);
    Escribir(datos / n, "dato");
    EXPECT_EQ(Respaldar({(datos / n).string()}), RESPALDO_NOMBRE_RECHAZADO);
    // With no acceptable file at all, not even an empty archive is made.
    EXPECT_FALSE(fs::exists(archivo));
    fs::remove(datos / n);
  }

  // Beside names that come back, by mask: those go in, the refused ones stay out.
  std::vector<std::string> aceptados = {"año 2026.db", "ab:c.db", "1:x.db", "-guion.db", "dos  espacios.db"};
  // Put in the same order as Listado returns, so that the two lists can be compared whole.
  std::sort(aceptados.begin(), aceptados.end());
  for (const auto &n : aceptados) Escribir(datos / n, n);
  for (const auto &n : rechazados) Escribir(datos / n, "no");
  // As in the restore, the refusal is reported although the accepted files were archived.
  EXPECT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_NOMBRE_RECHAZADO);
  EXPECT_EQ(Recuperar(), RESPALDO_OK);
  EXPECT_EQ(Listado(destino), aceptados);
  for (const auto &n : aceptados) EXPECT_EQ(Leer(destino / n), n);
}

// ---- settings the archives depend on -------------------------------------------------------

TEST_F(RespaldoTest, ArchivedExtensionsAreStoredAndTheRestDeflated) {
  // A long run of one letter compresses very well, so a stored entry is due to its extension and
  // not to its data.
  const std::string texto(20000, 'a');
  for (const char *n : {"a.db", "b.ZIP", "c.arj", "d.Lzh", "e.zoo", "f.arc", "g.zipx"}) Escribir(datos / n, texto);
  ASSERT_EQ(Respaldar({(datos / "*").string()}), RESPALDO_OK);
  for (const auto &e : LeerArchivo(archivo).entradas) {
    // Case does not matter, as "b.ZIP" and "d.Lzh" are stored, but the whole extension must match:
    // "g.zipx" is deflated.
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
  // The second flag, for clearing disks, is varied to show that it changes neither the comment nor
  // the source files. Only the multi-disk flag decides.
  for (const Caso &c : {Caso{0, 1, "Sistema de Respaldo Tarsel."}, Caso{1, 1, ""}, Caso{1, 0, ""}}) {
    fs::remove(archivo);
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), c.multidisco, c.limpiar, 0);
    dl::AgregarArchivosARespaldo(h, (datos / "a.db").c_str());
    EXPECT_EQ(dl::HacerRespaldo(h, 1, kSinEvento), RESPALDO_OK);
    EXPECT_EQ(LeerArchivo(archivo).comentario, c.comentario) << int(c.multidisco);
    EXPECT_TRUE(fs::exists(datos / "a.db"));  // clearing disks erases nothing here
  }
  // An existing archive without the comment gets it from the handle's backup.
  Escribir(datos / "b.db", "dos");
  for (const Caso &c : {Caso{1, 0, ""}, Caso{0, 0, "Sistema de Respaldo Tarsel."}}) {
    Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}));
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), c.multidisco, c.limpiar, 0);
    dl::AgregarArchivosARespaldo(h, (datos / "b.db").c_str());
    EXPECT_EQ(dl::HacerRespaldo(h, 1, kSinEvento), RESPALDO_OK);
    EXPECT_EQ(LeerArchivo(archivo).comentario, c.comentario) << int(c.multidisco);
    EXPECT_EQ(Nombres(LeerArchivo(archivo)), (std::vector<std::string>{"a.db", "b.db"}));
  }
}

// Opening a handle on an archive already there puts the comment on it at once, over another
// one, whatever the handle is then used for; in multi-disk mode the archive is left as it was.
TEST_F(RespaldoTest, OpeningAnExistingArchivePutsTheCommentOnItAtOnce) {
  struct Caso {
    uint8_t multidisco;
    const char *comentario;
  };
  for (const Caso &c : {Caso{0, "Sistema de Respaldo Tarsel."}, Caso{1, "Copia de otro programa"}}) {
    Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}, "Copia de otro programa"));
    // Confirms that the crafted comment can be read before opening, so the result afterwards is
    // due to the handle.
    ASSERT_EQ(LeerArchivo(archivo).comentario, "Copia de otro programa");
    // No operation runs before the checks: whatever has changed was done by opening.
    Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), c.multidisco, 0, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LeerArchivo(archivo).comentario, c.comentario) << int(c.multidisco);
    EXPECT_EQ(Nombres(LeerArchivo(archivo)), std::vector<std::string>{"a.db"});
    dl::CerrarRespaldo(h);
  }
}

TEST_F(RespaldoTest, ARestoredFileKeepsItsDateAndTheEventSeesTheEntry) {
  Escribir(datos / "a.db", std::string(5000, 'z'));
  // Far enough back that a file left with the time of its restore could not pass.
  const auto fecha = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(datos / "a.db", fecha);
  ASSERT_EQ(Respaldar({(datos / "a.db").string()}), RESPALDO_OK);
  // The copies keep the event's text pointers, which may be invalid once the event returns. Only
  // the numeric fields are read afterwards.
  std::vector<RespaldoArchivo> vistos;
  Evento ev;
  ev.fn = [&](void *, const RespaldoArchivo &a) { vistos.push_back(a); };
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  ASSERT_EQ(dl::ListarContenidoRespaldo(h, "", 0, ev.c()), RESPALDO_OK);
  ASSERT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos[0].tamano, 5000u);
  EXPECT_GT(vistos[0].tamanoComprimido, 0u);
  EXPECT_LT(vistos[0].tamanoComprimido, 5000u);
  struct stat st {};
  stat((datos / "a.db").c_str(), &st);
  // The upper 16 bits of the attributes are the whole Unix mode, file type included.
  EXPECT_EQ(vistos[0].atributos >> 16, uint32_t(st.st_mode));
  // ZIP times have two-second steps.
  EXPECT_NEAR(double(vistos[0].fechaHora), double(st.st_mtime), 2.0);
  ASSERT_EQ(dl::RecuperarRespaldo(h, destino.c_str(), 1, kSinEvento), RESPALDO_OK);
  struct stat rt {};
  stat((destino / "a.db").c_str(), &rt);
  EXPECT_NEAR(double(rt.st_mtime), double(st.st_mtime), 2.0);
}

TEST_F(RespaldoTest, AMissingArchiveOrTargetThatCannotBeMadeAnswersACode) {
  // Opening a handle on an archive that does not exist succeeds; the restore is what reports it.
  EXPECT_EQ(Recuperar(), RESPALDO_ARCHIVO_NO_EXISTE);
  Escribir(archivo, ArchivoArtesanal({{"a.db", "uno"}}));
  // A folder cannot be made inside a plain file, not even by root, so the failure does not depend
  // on who runs the test.
  Escribir(raiz / "archivo-comun", "");
  Respaldo *h = dl::AbrirRespaldo(archivo.c_str(), 0, 0, 0);
  EXPECT_EQ(dl::RecuperarRespaldo(h, (raiz / "archivo-comun" / "dentro").c_str(), 1, kSinEvento),
            RESPALDO_ERROR_ESCRITURA);
}

}  // namespace
