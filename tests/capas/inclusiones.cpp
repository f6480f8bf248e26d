// Every source file must build on its own, as it does with batches turned off
// (-DCMAKE_UNITY_BUILD=OFF): inside a batch, a class a file uses without including it is found
// through a neighbour's includes, and the file then breaks only on the day the batches change.
// Building every file alone again costs a second build; reading the includes costs a second.
// This program lists each file that names a Qt class whose header its own includes (followed
// through our headers and Qt's) never reach, and each file that needs the whole of one of our
// own classes where its includes reach only its name (`class TCajaCifra;`): a member of a header
// pointing to such a class used through "->" (`f->ETotal->text()`), the class's own members
// (`TCajaFecha::`), a `new` of it, or the class given to what looks into it (`findChild<TCajaFecha *>`).
//
//   comprobar-inclusiones <source root> <Qt include root> <folder>...
//
// Exit 0 when every file reaches what it names; 1 with one line per missing class otherwise.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Leer(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The text without comments, string and character literals, so that a class named in a
// comment or a message is not taken for a use.
std::string SinComentarios(const std::string& t) {
  std::string r;
  r.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t.compare(i, 2, "//") == 0) {
      while (i < t.size() && t[i] != '\n') ++i;
      r += '\n';
    } else if (t.compare(i, 2, "/*") == 0) {
      size_t fin = t.find("*/", i + 2);
      i = fin == std::string::npos ? t.size() : fin + 1;
      r += ' ';
    } else if (t[i] == 'R' && i + 1 < t.size() && t[i + 1] == '"') {
      size_t abre = t.find('(', i);
      if (abre == std::string::npos) break;
      std::string cierre = ")" + t.substr(i + 2, abre - i - 2) + "\"";
      size_t fin = t.find(cierre, abre);
      i = fin == std::string::npos ? t.size() : fin + cierre.size() - 1;
      r += "\"\"";
    } else if (t[i] == '"' || (t[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(t[i - 1]))))) {
      char q = t[i];
      ++i;
      while (i < t.size() && t[i] != q) {
        if (t[i] == '\\') ++i;
        ++i;
      }
      r += q;
      r += q;
    } else {
      r += t[i];
    }
  }
  return r;
}

struct Inclusion {
  std::string nombre;
  bool comillas;
};

// What a text uses whole, in one pass over its names: the members it uses through "->"
// (`f.ETotal->`, `f->ETotal->`), and the names before "::", after "new" and in the brackets of
// what looks into a class (`findChild<TCajaFecha *>`), each with the text that uses it.
void Usos(const std::string& t, std::map<std::string, std::string>& flechas, std::map<std::string, std::string>& enteros) {
  static const std::set<std::string> miran = {"findChildren", "findChild", "qobject_cast", "dynamic_cast", "make_unique",
                                              "make_shared"};
  auto letra = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  auto saltar = [&t](size_t k) {
    while (k < t.size() && std::isspace(static_cast<unsigned char>(t[k]))) ++k;
    return k;
  };
  std::string anterior;
  size_t finAnterior = 0;
  for (size_t i = 0; i < t.size();) {
    if (!letra(t[i]) || (i > 0 && letra(t[i - 1]))) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < t.size() && letra(t[j])) ++j;
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      i = j;
      continue;
    }
    const std::string nombre = t.substr(i, j - i);
    const size_t k = saltar(j);
    if (t.compare(k, 2, "::") == 0) enteros.emplace(nombre, nombre + "::");
    if (t.compare(k, 2, "->") == 0) {
      size_t p = i;
      while (p > 0 && std::isspace(static_cast<unsigned char>(t[p - 1]))) --p;
      if (p > 0 && (t[p - 1] == '.' || (p > 1 && t[p - 1] == '>' && t[p - 2] == '-')))
        flechas.emplace(nombre, t.substr(t[p - 1] == '.' ? p - 1 : p - 2, k + 2 - (t[p - 1] == '.' ? p - 1 : p - 2)));
    }
    std::string entre;
    for (size_t q = finAnterior; q < i; ++q)
      if (!std::isspace(static_cast<unsigned char>(t[q]))) entre += t[q];
    if (anterior == "new" && entre.empty()) enteros.emplace(nombre, "new " + nombre);
    if (miran.count(anterior) && entre == "<") enteros.emplace(nombre, anterior + "<" + nombre);
    anterior = nombre;
    finAnterior = j;
    i = j;
  }
}

std::vector<Inclusion> Inclusiones(const std::string& texto) {
  static const std::regex re(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Inclusion> r;
  std::istringstream s(texto);
  std::string linea;
  while (std::getline(s, linea)) {
    std::smatch m;
    if (std::regex_search(linea, m, re)) r.push_back({m[2].str(), m[1].str() == "\""});
  }
  return r;
}

class Comprobador {
 public:
  Comprobador(fs::path raiz, fs::path qt) : raiz_(std::move(raiz)), qt_(std::move(qt)) {
    for (const auto& e : fs::directory_iterator(qt_))
      if (e.is_directory()) modulos_qt_.push_back(e.path());
    std::sort(modulos_qt_.begin(), modulos_qt_.end());
  }

  // The real header a Qt class's forwarding header names (QSpinBox -> .../qspinbox.h).
  std::optional<fs::path> CabeceraDeClase(const std::string& clase) {
    auto it = clases_.find(clase);
    if (it != clases_.end()) return it->second;
    std::optional<fs::path> r;
    for (const auto& m : modulos_qt_) {
      fs::path f = m / clase;
      if (!fs::is_regular_file(f)) continue;
      for (const auto& inc : Inclusiones(Leer(f))) {
        fs::path destino = Resolver(inc, m);
        if (!destino.empty()) r = destino;
      }
      if (r) break;
    }
    clases_[clase] = r;
    return r;
  }

  // Every file the given one reaches through its includes, itself included.
  const std::set<fs::path>& Alcance(const fs::path& archivo) {
    auto it = alcance_.find(archivo);
    if (it != alcance_.end()) return it->second;
    // Guards against include circles: a file being followed reaches at least itself.
    alcance_[archivo] = {archivo};
    std::set<fs::path> r{archivo};
    for (const auto& inc : Inclusiones(Leer(archivo))) {
      fs::path destino = Resolver(inc, archivo.parent_path());
      if (destino.empty()) continue;
      const auto& sub = Alcance(destino);
      r.insert(sub.begin(), sub.end());
    }
    return alcance_[archivo] = std::move(r);
  }

  // The Qt classes a file names whose headers it does not reach.
  std::vector<std::string> Faltantes(const fs::path& archivo) {
    static const std::regex clase(R"(\bQ[A-Z][A-Za-z0-9]+\b)");
    const std::string& texto = Texto(archivo);
    std::string sin_inclusiones;
    std::istringstream s(texto);
    std::string linea;
    while (std::getline(s, linea))
      if (linea.find("#include") == std::string::npos) sin_inclusiones += linea + '\n';
    const auto& alcance = Alcance(archivo);
    const bool es_cabecera = archivo.extension() == ".h";
    std::set<std::string> vistas;
    std::vector<std::string> r;
    for (std::sregex_iterator i(sin_inclusiones.begin(), sin_inclusiones.end(), clase), fin; i != fin; ++i) {
      std::string c = i->str();
      if (!vistas.insert(c).second) continue;
      auto cabecera = CabeceraDeClase(c);
      if (!cabecera || alcance.count(*cabecera)) continue;
      // An alias or a class its module defines in another header than the one its name
      // forwards to (QVariantList), or, in a header, a declaration of the class ahead of use.
      bool visto = false;
      for (const auto& a : alcance) {
        const auto& n = Nombres(a);
        if (n.definidas.count(c) || (es_cabecera && n.declaradas.count(c))) {
          visto = true;
          break;
        }
      }
      if (!visto) r.push_back(c);
    }
    return r;
  }

  // Our own classes the file needs whole that its includes only name ahead (a class it defines
  // itself, or one a file it reaches defines, is whole). Each with what needs it.
  std::vector<std::string> PropiasIncompletas(const fs::path& archivo) {
    const auto& alcance = Alcance(archivo);
    auto entera = [&](const std::string& c) {
      for (const auto& a : alcance)
        if (Propias(a).definidas.count(c)) return true;
      return false;
    };
    // Members of the headers it reaches that point to a class their header only names, and, in
    // a source file, the classes they name ahead.
    std::map<std::string, std::string> punteros;
    std::set<std::string> nombradas;
    for (const auto& a : alcance) {
      const auto& p = Propias(a);
      if (a != archivo) punteros.insert(p.punteros.begin(), p.punteros.end());
      if (archivo.extension() == ".cpp") nombradas.insert(p.declaradas.begin(), p.declaradas.end());
    }
    std::vector<std::string> r;
    if (punteros.empty() && nombradas.empty()) return r;
    // What the text uses whole, each gathered in one pass: members used through "->", and
    // names before "::", after "new" and in the brackets of what looks into a class.
    const std::string& texto = Texto(archivo);
    std::map<std::string, std::string> flechas, enteros;
    Usos(texto, flechas, enteros);
    std::set<std::string> vistas;
    auto falta = [&](const std::string& clase, const std::string& uso) {
      if (entera(clase) || !vistas.insert(clase).second) return;
      r.push_back(clase + " (" + uso + ")");
    };
    for (const auto& [miembro, clase] : punteros)
      if (auto u = flechas.find(miembro); u != flechas.end()) falta(clase, u->second);
    for (const auto& clase : nombradas)
      if (auto u = enteros.find(clase); u != enteros.end()) falta(clase, u->second);
    return r;
  }

 private:
  // A file's text without comments and literals, read once.
  const std::string& Texto(const fs::path& archivo) {
    auto it = textos_.find(archivo);
    if (it != textos_.end()) return it->second;
    return textos_[archivo] = SinComentarios(Leer(archivo));
  }

  struct NombresDeArchivo {
    std::set<std::string> definidas;  // classes, aliases
    std::set<std::string> declaradas;  // `class QFoo;`, `class QFoo *p`
  };

  // Our own classes a file defines and names ahead (`class TFoo;`), and the members it points
  // to a class it only names ahead with (`TCajaCifra *ETotal, *EImpuesto;`).
  struct PropiasDeArchivo {
    std::set<std::string> definidas;
    std::set<std::string> declaradas;
    std::map<std::string, std::string> punteros;  // member -> class
  };

  const PropiasDeArchivo& Propias(const fs::path& archivo) {
    auto it = propias_.find(archivo);
    if (it != propias_.end()) return it->second;
    PropiasDeArchivo n;
    // Qt's own headers are not ours to read here.
    if (archivo.string().rfind(raiz_.string(), 0) != 0) return propias_[archivo] = std::move(n);
    // A nested class is defined under its qualified name (`struct Database::Impl {`).
    static const std::regex definicion(
        R"(\b(?:class|struct)\s+(?:[A-Z_0-9]+\s+)*(?:\w+::)*([A-Z]\w*)\s*(?:final\s*)?(?::(?!:)|\{))");
    static const std::regex alias(R"(\busing\s+([A-Z]\w*)\s*=)");
    static const std::regex declaracion(R"(\b(?:class|struct)\s+([A-Z]\w*)\s*;)");
    static const std::regex miembros(R"(^\s*([A-Z]\w*)\s*\*\s*(\w+(?:\s*(?:=\s*nullptr\s*)?,\s*\*\s*\w+)*)\s*(?:=\s*nullptr\s*)?;)");
    static const std::regex nombre(R"(\w+)");
    auto deQt = [](const std::string& c) { return c.size() > 1 && c[0] == 'Q' && std::isupper(static_cast<unsigned char>(c[1])); };
    // Line by line, and only the lines that can hold what is looked for: the regexes over a
    // whole file cost more than all the rest.
    std::vector<std::string> lineas;
    {
      std::istringstream s(Texto(archivo));
      std::string linea;
      while (std::getline(s, linea)) lineas.push_back(std::move(linea));
    }
    for (const auto& linea : lineas) {
      const bool clase = linea.find("class") != std::string::npos || linea.find("struct") != std::string::npos;
      for (const auto* re : {&definicion, &alias}) {
        if (re == &definicion ? !clase : linea.find("using") == std::string::npos) continue;
        for (std::sregex_iterator i(linea.begin(), linea.end(), *re), fin; i != fin; ++i) n.definidas.insert((*i)[1]);
      }
    }
    for (const auto& linea : lineas) {
      if (linea.find("class") == std::string::npos && linea.find("struct") == std::string::npos) continue;
      for (std::sregex_iterator i(linea.begin(), linea.end(), declaracion), fin; i != fin; ++i)
        if (!n.definidas.count((*i)[1]) && !deQt((*i)[1])) n.declaradas.insert((*i)[1]);
    }
    for (const auto& linea : lineas) {
      std::smatch m;
      if (n.declaradas.empty() || linea.find('*') == std::string::npos || !std::regex_search(linea, m, miembros) ||
          !n.declaradas.count(m[1]))
        continue;
      const std::string lista = m[2];
      for (std::sregex_iterator i(lista.begin(), lista.end(), nombre), fin; i != fin; ++i)
        if (i->str() != "nullptr") n.punteros[i->str()] = m[1];
    }
    return propias_[archivo] = std::move(n);
  }

  const NombresDeArchivo& Nombres(const fs::path& archivo) {
    auto it = nombres_.find(archivo);
    if (it != nombres_.end()) return it->second;
    static const std::regex definicion(
        R"(\b(?:class|struct)\s+(?:[A-Z_0-9]+\s+)*(Q[A-Z]\w*)\s*(?:final\s*)?[:{])");
    static const std::regex alias(R"(\busing\s+(Q[A-Z]\w*)\s*=)");
    static const std::regex tipo(R"(\btypedef\b[^;{}]*\b(Q[A-Z]\w*)\s*;)");
    static const std::regex declaracion(R"(\b(?:class|struct)\s+(Q[A-Z]\w*)\s*[;*&])");
    NombresDeArchivo n;
    const std::string& texto = Texto(archivo);
    for (const auto* re : {&definicion, &alias, &tipo})
      for (std::sregex_iterator i(texto.begin(), texto.end(), *re), fin; i != fin; ++i) n.definidas.insert((*i)[1]);
    for (std::sregex_iterator i(texto.begin(), texto.end(), declaracion), fin; i != fin; ++i)
      n.declaradas.insert((*i)[1]);
    return nombres_[archivo] = std::move(n);
  }

  fs::path Resolver(const Inclusion& inc, const fs::path& carpeta) {
    std::vector<fs::path> lugares;
    if (inc.comillas) lugares.push_back(carpeta);
    lugares.push_back(raiz_);
    lugares.push_back(raiz_ / "tests");
    lugares.push_back(qt_);
    lugares.insert(lugares.end(), modulos_qt_.begin(), modulos_qt_.end());
    for (const auto& l : lugares) {
      fs::path p = l / inc.nombre;
      std::error_code ec;
      if (fs::is_regular_file(p, ec)) return fs::weakly_canonical(p);
    }
    return {};  // the standard library, GoogleTest and the like: not followed
  }

  fs::path raiz_;
  fs::path qt_;
  std::vector<fs::path> modulos_qt_;
  std::map<std::string, std::optional<fs::path>> clases_;
  std::map<fs::path, std::set<fs::path>> alcance_;
  std::map<fs::path, NombresDeArchivo> nombres_;
  std::map<fs::path, PropiasDeArchivo> propias_;
  std::map<fs::path, std::string> textos_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "uso: comprobar-inclusiones <raíz> <cabeceras de Qt> <carpeta>...\n";
    return 2;
  }
  fs::path raiz = fs::weakly_canonical(argv[1]);
  Comprobador c(raiz, fs::weakly_canonical(argv[2]));
  std::vector<fs::path> archivos;
  for (int i = 3; i < argc; ++i) {
    for (const auto& e : fs::recursive_directory_iterator(raiz / argv[i])) {
      auto ext = e.path().extension();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h")) archivos.push_back(fs::weakly_canonical(e.path()));
    }
  }
  std::sort(archivos.begin(), archivos.end());
  int faltas = 0;
  for (const auto& a : archivos) {
    for (const auto& clase : c.Faltantes(a)) {
      std::cout << fs::relative(a, raiz).string() << ": usa " << clase << " sin incluirlo\n";
      ++faltas;
    }
    for (const auto& clase : c.PropiasIncompletas(a)) {
      std::cout << fs::relative(a, raiz).string() << ": usa entera " << clase << " sin incluir su definición\n";
      ++faltas;
    }
  }
  return faltas == 0 ? 0 : 1;
}
