#pragma once
// Whether a window's money boxes show their largest figures whole: each shown box that is not a
// percent is given, one digit at a time, thirteen of that digit before the point and two after,
// negative (the widest a total of lines at the bound with their tax reaches), and the text it
// paints is measured in its own font against where it paints it, inside its frame. Nothing here
// depends on the machine's fonts: text and room are measured with the same one.
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/widgets/editores_numericos.h"

namespace tarsel_test {

inline void ComprobarCifrasCompletas(QWidget *ventana) {
  int medidas = 0;
  for (TCustomNumEdit *c : ventana->findChildren<TCustomNumEdit *>()) {
    if (!c->isVisibleTo(ventana) || c->DisplayFormat().contains(QLatin1Char('%'))) continue;
    const double antes = c->ValorAlmacenado();
    for (char d = '0'; d <= '9'; ++d) {
      const QString cifra = QStringLiteral("-") + QString(13, QLatin1Char(d)) + QLatin1Char('.') + QString(2, QLatin1Char(d));
      c->SetValue(cifra.toDouble());
      const QString texto = c->ValueDisplayText();
      EXPECT_TRUE(c->contentsRect().contains(c->AreaValor())) << c->objectName().toStdString();
      EXPECT_LE(c->fontMetrics().horizontalAdvance(texto), c->AreaValor().width())
          << c->objectName().toStdString() << " \"" << texto.toStdString() << "\"";
      ++medidas;
    }
    c->SetValue(antes);
  }
  EXPECT_GT(medidas, 0);
}

}  // namespace tarsel_test
