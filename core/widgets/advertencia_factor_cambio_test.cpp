/*
 * Runs the expiry check against a one-row currency table in a temporary folder, with the clock
 * fixed on the row's own date of change, so the factor starts out expired. Since the check blocks
 * in a modal dialog, Responder queues the user's answer beforehand and the dialog's event loop
 * carries it out. The fixture tests look at the return value and at what was stored; a second
 * group shows the dialog without a table to check how Enter and Esc behave with the calculator
 * open.
 */
#include "core/widgets/advertencia_factor_cambio.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/contexto.h"
#include "core/base/tablas.h"
#include "platform/clock.h"
#include "tests/support/fixtures.h"

namespace {

using plat::FieldType;

class FactorCambio : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a folder there is nowhere to create the table, so the test stops here.
    ASSERT_TRUE(dir.isValid());
    plat::TableDef d;
    d.name = "TBMONEDA";
    d.fields = {{"Id", FieldType::String, 10},
                {"Nombre", FieldType::String, 20},
                {"Factor cambio", FieldType::Float, 0},
                {QString::fromUtf8("Días caducidad"), FieldType::Integer, 0},
                {"Proximo cambio", FieldType::Date, 0}};
    d.indexes = {{"", {"Id"}, plat::ixPrimary | plat::ixUnique}};
    plat::Database::CreateTable(dir.path(), d);
    moneda = new plat::Table(dir.path(), "TBMONEDA");
    moneda->open();
    moneda->append();
    moneda->field("Id").setString("USD");
    moneda->field("Nombre").setString(QString::fromUtf8("Dólar"));
    moneda->field("Factor cambio").setFloat(4.3);
    moneda->field(QString::fromUtf8("Días caducidad")).setInteger(7);
    // The same day as the fixed clock below, which already counts as expired.
    moneda->field("Proximo cambio").setDate(QDate(2026, 12, 14));
    moneda->post();
    plat::SetNowForTests(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
  }
  void TearDown() override {
    plat::SetNowForTests(QDateTime());
    // The table goes before its database is released, and the folder itself is removed later, when
    // the fixture's members are destroyed.
    delete moneda;
    plat::Database::Release(dir.path());
  }
  // Answers the warning when it shows: types `factor` and accepts, or cancels when empty.
  void Responder(const QString &factor, bool *mostrado) {
    // Must be called before VerificarFactorCambio: the zero timer waits for the next event loop,
    // which is the one exec() starts. The flag behind mostrado has to outlive that call.
    QTimer::singleShot(0, [factor, mostrado] {
      auto *d = qobject_cast<TAdvertenciaFactorCambio *>(QApplication::activeModalWidget());
      // A failure here leaves just this lambda; mostrado stays false, and the test that queued the
      // answer fails on it.
      ASSERT_NE(d, nullptr);
      *mostrado = true;
      EXPECT_EQ(d->windowTitle(), "Advertencia Factor Cambio");
      EXPECT_EQ(d->ENombre->text(), QString::fromUtf8("Dólar"));
      if (factor.isEmpty()) {
        QTest::keyClick(d->EFactorCambio, Qt::Key_Escape);
        // If Esc did not close the dialog, the button does, so exec() cannot leave the test
        // hanging.
        if (d->isVisible()) d->CancelarBtn->click();
        return;
      }
      // The typed factor replaces the 4.3 already in the box instead of being added to it.
      d->EFactorCambio->selectAll();
      QTest::keyClicks(d->EFactorCambio, factor);
      d->AceptarBtn->click();
    });
  }
  QTemporaryDir dir;
  plat::Table *moneda = nullptr;
};

// Covers the ways out that show no dialog: zero days of validity, no table, and a date still
// ahead. No answer is queued, so a dialog shown by mistake would block the test.
TEST_F(FactorCambio, SinCaducidadNoPregunta) {
  moneda->edit();
  moneda->field(QString::fromUtf8("Días caducidad")).setInteger(0);
  moneda->post();
  EXPECT_TRUE(VerificarFactorCambio(moneda));
  EXPECT_TRUE(VerificarFactorCambio(nullptr));
  // Still valid: the factor expires at the start of its date.
  moneda->edit();
  moneda->field(QString::fromUtf8("Días caducidad")).setInteger(7);
  // The clock stands at 09:30 on the 14th, before the start of the 15th.
  moneda->field("Proximo cambio").setDate(QDate(2026, 12, 15));
  moneda->post();
  EXPECT_TRUE(VerificarFactorCambio(moneda));
}

// The accepted text is an expression, so 4*1.5 must be stored as 6, and the next date is today's
// 14th plus 7 days, the 21st.
TEST_F(FactorCambio, VencidoHoyPideElFactorYLoGuarda) {
  bool mostrado = false;
  Responder("4*1.5", &mostrado);
  EXPECT_FALSE(VerificarFactorCambio(moneda));
  EXPECT_TRUE(mostrado);
  moneda->refresh();
  EXPECT_DOUBLE_EQ(moneda->field("Factor cambio").asFloat(), 6);
  EXPECT_EQ(moneda->field("Proximo cambio").asDate(), QDate(2026, 12, 21));
}

TEST_F(FactorCambio, CancelarNoCambiaNadaYVuelveAPreguntar) {
  // Cancelling writes nothing, so the date stays expired and the second round must ask again.
  for (int i = 0; i < 2; ++i) {
    bool mostrado = false;
    Responder("", &mostrado);
    EXPECT_TRUE(VerificarFactorCambio(moneda));
    EXPECT_TRUE(mostrado);
  }
  moneda->refresh();
  EXPECT_DOUBLE_EQ(moneda->field("Factor cambio").asFloat(), 4.3);
}

// A second table object keeps the row in edit, so the accepted factor cannot be written. The
// result is still false, because a factor was accepted, and the last box shown must be the failure
// message with the currency's name.
TEST_F(FactorCambio, RegistroBloqueadoSeInforma) {
  tarsel_test::ScriptedDialogs dialogos;
  dialogos.reply(526, plat::Button::No);  // after the silent retries: do not try again
  TContextoInstalado contexto;
  // No pause between retries, so the test does not wait for them.
  contexto->PausaReintentoMs = 0;
  plat::Table otra(dir.path(), "TBMONEDA");
  otra.open();
  otra.first();
  otra.edit();  // another station holds the row
  bool mostrado = false;
  Responder("5", &mostrado);
  EXPECT_FALSE(VerificarFactorCambio(moneda));
  ASSERT_FALSE(dialogos.shown().isEmpty());
  EXPECT_EQ(dialogos.shown().last().number, 1114);
  EXPECT_EQ(dialogos.shown().last().text,
            QString::fromUtf8("No es posible actualizar el factor de cambio definida por la moneda 'Dólar'."));
  EXPECT_TRUE(dialogos.numbers().contains(526));
  // Lets go of the row before the fixture closes its own table.
  otra.cancel();
}

}  // namespace

namespace {

// The warning up with 3 in its box and the calculator open on "3*2".
void AbrirConCalculadora(TAdvertenciaFactorCambio &d) {
  d.EFactorCambio->SetValue(3);
  d.show();
  QApplication::setActiveWindow(&d);
  // A failed ASSERT returns from this helper alone, which is why its callers check HasFatalFailure
  // before going on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  d.EFactorCambio->setFocus();
  QTest::keyClick(d.EFactorCambio, Qt::Key_F12);
  ASSERT_TRUE(d.EFactorCambio->CalculadoraAbierta());
  QTest::keyClicks(d.EFactorCambio, "*2");
}

// The first Enter closes the calculator and leaves 3*2 = 6 in the box; the second one moves the
// focus away without closing the dialog.
TEST(AdvertenciaFactorCambio, EnterYCalculadora) {
  TAdvertenciaFactorCambio d;
  AbrirConCalculadora(d);
  if (::testing::Test::HasFatalFailure()) return;
  // With the calculator open Enter goes to it and the focus stays.
  QTest::keyClick(d.EFactorCambio, Qt::Key_Return);
  EXPECT_FALSE(d.EFactorCambio->CalculadoraAbierta());
  EXPECT_EQ(d.EFactorCambio->text(), "6");
  EXPECT_TRUE(d.EFactorCambio->hasFocus());
  // Without it Enter moves on.
  QTest::keyClick(d.EFactorCambio, Qt::Key_Return);
  EXPECT_FALSE(d.EFactorCambio->hasFocus());
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.EFactorCambio->ValorAlmacenado(), 6);
}

// Esc must discard the calculator's pending 3*2, so the box keeps the 3 it had.
TEST(AdvertenciaFactorCambio, EscCancelaAunConLaCalculadoraAbierta) {
  TAdvertenciaFactorCambio d;
  AbrirConCalculadora(d);
  if (::testing::Test::HasFatalFailure()) return;
  QTest::keyClick(d.EFactorCambio, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.EFactorCambio->CalculadoraAbierta());
  EXPECT_EQ(d.EFactorCambio->ValorAlmacenado(), 3);
}

}  // namespace
