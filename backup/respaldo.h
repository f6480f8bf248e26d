/* respaldo: writes, lists and restores ZIP backup archives for a caller, file by file with a
 * progress event.  Plain C interface; load the library (librespaldo.so) by name or link it.
 *
 * A backup:  h = AbrirRespaldo(archivo, 0, 0, 0);
 *            AgregarArchivosARespaldo(h, "datos.db");     (one call per file or mask)
 *            r = HacerRespaldo(h, 1, evento);             (1: the handle is freed when done)
 * A restore: h = AbrirRespaldo(archivo, 0, 0, 0);
 *            ListarContenidoRespaldo(h, "", 0, evento);   (optional; never frees the handle)
 *            r = RecuperarRespaldo(h, "/destino", 1, evento);
 * CerrarRespaldo(h) ends a handle that no operation was told to free.
 *
 * Strings are UTF-8 and copied inside the library; a null string counts as "".  Booleans are 0
 * or 1.  The handle is opaque and never reused; a handle that is not alive (never opened, or
 * already freed) counts as a nil one, so passing a freed handle again does no harm, also when
 * newer handles are open.  Nothing thrown inside the library, or by the caller's event, crosses
 * this interface: it comes back as a result code.
 *
 * How the handle works:
 *  - Entries carry no folders: a file "/datos/ventas.db" is stored as "ventas.db", and a
 *    restore puts every file directly into the target directory.  Masks ("*", "?", "[...]" in
 *    the last part of the name only) do not descend into sub-folders and skip names that start
 *    with a dot.  A file already in the archive under the same name is replaced.  A file that
 *    a restore would not give back under its own name (a drive letter as in "c:notas.txt", a
 *    backslash anywhere, a name that is not UTF-8) is left out, and the backup answers
 *    RESPALDO_NOMBRE_RECHAZADO.
 *  - Compression level 6; files ending in .zip, .lzh, .arc, .arj or .zoo (any case) are stored
 *    without compression.  No encryption.
 *  - Unless opened in multi-disk mode, the archive carries the comment
 *    "Sistema de Respaldo Tarsel.", which the handle's backup puts on the archive it writes.
 *    Only a backup writes the archive: opening a handle, listing and restoring leave it as it
 *    is (an archive without entries too).
 *  - Multi-disk mode: spanning over removable disks is not available here; a multi-disk archive
 *    is written whole on the target medium, without the comment, and the clear-disks flag
 *    erases nothing.  A restore that meets an archive in the other form (see 410) runs once
 *    more with the mode inverted, which then stays in the handle.
 *  - The backup is written to a temporary file beside the archive and renamed over it only when
 *    complete: a failed backup leaves the previous archive as it was.  An archive name that is
 *    a symbolic link stays one: the backup rewrites the file it leads to, keeping that file's
 *    permissions (and its owner, where the caller may give it).
 *  - Temporaries are named ".respaldo-XXXXXX", so no mask selects them, and are locked while
 *    written; those left by a process killed while writing are removed by the next
 *    AbrirRespaldo on an archive in the same folder, or the next restore into their folder.
 *  - A restore replaces existing files (each is written to a temporary file in the target
 *    directory and renamed over the old one).  Entry names are cut to their last part ("/" and
 *    "\" both separate); empty, ".", ".." and absolute names ("/x", "\x", "C:x") are refused,
 *    so nothing is ever written outside the target directory.  Folder entries are skipped.
 *    Every entry becomes a regular file, a symbolic link's too, with the entry's permission
 *    bits less the umask and never writable by others.
 *  - The names given with AgregarArchivosARespaldo serve the next operation only: every
 *    operation empties the list when it ends.  For a listing or restore they select entries by
 *    their last part; an empty list selects every entry.
 *  - Calls may be made from inside an event: another operation on the same handle answers
 *    RESPALDO_OCUPADO, but CerrarRespaldo, or an operation told to free the handle, frees it
 *    when the running operation ends; a name added meanwhile is dropped (the list is emptied
 *    when the operation ends).
 */
#ifndef RESPALDO_H
#define RESPALDO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Respaldo Respaldo;

/* What an event learns of one entry; valid only during the call. */
typedef struct RespaldoArchivo {
  const char *nombre;          /* entry name, UTF-8 */
  uint64_t tamano;             /* size of the data */
  uint64_t tamanoComprimido;   /* size in the archive; 0 while a file is being added */
  uint32_t atributos;          /* ZIP external attributes; Unix mode in the high 16 bits */
  int64_t fechaHora;           /* modification date and time, seconds since 1970-01-01 UTC */
  const char *comentario;      /* entry comment, UTF-8, "" when none */
} RespaldoArchivo;

/* The caller's per-file event, with the caller's own context; a null fn is never called. */
typedef struct RespaldoEvento {
  void (*fn)(void *contexto, void *handle, const RespaldoArchivo *archivo);
  void *contexto;
} RespaldoEvento;

/* Result codes of HacerRespaldo, ListarContenidoRespaldo and RecuperarRespaldo. */
enum {
  RESPALDO_OK = 0,
  RESPALDO_NIL = -1,                  /* HacerRespaldo, ListarContenidoRespaldo: nil handle */
  RESPALDO_NADA_QUE_HACER = 101,      /* no file or entry matched the names given */
  RESPALDO_ARCHIVO_NO_EXISTE = 102,   /* the archive cannot be found or opened */
  RESPALDO_NO_ES_ZIP = 103,           /* the archive is not a ZIP archive, or is damaged */
  RESPALDO_ERROR_LECTURA = 104,       /* a file to back up, or an entry's data, cannot be read */
  RESPALDO_ERROR_ESCRITURA = 105,     /* the archive or a restored file cannot be written */
  RESPALDO_NOMBRE_RECHAZADO = 106,    /* names a restore refuses: a restore skipped such entries,
                                         a backup left such files out */
  RESPALDO_INTERRUMPIDO = 107,        /* the caller's event raised an error; the operation stopped */
  RESPALDO_OCUPADO = 108,             /* the handle is in the middle of another operation */
  RESPALDO_ARCHIVOS_OMITIDOS = 109,   /* backup made, but named files were missing or not files */
  RESPALDO_SIN_KIT = 240,             /* the ZIP kit is missing; never here, libzip is linked */
  RESPALDO_OTRO_MODO = 410,           /* not in multi-disk mode, the archive is one disk of a set */
  RESPALDO_VARIOS_DISCOS = 411,       /* a set spanned over several disks cannot be read here */
  RESPALDO_NIL_RECUPERAR = 1000,      /* RecuperarRespaldo: nil handle */
  RESPALDO_ERROR_INTERNO = 999        /* anything else (out of memory, ...) */
};

/* Opens a handle on the archive file.  The fourth argument is ignored.  Answers null only
 * when no memory is left. */
Respaldo *AbrirRespaldo(const char *archivo, uint8_t multidisco, uint8_t limpiarDiscos,
                        uint64_t ignorado);

/* Appends a file name or mask to the handle's list; "" empties the list. */
void AgregarArchivosARespaldo(Respaldo *handle, const char *archivoOMascara);

/* Adds the listed files to the archive, calling progreso once per file before it is written.
 * With liberar set the handle is freed before returning, whatever the result (from inside an
 * event of the same handle: when the running operation ends). */
int32_t HacerRespaldo(Respaldo *handle, uint8_t liberar, RespaldoEvento progreso);

/* Calls listado once per entry of the archive that the name or mask selects; a non-empty name
 * replaces the list, "" leaves it.  Sets the handle's multi-disk mode.  Never frees the handle. */
int32_t ListarContenidoRespaldo(Respaldo *handle, const char *archivoOMascara, uint8_t multidisco,
                                RespaldoEvento listado);

/* Restores the selected entries into the directory (created when missing; "" is the current
 * directory), calling extraccion once per entry before it is written. */
int32_t RecuperarRespaldo(Respaldo *handle, const char *directorio, uint8_t liberar,
                          RespaldoEvento extraccion);

/* Frees the handle; a nil or dead handle is ignored. */
void CerrarRespaldo(Respaldo *handle);

#ifdef __cplusplus
}
#endif

#endif
