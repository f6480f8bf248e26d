// The product master: prices, margins and prices with tax in step, the required fields, the
// opening stock and its serials, the photo, deletion and the repricing of composites.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <QImage>
#include <QSqlQuery>

#include "core/base/contexto.h"
#include "core/base/mensajes.h"
#include "core/base/numeros.h"
#include "masters/productos.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DatosMaestros;

class Productos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto_->PausaReintentoMs = 1;
    contexto_->TasaImpuesto = 0.12;
  }
  template <class T = TMntInv>
  std::unique_ptr<T> Abrir() {
    auto o = std::make_unique<T>();
    o->Entorno.carpetaDatos = datos_.Carpeta();
    o->Entorno.archivoControl = datos_.Control();
    o->Entorno.puedeAgregar = o->Entorno.puedeModificar = o->Entorno.puedeEliminar = [] { return true; };
    o->AbrirTablas();
    o->Limpiar(true);
    return o;
  }
  // A new product with every required field.
  std::unique_ptr<TMntInv> Nuevo(const QString &id, double costo = 10) {
    auto p = Abrir();
    p->SetId(id);
    p->Descripcion = "TORNILLO";
    p->SetCategoria("C1");
    p->SetProveedor("P1");
    p->SetProveedorSecundario("P2");
    p->SetMoneda("BS");
    p->AsignarCostoActual(costo);
    return p;
  }
  template <class F>
  static int Mensaje(F &&llamada) {
    try {
      llamada();
    } catch (const ETarsel &e) {
      return e.Numero() ? e.Numero() : -1;
    }
    return 0;
  }
  QVariantMap Producto(const QString &id) const { return datos_.Fila("TBINVENT", id); }
  // Serial -> warehouse of one product.
  QMap<QString, int> Seriales(const QString &id) const {
    QSqlQuery q(plat::Database::Connection(datos_.Carpeta()));
    q.prepare("SELECT \"Serial\", \"Depósito\" FROM \"TBSERIAL\" WHERE \"Id\" = ?");
    q.addBindValue(id);
    q.exec();
    QMap<QString, int> m;
    while (q.next()) m.insert(q.value(0).toString(), q.value(1).toInt());
    return m;
  }
  int Filas(const QString &tabla, const QString &campo, const QString &valor) const {
    QSqlQuery q(plat::Database::Connection(datos_.Carpeta()));
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?").arg(tabla, campo));
    q.addBindValue(valor);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
  }

  TContextoInstalado contexto_;
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
};

// The prices a product lookup shows beside the product's own: each tax fixed to two decimals
// before it is added, the discount on the maximum price too.
TEST(PreciosDetalle, RedondeoDeCadaImpuesto) {
  // 16.5 % of 0.10 is 0.0165, fixed to 0.02 before it is added.
  const TPreciosDetalle r = CalcularPreciosDetalle({0.10, 0, 0, 0, 0}, 16.5, 0);
  EXPECT_DOUBLE_EQ(r.ConImpuesto[0], 0.12);
  EXPECT_DOUBLE_EQ(r.ConDescuento, 0.10);
  // 16.5 % of 98,765.00 is 16,296.225 and of 88,888.50 is 14,666.6025.
  const TPreciosDetalle m = CalcularPreciosDetalle({98765, 0, 0, 0, 0}, 16.5, 10);
  EXPECT_DOUBLE_EQ(m.ConImpuesto[0], 115061.23);
  EXPECT_DOUBLE_EQ(m.ConDescuento, 88888.5);
  EXPECT_DOUBLE_EQ(m.ConDescuentoEImpuesto, 103555.1);
  // 100 less 33.333 % is 66.667, fixed to 66.67; at the bound the discount keeps every cent.
  EXPECT_DOUBLE_EQ(PrecioConDescuento(100, 33.333), 66.67);
  EXPECT_DOUBLE_EQ(PrecioConDescuento(kMontoMaximo, 0), kMontoMaximo);
  EXPECT_DOUBLE_EQ(PrecioConDescuento(kMontoMaximo, 100), 0);
}

// Each step types one value into one box of the "Precio máximo" level and states the level
// afterwards (or the message that refused it, the level then unchanged).
TEST_F(Productos, PrecioUtilidadYPrecioConImpuestoVanJuntos) {
  enum Caja { Precio, Utilidad, ConImpuesto, Costo };
  struct Paso {
    Caja caja;
    double valor;
    int mensaje;
    double precio, utilidad, conImpuesto;
  };
  const Paso pasos[] = {
      {Costo, 10, 0, 0, -100, 0},
      {Precio, 15, 0, 15, 50, 16.80},
      {Precio, 9, 1100, 15, 50, 16.80},
      {Precio, 0, 0, 0, 0, 0},
      {Utilidad, -20, 0, 8, -20, 8.96},
      {Costo, 80, 0, 8, -90, 8.96},
      {ConImpuesto, 112, 0, 100, 25, 112},
      {ConImpuesto, 50, 1100, 100, 25, 112},
      {ConImpuesto, 0, 0, 0, -100, 0},
  };
  auto p = Nuevo("A1", 0);
  p->AsignarImpuesto(12);
  int i = 0;
  for (const Paso &s : pasos) {
    const int m = Mensaje([&] {
      switch (s.caja) {
        case Precio: p->AsignarPrecioMaximo(s.valor); break;
        case Utilidad: p->AsignarUtilidad(TMntInv::nvMaximo, s.valor); break;
        case ConImpuesto: p->AsignarPrecioImpuesto(TMntInv::nvMaximo, s.valor); break;
        case Costo: p->AsignarCostoActual(s.valor); break;
      }
    });
    EXPECT_EQ(m, s.mensaje) << "paso " << i;
    // 112 with tax at 12 % is exactly 100.
    EXPECT_EQ(p->PrecioMaximo(), s.precio) << "paso " << i;
    EXPECT_NEAR(p->Utilidad[TMntInv::nvMaximo], s.utilidad, 1e-9) << "paso " << i;
    EXPECT_NEAR(p->PrecioImpuesto[TMntInv::nvMaximo], s.conImpuesto, 1e-9) << "paso " << i;
    ++i;
  }
  // The stored row holds what the object ended with.
  p->AsignarPrecioImpuesto(TMntInv::nvMaximo, 112);
  p->AsignarUtilidad(TMntInv::nvOferta, 10);
  ASSERT_TRUE(p->Registrar());
  const QVariantMap f = Producto("A1");
  EXPECT_EQ(f["Precio máximo"].toDouble(), 100.0);
  EXPECT_DOUBLE_EQ(f["Precio oferta"].toDouble(), 88.0);
  EXPECT_EQ(f["Costo actual"].toDouble(), 80.0);
  EXPECT_EQ(f["Impuesto"].toDouble(), 12.0);
  EXPECT_EQ(f["Tipo"].toString(), "P");
  EXPECT_EQ(datos_.Ini("INVENTARIO", "UCOD_PRD"), "A1");
  // The flags whose column names the engine keeps cut come back.
  auto q = Abrir();
  q->SetId("A1");
  EXPECT_EQ(q->PrecioMaximo(), 100.0);
  q->CambiarDescripcion = q->DetallarPartes = true;
  ASSERT_TRUE(q->Registrar());
  q->SetId("A1");
  EXPECT_TRUE(q->CambiarDescripcion);
  EXPECT_TRUE(q->DetallarPartes);
}

// Every level, the retail one included, takes any of its three boxes. Cost 7.35, 16 % tax, 12
// retail units a package (a unit costs 0.6125). By hand:
//   máximo, margin 40: 140 x 7.35 x 0.01 = 10.29, tax 1.6464 -> 1.65, with tax 11.94;
//   oferta, 11.60 with tax: 11.60 / 1.16 = 10.00, margin 10 / 7.35 - 1 = 36.0544 %;
//   mayor, price 9: margin 22.4490 %, with tax 9 + 1.44 = 10.44;
//   mínimo, 8.50 with tax is 7.3276 before tax, under the cost (unrounded): 1100, nothing moves;
//   mínimo, price 7.349 shows as 7.35, the cost's figure: taken, margin -0.0136 %, with tax
//   7.349 + 1.18 (1.17584) = 8.529;
//   mínimo, 8.53 with tax: 7.353448 before tax, margin 0.0469 %;
//   retail, margin 60: 0.6125 x 1.6 = 0.98, with tax 0.98 + 0.16 = 1.14;
//   retail, 0.71 with tax is 0.6121 before tax, under the unit cost: 1100;
//   retail, price 0.60 under 0.61: 1100.
// Saved and loaded again, each level shows the same margin and, from its stored price, the same
// price with tax (the mínimo's 7.353448 + 1.18 = 8.533448 shows as 8.53).
TEST_F(Productos, CadaNivelTomaSuPrecioSuUtilidadOSuPrecioConImpuesto) {
  enum Caja { Precio, Utilidad, ConImpuesto };
  struct Paso {
    int nivel;
    Caja caja;
    double valor;
    int mensaje;
    double precio, utilidad, conImpuesto;
  };
  const Paso pasos[] = {
      {TMntInv::nvMaximo, Utilidad, 40, 0, 10.29, 40, 11.94},
      {TMntInv::nvOferta, ConImpuesto, 11.60, 0, 10, 10 / 7.35 * 100 - 100, 11.60},
      {TMntInv::nvMayor, Precio, 9, 0, 9, 9 / 7.35 * 100 - 100, 10.44},
      {TMntInv::nvMinimo, ConImpuesto, 8.50, 1100, 0, -100, 0},
      {TMntInv::nvMinimo, Precio, 7.349, 0, 7.349, 7.349 / 7.35 * 100 - 100, 8.529},
      {TMntInv::nvMinimo, ConImpuesto, 8.53, 0, 8.53 / 1.16, 8.53 / 1.16 / 7.35 * 100 - 100, 8.53},
      {TMntInv::nvEmpaque, Utilidad, 60, 0, 0.98, 60, 1.14},
      {TMntInv::nvEmpaque, ConImpuesto, 0.71, 1100, 0.98, 60, 1.14},
      {TMntInv::nvEmpaque, Precio, 0.60, 1100, 0.98, 60, 1.14},
  };
  auto p = Nuevo("N1", 7.35);
  p->AsignarImpuesto(16);
  p->AsignarCantidadDetallado(12);
  int i = 0;
  for (const Paso &s : pasos) {
    const int m = Mensaje([&] {
      switch (s.caja) {
        case Precio: p->AsignarPrecio(s.nivel, s.valor); break;
        case Utilidad: p->AsignarUtilidad(s.nivel, s.valor); break;
        case ConImpuesto: p->AsignarPrecioImpuesto(s.nivel, s.valor); break;
      }
    });
    EXPECT_EQ(m, s.mensaje) << "paso " << i;
    EXPECT_NEAR(p->Precio[s.nivel], s.precio, 1e-9) << "paso " << i;
    EXPECT_NEAR(p->Utilidad[s.nivel], s.utilidad, 1e-9) << "paso " << i;
    EXPECT_NEAR(p->PrecioImpuesto[s.nivel], s.conImpuesto, 1e-9) << "paso " << i;
    ++i;
  }
  double utilidades[5];
  std::copy(std::begin(p->Utilidad), std::end(p->Utilidad), utilidades);
  ASSERT_TRUE(p->Registrar());
  auto q = Abrir();
  q->SetId("N1");
  const double precios[5] = {10.29, 10, 9, 8.53 / 1.16, 0.98};
  const double conImpuesto[5] = {11.94, 11.60, 10.44, 8.53 / 1.16 + 1.18, 1.14};
  for (int n = TMntInv::nvMaximo; n <= TMntInv::nvEmpaque; ++n) {
    EXPECT_NEAR(q->Precio[n], precios[n], 1e-9) << n;
    EXPECT_NEAR(q->Utilidad[n], utilidades[n], 1e-9) << n;
    EXPECT_NEAR(q->PrecioImpuesto[n], conImpuesto[n], 1e-9) << n;
  }
}

TEST_F(Productos, UnCostoNuevoSubeLosPreciosSoloConUnidadDetalladaAlcanzada) {
  // Without a retail unit the price stays and the margin follows.
  auto p = Nuevo("A1", 10);
  p->AsignarPrecioMaximo(15);
  p->AsignarCostoActual(20);
  EXPECT_EQ(p->PrecioMaximo(), 15);
  EXPECT_DOUBLE_EQ(p->Utilidad[TMntInv::nvMaximo], -25);

  // With a retail unit whose unit cost reaches its price, the margins rebuild the prices.
  auto q = Nuevo("A2", 10);
  q->AsignarPrecioMaximo(15);
  q->AsignarCantidadDetallado(10);
  q->AsignarPrecioEmpaque(1.2);
  EXPECT_NEAR(q->Utilidad[TMntInv::nvEmpaque], 20, 1e-9);
  q->AsignarCostoActual(20);
  EXPECT_DOUBLE_EQ(q->PrecioMaximo(), 30);
  EXPECT_DOUBLE_EQ(q->PrecioEmpaque(), 2.4);
  EXPECT_DOUBLE_EQ(q->PrecioImpuesto[TMntInv::nvEmpaque], 2.4 + 0.29);

  // Twelve per package to twenty-four: the package keeps its price.
  auto r = Nuevo("A3", 12);
  r->AsignarCantidadDetallado(12);
  r->AsignarPrecioEmpaque(2);
  r->AsignarCantidadDetallado(24);
  EXPECT_EQ(r->PrecioEmpaque(), 1);
  EXPECT_EQ(r->CantidadDetallado, 24);
  // A retail price below the retail unit's cost is refused; without a retail unit it is 0.
  EXPECT_EQ(Mensaje([&] { r->AsignarPrecioEmpaque(0.4); }), 1100);
  EXPECT_EQ(r->PrecioEmpaque(), 1);
  r->AsignarCantidadDetallado(0);
  r->AsignarPrecioEmpaque(5);
  EXPECT_EQ(r->PrecioEmpaque(), 0);
}

TEST_F(Productos, LosCamposObligatoriosYLosSerialesContraLaExistencia) {
  auto p = Nuevo("A1");
  p->SetCategoria("");
  try {
    p->Registrar();
    FAIL();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Texto(), "Disculpe, son de uso obligatorio los campos: Categoría");
  }
  p->SetCategoria("C1");
  p->Depositos.Cantidad[0] = 3;
  p->AsignarCantidad(3);
  p->SerialesIniciales = QStringList{"S1", "S2"};
  p->AsignarSerial(true);
  // Serials in the list keep the flag on.
  p->AsignarSerial(false);
  EXPECT_TRUE(p->Serial);
  EXPECT_EQ(Mensaje([&] { p->Registrar(); }), 1147);
  EXPECT_TRUE(Producto("A1").isEmpty());
  // What was typed is still there for the retry.
  p->SerialesIniciales << "S3";
  EXPECT_TRUE(p->Registrar());
  EXPECT_EQ(Producto("A1")["Cantidad"].toDouble(), 3);
}

// The message names the required boxes left empty, and only those, in the window's order.
TEST_F(Productos, ElMensajeDeCamposObligatoriosNombraLosQueFaltan) {
  const struct {
    std::function<void(TMntInv &)> vaciar;
    const char *faltan;
  } casos[] = {
      {[](TMntInv &p) { p.Descripcion = "  "; }, "Nombre"},
      {[](TMntInv &p) { p.SetCategoria(""); }, "Categoría"},
      {[](TMntInv &p) { p.SetProveedor(""); }, "Proveedor"},
      {[](TMntInv &p) { p.SetProveedorSecundario(""); }, "Proveedor Secundario"},
      {[](TMntInv &p) { p.SetMoneda(""); }, "Moneda"},
      {[](TMntInv &p) {
         p.SetCategoria("");
         p.SetProveedorSecundario("");
       },
       "Categoría y Proveedor Secundario"},
      {[](TMntInv &p) {
         p.Descripcion.clear();
         p.SetCategoria("");
         p.SetProveedor("");
         p.SetProveedorSecundario("");
         p.SetMoneda("");
       },
       "Nombre, Categoría, Proveedor, Proveedor Secundario y Moneda"},
  };
  for (const auto &c : casos) {
    SCOPED_TRACE(c.faltan);
    auto p = Nuevo("A1");
    c.vaciar(*p);
    try {
      p->Registrar();
      ADD_FAILURE() << "saved without a required field";
    } catch (const ETarsel &e) {
      EXPECT_EQ(e.Numero(), 2049);
      EXPECT_EQ(e.Texto(), QStringLiteral("Disculpe, son de uso obligatorio los campos: ") + QString::fromUtf8(c.faltan));
    }
    EXPECT_TRUE(Producto("A1").isEmpty());
  }
}

TEST_F(Productos, UnNuevoProductoGuardaSuExistenciaInicialPorDeposito) {
  auto p = Nuevo("A1");
  p->Depositos.Cantidad[0] = 10;
  p->Depositos.Cantidad[2] = 5;
  p->Depositos.Ubicacion[2] = "EST-3";
  p->AsignarCantidad(15);
  ASSERT_TRUE(p->Registrar());
  const QVariantMap f = Producto("A1");
  EXPECT_EQ(f["Cantidad"].toDouble(), 15);
  EXPECT_EQ(f["Cantidad mes anterior"].toDouble(), 15);
  EXPECT_EQ(f["Existencia Deposito 1"].toDouble(), 10);
  EXPECT_EQ(f["Existencia Deposito 3"].toDouble(), 5);
  EXPECT_EQ(f["Cant. ant. Deposito 3"].toDouble(), 5);
  EXPECT_EQ(f["Ubicación 3"].toString(), "EST-3");
  EXPECT_EQ(f["Número vendido"].toDouble(), 0);
  EXPECT_FALSE(f["Número vendido"].isNull());

  // An existing product's stock is the documents' business: a sale made since the window
  // loaded stays.
  auto q = Abrir();
  q->SetId("A1");
  datos_.Sql("UPDATE \"TBINVENT\" SET \"Existencia Deposito 1\" = 7, \"Cantidad\" = 12 WHERE \"Id\" = 'A1'");
  q->Marca = "ACME";
  ASSERT_TRUE(q->Registrar());
  EXPECT_EQ(Producto("A1")["Existencia Deposito 1"].toDouble(), 7);
  EXPECT_EQ(Producto("A1")["Marca"].toString(), "ACME");
}

TEST_F(Productos, LosSerialesInicialesLlevanLaExistenciaDeLosDepositos) {
  auto p = Nuevo("A1");
  p->Depositos.Cantidad[0] = 10;
  p->Depositos.Cantidad[1] = 5;
  p->AsignarCantidad(15);
  QStringList dados;
  for (int i = 1; i <= 12; ++i) dados << QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
  p->CapturarSeriales = [&](TDatosSeriales &d) {
    EXPECT_EQ(d.CantidadRequerida, 15);
    EXPECT_EQ(d.Titulo, "Seriales de Producto 'A1 - TORNILLO'");
    *d.Seriales = dados;
    return true;
  };
  p->CapturarSerialesIniciales(p->ExistenciaEnUnidades());
  // Ten and two: the missing three come from the last warehouses.
  EXPECT_EQ(p->Depositos.Cantidad[0], 10);
  EXPECT_EQ(p->Depositos.Cantidad[1], 2);
  EXPECT_EQ(p->Cantidad, 12);
  EXPECT_TRUE(p->Serial);
  ASSERT_TRUE(p->Registrar());
  const auto s = Seriales("A1");
  ASSERT_EQ(s.size(), 12);
  EXPECT_EQ(s.values().count(1), 10);
  EXPECT_EQ(s.values().count(2), 2);
  EXPECT_EQ(Producto("A1")["Serial"].toString(), "T");

  // With a retail unit the count is in retail units, and a surplus goes to warehouse 1.
  auto r = Nuevo("A2");
  r->AsignarCantidadDetallado(12);
  r->Depositos.Cantidad[3] = 1;
  r->Depositos.Unidades[3] = 4;
  r->CapturarSeriales = [&](TDatosSeriales &d) {
    EXPECT_EQ(d.CantidadRequerida, 16);
    *d.Seriales = dados.mid(0, 12) + QStringList{"X1", "X2", "X3", "X4", "X5", "X6"};
    return true;
  };
  r->CapturarSerialesIniciales(16);
  EXPECT_EQ(r->Depositos.Unidades[0], 2);
  EXPECT_EQ(r->Depositos.Cantidad[3], 1);
  EXPECT_EQ(r->Depositos.Unidades[3], 4);
  EXPECT_EQ(r->Unidades, 6);

  // An existing product without stock takes no serials here.
  auto e = Abrir();
  e->SetId("A1");
  EXPECT_EQ(Mensaje([&] { e->CapturarSerialesIniciales(0); }), 1198);
}

// A serial is measured in characters like every text: thirty emoji are the thirty of its field
// and are stored whole; one more is refused before anything is written (cut, it would be
// another serial), and so is a description one character longer than its field.
TEST_F(Productos, UnSerialOUnaDescripcionQueNoCabenSeRechazanSinCortarse) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  auto p = Nuevo("A1");
  p->Depositos.Cantidad[0] = 2;
  p->AsignarCantidad(2);
  p->SerialesIniciales = QStringList{emoji.repeated(30), emoji.repeated(31)};
  p->AsignarSerial(true);
  EXPECT_EQ(Mensaje([&] { p->Registrar(); }), 2534);
  EXPECT_TRUE(Producto("A1").isEmpty());
  EXPECT_TRUE(Seriales("A1").isEmpty());

  p->SerialesIniciales = QStringList{emoji.repeated(30), QStringLiteral("S2")};
  p->Descripcion = emoji.repeated(101);
  EXPECT_EQ(Mensaje([&] { p->Registrar(); }), 2534);
  EXPECT_TRUE(Producto("A1").isEmpty());

  p->Descripcion = emoji.repeated(100);
  ASSERT_EQ(Mensaje([&] { p->Registrar(); }), 0);
  EXPECT_EQ(Producto("A1")["Descripción"].toString(), emoji.repeated(100));
  EXPECT_EQ(Seriales("A1"), (QMap<QString, int>{{emoji.repeated(30), 1}, {QStringLiteral("S2"), 1}}));
}

TEST_F(Productos, GuardarDosVecesUnProductoConSerialesLosDejaEnSuDeposito) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Categoría\", \"Moneda\", "
             "\"Proveedor principal\", \"Proveedor secundario\", \"Cantidad\", \"Existencia Deposito 2\", "
             "\"Existencia Deposito 3\", \"Serial\") VALUES ('A1','P','RADIO','C1','BS','P1','P2',3,1,2,'T')");
  for (const auto &[s, d] : {std::pair{"R1", 2}, std::pair{"R2", 3}, std::pair{"R3", 3}})
    datos_.Sql("INSERT INTO \"TBSERIAL\" (\"Id\", \"Serial\", \"Depósito\") VALUES ('A1', ?, ?)", {s, d});
  auto p = Abrir();
  p->SetId("A1");
  ASSERT_EQ(p->SerialesIniciales.size(), 3);
  // R3 is sold at another station while the window is open.
  datos_.Sql("DELETE FROM \"TBSERIAL\" WHERE \"Serial\" = 'R3'");
  p->Marca = "SONY";
  ASSERT_TRUE(p->Registrar());
  const QMap<QString, int> esperado{{"R1", 2}, {"R2", 3}};
  EXPECT_EQ(Seriales("A1"), esperado);
  datos_.Sql("UPDATE \"TBINVENT\" SET \"Cantidad\" = 2 WHERE \"Id\" = 'A1'");
  p->SetId("A1");
  ASSERT_TRUE(p->Registrar());
  EXPECT_EQ(Seriales("A1"), esperado);
}

TEST_F(Productos, LaFotoSeGuardaYSeBorraConElProducto) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray jpeg;
  QBuffer b(&jpeg);
  b.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&b, "JPG"));
  EXPECT_EQ(TMntInv::ClaseFoto(jpeg), "TJPEGImage");
  EXPECT_EQ(TMntInv::ClaseFoto("no es una foto"), "");

  auto p = Nuevo("A1");
  p->Foto = jpeg;
  p->SerialesIniciales = QStringList{};
  QStringList avisos;
  p->Avisar = [&](const ETarsel &e) { avisos << e.Texto(); };
  ASSERT_TRUE(p->Registrar());
  EXPECT_TRUE(avisos.isEmpty());
  const QVariantMap foto = datos_.Fila("TBINVFOTO", "A1");
  EXPECT_EQ(foto["Tipo de foto"].toString(), "TJPEGImage");
  EXPECT_EQ(foto["Foto"].toByteArray(), jpeg);
  EXPECT_EQ(foto["Tipo"].toString(), "P");

  // Loading brings the picture back; a stale serial row goes with the product.
  datos_.Sql("INSERT INTO \"TBSERIAL\" (\"Id\", \"Serial\", \"Depósito\") VALUES ('A1', 'V1', 1)");
  auto q = Abrir();
  q->SetId("A1");
  EXPECT_EQ(q->Foto, jpeg);
  ASSERT_TRUE(q->Eliminar());
  EXPECT_TRUE(Producto("A1").isEmpty());
  EXPECT_EQ(Filas("TBSERIAL", "Id", "A1"), 0);
  EXPECT_EQ(Filas("TBINVFOTO", "Id", "A1"), 0);
}

TEST_F(Productos, NoSeEliminaUnProductoConExistenciaMovimientosOParteDeUnCompuesto) {
  struct Caso {
    const char *preparar;
    int mensaje;
  };
  const Caso casos[] = {
      {"UPDATE \"TBINVENT\" SET \"Existencia Deposito 4\" = 1 WHERE \"Id\" = 'A1'", 2490},
      {"INSERT INTO \"TRIVTAS\" (\"Id Producto\") VALUES ('A1')", 2491},
      {"INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\") VALUES ('K1', 1, 'A1')",
       2492},
  };
  for (const Caso &c : casos) {
    datos_.Sql("DELETE FROM \"TBINVENT\"");
    datos_.Sql("DELETE FROM \"TRIVTAS\"");
    datos_.Sql("DELETE FROM \"TBPARTES\"");
    datos_.Sql("DELETE FROM \"TBSERIAL\"");
    auto p = Nuevo("A1");
    ASSERT_TRUE(p->Registrar());
    datos_.Sql("INSERT INTO \"TBSERIAL\" (\"Id\", \"Serial\", \"Depósito\") VALUES ('A1', 'V1', 1)");
    datos_.Sql(c.preparar);
    auto q = Abrir();
    q->SetId("A1");
    EXPECT_EQ(Mensaje([&] { q->Eliminar(); }), c.mensaje) << c.preparar;
    EXPECT_FALSE(Producto("A1").isEmpty()) << c.preparar;
    EXPECT_EQ(Filas("TBSERIAL", "Id", "A1"), 1) << c.preparar;
  }
}

// A refused code leaves the product shown before, so that registering cannot write it over the
// service of the refused code.
TEST_F(Productos, UnServicioRechazadoNoSeSobrescribeConElProductoAnterior) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('S1','S','INSTALACION')");
  Nuevo("P1")->Registrar();
  auto p = Abrir();
  p->SetId("P1");
  p->Descripcion = "TORNILLO LARGO";
  EXPECT_EQ(Mensaje([&] { p->SetId("S1"); }), 1099);
  EXPECT_EQ(p->Id(), "P1");
  p->Registrar();
  EXPECT_EQ(Producto("S1")[QString::fromUtf8("Descripción")].toString(), "INSTALACION");
  EXPECT_EQ(Producto("S1")["Tipo"].toString(), "S");
  EXPECT_EQ(Producto("P1")[QString::fromUtf8("Descripción")].toString(), "TORNILLO LARGO");
}

// Importing a composite makes the shown product a composite: the same checks as the composite
// button, before anything is copied.
TEST_F(Productos, ImportarUnCompuestoPasaPorLosChequeosDelCompuesto) {
  auto insertar = [&](const char *id, const char *moneda, double cantidad) {
    datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Moneda\", "
                                 "\"Cantidad\", \"Existencia Deposito 1\") VALUES (?, 'P', ?, ?, ?, ?)"),
               {id, QStringLiteral("PROD ") + id, moneda, cantidad, cantidad});
  };
  auto parte = [&](const char *compuesto, int linea, const char *id) {
    datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", \"Cantidad\") "
               "VALUES (?, ?, ?, 1)",
               {compuesto, linea, id});
  };
  insertar("KIT", "US", 0);
  insertar("A", "US", 0);
  parte("KIT", 1, "A");
  insertar("CONSTOCK", "US", 5);
  insertar("ESPARTE", "US", 0);
  parte("OTRO", 1, "ESPARTE");
  insertar("KITBS", "BS", 0);
  insertar("B", "BS", 0);
  parte("KITBS", 1, "B");
  struct Caso {
    const char *destino;
    int mensaje;
  };
  for (const Caso &c : {Caso{"CONSTOCK", 1195}, Caso{"ESPARTE", 1194}, Caso{"KITBS", 1197}}) {
    auto p = Abrir();
    p->SetId(c.destino);
    EXPECT_EQ(Mensaje([&] { p->ImportarDesde("KIT"); }), c.mensaje) << c.destino;
    EXPECT_EQ(p->Descripcion, QStringLiteral("PROD ") + c.destino) << c.destino;
    EXPECT_EQ(Filas("TBPARTES", "Id producto compuesto", c.destino), c.mensaje == 1197 ? 1 : 0) << c.destino;
  }
  // A product free of all three takes the parts.
  insertar("LIBRE", "US", 0);
  auto p = Abrir();
  p->SetId("LIBRE");
  EXPECT_EQ(Mensaje([&] { p->ImportarDesde("KIT"); }), 0);
  EXPECT_EQ(Filas("TBPARTES", "Id producto compuesto", "LIBRE"), 1);
}

// Costs and prices taken from the parts: a failure names the step it happened in.
TEST_F(Productos, LosCostosDeLasPartesDicenQuePasoFallo) {
  datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('KIT','P','KIT')"));
  datos_.Sql(QString::fromUtf8("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", "
                               "\"Cantidad\", \"Costo\", \"Precio máximo\") VALUES ('KIT', 1, 'A', 2, 10, 5)"));
  auto p = Abrir();
  p->SetId("KIT");
  try {
    p->TomarCostosDePartes();
    FAIL() << "a price under the cost";
  } catch (const ETarsel &e) {
    EXPECT_TRUE(e.Texto().startsWith(QString::fromUtf8("Error en asignación de precios y costo "))) << e.what();
    EXPECT_TRUE(e.Texto().endsWith(TextoMensaje(1100))) << e.what();
  }
}

TEST_F(Productos, UnCodigoDelOtroTipoSeRechaza) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('S1','S','INSTALACION')");
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('P1','P','TUERCA')");
  auto p = Abrir();
  EXPECT_EQ(Mensaje([&] { p->SetId("S1"); }), 1099);
  auto s = Abrir<TMntSrv>();
  try {
    s->SetId("P1");
    FAIL();
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Texto(), "El código ingresado pertenece a un producto tipo Producto");
  }
  s->SetId("S1");
  EXPECT_EQ(s->Descripcion, "INSTALACION");
  // Its statistics start at the first figure (the kind is no figure).
  datos_.Sql("INSERT INTO \"EINVENT\" (\"Período\", \"Producto\", \"Tipo\", \"Monto inventario inicial\") "
             "VALUES ('012024', 'S1', 'S', 40)");
  const TEstadisticas est = s->Estadisticas();
  ASSERT_TRUE(est.visible);
  EXPECT_EQ(est.Celda(0, 1), "Monto inventario inicial");
  EXPECT_EQ(est.Celda(1, 0), "01-2024");
  EXPECT_EQ(est.Celda(1, 1), "40.00");
  // A service keeps no stock, and its last code has a key of its own.
  s->SetId("S2");
  s->Descripcion = "REPARACION";
  s->SetCategoria("C1");
  s->SetProveedor("P1");
  s->SetProveedorSecundario("P2");
  s->SetMoneda("BS");
  s->AsignarCantidad(4);
  EXPECT_EQ(s->Cantidad, 0);
  ASSERT_TRUE(s->Registrar());
  EXPECT_EQ(Producto("S2")["Tipo"].toString(), "S");
  EXPECT_EQ(datos_.Ini("INVENTARIO", "UCOD_SRV"), "S2");
  EXPECT_TRUE(datos_.Ini("INVENTARIO", "UCOD_PRD").isEmpty());
}

TEST_F(Productos, UnaParteConPrecioNuevoRepreciaSusCompuestos) {
  for (const char *id : {"A1", "A2"}) {
    auto p = Nuevo(id, 10);
    p->AsignarPrecioMaximo(20);
    ASSERT_TRUE(p->Registrar());
  }
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Compuesto\") VALUES ('K1','P','KIT','T')");
  datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", \"Cantidad\", "
             "\"Costo\", \"Precio máximo\") VALUES ('K1', 1, 'A1', 2, 10, 20), ('K1', 2, 'A2', 1, 10, 20)");
  for (const bool si : {false, true}) {
    auto p = Abrir();
    p->SetId("A1");
    int preguntas = 0;
    p->ConfirmarActualizarCompuestos = [&] {
      ++preguntas;
      return si;
    };
    p->AsignarCostoActual(12);
    p->AsignarPrecioMaximo(25);
    ASSERT_TRUE(p->Registrar());
    EXPECT_EQ(preguntas, 1);
    const QVariantMap k = Producto("K1");
    EXPECT_EQ(k["Costo actual"].toDouble(), si ? 2 * 12 + 10 : 0) << si;
    EXPECT_EQ(k["Precio máximo"].toDouble(), si ? 2 * 25 + 20 : 0) << si;
    if (!si) continue;
    // Unchanged figures ask nothing.
    auto q = Abrir();
    q->SetId("A1");
    q->ConfirmarActualizarCompuestos = [&] {
      ADD_FAILURE();
      return false;
    };
    ASSERT_TRUE(q->Registrar());
  }
}

// A photo that cannot be stored does not undo the product's save: the person is told why
// through the object's notice, and the product is there without a photo.
TEST_F(Productos, UnaFotoQueNoSeGuardaSeAvisaYElProductoQueda) {
  QSqlQuery q(plat::Database::Connection(datos_.Carpeta()));
  ASSERT_TRUE(q.exec("CREATE TRIGGER sin_fotos BEFORE INSERT ON TBINVFOTO BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
  auto p = Nuevo("A2");
  p->Foto = QByteArray("\xFF\xD8\xFF\xE0 foto", 12);
  p->SerialesIniciales = QStringList{};
  QList<ETarsel> avisos;
  p->Avisar = [&](const ETarsel &e) { avisos << e; };
  ASSERT_TRUE(p->Registrar());
  ASSERT_EQ(avisos.size(), 1);
  EXPECT_TRUE(avisos[0].Texto().startsWith(" Imposible almacenar la foto. Error desconocido <"));
  EXPECT_EQ(Producto("A2")["Descripción"].toString(), "TORNILLO");
  EXPECT_TRUE(datos_.Fila("TBINVFOTO", "A2").isEmpty());
}

// What the product window asks of the object when a box is left: the rules are the object's,
// so they hold wherever the product is edited.
TEST_F(Productos, LasReglasDeLaVentanaSonDelObjeto) {
  struct Caso {
    const char *nombre;
    double costo, impuesto, precio;
    bool conImpuesto;
    double esperado;  // the price (or the price with tax) after rounding
  };
  const Caso casos[] = {
      {"al multiplo de 5 sobre el costo", 10, 12, 11, false, 15},
      {"ya en un multiplo", 10, 12, 20, false, 20},
      {"mas arriba", 10, 12, 23, false, 25},
      {"sobre el precio con impuesto", 10, 12, 11, true, 15},
  };
  for (const Caso &c : casos) {
    SCOPED_TRACE(c.nombre);
    auto p = Nuevo("R1", c.costo);
    p->AsignarImpuesto(c.impuesto);
    p->AsignarPrecioMaximo(c.precio);
    p->RedondearNivel(TMntInv::nvMaximo, c.conImpuesto);
    EXPECT_DOUBLE_EQ(c.conImpuesto ? p->PrecioImpuesto[TMntInv::nvMaximo] : p->PrecioMaximo(), c.esperado);
  }
  // A level without a price stays without one.
  auto vacio = Nuevo("R2", 10);
  vacio->RedondearNivel(TMntInv::nvOferta, false);
  EXPECT_EQ(vacio->PrecioOferta(), 0);

  // A new product's average and previous costs follow the current one while they equal it.
  auto p = Nuevo("C1", 10);
  p->AsignarCostoPromedio(10);
  p->AsignarCostoAnterior(7);
  p->CambiarCostoActual(12);
  EXPECT_EQ(p->CostoActual, 12);
  EXPECT_EQ(p->CostoPromedio, 12);
  EXPECT_EQ(p->CostoAnterior, 7);

  // A retail unit gives an empty retail price the highest price divided by it.
  p->AsignarPrecioMaximo(60);
  p->CambiarCantidadDetallado(4);
  EXPECT_EQ(p->PrecioEmpaque(), 15);

  // The warehouses' sums become a new product's stock; a product with stock cannot be a composite.
  TDepositos d{};
  d.Cantidad[0] = 3;
  d.Cantidad[2] = 2;
  d.Unidades[1] = 1;
  p->AsignarDepositos(d);
  EXPECT_EQ(p->Cantidad, 5);
  EXPECT_EQ(p->Unidades, 1);
  EXPECT_EQ(Mensaje([&] { p->VerificarPuedeSerCompuesto(); }), 1195);
  p->AsignarDepositos(TDepositos{});
  EXPECT_EQ(Mensaje([&] { p->VerificarPuedeSerCompuesto(); }), 0);
}

// A photo of hundreds of megabytes is refused with its size, and the product is not saved
// with it; one at the limit is taken.
TEST_F(Productos, UnaFotoDemasiadoGrandeSeRechazaConSuTamano) {
  QString texto;
  try {
    TMntInv::VerificarTamanoFoto(524LL * 1024 * 1024);
    ADD_FAILURE() << "no refusal";
  } catch (const ETarsel &e) {
    EXPECT_EQ(e.Numero(), 2493);
    texto = e.Texto();
  }
  EXPECT_EQ(texto, "La foto ocupa 524.0 MB y el máximo es de 8.0 MB. Redúzcala antes de incluirla.");
  EXPECT_EQ(Mensaje([] { TMntInv::VerificarTamanoFoto(TMntInv::kTamanoMaximoFoto); }), 0);

  auto p = Nuevo("F1");
  p->Foto = QByteArray(TMntInv::kTamanoMaximoFoto + 1, 'x');
  p->SerialesIniciales = QStringList{};
  EXPECT_EQ(Mensaje([&] { p->Registrar(); }), 2493);
  EXPECT_TRUE(Producto("F1").isEmpty());
}

}  // namespace
