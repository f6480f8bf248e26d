#pragma once
// Where a window of the program opens: a child window of the main window's multiple-document
// area, freed with its frame when it closes; a window of its own where there is no area (a
// window test, a program without the main window).
#include <QMdiSubWindow>
#include <functional>

class QMdiArea;

// The frame of a window that stands as a dialog inside the area: a title and a close button.
inline constexpr Qt::WindowFlags kMarcoDialogoMdi = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

struct TColocacionMdi {
  Qt::WindowFlags Marco = {};  // the frame's own flags (none: the area's)
  bool Maximizada = false;
  // What the frame needs before it shows (a least size, a size of its own).
  std::function<void(QMdiSubWindow &)> Preparar;
};

// Shows `forma` in the area of the main window `principal` (null: none). Answers its frame, null
// when it was shown as a window of its own.
QMdiSubWindow *MostrarEnAreaMdi(QWidget *principal, QWidget *forma, const TColocacionMdi &c = {});
// The same in `area` (null: a window of its own).
QMdiSubWindow *MostrarEnAreaMdi(QMdiArea *area, QWidget *forma, const TColocacionMdi &c = {});
