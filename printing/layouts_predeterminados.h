#pragma once
// The layouts a reports folder starts with, written by the program itself: at every start and
// after "CREARDB" creates the data files.
//
// Two sources: the layout files kept under resources/reportes/ (the account reports, and every
// report added later: "<CODE>.QR2", compiled into the program), and the eleven document print
// formats, which the layout builder makes from the format catalogue and the data files (their
// amounts take the tables' masks). Only what is missing is written: a layout already in the
// folder, the user's own or redesigned, is never replaced.
#include <QString>
#include <QStringList>

struct TInstalacionLayouts {
  QStringList Escritos;  // file names written ("ESTCTAC.QR2", "FACTURAV.QR2", ...)
  QStringList Errores;   // one text per layout that could not be written
};

// The layout files compiled into the program, by file name.
QStringList LayoutsIncluidos();
// Writes every missing default layout into `carpetaReportes` (created when missing). The print
// formats read the data folder's tables for their amounts' masks, so they are best written once
// the data files exist.
TInstalacionLayouts InstalarLayoutsPredeterminados(const QString &carpetaReportes, const QString &carpetaDatos);
