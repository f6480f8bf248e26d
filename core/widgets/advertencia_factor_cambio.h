#pragma once
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/widgets/editores_numericos.h"
#include "platform/data/data.h"

// Asks for a currency's new exchange factor once the old one has expired.
class TAdvertenciaFactorCambio : public QDialog {
  Q_OBJECT

 public:
  explicit TAdvertenciaFactorCambio(QWidget *owner = nullptr);
  QLineEdit *ENombre;
  TRxCalcEdit *EFactorCambio;
  QLabel *lbMonedaLocal;
  QPushButton *AceptarBtn;
  QPushButton *CancelarBtn;

 protected:
  bool eventFilter(QObject *o, QEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void accept() override;
};

// For a currency table positioned on the currency: when its factor has expired, asks for a
// new one and stores it with the next date of change. True when nothing was asked or the user
// cancelled; false when a new factor was accepted (stored or not: a failure to store it has
// been reported with message 1114). The caller reads the factor again afterwards.
bool VerificarFactorCambio(plat::Table *moneda);
