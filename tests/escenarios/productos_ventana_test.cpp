// The product window as a user meets it: prices rounded as they are typed, the composite
// button refused for a product with stock or used as a part, and the opening stock typed per
// warehouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/ventana_principal.h"
#include "core/base/contexto.h"
#include "core/base/usuario.h"
#include "core/widgets/busqueda.h"
#include "core/widgets/editores_numericos.h"
#include "core/widgets/rejilla_edicion.h"
#include "masters/ventanas/ajustar_precios_form.h"
#include "masters/ventanas/compuestos_form.h"
#include "masters/ventanas/promociones_form.h"
#include "masters/ventanas/existencias_deposito.h"
#include "masters/ventanas/inventario_form.h"
#include "masters/ventanas/modulo_maestros.h"
#include "platform/clock.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "support/ventana_activa.h"
#include "support/dialogo_prueba.h"

namespace {

using tarsel_test::DatosMaestros;

class UsuarioProductos : public TUsuario {
 public:
  UsuarioProductos() {
    codigo_ = QStringLiteral("ANA");
    nombre_ = QStringLiteral("Ana");
    gerencia_ = 15;
    conectado_ = true;
  }
};

class VentanaProductos : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido());
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->TasaImpuesto = 0.12;
    contexto_->PausaReintentoMs = 1;
    plat::SetNowForTests(QDateTime(QDate(2024, 3, 7), QTime(10, 0)));
    plat::IniFile::Write(contexto_->ArchivoControl(), "Cierre", "MT", "032024");
    plat::IniFile::Write(contexto_->ArchivoControl(), "DefDep", "1", "PRINCIPAL");
    datos_.Sql("INSERT INTO \"TBCATEGO\" (\"Id\", \"Nombre\") VALUES ('C1', 'FERRETERIA')");
    datos_.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\") VALUES ('P1', 'ACME'), ('P2', 'TORNILLOS SA')");
    datos_.Sql("INSERT INTO \"TBMONEDA\" (\"Id\", \"Nombre\") VALUES ('BS', 'BOLIVAR')");
    RegistrarMaestros();
    contexto_->Usuario = &usuario_;
    menu_ = std::make_unique<TMenuF>();
    menu_->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  }
  void TearDown() override {
    menu_.reset();
    plat::SetNowForTests(QDateTime());
  }

  TInventarioForm *Abrir() {
    menu_->EjecutarItem(QStringLiteral("mnInvProdTer"));
    QApplication::processEvents();
    const auto ventanas = menu_->AreaMdi()->subWindowList();
    return ventanas.isEmpty() ? nullptr : qobject_cast<TInventarioForm *>(ventanas.last()->widget());
  }
  static QWidget *Foco() { return QApplication::focusWidget(); }
  // Types a code and leaves the box, which loads the product (or starts a new one).
  static void Codigo(TInventarioForm *f, const QString &codigo) {
    f->EID->setFocus();
    f->EID->setText(codigo);
    f->EDESCRIPCION->setFocus();
    QApplication::processEvents();
  }
  // Types a value into a box as a user would, and leaves it.
  static void Teclear(QWidget *caja, const QString &texto, QWidget *siguiente) {
    caja->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(caja)) e->selectAll();
    QTest::keyClicks(caja, texto);
    siguiente->setFocus();
    QApplication::processEvents();
  }
  void Producto(const QString &id, double cantidad) {
    datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Cantidad\", "
               "\"Existencia Deposito 1\") VALUES (?, 'P', 'CLAVO', ?, ?)",
               {id, cantidad, cantidad});
  }

  TContextoInstalado contexto_;
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
  UsuarioProductos usuario_;
  std::unique_ptr<TMenuF> menu_;
};

TEST_F(VentanaProductos, ElRedondeoAutomaticoLlevaElPrecioAUnMultiploDeCincoSobreElCosto) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "A1");
  f->Carpeta->setCurrentIndex(1);
  f->chRedondearAuto->click();
  Teclear(f->ECostoActual, "10", f->ECostoPromedio);
  EXPECT_EQ(f->Obj()->CostoActual, 10);
  struct Caso {
    const char *tecleado;
    double precio;
  };
  for (const Caso &c : {Caso{"11", 15}, Caso{"23", 25}, Caso{"30", 30}}) {
    Teclear(f->EPrecio[0], c.tecleado, f->EUtilidad[0]);
    EXPECT_EQ(f->Obj()->PrecioMaximo(), c.precio) << c.tecleado;
    EXPECT_EQ(f->EPrecio[0]->ValorAlmacenado(), c.precio) << c.tecleado;
    EXPECT_NEAR(f->EConImpuesto[0]->ValorAlmacenado(), c.precio * 1.12, 1e-9) << c.tecleado;
  }
  // Rounding the price with tax: a multiple of 5 above the cost with tax (11.20).
  f->chAplicaRedonPrecImp->click();
  Teclear(f->EPrecio[2], "11", f->EUtilidad[2]);
  EXPECT_EQ(f->Obj()->PrecioImpuesto[TMntInv::nvMayor], 15);
  EXPECT_NEAR(f->Obj()->Precio[TMntInv::nvMayor], 15 / 1.12, 1e-9);
  f->chRedondearAuto->click();
  // A price below cost is refused and the box keeps the focus.
  Teclear(f->EPrecio[1], "9", f->EUtilidad[1]);
  EXPECT_EQ(dialogos_.numbers().value(0), 1100);
  EXPECT_EQ(f->Obj()->PrecioOferta(), 0);
}


// The retail unit's price is one of the five the automatic rounding looks after: turning the
// rounding on rounds it, and so does a new cost that rebuilds the prices from their margins.
// Cost 120 a box of 12 (10.00 a unit), "Precio máximo" 150 (25 %); the retail price typed 12.50
// without rounding stays. Rounding on: 12.50 is a half, up to 15.00 (above the unit cost 10.00),
// margin 50 %, with tax 15 + 1.80 = 16.80. Cost 180: the unit cost 15.00 reaches the retail price
// and 180 passes the máximo, so the margins rebuild them: máximo 180 x 1.25 = 225 (already a
// multiple of 5), retail 15 x 1.5 = 22.50, rounded up to 25.00 (margin 66.67 %, with tax 28.00).
TEST_F(VentanaProductos, ElRedondeoAutomaticoAlcanzaAlPrecioDetallado) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "D1");
  f->Carpeta->setCurrentIndex(1);
  Teclear(f->ECostoActual, "120", f->ECostoPromedio);
  Teclear(f->EPrecio[0], "150", f->EUtilidad[0]);
  f->Carpeta->setCurrentIndex(2);
  Teclear(f->ECantDetallado, "12", f->EPrecioDetallado);
  Teclear(f->EPrecioDetallado, "12.5", f->EUtiPreDet);
  ASSERT_EQ(f->Obj()->PrecioEmpaque(), 12.5);

  f->Carpeta->setCurrentIndex(1);
  f->chRedondearAuto->click();
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 150);
  EXPECT_EQ(f->Obj()->PrecioEmpaque(), 15);
  EXPECT_NEAR(f->Obj()->Utilidad[TMntInv::nvEmpaque], 50, 1e-9);
  EXPECT_NEAR(f->Obj()->PrecioImpuesto[TMntInv::nvEmpaque], 16.80, 1e-9);
  EXPECT_EQ(f->EPrecioDetallado->ValorAlmacenado(), 15);

  Teclear(f->ECostoActual, "180", f->ECostoPromedio);
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 225);
  EXPECT_EQ(f->Obj()->PrecioEmpaque(), 25);
  EXPECT_NEAR(f->Obj()->Utilidad[TMntInv::nvEmpaque], 200.0 / 3, 1e-9);
  EXPECT_NEAR(f->Obj()->PrecioImpuesto[TMntInv::nvEmpaque], 28, 1e-9);
  EXPECT_EQ(f->EPrecioDetallado->ValorAlmacenado(), 25);
  EXPECT_NEAR(f->EPreDetConImp->ValorAlmacenado(), 28, 1e-9);
  EXPECT_TRUE(dialogos_.numbers().isEmpty());
  // A picture for a person to look at, where TARSEL_CAPTURAS says.
  const QString capturas = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    f->Carpeta->setCurrentIndex(2);
    f->grab().save(capturas + QStringLiteral("/producto_detallado_redondeado.png"));
  }
}

TEST_F(VentanaProductos, CompuestoSeNiegaConExistenciaOSiEsParte) {
  Producto("E1", 3);
  Producto("E2", 0);
  datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\") VALUES ('K1', 1, 'E2')");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  struct Caso {
    const char *codigo;
    int mensaje;
  };
  for (const Caso &c : {Caso{"E1", 1195}, Caso{"E2", 1194}}) {
    const int antes = dialogos_.numbers().size();
    Codigo(f, c.codigo);
    ASSERT_EQ(f->Obj()->Id(), c.codigo);
    QTest::keyClick(Foco(), Qt::Key_F5);
    EXPECT_EQ(dialogos_.numbers().mid(antes), QList<int>{c.mensaje}) << c.codigo;
    EXPECT_FALSE(f->CompuestoBtn->isChecked());
  }
}

// F5 opens the parts editor; its parts, kept with "&Cerrar - F9", give the product its costs and
// prices.
TEST_F(VentanaProductos, F5EditaLasPartesDelCompuesto) {
  datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Precio máximo\", "
                               "\"Costo actual\") VALUES ('PA', 'P', 'TUERCA', 10, 4)"));
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "KN");
  bool visto = false;
  QTimer espera;
  espera.setInterval(10);
  QObject::connect(&espera, &QTimer::timeout, [&] {
    auto *d = qobject_cast<TCompuestosForm *>(QApplication::activeModalWidget());
    if (!d || visto) return;
    visto = true;
    espera.stop();
    QApplication::setActiveWindow(d);
    d->gProductos->setFocus();
    QApplication::processEvents();
    for (const char *t : {"P", "A"}) QTest::keyClick(QApplication::focusWidget(), t[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), '3');
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(d->EPrecioMaximo->text(), "30.00");
    d->grab().save(QStringLiteral("%1/compuestos_f5.png").arg(qEnvironmentVariable("TARSEL_CAPTURAS", "/tmp")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    if (d->isVisible()) d->reject();
  });
  espera.start();
  QTest::keyClick(Foco(), Qt::Key_F5);
  EXPECT_TRUE(visto);
  EXPECT_EQ(datos_.Fila("TBPARTES", "KN", "Id producto compuesto").value("Id producto").toString(), "PA");
  EXPECT_TRUE(f->CompuestoBtn->isChecked());
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 30);
  EXPECT_EQ(f->Obj()->CostoActual, 12);
}

// The two menu commands: promotions as a child window each time, the price adjustment modal.
TEST_F(VentanaProductos, MenuDePromocionesYAjusteDePrecios) {
  menu_->EjecutarItem(QStringLiteral("mnOfertasYPromociones"));
  menu_->EjecutarItem(QStringLiteral("mnOfertasYPromociones"));
  QApplication::processEvents();
  int promociones = 0;
  for (QMdiSubWindow *w : menu_->AreaMdi()->subWindowList())
    if (qobject_cast<TPromocionDeProductosForm *>(w->widget())) ++promociones;
  EXPECT_EQ(promociones, 2);
  bool visto = false;
  QTimer espera;
  espera.setInterval(10);
  QObject::connect(&espera, &QTimer::timeout, [&] {
    auto *d = qobject_cast<TAjustarPreciosForm *>(QApplication::activeModalWidget());
    if (!d) return;
    visto = true;
    espera.stop();
    EXPECT_GE(d->ECategoria->findText("FERRETERIA"), 1);
    d->reject();
  });
  espera.start();
  menu_->EjecutarItem(QStringLiteral("mnAjustePrecio"));
  EXPECT_TRUE(visto);
}

TEST_F(VentanaProductos, LaExistenciaInicialSeEscribePorDeposito) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "N1");
  Teclear(f->EDESCRIPCION, "MARTILLO", f->ERef);
  f->cbCategoria->setCurrentIndex(f->cbCategoria->findData("C1"));
  f->cbProveedorP->setCurrentIndex(f->cbProveedorP->findData("P1"));
  f->cbProveedorS->setCurrentIndex(f->cbProveedorS->findData("P2"));
  f->Carpeta->setCurrentIndex(1);
  f->cbMonedas->setCurrentIndex(f->cbMonedas->findData("BS"));
  bool visto = false;
  tarsel_test::EnDialogo<TFDeposito>([&](TFDeposito *d) {
    visto = true;
    EXPECT_EQ(d->Grid->Cells(1, 1), "PRINCIPAL");
    d->Grid->SetCells(2, 1, "10");
    d->Grid->SetCells(2, 3, "5");
    d->Grid->SetCells(4, 3, "PASILLO 3");
    QTest::keyClick(d, Qt::Key_F9);
  });
  f->ECantidad->setFocus();
  QTest::keyClick(f->ECantidad, Qt::Key_Space);
  EXPECT_TRUE(visto);
  EXPECT_EQ(f->ECantidad->ValorAlmacenado(), 15);
  ASSERT_TRUE(tarsel_test::ActivarVentana(f));
  f->EMinima->setFocus();
  QTest::keyClick(f->EMinima, Qt::Key_F9);
  QApplication::processEvents();
  EXPECT_TRUE(dialogos_.numbers().isEmpty()) << dialogos_.numbers().value(0);
  const QVariantMap fila = datos_.Fila("TBINVENT", "N1");
  EXPECT_EQ(fila["Cantidad"].toDouble(), 15);
  EXPECT_EQ(fila["Existencia Deposito 1"].toDouble(), 10);
  EXPECT_EQ(fila["Existencia Deposito 3"].toDouble(), 5);
  EXPECT_EQ(fila["Ubicación 3"].toString(), "PASILLO 3");
  EXPECT_EQ(fila["Descripción"].toString(), "MARTILLO");

  // Loaded again, the figures are read-only and add up: the dialog closes at once.
  Codigo(f, "N1");
  f->Carpeta->setCurrentIndex(1);
  tarsel_test::EnDialogo<TFDeposito>([&](TFDeposito *d) {
    EXPECT_TRUE(d->SoloLectura);
    d->CerrarBtn->click();
  });
  f->ECantidad->setFocus();
  QTest::keyClick(f->ECantidad, Qt::Key_Space);
  EXPECT_EQ(f->ECantidad->ValorAlmacenado(), 15);
}

TEST_F(VentanaProductos, ImportarDesdeElUltimoCodigoCopiaLosDatosPeroNoLaExistencia) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Marca\", \"Categoría\", \"Moneda\", "
             "\"Costo actual\", \"Precio máximo\", \"Impuesto\", \"Cantidad\", \"Existencia Deposito 1\") "
             "VALUES ('V1','P','SERRUCHO','BELLOTA','C1','BS',40,60,12,9,9)");
  plat::IniFile::Write(contexto_->ArchivoControl(), "INVENTARIO", "UCOD_PRD", "V1");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "N2");
  QTest::keyClick(f->EDESCRIPCION, Qt::Key_F8);
  EXPECT_EQ(f->EDESCRIPCION->text(), "SERRUCHO");
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 60);
  EXPECT_EQ(f->Obj()->Marca, "BELLOTA");
  EXPECT_EQ(f->Obj()->Cantidad, 0);
  EXPECT_EQ(f->Obj()->Id(), "N2");
  // A last code that no longer exists says so.
  datos_.Sql("DELETE FROM \"TBINVENT\" WHERE \"Id\" = 'V1'");
  QTest::keyClick(f->EDESCRIPCION, Qt::Key_F8);
  ASSERT_FALSE(dialogos_.shown().isEmpty());
  EXPECT_EQ(dialogos_.shown().last().text,
            QString::fromUtf8("Disculpe, el último código ( V1 ) ya no existe en la ficha de datos."));
}

// Importing over a product on show copies the other's data over what it holds and what was typed
// there: the question that warns of it opens on "No", so that Enter keeps the product as it is.
TEST_F(VentanaProductos, LaPreguntaDeImportarSobreUnProductoAbreEnNo) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Categoría\", \"Moneda\", "
             "\"Precio máximo\") VALUES ('V1','P','SERRUCHO','C1','BS',60), ('N2','P','MARTILLO','C1','BS',30)");
  plat::IniFile::Write(contexto_->ArchivoControl(), "INVENTARIO", "UCOD_PRD", "V1");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "N2");
  ASSERT_EQ(f->EDESCRIPCION->text(), "MARTILLO");
  const qsizetype antes = dialogos_.shown().size();
  // No answer given: the box answers with the button it opens on.
  QTest::keyClick(f->EDESCRIPCION, Qt::Key_F8);
  ASSERT_EQ(dialogos_.shown().size(), antes + 1);
  EXPECT_TRUE(dialogos_.shown().last().text.contains("IMPORTA")) << dialogos_.shown().last().text.toStdString();
  EXPECT_EQ(int(dialogos_.shown().last().defaultButton), int(plat::Button::No));
  EXPECT_EQ(f->EDESCRIPCION->text(), "MARTILLO");
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 30);
}

// A service's code typed in the product window is refused, and nothing the window still shows
// can be registered over the service: not with F9, Alt+R or the button.
TEST_F(VentanaProductos, UnCodigoRechazadoNoDejaNadaQueRegistrar) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Precio máximo\") "
             "VALUES ('S1','S','INSTALACION',300)");
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Costo actual\", \"Precio máximo\") "
             "VALUES ('P1','P','TORNILLO',10,20)");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "P1");
  ASSERT_EQ(f->EDESCRIPCION->text(), "TORNILLO");
  Codigo(f, "S1");
  EXPECT_EQ(dialogos_.numbers(), QList<int>({1099}));
  EXPECT_FALSE(f->RegistrarBtn->isEnabled());
  EXPECT_FALSE(f->EliminarBtn->isEnabled());
  QTest::keyClick(Foco(), Qt::Key_F9);
  QTest::keyClick(Foco(), Qt::Key_R, Qt::AltModifier);
  f->Carpeta->setCurrentIndex(1);  // a page change enables the button again
  EXPECT_FALSE(f->RegistrarBtnClick());
  QApplication::processEvents();
  const QVariantMap s1 = datos_.Fila("TBINVENT", "S1");
  EXPECT_EQ(s1["Tipo"].toString(), "S");
  EXPECT_EQ(s1[QString::fromUtf8("Descripción")].toString(), "INSTALACION");
  EXPECT_EQ(s1[QString::fromUtf8("Precio máximo")].toDouble(), 300);
}

// Passing through the code box (Tab after the last button) keeps what was typed on a new product.
TEST_F(VentanaProductos, TabularPorLaCajaDelCodigoNoBorraLoEscrito) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "N9");
  Teclear(f->EDESCRIPCION, "MARTILLO", f->ERef);
  f->AyudaBtn->setFocus();
  QApplication::processEvents();
  for (int i = 0; i < 20 && Foco() != f->EID; ++i) QTest::keyClick(Foco(), Qt::Key_Tab);
  ASSERT_EQ(Foco(), f->EID);
  QTest::keyClick(Foco(), Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_NE(Foco(), f->EID);
  EXPECT_EQ(f->EDESCRIPCION->text(), "MARTILLO");
  EXPECT_EQ(f->Obj()->Descripcion, "MARTILLO");
  // A code changed in the box still loads.
  Codigo(f, "N8");
  EXPECT_EQ(f->EDESCRIPCION->text(), "");
}

// "Precio Máximo" typed below the cost (9.00 on 10.00) is refused (1100) whatever the way out:
// Tab, a click on another page's tab, on another box or on "F9 · Registrar" each say it once and
// leave the focus in the box, the page where it was and the price unset. "Cerrar" and Esc close
// the window without a word, as a dialog's "Cancelar" does, and nothing is saved.
TEST_F(VentanaProductos, UnPrecioBajoElCostoNoSeDejaSinoCerrando) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Costo actual\") "
             "VALUES ('P7','P','ARANDELA',10)");
  enum Salida { Tab, Pestana, Caja, Registrar, Cerrar, Esc };
  const char *nombres[] = {"Tab", "otra pestaña", "otra caja", "Registrar", "Cerrar", "Esc"};
  for (const Salida salida : {Tab, Pestana, Caja, Registrar, Cerrar, Esc}) {
    SCOPED_TRACE(nombres[salida]);
    TInventarioForm *f = Abrir();
    ASSERT_NE(f, nullptr);
    QPointer<QMdiSubWindow> marco = qobject_cast<QMdiSubWindow *>(f->parentWidget());
    ASSERT_NE(marco, nullptr);
    ASSERT_TRUE(tarsel_test::EnfocarCaja(f->EID));
    QTest::keyClicks(f->EID, "P7");
    QTest::keyClick(f->EID, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(f->EDESCRIPCION->text(), "ARANDELA");
    tarsel_test::Clic(f->Carpeta->tabBar(), f->Carpeta->tabBar()->tabRect(1).center());
    ASSERT_EQ(f->Carpeta->currentIndex(), 1);
    ASSERT_EQ(f->ECostoActual->ValorAlmacenado(), 10);
    tarsel_test::Clic(f->EPrecio[0]);
    ASSERT_EQ(Foco(), f->EPrecio[0]);
    tarsel_test::TeclearSobre(f->EPrecio[0], "9");
    const qsizetype antes = dialogos_.numbers().size();
    switch (salida) {
      case Tab: QTest::keyClick(Foco(), Qt::Key_Tab); break;
      case Pestana:
        tarsel_test::Clic(f->Carpeta->tabBar(), f->Carpeta->tabBar()->tabRect(0).center());
        break;
      case Caja: tarsel_test::Clic(f->EUtilidad[0]); break;
      case Registrar: tarsel_test::Clic(f->RegistrarBtn); break;
      case Cerrar: tarsel_test::Clic(f->CerrarBtn); break;
      case Esc: QTest::keyClick(Foco(), Qt::Key_Escape); break;
    }
    QApplication::processEvents();
    if (salida == Cerrar || salida == Esc) {
      EXPECT_EQ(dialogos_.numbers().mid(antes), QList<int>{});
      EXPECT_TRUE(QTest::qWaitFor([&] { return marco.isNull() || !marco->isVisible(); }, 5000));
      EXPECT_TRUE(menu_->AreaMdi()->subWindowList().isEmpty());
    } else {
      EXPECT_EQ(dialogos_.numbers().mid(antes), QList<int>{1100});
      EXPECT_EQ(Foco(), f->EPrecio[0]);
      EXPECT_EQ(f->Carpeta->currentIndex(), 1);
      EXPECT_EQ(f->Obj()->PrecioMaximo(), 0);
      if (const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS"); !carpeta.isEmpty() && salida == Pestana)
        menu_->grab().save(carpeta + QStringLiteral("/producto_precio_bajo_costo.png"));
      if (marco) marco->close();
      QApplication::processEvents();
    }
    EXPECT_EQ(datos_.Fila("TBINVENT", "P7")[QString::fromUtf8("Precio máximo")].toDouble(), 0);
  }
}

// A price taken from the box's calculator is a change like a typed one.
TEST_F(VentanaProductos, UnPrecioDeLaCalculadoraCuentaComoCambio) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "N7");
  f->Carpeta->setCurrentIndex(1);
  auto *caja = qobject_cast<TRxCalcEdit *>(f->EPrecio[0]);
  ASSERT_NE(caja, nullptr);
  caja->setFocus();
  QTest::keyClick(caja, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(caja->CalculadoraAbierta());
  QTest::keyClicks(caja, "25");
  QTest::keyClick(caja, Qt::Key_Return);
  EXPECT_FALSE(caja->CalculadoraAbierta());
  f->EUtilidad[0]->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f->Obj()->PrecioMaximo(), 25);
}

// A composite's currency and costs come from its parts: its boxes cannot be changed, by keys
// or by the calculator.
TEST_F(VentanaProductos, LaMonedaYLosCostosDeUnCompuestoNoSeEditan) {
  datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Moneda\", "
                               "\"Costo actual\") VALUES ('KC','P','KIT','BS',12), ('PA','P','TUERCA','BS',4)"));
  datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", \"Cantidad\") "
             "VALUES ('KC', 1, 'PA', 3)");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "KC");
  ASSERT_TRUE(f->CompuestoBtn->isChecked());
  f->Carpeta->setCurrentIndex(1);
  EXPECT_FALSE(f->cbMonedas->isEnabled());
  for (TCustomNumEdit *numero : {f->ECostoActual, f->ECostoAnterior}) {
    auto *caja = qobject_cast<TRxCalcEdit *>(numero);
    ASSERT_NE(caja, nullptr);
    EXPECT_TRUE(caja->isReadOnly()) << caja->objectName().toStdString();
    caja->setFocus();
    QTest::keyClicks(caja, "9");
    QTest::keyClick(caja, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(caja->CalculadoraAbierta()) << caja->objectName().toStdString();
    f->EImpuesto->setFocus();
    QApplication::processEvents();
  }
  EXPECT_EQ(f->Obj()->CostoActual, 12);
  EXPECT_EQ(f->ECostoActual->ValorAlmacenado(), 12);
}

// The letters of the window's buttons are the window's, not the main menu's: Alt+A moves on
// ("&Avanzar"), Alt+E deletes.
TEST_F(VentanaProductos, LasLetrasDeLosBotonesGananAlMenu) {
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('P1','P','TORNILLO')");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "P1");
  ASSERT_EQ(f->Carpeta->currentIndex(), 0);
  QTest::keyClick(Foco(), Qt::Key_A, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(f->Carpeta->currentIndex(), 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  dialogos_.reply(2048, plat::Button::No);
  QTest::keyClick(Foco(), Qt::Key_E, Qt::AltModifier);
  QApplication::processEvents();
  EXPECT_EQ(dialogos_.numbers(), QList<int>({2048}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An empty window has nothing to delete.
TEST_F(VentanaProductos, EliminarApagadoConLaVentanaVacia) {
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->EliminarBtn->isEnabled());
  EXPECT_FALSE(f->RegistrarBtn->isEnabled());
  QTest::keyClick(Foco(), Qt::Key_F6);
  EXPECT_TRUE(dialogos_.numbers().isEmpty());
}

// The code box as the product window uses it: Tab goes on to the description, entering the box
// brings the first page back and turns the import off, a new code waits for the next page before
// it may be registered, and the caption names the last code entered.
TEST_F(VentanaProductos, LaCajaDelCodigoLlevaALaPrimeraPagina) {
  plat::IniFile::Write(contexto_->ArchivoControl(), "INVENTARIO", "UCOD_PRD", "V1");
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\") VALUES ('P1','P','TORNILLO')");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->RegistrarBtn->isEnabled());
  f->EID->setFocus();
  QTest::keyClicks(f->EID, "N5");
  QTest::keyClick(f->EID, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_EQ(Foco(), f->EDESCRIPCION);
  EXPECT_FALSE(f->RegistrarBtn->isEnabled());  // a new code, no page changed yet
  EXPECT_TRUE(f->ImportarBtn->isEnabled());
  f->AvanzarBtn->click();
  EXPECT_EQ(f->Carpeta->currentIndex(), 1);
  EXPECT_TRUE(f->RegistrarBtn->isEnabled());
  // Back in the code box: page 1, no import.
  f->EID->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f->Carpeta->currentIndex(), 0);
  EXPECT_FALSE(f->ImportarBtn->isEnabled());
  f->EID->selectAll();
  QTest::keyClicks(f->EID, "P1");
  QTest::keyClick(f->EID, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(f->RegistrarBtn->isEnabled());  // an existing product
  EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Inventario - TORNILLO - Ultimo Código Ingresado -> V1"));
  // A failed save goes back to the first page, on the description.
  f->Carpeta->setCurrentIndex(1);
  Teclear(f->EDESCRIPCION, "", f->ERef);
  f->EDESCRIPCION->clear();
  f->Carpeta->setCurrentIndex(1);
  EXPECT_FALSE(f->RegistrarBtnClick());
  EXPECT_EQ(f->Carpeta->currentIndex(), 0);
  EXPECT_EQ(Foco(), f->EDESCRIPCION);
}

// The services window reads its unit as a label, and every page's tab is in sight.
TEST_F(VentanaProductos, ServiciosDicenSuUnidadYTodasLasPestanasSeVen) {
  menu_->EjecutarItem(QStringLiteral("mnServicios"));
  QApplication::processEvents();
  auto *f = qobject_cast<TInventarioForm *>(menu_->AreaMdi()->subWindowList().last()->widget());
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->lbUnidad, nullptr);
  EXPECT_EQ(f->lbUnidad->text(), "Unidades de Venta ( Dia, Hora, Trabajo Realizado, etc");
  QTabBar *pestanas = f->Carpeta->tabBar();
  for (int i = 0; i < pestanas->count(); ++i)
    EXPECT_TRUE(pestanas->rect().contains(pestanas->tabRect(i))) << pestanas->tabText(i).toStdString();
}

// Pictures of the mended windows as the keyboard leaves them, written where TARSEL_CAPTURAS says
// (a person looks at them; nothing is checked here).
TEST_F(VentanaProductos, CapturasDeLasVentanasAlTeclado) {
  const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (carpeta.isEmpty()) GTEST_SKIP();
  datos_.Sql(QString::fromUtf8("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Moneda\", "
                               "\"Costo actual\", \"Precio máximo\") VALUES "
                               "('S1','S','INSTALACION','BS',0,300), ('P1','P','TORNILLO','BS',10,20), "
                               "('P2','P','TUERCA','BS',4,10), ('P3','P','ARANDELA','BS',1,2), "
                               "('KC','P','KIT DE FIJACION','BS',12,30)"));
  datos_.Sql("INSERT INTO \"TBPARTES\" (\"Id producto compuesto\", \"Linea\", \"Id producto\", \"Cantidad\") "
             "VALUES ('KC', 1, 'P2', 3)");
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  // On a real display the main window comes back to the front after each dialog by itself.
  auto activa = [&] {
    menu_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(menu_.get()));
  };
  auto foto = [&](const char *nombre) {
    QTest::qWait(150);
    menu_->grab().save(QStringLiteral("%1/%2.png").arg(carpeta, QString::fromLatin1(nombre)));
  };
  // The lookup after typing "tu" and one Down: the highlighted row is the one Enter takes.
  tarsel_test::EnDialogo<TInformacionForm>([&](TInformacionForm *l) {
    QTest::keyClicks(l->EBuscar, "tor");
    QTest::keyClick(l->EBuscar, Qt::Key_Up);
    QTest::qWait(150);
    l->grab().save(carpeta + QStringLiteral("/busqueda_resaltada.png"));
    QTest::keyClick(l->EBuscar, Qt::Key_Return);
  });
  f->EID->setFocus();
  QTest::keyClick(f->EID, Qt::Key_F12);
  QApplication::processEvents();
  activa();
  foto("producto_elegido");
  // A service's code refused: nothing can be registered.
  Codigo(f, "S1");
  foto("codigo_rechazado");
  // The composite: currency and costs locked.
  Codigo(f, "KC");
  f->Carpeta->setCurrentIndex(1);
  foto("compuesto_pagina2");
  // A new product: opening stock typed with the keyboard.
  Codigo(f, "N1");
  Teclear(f->EDESCRIPCION, "MARTILLO", f->ERef);
  f->Carpeta->setCurrentIndex(1);
  tarsel_test::EnDialogo<TFDeposito>([&](TFDeposito *d) {
    d->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d));
    d->Grid->setFocus();
    d->Grid->SetRow(1);
    d->Grid->SetCol(2);
    QApplication::processEvents();
    // Key by key to whatever has the focus: the first key moves it from the grid to its editor.
    auto teclear = [](const char *t) {
      for (const char *c = t; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
    };
    teclear("10");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    teclear("-3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::qWait(150);
    d->grab().save(carpeta + QStringLiteral("/depositos_teclado.png"));
    d->reject();
  });
  f->ECantidad->setFocus();
  QTest::keyClick(f->ECantidad, Qt::Key_Space);
  activa();
  // Alt+A from the description: the next page, no menu.
  f->Carpeta->setCurrentIndex(0);
  f->EDESCRIPCION->setFocus();
  QTest::keyClick(f->EDESCRIPCION, Qt::Key_A, Qt::AltModifier);
  foto("alt_avanzar");
}

// Pictures of the four pages and of the product lookup with its pane, written where
// TARSEL_CAPTURAS says (a person looks at them; nothing is checked here).
TEST_F(VentanaProductos, Capturas) {
  const QString carpeta = qEnvironmentVariable("TARSEL_CAPTURAS");
  if (carpeta.isEmpty()) GTEST_SKIP();
  datos_.Sql("INSERT INTO \"TBINVENT\" (\"Id\", \"Tipo\", \"Descripción\", \"Referencia\", \"Marca\", \"Categoría\", "
             "\"Moneda\", \"Proveedor principal\", \"Proveedor secundario\", \"Costo actual\", \"Precio máximo\", "
             "\"Precio oferta\", \"Precio mayor\", \"Precio mínimo\", \"Precio empaque\", \"Cantidad detallado\", "
             "\"Unidad detllado\", \"Impuesto\", \"Cantidad\", \"Existencia Deposito 1\", \"Unidad\") VALUES "
             "('M1','P','MARTILLO DE UÑA 16 OZ','MU-16','STANLEY','C1','BS','P1','P2',80,120,110,100,95,12,12,"
             "'UND',12,7,7,'UND')");
  datos_.Sql("INSERT INTO \"EINVENT\" (\"Período\", \"Producto\", \"Monto inventario inicial\") VALUES "
             "('012024','M1',560), ('022024','M1',480)");
  QImage img(120, 110, QImage::Format_RGB32);
  img.fill(QColor(200, 160, 60));
  QByteArray jpeg;
  QBuffer b(&jpeg);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "JPG");
  datos_.Sql("INSERT INTO \"TBINVFOTO\" (\"Id\", \"Tipo\", \"Foto\", \"Tipo de foto\") VALUES ('M1','P',?,'TJPEGImage')",
             {jpeg});
  TInventarioForm *f = Abrir();
  ASSERT_NE(f, nullptr);
  Codigo(f, "M1");
  for (int p = 0; p < 4; ++p) {
    f->Carpeta->setCurrentIndex(p);
    QTest::qWait(100);
    menu_->grab().save(QStringLiteral("%1/pagina%2.png").arg(carpeta).arg(p + 1));
  }
  f->Carpeta->setCurrentIndex(1);
  tarsel_test::EnDialogo<TFDeposito>([&](TFDeposito *d) {
    d->grab().save(carpeta + QStringLiteral("/depositos.png"));
    d->CerrarBtn->click();
  });
  f->ECantidad->setFocus();
  QTest::keyClick(f->ECantidad, Qt::Key_Space);
  f->Carpeta->setCurrentIndex(0);
  tarsel_test::EnDialogo<TInformacionForm>([&](TInformacionForm *l) {
    if (l->EstadoPanel() != 1) l->InfoBtn->click();
    QTest::qWait(300);
    l->grab().save(carpeta + QStringLiteral("/busqueda.png"));
    l->reject();
  });
  f->EID->setFocus();
  QTest::keyClick(f->EID, Qt::Key_F12);
}

}  // namespace
