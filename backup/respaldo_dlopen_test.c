/* An outside caller of librespaldo.so in plain C: loads it by path with dlopen, backs up a
 * small data folder, checks the archive with unzip, lists and restores it.
 * Usage: respaldo_dlopen_test <path to librespaldo.so> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "respaldo.h"

extern char **environ;

static int fallas = 0;
#define VERIFICAR(cond)                                                 \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf(stderr, "%s:%d: falló: %s\n", __FILE__, __LINE__, #cond); \
      ++fallas;                                                         \
    }                                                                   \
  } while (0)

typedef Respaldo *(*Abrir_t)(const char *, uint8_t, uint8_t, uint64_t);
typedef void (*Agregar_t)(Respaldo *, const char *);
typedef int32_t (*Hacer_t)(Respaldo *, uint8_t, RespaldoEvento);
typedef int32_t (*Listar_t)(Respaldo *, const char *, uint8_t, RespaldoEvento);
typedef int32_t (*Recuperar_t)(Respaldo *, const char *, uint8_t, RespaldoEvento);
typedef void (*Cerrar_t)(Respaldo *);

static Abrir_t Abrir;
static Agregar_t Agregar;
static Hacer_t Hacer;
static Listar_t Listar;
static Recuperar_t Recuperar;
static Cerrar_t Cerrar;

/* What the events saw: how many calls, which names, and that the handle came along. */
typedef struct {
  int llamadas;
  char nombres[16][64];
  void *handle;
} Visto;

static void Contar(void *contexto, void *handle, const RespaldoArchivo *a) {
  Visto *v = (Visto *)contexto;
  if (v->llamadas < 16) snprintf(v->nombres[v->llamadas], 64, "%s", a->nombre);
  v->llamadas++;
  v->handle = handle;
}

static int Visto_tiene(const Visto *v, const char *nombre) {
  for (int i = 0; i < v->llamadas && i < 16; ++i)
    if (strcmp(v->nombres[i], nombre) == 0) return 1;
  return 0;
}

static void Escribir(const char *ruta, const char *texto, size_t n) {
  FILE *f = fopen(ruta, "wb");
  if (!f) {
    perror(ruta);
    exit(2);
  }
  fwrite(texto, 1, n, f);
  fclose(f);
}

static char *Leer(const char *ruta, size_t *n) {
  FILE *f = fopen(ruta, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  long tam = ftell(f);
  fseek(f, 0, SEEK_SET);
  char *b = malloc((size_t)tam + 1);
  *n = fread(b, 1, (size_t)tam, f);
  b[*n] = 0;
  fclose(f);
  return b;
}

static int Iguales(const char *a, const char *b) {
  size_t na = 0, nb = 0;
  char *x = Leer(a, &na), *y = Leer(b, &nb);
  int r = x && y && na == nb && memcmp(x, y, na) == 0;
  free(x);
  free(y);
  return r;
}

/* Runs a program (no shell) and returns what it wrote on its standard output. */
static char *Ejecutar(char *const argv[]) {
  int tubo[2];
  if (pipe(tubo) != 0) return NULL;
  posix_spawn_file_actions_t acc;
  posix_spawn_file_actions_init(&acc);
  posix_spawn_file_actions_adddup2(&acc, tubo[1], 1);
  posix_spawn_file_actions_addclose(&acc, tubo[0]);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &acc, NULL, argv, environ) != 0) {
    posix_spawn_file_actions_destroy(&acc);
    return NULL;
  }
  posix_spawn_file_actions_destroy(&acc);
  close(tubo[1]);
  size_t cap = 4096, n = 0;
  char *b = malloc(cap);
  ssize_t r;
  while ((r = read(tubo[0], b + n, cap - n - 1)) > 0) {
    n += (size_t)r;
    if (cap - n < 2) b = realloc(b, cap *= 2);
  }
  b[n] = 0;
  close(tubo[0]);
  waitpid(pid, NULL, 0);
  return b;
}

static int Borrar(const char *ruta, const struct stat *st, int tipo, struct FTW *ftw) {
  (void)st;
  (void)tipo;
  (void)ftw;
  return remove(ruta);
}

/* Turns a whole archive into what one disk of a spanned set looks like: its end record names
 * disk 1. */
static void MarcarComoDiscoDeUnJuego(const char *ruta) {
  size_t n = 0;
  char *b = Leer(ruta, &n);
  for (size_t i = n - 22 + 1; i-- > 0;) {
    if (memcmp(b + i, "PK\5\6", 4) == 0) {
      b[i + 4] = 1;
      b[i + 6] = 1;
      break;
    }
  }
  Escribir(ruta, b, n);
  free(b);
}

#define RUTA(buf, ...) snprintf(buf, sizeof buf, __VA_ARGS__)

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "uso: %s librespaldo.so\n", argv[0]);
    return 2;
  }
  void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  *(void **)&Abrir = dlsym(lib, "AbrirRespaldo");
  *(void **)&Agregar = dlsym(lib, "AgregarArchivosARespaldo");
  *(void **)&Hacer = dlsym(lib, "HacerRespaldo");
  *(void **)&Listar = dlsym(lib, "ListarContenidoRespaldo");
  *(void **)&Recuperar = dlsym(lib, "RecuperarRespaldo");
  *(void **)&Cerrar = dlsym(lib, "CerrarRespaldo");
  if (!Abrir || !Agregar || !Hacer || !Listar || !Recuperar || !Cerrar) {
    fprintf(stderr, "faltan exportaciones\n");
    return 2;
  }

  char raiz[] = "/tmp/respaldo-dlopen-XXXXXX";
  if (!mkdtemp(raiz)) return 2;
  char datos[512], sub[512], archivo[512], destino[512], ruta[600], otra[600], mascara[600];
  RUTA(datos, "%s/datos", raiz);
  RUTA(sub, "%s/datos/sub", raiz);
  RUTA(archivo, "%s/copia.zip", raiz);
  RUTA(destino, "%s/destino", raiz);
  mkdir(datos, 0755);
  mkdir(sub, 0755);
  mkdir(destino, 0755);
  const char *nombres[] = {"ventas.db", "clientes.db", "notas.txt", "otro.txt", "sub/compras.db"};
  for (int i = 0; i < 5; ++i) {
    char contenido[8192];
    size_t n = 0;
    for (int k = 0; k < 300; ++k)
      n += (size_t)snprintf(contenido + n, sizeof contenido - n, "%s fila %d; ", nombres[i], k * (i + 7));
    RUTA(ruta, "%s/%s", datos, nombres[i]);
    Escribir(ruta, contenido, n);
  }
  /* The restore must replace this one. */
  RUTA(ruta, "%s/ventas.db", destino);
  Escribir(ruta, "viejo", 5);

  /* Backup: a mask and a file by name; the sub-folder's .db and otro.txt stay out. */
  Visto vh = {0};
  RespaldoEvento contar = {Contar, &vh};
  Respaldo *h = Abrir(archivo, 0, 0, 0);
  VERIFICAR(h != NULL);
  RUTA(mascara, "%s/*.db", datos);
  Agregar(h, mascara);
  RUTA(ruta, "%s/notas.txt", datos);
  Agregar(h, ruta);
  VERIFICAR(Hacer(h, 1, contar) == RESPALDO_OK);
  VERIFICAR(vh.llamadas == 3);
  VERIFICAR(vh.handle == h);
  VERIFICAR(Visto_tiene(&vh, "ventas.db") && Visto_tiene(&vh, "clientes.db") && Visto_tiene(&vh, "notas.txt"));
  /* The handle was freed by the backup: passed again it does nothing. */
  VERIFICAR(Hacer(h, 0, contar) == RESPALDO_NIL);
  Cerrar(h);

  char *lista = Ejecutar((char *const[]){"unzip", "-Z1", archivo, NULL});
  VERIFICAR(lista != NULL);
  if (lista) {
    VERIFICAR(strcmp(lista, "clientes.db\nventas.db\nnotas.txt\n") == 0);
    if (strcmp(lista, "clientes.db\nventas.db\nnotas.txt\n") != 0) fprintf(stderr, "unzip -Z1:\n%s", lista);
  }
  free(lista);
  char *comentario = Ejecutar((char *const[]){"unzip", "-z", archivo, NULL});
  VERIFICAR(comentario && strstr(comentario, "Sistema de Respaldo Tarsel.") != NULL);
  free(comentario);

  /* Listing: the event once per entry. */
  Visto vl = {0};
  RespaldoEvento listar = {Contar, &vl};
  h = Abrir(archivo, 0, 0, 0);
  VERIFICAR(Listar(h, "", 0, listar) == RESPALDO_OK);
  VERIFICAR(vl.llamadas == 3);
  VERIFICAR(Visto_tiene(&vl, "ventas.db") && Visto_tiene(&vl, "notas.txt"));

  /* Restore on the same handle into another folder: identical files, the old one replaced. */
  Visto vr = {0};
  RespaldoEvento recuperar = {Contar, &vr};
  VERIFICAR(Recuperar(h, destino, 1, recuperar) == RESPALDO_OK);
  VERIFICAR(vr.llamadas == 3);
  const char *restaurados[] = {"ventas.db", "clientes.db", "notas.txt"};
  for (int i = 0; i < 3; ++i) {
    RUTA(ruta, "%s/%s", datos, restaurados[i]);
    RUTA(otra, "%s/%s", destino, restaurados[i]);
    VERIFICAR(Iguales(ruta, otra));
  }
  RUTA(otra, "%s/otro.txt", destino);
  VERIFICAR(access(otra, F_OK) != 0);
  RUTA(otra, "%s/compras.db", destino);
  VERIFICAR(access(otra, F_OK) != 0);

  /* A nil handle. */
  RespaldoEvento nulo = {NULL, NULL};
  VERIFICAR(Hacer(NULL, 0, nulo) == -1);
  VERIFICAR(Listar(NULL, "", 0, nulo) == -1);
  VERIFICAR(Recuperar(NULL, destino, 0, nulo) == 1000);
  Agregar(NULL, "x");
  Cerrar(NULL);

  /* An archive in the other form: listing answers 410; a restore answers 410 on its first run
   * and so runs once more in multi-disk mode, whose answer (411: a spanned set cannot be read
   * here) is the one returned. */
  MarcarComoDiscoDeUnJuego(archivo);
  h = Abrir(archivo, 0, 0, 0);
  VERIFICAR(Listar(h, "", 0, nulo) == RESPALDO_OTRO_MODO);
  VERIFICAR(Recuperar(h, destino, 0, nulo) == RESPALDO_VARIOS_DISCOS);
  Cerrar(h);

  nftw(raiz, Borrar, 16, FTW_DEPTH | FTW_PHYS);
  dlclose(lib);
  if (fallas) fprintf(stderr, "%d fallas\n", fallas);
  else printf("respaldo_dlopen: todo bien\n");
  return fallas ? 1 : 0;
}
