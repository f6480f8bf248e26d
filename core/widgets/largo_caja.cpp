#include "core/widgets/largo_caja.h"

#include <QLineEdit>
#include <QValidator>

#include "core/base/textos.h"

namespace {

class TValidadorLargo : public QValidator {
 public:
  TValidadorLargo(int caracteres, QObject *padre) : QValidator(padre), caracteres_(caracteres) {}
  State validate(QString &texto, int &) const override {
    return LargoTexto(texto) <= caracteres_ ? Acceptable : Invalid;
  }

 private:
  int caracteres_;
};

}  // namespace

void LimitarCaracteres(QLineEdit *caja, int caracteres) {
  // The box's own limit would cut a paste to its units before the validator saw it: it is left
  // at its default, far above any field.
  caja->setValidator(new TValidadorLargo(caracteres, caja));
}
