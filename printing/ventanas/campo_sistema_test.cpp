#include "printing/ventanas/campo_sistema_form.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/base/configuracion.h"
#include "core/base/contexto.h"
#include "platform/report/datasource.h"
#include "platform/report/render.h"
#include "support/dialogo_prueba.h"

namespace {

TEST(CampoSistema, ListOrderAndPositionToKind) {
  EXPECT_EQ(TextosCampoSistema(),
            (QStringList{"Fecha", "Hora", "Fecha/Hora", "Número total de registros", "Número de registro actual",
                         "Numero de página", "Titulo del Reporte", "Nombre de la Empresa", "Rif de la Empresa",
                         "Nit de la Empresa", "Dirección de la Empresa", "Telefono de la Empresa", "Fax de la Empresa"}));
  const char *kinds[] = {"qrsDate",         "qrsTime",     "qrsDateTime",  "qrsDetailCount", "qrsDetailNo",
                         "qrsPageNumber",   "qrsReportTitle", "qrsNameRegister", "qrsRif",      "qrsNit",
                         "qrsDireccion",    "qrsTelefono", "qrsFax"};
  for (int i = 0; i < 13; ++i) {
    rpt::SysData e;
    FijarCampoSistema(e, TipoCampoSistema(i));
    EXPECT_EQ(e.data == rpt::SysDataType::Variable ? e.variable : rpt::SysDataTypeName(e.data), kinds[i]) << i;
    EXPECT_EQ(PosicionCampoSistema(OrdinalCampoSistema(e)), i);
  }
  EXPECT_EQ(TipoCampoSistema(0), 1);  // "Fecha" stores qrsDate, ordinal 1
  EXPECT_EQ(TipoCampoSistema(1), 0);  // "Hora" stores qrsTime, ordinal 0
}

TEST(CampoSistema, TheDialogShowsTheElementAndAppliesOnlyWhenAccepted) {
  rpt::SysData e;
  e.setVariable(kCampoRifEmpresa);
  e.text = "RIF ";
  e.alignment = rpt::Alignment::Center;
  e.transparent = false;
  {
    TSysDataPropertyForm d;
    d.Mostrar(e);
    EXPECT_EQ(d.windowTitle(), "Campo del sistema");
    EXPECT_EQ(d.DataFieldComboBox->currentText(), "Rif de la Empresa");
    EXPECT_EQ(d.AlignmentComboBox->currentText(), "Centrado");
    EXPECT_FALSE(d.TransparentCheckBox->isChecked());
    EXPECT_TRUE(d.DataFieldComboBox->isEnabled());
  }
  // Cancelled: nothing changes.
  tarsel_test::EnDialogo<TSysDataPropertyForm>([](TSysDataPropertyForm *d) {
    d->DataFieldComboBox->setCurrentIndex(1);
    d->CancelarBtn->click();
  });
  EXPECT_FALSE(EditarCampoSistema(e));
  EXPECT_EQ(e.variable, kCampoRifEmpresa);
  // Accepted: text, kind from the list position, auto size, transparency, alignment.
  tarsel_test::EnDialogo<TSysDataPropertyForm>([](TSysDataPropertyForm *d) {
    d->TextEdit->setText("Hoy: ");
    d->DataFieldComboBox->setCurrentIndex(0);
    d->AutoSizeCheckbox->setChecked(true);
    d->TransparentCheckBox->setChecked(true);
    d->AlignmentComboBox->setCurrentIndex(1);
    d->AceptarBtn->click();
  });
  EXPECT_TRUE(EditarCampoSistema(e));
  EXPECT_EQ(e.text, "Hoy: ");
  EXPECT_EQ(e.data, rpt::SysDataType::Date);
  EXPECT_TRUE(e.autoSize);
  EXPECT_TRUE(e.transparent);
  EXPECT_EQ(e.alignment, rpt::Alignment::Right);
  // A locked element keeps its kind.
  e.blockChange = true;
  TSysDataPropertyForm d;
  d.Mostrar(e);
  EXPECT_FALSE(d.DataFieldComboBox->isEnabled());
}

TEST(CampoSistema, CompanyFieldsPrintTheirTextAndTheValueFromControlIni) {
  QTemporaryDir dir;
  TContextoInstalado contexto;
  contexto->RutaDatos = dir.path();
  AsignarDatoEmpresa("Nombre", "Comercial Los Andes, C.A.");
  AsignarDatoEmpresa("R.I.F.", "J-30123456-7");
  AsignarDatoEmpresa("Telefonos", "0274-2521234");
  rpt::Report r;
  auto *b = r.addBand(rpt::BandType::Title, "T", 40);
  const struct {
    const char *variable;
    const char *texto, *imprime, *diseno;
  } casos[] = {
      {kCampoNombreEmpresa, "", "Comercial Los Andes, C.A.", "(Nombre de la Empresa)"},
      {kCampoRifEmpresa, "RIF:", "RIF:J-30123456-7", "RIF:(R.I.F. de la Empresa)"},
      {kCampoNitEmpresa, "NIT: ", "NIT: ", "NIT: (N.I.T. de la Empresa)"},
      {kCampoDireccionEmpresa, "", "", "(Dirección de la Empresa)"},
      {kCampoTelefonoEmpresa, "Tlf. ", "Tlf. 0274-2521234", "Tlf. (Telefonos de la Empresa)"},
      {kCampoFaxEmpresa, "Fax ", "Fax ", "Fax (Fax de la Empresa)"},
  };
  r.vocabulary = VocabularioTarsel();
  QStringList quiere;
  for (const auto &c : casos) {
    auto *s = b->add<rpt::SysData>(QString("S%1").arg(c.variable));
    s->setVariable(c.variable);
    s->text = QString::fromUtf8(c.texto);
    EXPECT_EQ(s->designCaption(), QString::fromUtf8(c.diseno));
    quiere << QString::fromUtf8(c.imprime);
  }
  const rpt::RenderedReport out = rpt::Render(r);
  QStringList textos;
  for (const rpt::Primitive &p : out.pages[0].items) textos << p.text;
  EXPECT_EQ(textos, quiere);
}

}  // namespace
