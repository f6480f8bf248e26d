#pragma once
#include <QDialog>
#include <QStringList>

class QListWidget;

// The chooser of the archive to restore: the backups folder's archives, newest first, by name,
// date and size. The newest one is chosen when it opens.
class TSeleccionRespaldo : public QDialog {
  Q_OBJECT
 public:
  explicit TSeleccionRespaldo(const QStringList &archivos, QWidget *padre = nullptr);
  // The chosen archive's path; "" when none.
  QString Seleccionado() const;

 private:
  QStringList archivos_;
  QListWidget *lista_;
};
