// Every source file must build on its own, as it does with batches turned off
// (-DCMAKE_UNITY_BUILD=OFF): inside a batch, a Qt class a file uses without including it is
// found through a neighbour's includes, and the file then breaks only on the day the batches
// change. Building every file alone again costs a second build; reading the includes costs a
// second. This program lists each file that names a Qt class whose header its own includes
// (followed through our headers and Qt's) never reach.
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
    std::string texto = SinComentarios(Leer(archivo));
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

 private:
  struct NombresDeArchivo {
    std::set<std::string> definidas;  // classes, aliases
    std::set<std::string> declaradas;  // `class QFoo;`, `class QFoo *p`
  };

  const NombresDeArchivo& Nombres(const fs::path& archivo) {
    auto it = nombres_.find(archivo);
    if (it != nombres_.end()) return it->second;
    static const std::regex definicion(
        R"(\b(?:class|struct)\s+(?:[A-Z_0-9]+\s+)*(Q[A-Z]\w*)\s*(?:final\s*)?[:{])");
    static const std::regex alias(R"(\busing\s+(Q[A-Z]\w*)\s*=)");
    static const std::regex tipo(R"(\btypedef\b[^;{}]*\b(Q[A-Z]\w*)\s*;)");
    static const std::regex declaracion(R"(\b(?:class|struct)\s+(Q[A-Z]\w*)\s*[;*&])");
    NombresDeArchivo n;
    std::string texto = SinComentarios(Leer(archivo));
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
  }
  return faltas == 0 ? 0 : 1;
}
