// The preview window over the sales listing. TARSEL_VISTA_SEGUNDOS=<n> keeps it open that long
// (for a look under Xvfb); TARSEL_VISTA_CAPTURA=<file.png> saves what it shows.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "printing/campo_sistema.h"
#include "platform/report/vista/preview.h"
#include "platform/report/render.h"
#include "escenarios/factura_fixture.h"
#include "support/ventana_activa.h"

namespace {

rpt::PreviewWindow *OpenPreview() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *p = qobject_cast<rpt::PreviewWindow *>(w); p && p->isVisible()) return p;
  return nullptr;
}

TEST(VistaPrevia, ShowsThePagesMovesZoomsAndReturnsWhenClosed) {
  QTemporaryDir dir;
  const QString datos = dir.filePath("Datos");
  QDir().mkpath(datos);
  tarsel_test::LlenarVentas(datos);
  rpt::Report r;
  tarsel_test::ArmarListadoVentas(r);
  r.vocabulary = VocabularioTarsel([](const QString &clave) {
    return clave == "Nombre" ? QStringLiteral("Comercial Los Andes, C.A.") : QString();
  });
  r.openDataSets(datos);
  const rpt::RenderedReport pages = rpt::Render(r);
  r.closeDataSets();
  plat::Database::Release(datos);

  int printed = 0;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    rpt::PreviewWindow *w = OpenPreview();
    ASSERT_NE(w, nullptr);
    checked = true;
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    auto *status = w->findChildren<QLabel *>().last();
    EXPECT_EQ(status->text(), QString("Página 1 de %1").arg(pages.pages.size()));
    QTest::keyClick(w, Qt::Key_PageDown);
    EXPECT_EQ(w->currentPage(), 2);
    QTest::keyClick(w, Qt::Key_End);
    EXPECT_EQ(w->currentPage(), pages.pages.size());
    QTest::keyClick(w, Qt::Key_PageDown);  // no page beyond the last
    EXPECT_EQ(w->currentPage(), pages.pages.size());
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(w->currentPage(), 1);
    w->setZoom(100);
    EXPECT_EQ(w->findChild<QComboBox *>()->currentText(), "100 %");
    QTest::keySequence(w, QKeySequence::Print);
    EXPECT_EQ(printed, 1);
    w->setZoom(-1);
    const int hold = qEnvironmentVariableIntValue("TARSEL_VISTA_SEGUNDOS");
    QTimer::singleShot(hold * 1000, w, [w] {
      if (qEnvironmentVariableIsSet("TARSEL_VISTA_CAPTURA")) w->grab().save(qEnvironmentVariable("TARSEL_VISTA_CAPTURA"));
      QTest::keyClick(w, Qt::Key_Escape);
    });
  });
  rpt::Preview(pages, [&] { ++printed; });
  EXPECT_TRUE(checked);
  EXPECT_EQ(OpenPreview(), nullptr);
}

}  // namespace

namespace {

// From a modal dialog (the format editor, the designer) the preview is in front of it and takes
// the keys: Esc closes it and the dialog goes on.
TEST(VistaPrevia, DesdeUnDialogoModalQuedaDelanteYSeCierraConEsc) {
  rpt::RenderedReport pages;
  pages.pages.append(rpt::Page{});
  QDialog editor;
  bool visto = false, volvio = false;
  QTimer::singleShot(0, &editor, [&] {
    QTimer::singleShot(0, [&] {
      rpt::PreviewWindow *w = qobject_cast<rpt::PreviewWindow *>(QApplication::activeModalWidget());
      if (!w) {
        // Not in front: closed by hand so that the run goes on, and the test fails.
        for (QWidget *x : QApplication::allWidgets())
          if (auto *p = qobject_cast<rpt::PreviewWindow *>(x); p && p->isVisible()) p->close();
        FAIL() << "the preview is not the active modal window";
      }
      visto = true;
      EXPECT_EQ(w->parentWidget(), &editor);
      // Esc as a person presses it: once the preview is the active window, to what has the
      // keyboard in it.
      EXPECT_TRUE(tarsel_test::ActivarVentana(w));
      EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == w; },
                                  5000));
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Escape);
      if (w->isVisible()) {
        w->close();
        ADD_FAILURE() << "Esc did not close the preview";
      }
    });
    rpt::Preview(pages);
    volvio = true;
    editor.accept();
  });
  editor.exec();
  EXPECT_TRUE(visto);
  EXPECT_TRUE(volvio);
}

}  // namespace
