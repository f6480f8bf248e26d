#pragma once
// What a test reads back from the PDF files its printing wrote: the files of a folder in name
// order, and a file's text as pdftotext lays it out.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tarsel_test {

inline QStringList PdfsDe(const QString &carpeta) {
  QDir d(carpeta);
  QStringList r;
  for (const QString &n : d.entryList({"*.pdf"}, QDir::Files, QDir::Name)) r << d.filePath(n);
  return r;
}

inline QString TextoPdf(const QString &pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(p.waitForFinished(30000));
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace tarsel_test
