#pragma once
// A document print format in memory: the catalogue's format with the user's saved definition
// laid over it. CargarModeloFormato builds the tree; GrabarModeloFormato writes the definition
// file "<code>.DDR" in the reports folder, keeping the oldest replaced one as "<code>.DDK".
//
//   auto f = CargarModeloFormato(8000, editor);          // reports folder of the installation
//   f->Encabezado->Actuales ...                           // what the layout shows
//   GrabarModeloFormato(*f);
//
// Lengths are tenths of a millimetre (page sizes and margins millimetres). The layout builder
// (constructor_formato.h) fills in the layout references; the model never looks at them except
// to free a current element's controls with it.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

class QObject;
namespace rpt {
class Band;
class Control;
class DataSet;
class Label;
class Shape;
}  // namespace rpt

struct TFormatoDesc;
struct TSeccionDesc;
struct TBandaDesc;

// An ordered list whose entries carry a text key; lookups answer the first entry with the key
// (compared without regard to case, as the program's string lists do). The list owns its entries.
template <class T>
class TListaDesc {
  struct Entrada {
    QString clave;
    std::unique_ptr<T> valor;
  };

 public:
  T *Agregar(const QString &clave, std::unique_ptr<T> valor) {
    T *p = valor.get();
    entradas_.push_back({clave, std::move(valor)});
    return p;
  }
  int Cuenta() const { return static_cast<int>(entradas_.size()); }
  T *operator[](int i) const { return entradas_[i].valor.get(); }
  const QString &Clave(int i) const { return entradas_[i].clave; }
  int Indice(const QString &clave) const {
    for (int i = 0; i < Cuenta(); ++i)
      if (entradas_[i].clave.compare(clave, Qt::CaseInsensitive) == 0) return i;
    return -1;
  }
  T *Buscar(const QString &clave) const {
    const int i = Indice(clave);
    return i < 0 ? nullptr : (*this)[i];
  }
  int IndiceDe(const T *p) const {
    for (int i = 0; i < Cuenta(); ++i)
      if (entradas_[i].valor.get() == p) return i;
    return -1;
  }
  std::unique_ptr<T> Quitar(int i) {
    std::unique_ptr<T> v = std::move(entradas_[i].valor);
    entradas_.erase(entradas_.begin() + i);
    return v;
  }
  void Limpiar() { entradas_.clear(); }
  // Stable sort by a comparison of the entries.
  template <class Menor>
  void Ordenar(Menor menor) {
    std::stable_sort(entradas_.begin(), entradas_.end(),
                     [&](const Entrada &a, const Entrada &b) { return menor(*a.valor, *b.valor); });
  }

  class iterator {
   public:
    using It = typename std::vector<Entrada>::const_iterator;
    explicit iterator(It i) : i_(i) {}
    T *operator*() const { return i_->valor.get(); }
    iterator &operator++() { ++i_; return *this; }
    bool operator!=(const iterator &o) const { return i_ != o.i_; }
   private:
    It i_;
  };
  iterator begin() const { return iterator(entradas_.begin()); }
  iterator end() const { return iterator(entradas_.end()); }

 private:
  std::vector<Entrada> entradas_;
};

// Font styles, as the catalogue and definition files name them.
enum TEstilo { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TEstilos = int;

// Element kinds.
enum TTipoElemento { teEtiqueta = 1, teCampo = 2, teExpresion = 3, teSistema = 4, teFigura = 5, teImagen = 6 };

struct TElementoDesc {
  ~TElementoDesc();
  int Tipo = 0;
  int Origen = 1;
  QString Titulo;       // caption: the name in the editor's field list and grid cell (40)
  QString Nombre;       // component name of the printed control (60)
  QString Expresion;    // data field "<component>.<field>", expression, system-data number, picture file (255)
  QString Conjunto;     // expressions only: the data set or band that drives them (50)
  QString Rotulo;       // printed text of a label, caption of a value (100)
  QString Fuente;       // font name (60)
  int Tamano = 10;      // points
  TEstilos Estilos = 0;
  int Color = 0, Color2 = 0;
  int Alineacion = 0;   // 0 left, 1 right, 2 centre
  int Columna = 0, Fila = 0;
  int AnchoTitulo = -1, AnchoValor = -1;  // -1 automatic
  int AltoImagen = 0;   // set by the builder for pictures; never stored
  bool Visible = false;
  QString Descripcion;  // (100)
  int AnchoFinal = 0;   // laid-out width in pixels, set by the builder
  // Layout objects made by the builder; the control and its title label belong to their band.
  rpt::Control *Control = nullptr;
  rpt::Label *Etiqueta = nullptr;
  rpt::Shape *LineaColumna = nullptr;
  TSeccionDesc *Propietario = nullptr;

  // A full copy with the layout references cleared (an entry of a default list put on the
  // layout).
  std::unique_ptr<TElementoDesc> Copia() const;
  // Takes the element's controls off their bands and forgets them.
  void LiberarControles();
};

struct TDataSetDesc {
  int Tipo = 0;
  QString Propietario;    // "*" the report's main data set, else a section caption or band name
  QString Componente;     // (60)
  QString Tabla;          // (20)
  QString Indice;         // (20)
  QString Maestro;        // master component (60)
  QString CamposMaestro;  // ";" between names (120)
  QString CamposDetalle;  // (120)
  TFormatoDesc *Formato = nullptr;
  rpt::DataSet *TablaDatos = nullptr;  // made by the builder
};

struct TSeccionDesc {
  int Tipo = 0;       // band type plus one
  int Origen = 0;     // 0 main section, 3 extra band
  QString Titulo, Nombre, Padre;  // caption, band name, parent (60 each)
  int Alto = 0;
  int AltoTitulos = 43;
  bool Bordes[5] = {false, false, false, false, false};  // top, bottom, left, right, between columns
  int EstiloLinea = 1, AnchoLinea = 1;
  int Separacion = 0, Rol = 0;
  int NumColumnas = 0;
  int Anchos[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool NuevaPagina = false;
  QString Texto;
  TListaDesc<TElementoDesc> Predeterminados;  // the catalogue's, in id order
  TListaDesc<TElementoDesc> Actuales;         // those on the layout
  int TopesTitulos[3] = {-1, -1, -1};
  rpt::Band *Banda = nullptr, *BandaTitulos = nullptr, *BandaSeparadora = nullptr;
  TFormatoDesc *Formato = nullptr;  // main sections
  TBandaDesc *BandaDesc = nullptr;  // extra bands
  TDataSetDesc *ConjuntoDatos = nullptr;
  // The format, whoever owns the section.
  TFormatoDesc *FormatoDueno() const;
};

enum TTipoBanda { tbBanda = 1, tbHoja = 2 };

struct TBandaDesc {
  int Tipo = 0;
  QString Clave;  // (40)
  TFormatoDesc *Formato = nullptr;
  std::unique_ptr<TSeccionDesc> Seccion;  // kind 1
  // Kind 2: the page.
  int Papel = 0;  // 0-27, the report engine's paper sizes
  double Ancho = 0, Largo = 0;
  double MargenIzquierdo = 0, MargenSuperior = 0, MargenDerecho = 0, MargenInferior = 0;
  int Orientacion = 0;
  bool ModoTexto = false;
  QString Emulacion;  // (60)
};

struct TFormatoDesc {
  QString Codigo, Nombre, Descripcion;
  int IdCatalogo = 0;
  QString Carpeta;  // the reports folder its files live in
  TListaDesc<TSeccionDesc> Secciones;
  TSeccionDesc *Encabezado = nullptr, *Lineas = nullptr, *Pie = nullptr;
  TListaDesc<TDataSetDesc> ConjuntosDatos;
  TDataSetDesc *ConjuntoPrincipal = nullptr;
  TListaDesc<TBandaDesc> Bandas;
  QObject *Editor = nullptr;

  // The page entry ("HOJA"), or none.
  TBandaDesc *Hoja() const;
  // The definition file and its previous copy.
  QString ArchivoDefinicion() const;
  QString ArchivoRespaldo() const;
  QString ArchivoReporte() const;  // "<code>.QR2"
};

// Builds the tree of catalogue format `id` with the definition file of `carpeta` laid over it
// (the installation's reports folder when empty). Raises ETarsel with the conversion error when
// a number of the catalogue or of an "OPCION" or "HOJA" value does not parse.
std::unique_ptr<TFormatoDesc> CargarModeloFormato(int id, QObject *editor = nullptr,
                                                  const QString &carpeta = QString());
// Writes the definition file. The new text goes to a temporary file that replaces the old one
// only once written whole; the old one is kept as ".DDK" when there is none yet. Raises ETarsel
// when the file cannot be written (the old one then stays as it was).
void GrabarModeloFormato(const TFormatoDesc &formato);
// Puts a section's current elements in the order the editor stores its grid: row by row, left
// to right. The layout builder places them in list order.
void OrdenarPorCeldas(TSeccionDesc &seccion);
void OrdenarPorCeldas(TFormatoDesc &formato);
// The definition file's text.
QString TextoDefinicion(const TFormatoDesc &formato);

int BuscarSeccionPorNombre(const TListaDesc<TSeccionDesc> &secciones, const QString &nombre);
int BuscarBandaPorSeccion(const TListaDesc<TBandaDesc> &bandas, const QString &nombre);

// Text helpers of the catalogue and definition files.
bool EsSi(const QString &texto);
QString SiNoATexto(bool si);
TEstilos TextoAEstilos(const QString &texto);
QString EstilosATexto(TEstilos estilos);
int EnteroOCero(const QString &texto);
QString ReemplazarTexto(const QString &texto, const QString &de, const QString &a);
// The element in the catalogue's syntax.
QString TextoElemento(const TElementoDesc &e);
// Parses an element line; none when its kind is not a number. Raises ETarsel on another
// malformed number.
std::unique_ptr<TElementoDesc> LeerElemento(const QString &linea);
