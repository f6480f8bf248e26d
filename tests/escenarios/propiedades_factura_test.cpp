// The company data a shop sets in "Propiedades generales" is what its next invoice prints.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "printing/layouts_predeterminados.h"
#include "sales/factura_venta.h"
#include "sales/ventanas/impresion_ventas.h"
#include "support/datos_maestros.h"
#include "support/fixtures.h"
#include "utilities/propiedades.h"

namespace {

// Runs one cash sale from an empty document to a printed PDF and checks the company name in the
// text read back from that file. The interface class stands in for the sales windows: it declines
// the dialogs, grants the checks, and turns a notice passed to Avisar into a test failure. The
// rest depends on order: layouts, printer setting and base records come first, then the properties
// are saved, and only then is the invoice opened, filled, registered and read.
class TInterfazSinAvisos : public TInterfazVentas {
 public:
  void Sonido(TSonidoItem) override {}
  bool VerificarFactorCambio(plat::Table *) override { return true; }
  bool SeleccionarDeposito(const std::array<double, 6> &, int, int &) override { return false; }
  bool CapturarSeriales(TDatosSeriales &) override { return false; }
  bool CapturarSerialesCompuesto(TInventarioItem &) override { return false; }
  bool BuscarProducto(plat::Table *, const QString &, const QString &, bool, QString &) override { return false; }
  void Avisar(const ETarsel &aviso) override { ADD_FAILURE() << aviso.Texto().toStdString(); }
  bool AutorizarCliente() override { return true; }
};

// The "-" makes pdftotext write to standard output, which is decoded as UTF-8 so the accented name
// can be compared. A timeout or a failed start is recorded without stopping the test, and the text
// may then come back empty.
QString TextoPdf(const QString &pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PropiedadesGenerales, ElNombreGrabadoSaleEnLaProximaFacturaImpresa) {
  tarsel_test::DatosMaestros datos;
  ASSERT_TRUE(datos.Valido());
  QTemporaryDir dir;
  TContextoInstalado contexto;
  contexto->RutaDatos = datos.Carpeta();
  contexto->RutaReportes = QDir(dir.path()).filePath("Reportes");
  contexto->PausaReintentoMs = 2;
  contexto->FuenteCodigoUsuario = [] { return QStringLiteral("ANA"); };
  // Gives the final negative check an old name to find if the saved one does not replace it.
  AsignarDatoEmpresa("Nombre", "Nombre Anterior S.A.");
  ASSERT_TRUE(InstalarLayoutsPredeterminados(contexto->RutaReportes, contexto->RutaDatos).Errores.isEmpty());
  QDir().mkpath(QDir(dir.path()).filePath("pdf"));
  // arg() fills in only %1; %n is not one of its markers and stays in the setting as written.
  tarsel_test::ScopedEnv impresoras("TARSEL_IMPRESORAS",
                                    QStringLiteral("PDF=pdf:%1/venta%n.pdf").arg(QDir(dir.path()).filePath("pdf")));
  datos.Sql("INSERT INTO TBMONEDA (Id, Nombre, \"Factor cambio\", \"Moneda principal\") VALUES ('BS','Bolívar',1,1)");
  datos.Sql("INSERT INTO TBCATEGO (Id, Nombre, \"Tipo comisión\") VALUES ('GEN','General','0')");
  datos.Sql("INSERT INTO TBVENDED (Id, Nombre) VALUES ('V1','Vendedor Uno')");
  datos.Sql("INSERT INTO TBCLIENT (Id, Nombre, \"Denominación fiscal\", \"Tipo de precio\") VALUES "
            "('C1','Cliente Uno','CN','1')");
  datos.Sql("INSERT INTO TBINVENT (Id, Tipo, \"Categoría\", Moneda, \"Descripción\", \"Precio máximo\", \"Costo actual\", "
            "Impuesto, Cantidad, \"Existencia Deposito 1\") VALUES ('P1','P','GEN','BS','TORNILLO 3/8',10,4,16,100,100)");

  // What the dialog writes when the shop types its data.
  TPropiedadesGenerales propiedades;
  propiedades.Cargar(contexto->ArchivoControl());
  propiedades.Empresa = {QStringLiteral("Ferretería Ñandú, C.A."), QStringLiteral("J-12345678-9"), QString(),
                         QStringLiteral("Av. Bolívar 1"), QStringLiteral("0212-5551234"), QString()};
  propiedades.Impuesto = QStringLiteral("12");
  propiedades.Grabar(contexto->ArchivoControl());

  TInterfazSinAvisos interfaz;
  TFacturaVenta f;
  // f keeps a bare pointer, so interfaz is declared before it and destroyed after it.
  f.Interfaz = &interfaz;
  f.Gaveta = [] {};
  ASSERT_TRUE(f.AbrirTablas(datos.Carpeta()));
  ConectarImpresionVentas(f);
  f.NuevoDocumento();
  f.AsignarCliente("C1");
  f.AsignarVendedor("V1");
  TInventarioItemVenta &l = f.AgregarLinea();
  l.AsignarCodigo("P1");
  l.AsignarCantidad(2);
  // Two units at the stored price of 10 make 20 before tax, so 100 in cash leaves change. The sale
  // gets Aceptado as it stands after Registrar().
  f.DialogoFormaPago = [](TFormaPagoVenta &p) {
    p.Efectivo = 100;
    p.ActualizarVuelto();
    p.Registrar();
    return p.Aceptado;
  };
  ASSERT_TRUE(f.Registrar());
  // Checked apart from Registrar(), so that a printing error is shown with its own text.
  ASSERT_TRUE(f.ErrorImpresion.isEmpty()) << f.ErrorImpresion.toStdString();

  const QStringList pdfs = QDir(QDir(dir.path()).filePath("pdf")).entryList({"*.pdf"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(pdfs.isEmpty());
  const QString factura = TextoPdf(QDir(QDir(dir.path()).filePath("pdf")).filePath(pdfs.first()));
  EXPECT_TRUE(factura.contains(QStringLiteral("Ferretería Ñandú, C.A."))) << factura.toStdString();
  // Fails even if the old name is printed beside the new one.
  EXPECT_FALSE(factura.contains(QStringLiteral("Nombre Anterior"))) << factura.toStdString();
}

}  // namespace
