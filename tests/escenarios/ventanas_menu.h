#pragma once
// The main window's area as the window scenarios drive it: a menu item's window opened there and
// made active, and every window there closed with the keyboard given back to the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QString>
#include <QTest>

#include "app/ventana_principal.h"
#include "support/ventana_activa.h"

// The window the menu item opens, active in the main window's area; nullptr when it opens
// none there (a modal window is a window of its own: the main window's keys do not reach it).
inline QWidget *AbrirVentanaDelMenu(TMenuF &menu, const QString &item) {
  QMdiArea *area = menu.AreaMdi();
  menu.EjecutarItem(item);
  // Its window is in the area once what the item set going is done.
  EXPECT_TRUE(tarsel_test::EventosAtendidos());
  if (area->subWindowList().size() != 1) return nullptr;
  QWidget *v = area->subWindowList().first()->widget();
  QApplication::setActiveWindow(&menu);
  area->setActiveSubWindow(area->subWindowList().first());
  return v;
}

// Closes the windows the menu opened and gives the main window the keyboard back.
inline void CerrarVentanasDelMenu(TMenuF &menu) {
  // What the last key or click set going is done before its windows go.
  EXPECT_TRUE(tarsel_test::EventosAtendidos());
  for (QMdiSubWindow *s : menu.AreaMdi()->subWindowList()) delete s;
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (menu.menuBar()->activeAction()) menu.menuBar()->setActiveAction(nullptr);
  // Offscreen, a closed menu or dialog gives the keyboard back to no one: the main window takes
  // it again, as the window system does. A menu the key dropped late (a loaded machine) is
  // closed first, or it would keep the keyboard from the window.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) d->reject();
        QApplication::setActiveWindow(&menu);
        return menu.isActiveWindow();
      },
      20000));
}
