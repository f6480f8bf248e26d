// Customers and providers over a new installation's data folder: the balances summed from the
// account movements, what a save writes, what deleting refuses, and the lookup panes.
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "core/base/contexto.h"
#include "core/base/tipos.h"
#include "masters/clientes.h"
#include "masters/ventanas/detbrowse_cuentas.h"
#include "masters/proveedores.h"
#include "platform/clock.h"
#include "platform/data/server.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"

namespace {

using tarsel_test::DatosMaestros;

// The caption of the one choice a pane's group shows ("" when none or several).
QString Elegido(QButtonGroup *g) {
  QString texto;
  int marcados = 0;
  for (QAbstractButton *b : g->buttons())
    if (b->isChecked()) {
      texto = b->text();
      ++marcados;
    }
  return marcados == 1 ? texto : QString();
}

class Cuentas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(datos_.Valido()) << "tarsel CREARDB NR did not make the data folder";
    contexto_->RutaDatos = datos_.Carpeta();
    contexto_->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
    contexto_->PausaReintentoMs = 1;
    plat::SetNowForTests(QDateTime(QDate(2024, 5, 20), QTime(9, 30)));
  }
  void TearDown() override { plat::SetNowForTests(QDateTime()); }

  template <class T>
  std::unique_ptr<T> Abrir() {
    auto o = std::make_unique<T>();
    o->Entorno.carpetaDatos = datos_.Carpeta();
    o->Entorno.archivoControl = datos_.Control();
    o->Entorno.puedeAgregar = o->Entorno.puedeModificar = o->Entorno.puedeEliminar = [] { return true; };
    o->AbrirTablas();
    o->Limpiar(true);
    return o;
  }

  template <class F>
  static int Mensaje(F &&llamada, QString *texto = nullptr) {
    try {
      llamada();
    } catch (const ETarsel &e) {
      if (texto) *texto = e.Texto();
      return e.Numero() ? e.Numero() : -1;
    }
    return 0;
  }

  // One receivable or payable row.
  void Cxc(const QString &cliente, const QString &documento, const QString &tipo, double monto) {
    datos_.Sql("INSERT INTO \"TRCXC\" (\"Documento\", \"Tipo documento\", \"Cliente\", \"Monto total\") "
               "VALUES (?, ?, ?, ?)",
               {documento, tipo, cliente, monto});
  }
  void Cxp(const QString &proveedor, const QString &documento, const QString &tipo, double monto) {
    datos_.Sql("INSERT INTO \"TRCXP\" (\"Documento\", \"Tipo documento\", \"Orden\", \"Proveedor\", "
               "\"Monto total\") VALUES (?, ?, 1, ?, ?)",
               {documento, tipo, proveedor, monto});
  }

  TContextoInstalado contexto_;
  DatosMaestros datos_;
  tarsel_test::ScriptedDialogs dialogos_;
};

TEST_F(Cuentas, ElSaldoSeSumaDeLasCuentasAlCargar) {
  // An invoice, a payment, a credit note and a row that counts on neither side.
  Cxc("C1", "0000000001", "FCR", 100);
  Cxc("C1", "0000000002", "PAG", 40);
  Cxc("C1", "0000000003", "NCR", 10);
  Cxc("C1", "0000000004", "DCC", 500);
  Cxc("C10", "0000000005", "FCR", 999);  // the next code in the index
  Cxc("C0", "0000000006", "PAG", 999);   // the one before
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Nombre\", \"Tipo de precio\", \"Débitos\", \"Saldo\") "
             "VALUES ('C1', 'ANA', '1', 7, 7)");
  auto c = Abrir<TMntCli>();
  c->SetId("C1");
  EXPECT_EQ(c->Debitos, 100.0);
  EXPECT_EQ(c->Creditos, 50.0);
  EXPECT_EQ(c->Saldo, 50.0);
  // A customer without receivables owes nothing, whatever its row says.
  c->SetId("02");
  EXPECT_EQ(c->Debitos, 0.0);
  EXPECT_EQ(c->Creditos, 0.0);
  EXPECT_EQ(c->Saldo, 0.0);

  // A purchase invoice, a payment and a debit note; an FCR means nothing to a provider.
  Cxp("P1", "0000000001", "FCM", 300);
  Cxp("P1", "0000000002", "PAG", 120);
  Cxp("P1", "0000000003", "NDB", 30);
  Cxp("P1", "0000000004", "FCR", 77);
  Cxp("P2", "0000000005", "FCM", 999);
  datos_.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\") VALUES ('P1', 'DISTRIBUIDORA')");
  auto p = Abrir<TMntPro>();
  p->SetId("P1");
  EXPECT_EQ(p->Debitos, 150.0);
  EXPECT_EQ(p->Creditos, 300.0);
  EXPECT_EQ(p->Saldo, -150.0);
}

TEST_F(Cuentas, CadaTipoDeDocumentoPesaDeSuLado) {
  // One row of every type, each with its own power of two: the sums tell which types counted.
  const QStringList tipos = NombresTransacciones();
  for (int i = 0; i < tipos.size(); ++i) {
    Cxc("C1", QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), tipos[i], double(1 << i));
    Cxp("P1", QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), tipos[i], double(1 << i));
  }
  auto suma = [&](const QStringList &nombres) {
    double s = 0;
    for (const QString &n : nombres) s += double(1 << tipos.indexOf(n));
    return s;
  };
  plat::Table cxc(datos_.Carpeta(), "TRCXC");
  cxc.open();
  const TSaldoCuenta c = SaldoCliente(cxc, "C1");
  EXPECT_EQ(c.Debitos, suma({"NDB", "CHD", "FCN", "FCR", "LCM"}));
  EXPECT_EQ(c.Creditos, suma({"NCR", "PAG", "PAD"}));
  plat::Table cxp(datos_.Carpeta(), "TRCXP");
  cxp.open();
  const TSaldoCuenta p = SaldoProveedor(cxp, "P1");
  EXPECT_EQ(p.Debitos, suma({"NDB", "PAG", "PAD"}));
  EXPECT_EQ(p.Creditos, suma({"NCR", "CHD", "LCM", "FCM"}));
  EXPECT_EQ(p.Saldo, p.Debitos - p.Creditos);
}

TEST_F(Cuentas, ElSaldoDejaLaTablaDeCuentasComoEstaba) {
  Cxc("C1", "0000000001", "FCR", 100);
  Cxc("C2", "0000000002", "FCR", 5);
  plat::Table cxc(datos_.Carpeta(), "TRCXC", "Emisión_");
  cxc.open();
  cxc.last();
  const QString documento = cxc.field("Documento").asString();
  EXPECT_EQ(SaldoCliente(cxc, "C1").Saldo, 100.0);
  EXPECT_EQ(cxc.indexName(), "Emisión_");
  EXPECT_EQ(cxc.field("Documento").asString(), documento);

  // A table that cannot be read to the end: the failure is raised and the index is put back.
  plat::TableDef def;
  def.name = "CXCROTA";
  def.fields = {{"Documento", plat::FieldType::String, 10}, {"Tipo documento", plat::FieldType::String, 3},
                {"Cliente", plat::FieldType::String, 10}};
  def.indexes = {{"", {"Documento"}, plat::ixPrimary | plat::ixUnique},
                 {"Cliente_Documento_Tipo_", {"Cliente", "Documento", "Tipo documento"}, plat::ixCaseInsensitive},
                 {"Otro_", {"Tipo documento"}, plat::ixCaseInsensitive}};
  plat::Database::CreateTable(datos_.Carpeta(), def);
  datos_.Sql("INSERT INTO \"CXCROTA\" VALUES ('1', 'FCR', 'C1')");
  plat::Table rota(datos_.Carpeta(), "CXCROTA", "Otro_");
  rota.open();
  EXPECT_EQ(Mensaje([&] { SaldoCliente(rota, "C1"); }), 524);
  EXPECT_EQ(rota.indexName(), "Otro_");
}

// The server gone while a balance is read (a sales return loading its customer, say) is told in
// the words of 527 "No es posible comunicarse con el servidor de datos.", not as an unknown error
// (524) quoting the engine's code and text.
TEST_F(Cuentas, UnServidorPerdidoAlLeerElSaldoSeDiceCon527) {
  if (!plat::InstalledServer().valid()) GTEST_SKIP() << "only on a database server";
  Cxc("C1", "0000000001", "FCR", 100);
  plat::Table cxc(datos_.Carpeta(), "TRCXC");
  cxc.open();
  QSqlQuery propia(plat::Database::Connection(datos_.Carpeta()));
  ASSERT_TRUE(propia.exec("SELECT pg_backend_pid()") && propia.next());
  const QString pid = propia.value(0).toString();
  propia.finish();
  {
    // Another session ends this station's, as a server that goes down does.
    QSqlDatabase otra = plat::ConnectServer(plat::InstalledServer(), QStringLiteral("otra-estacion"));
    QSqlQuery q(otra);
    ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(" + pid + ")"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return q.exec("SELECT 1 FROM pg_stat_activity WHERE pid = " + pid) && !q.next(); },
                                10000));
    q.finish();
    otra.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("otra-estacion"));
  EXPECT_EQ(Mensaje([&] { SaldoCliente(cxc, "C1"); }), 527);
}

TEST_F(Cuentas, UnClienteNuevoGuardaSusValoresPorDefecto) {
  auto c = Abrir<TMntCli>();
  c->SetId("C9");
  EXPECT_FALSE(c->Modificar());
  c->Nombre = "ANA";
  EXPECT_TRUE(c->Registrar());
  QVariantMap f = datos_.Fila("TBCLIENT", "C9");
  ASSERT_FALSE(f.isEmpty());
  EXPECT_EQ(f["Tipo de precio"].toString(), "1");
  EXPECT_EQ(f["Denominación fiscal"].toString(), "NC");
  EXPECT_EQ(f["Editar datos fiscales"].toString(), "F");
  EXPECT_FALSE(f["Requiere Clave"].toBool());
  for (const char *campo : {"Débitos", "Créditos", "Saldo", "Límite de crédito", "% Retención", "% Descuento"})
    EXPECT_EQ(f[QString::fromUtf8(campo)].toDouble(), 0.0) << campo;
  EXPECT_EQ(f["Usuario"].toString(), "ANA");
  EXPECT_EQ(datos_.Ini("CLIENTE", "UCOD_CLI"), "C9");
  EXPECT_EQ(c->Titulo(), "Cliente  [ Ultimo Código -> C9 ]");

  // "Precio Mayor." is stored "3" and loads as the same level; the balance columns of an
  // existing customer are left as they are.
  datos_.Sql("UPDATE \"TBCLIENT\" SET \"Saldo\" = 55 WHERE \"Id\" = 'C9'");
  c->SetId("C9");
  c->TipoPrecio = 2;
  c->Denominacion = EX;
  c->EditarDatosFiscales = true;
  c->AsignarCategoria("01");
  c->PorcRetencion = 0.75;
  c->Registrar();
  f = datos_.Fila("TBCLIENT", "C9");
  EXPECT_EQ(f["Tipo de precio"].toString(), "3");
  EXPECT_EQ(f["Denominación fiscal"].toString(), "EX");
  EXPECT_EQ(f["Editar datos fiscales"].toString(), "T");
  EXPECT_EQ(f["Categoría"].toString(), "01");
  EXPECT_EQ(f["Saldo"].toDouble(), 55.0);
  c->SetId("C9");
  EXPECT_EQ(c->TipoPrecio, 2);
  EXPECT_EQ(c->Denominacion, EX);
  EXPECT_EQ(c->PorcRetencion, 0.75);
  EXPECT_EQ(c->Saldo, 0.0);

  // A fiscal class that is none of the four is written back as it was.
  datos_.Sql("UPDATE \"TBCLIENT\" SET \"Denominación fiscal\" = 'ZZ' WHERE \"Id\" = 'C9'");
  c->SetId("C9");
  EXPECT_EQ(c->Denominacion, -1);
  c->Registrar();
  EXPECT_EQ(datos_.Fila("TBCLIENT", "C9")["Denominación fiscal"].toString(), "ZZ");

  // A price level that is not a whole number stops the load.
  datos_.Sql("UPDATE \"TBCLIENT\" SET \"Tipo de precio\" = 'X' WHERE \"Id\" = 'C9'");
  QString texto;
  EXPECT_EQ(Mensaje([&] { c->SetId("C9"); }, &texto), -1);
  EXPECT_EQ(texto, "'X' no es un número entero válido");
}

// A master's money column is held to whole cents like a document's: a limit with a crumb of a
// cent (1000/3 is 333.33333333333331 in binary) is a fault of the program that the tests catch,
// naming the table, the field and the amount, and nothing is stored.
TEST_F(Cuentas, UnLimiteConFraccionDeCentavoNoSeGuarda) {
  ASSERT_EQ(qgetenv("TARSEL_CENTAVOS_ESTRICTOS"), "1");
  auto c = Abrir<TMntCli>();
  c->SetId("C9");
  c->Nombre = "ANA";
  c->Limite = 1000.0 / 3;
  QString texto;
  EXPECT_EQ(Mensaje([&] { c->Registrar(); }, &texto), 2539);
  EXPECT_EQ(texto, "La tabla TBCLIENT recibió en \"Límite de crédito\" el monto 333.33333333333331, que no es de "
                   "centavos enteros.");
  EXPECT_TRUE(datos_.Fila("TBCLIENT", "C9").isEmpty());
  c->Limite = 333.33;
  EXPECT_TRUE(c->Registrar());
  EXPECT_EQ(datos_.Fila("TBCLIENT", "C9")["Límite de crédito"].toDouble(), 333.33);
}

// Texts are measured in characters, as the person counts them: a text of exactly its field's
// size is stored whole whatever it takes in UTF-16 (an emoji two units) and loads back as it
// was typed; one character more is refused with the field, its size and the text's length,
// and the stored record stays as it was.
TEST_F(Cuentas, UnTextoSeMideEnCaracteresYElQueNoCabeSeRechazaSinCortarse) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"), ideograma = QString::fromUtf8("\xF0\xA0\x80\x8B");
  struct Caso {
    const char *caso;
    QString TMntCli::*miembro;
    const char *columna;
    QString texto;  // exactly the field's size
    int tamano;
  };
  const Caso casos[] = {
      {"nombre de 50 emoji", &TMntCli::Nombre, "Nombre", emoji.repeated(50), 50},
      {"R.I.F. de 12 ideogramas", &TMntCli::RIF, "R.I.F.", ideograma.repeated(12), 12},
      {"dirección de 100 acentuadas", &TMntCli::Direccion, "Dirección", QString::fromUtf8("ñáéíóúüÑÁÉ").repeated(10), 100},
      {"teléfono CJK", &TMntCli::Telefono, "Teléfono", QString::fromUtf8("電話").repeated(10) + ideograma.repeated(20), 40},
      {"notas mezcladas", &TMntCli::Notas, "Notas",
       (QStringLiteral("a") + emoji + QString::fromUtf8("漢") + ideograma + QString::fromUtf8("é")).repeated(20), 100},
  };
  const int antes = datos_.Cuenta("TBCLIENT");
  auto c = Abrir<TMntCli>();
  TMntCli &cliente = *c;
  for (const Caso &k : casos) {
    SCOPED_TRACE(k.caso);
    const QString columna = QString::fromUtf8(k.columna);
    c->SetId("C1");
    c->Nombre = "ANA";
    cliente.*k.miembro = k.texto;
    ASSERT_EQ(Mensaje([&] { c->Registrar(); }), 0);
    EXPECT_EQ(datos_.Fila("TBCLIENT", "C1")[columna].toString(), k.texto);
    c->SetId("C1");
    EXPECT_EQ(cliente.*k.miembro, k.texto);

    cliente.*k.miembro = k.texto + emoji;
    QString texto;
    EXPECT_EQ(Mensaje([&] { c->Registrar(); }, &texto), 2534);
    EXPECT_EQ(texto, QStringLiteral("El campo \"%1\" admite %2 caracteres como máximo; el texto tiene %3.")
                         .arg(columna).arg(k.tamano).arg(k.tamano + 1));
    EXPECT_EQ(datos_.Fila("TBCLIENT", "C1")[columna].toString(), k.texto);
    EXPECT_EQ(cliente.*k.miembro, k.texto + emoji);  // kept for the person to shorten
  }

  // "a" and 30 emoji: 31 characters, 61 UTF-16 units, in a field of 50 characters.
  c->SetId("C2");
  c->Nombre = "a" + emoji.repeated(30);
  ASSERT_EQ(Mensaje([&] { c->Registrar(); }), 0);
  c->SetId("C2");
  EXPECT_EQ(c->Nombre, "a" + emoji.repeated(30));
  // A new customer whose name does not fit is not created.
  c->SetId("C3");
  c->Nombre = emoji.repeated(51);
  EXPECT_EQ(Mensaje([&] { c->Registrar(); }), 2534);
  EXPECT_TRUE(datos_.Fila("TBCLIENT", "C3").isEmpty());

  // The code: ten emoji are the ten characters of the code field; eleven are refused when the
  // code is taken, before any record (that of its first ten) is loaded.
  c->SetId(emoji.repeated(10));
  c->Nombre = "LUIS";
  ASSERT_EQ(Mensaje([&] { c->Registrar(); }), 0);
  EXPECT_EQ(datos_.Fila("TBCLIENT", emoji.repeated(10))["Nombre"].toString(), "LUIS");
  QString texto;
  EXPECT_EQ(Mensaje([&] { c->SetId(emoji.repeated(11)); }, &texto), 2534);
  EXPECT_EQ(texto, "El campo \"Id\" admite 10 caracteres como máximo; el texto tiene 11.");
  EXPECT_EQ(datos_.Cuenta("TBCLIENT"), antes + 3);  // C1, C2 and the emoji code
}

TEST_F(Cuentas, UnProveedorNuevoGuardaSuRetencionYSuTipo) {
  auto p = Abrir<TMntPro>();
  p->SetId("P9");
  EXPECT_EQ(p->DenominacionFiscal, "NA");
  p->Nombre = "DISTRIBUIDORA";
  p->PorcRetencion = 0.75;
  p->DiasCredito = 30;
  EXPECT_TRUE(p->Registrar());
  QVariantMap f = datos_.Fila("TBPROVEE", "P9");
  EXPECT_EQ(f["Denominación fiscal"].toString(), "NA");
  EXPECT_EQ(f["% Retención"].toDouble(), 0.75);
  EXPECT_EQ(f["Días de crédito"].toInt(), 30);
  for (const char *campo : {"Débitos", "Créditos", "Saldo"}) EXPECT_EQ(f[QString::fromUtf8(campo)].toDouble(), 0.0);
  EXPECT_EQ(datos_.Ini("PROVEEDOR", "UCOD_PRO"), "P9");
  p->SetId("P9");
  EXPECT_EQ(p->PorcRetencion, 0.75);

  // Whatever the stored class is, a save that did not touch it writes it again.
  datos_.Sql("UPDATE \"TBPROVEE\" SET \"Denominación fiscal\" = 'XX' WHERE \"Id\" = 'P9'");
  p->SetId("P9");
  p->Contacto = "LUIS";
  p->Registrar();
  f = datos_.Fila("TBPROVEE", "P9");
  EXPECT_EQ(f["Denominación fiscal"].toString(), "XX");
  EXPECT_EQ(f["Contacto"].toString(), "LUIS");
}

TEST_F(Cuentas, NoSeEliminaQuienTieneCuentasODocumentos) {
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Nombre\", \"Tipo de precio\") VALUES ('C1', 'ANA', '1')");
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Nombre\", \"Tipo de precio\") VALUES ('C2', 'LUIS', '1')");
  datos_.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\") VALUES ('P1', 'UNO')");
  datos_.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\") VALUES ('P2', 'DOS')");
  Cxc("C1", "0000000001", "FCR", 100);
  datos_.Sql("INSERT INTO \"TRTVTAS\" (\"Documento\", \"Cliente\") VALUES ('*000000001', 'C2')");
  Cxp("P1", "0000000001", "FCM", 300);
  datos_.Sql("INSERT INTO \"TRCMPS\" (\"Documento\", \"Proveedor\") VALUES ('0000000001', 'P2')");
  struct Caso {
    std::function<std::unique_ptr<TMantenimiento>()> abrir;
    QString tabla, codigo;
    int mensaje;
  };
  const Caso casos[] = {
      {[this] { return Abrir<TMntCli>(); }, "TBCLIENT", "C1", 2481},
      {[this] { return Abrir<TMntCli>(); }, "TBCLIENT", "C2", 2481},
      {[this] { return Abrir<TMntPro>(); }, "TBPROVEE", "P1", 2482},
      {[this] { return Abrir<TMntPro>(); }, "TBPROVEE", "P2", 2482},
  };
  for (const Caso &c : casos) {
    auto o = c.abrir();
    o->SetId(c.codigo);
    QString texto;
    EXPECT_EQ(Mensaje([&] { o->Eliminar(); }, &texto), c.mensaje) << c.codigo.toStdString();
    EXPECT_TRUE(texto.contains("'" + c.codigo + "'")) << texto.toStdString();
    EXPECT_FALSE(datos_.Fila(c.tabla, c.codigo).isEmpty());
  }
  EXPECT_EQ(datos_.Cuenta("TRCXC"), 1);
  EXPECT_EQ(datos_.Cuenta("TRCXP"), 1);

  // Without rows that name them they go.
  for (const char *tabla : {"TRCXC", "TRTVTAS", "TRCXP", "TRCMPS"}) datos_.Sql(QStringLiteral("DELETE FROM \"%1\"").arg(tabla));
  for (const Caso &c : casos) {
    auto o = c.abrir();
    o->SetId(c.codigo);
    EXPECT_TRUE(o->Eliminar()) << c.codigo.toStdString();
    EXPECT_TRUE(datos_.Fila(c.tabla, c.codigo).isEmpty());
  }
}

TEST_F(Cuentas, LosPanelesMuestranElRegistroBajoElCursor) {
  datos_.Sql("INSERT INTO \"TBCLIENT\" (\"Id\", \"Nombre\", \"Categoría\", \"Tipo de precio\", "
             "\"Denominación fiscal\", \"Editar datos fiscales\", \"Requiere Clave\", \"% Retención\", "
             "\"Límite de crédito\", \"Días de crédito\") VALUES ('C1', 'ANA', '01', '3', 'EX', 'T', 1, 0.75, 1500, 30)");
  TDetBrowse_Client c;
  c.AbrirDetalle("C1");
  EXPECT_EQ(c.ENombre->text(), "ANA");
  EXPECT_EQ(c.ECategoria->text(), "GENERAL");  // the category's name, not its code
  EXPECT_EQ(Elegido(c.TipoPrecio), "Precio Mayor");
  EXPECT_EQ(Elegido(c.Denominacion), "Exento");
  EXPECT_TRUE(c.CBEditarDatos->isChecked());
  EXPECT_TRUE(c.CBRequiereClave->isChecked());
  EXPECT_EQ(c.ERetencion->text(), "0.75");
  EXPECT_EQ(c.ELimite->text(), "1,500.00");
  EXPECT_EQ(c.EDias->text(), "30");
  EXPECT_GT(c.AnchoDetalle, 0);
  // The next row: a customer of the installation, and then a category that no longer exists.
  c.MostrarDetalle("03");
  EXPECT_EQ(c.ENombre->text(), "CONTADO NO CONTRIBUYENTE");
  EXPECT_EQ(Elegido(c.Denominacion), "No Contribuyente");
  EXPECT_FALSE(c.CBEditarDatos->isChecked());
  datos_.Sql("UPDATE \"TBCLIENT\" SET \"Categoría\" = 'NOHAY' WHERE \"Id\" = 'C1'");
  c.MostrarDetalle("C1");
  EXPECT_EQ(c.ECategoria->text(), "");

  datos_.Sql("INSERT INTO \"TBPROVEE\" (\"Id\", \"Nombre\", \"Contacto\", \"Denominación fiscal\", \"% Retención\") "
             "VALUES ('P1', 'UNO', 'LUIS', 'ET', 0.75)");
  TDetBrowse_Provee p;
  p.AbrirDetalle("P1");
  EXPECT_EQ(p.EContacto->text(), "LUIS");
  EXPECT_EQ(Elegido(p.Denominacion), "Extranjero");
  EXPECT_EQ(p.ERetencion->text(), "0.75");
  p.MostrarDetalle("001");
  EXPECT_EQ(p.ENombre->text(), "GENERAL");
  EXPECT_EQ(Elegido(p.Denominacion), "Nacional");
}

}  // namespace
