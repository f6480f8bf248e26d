#pragma once
#include <QDialog>
#include <QStringList>

class QListWidget;

// "Exportar": the tables of the data folder to check, and "Exportar" writes the checked ones.
class TSeleccionTablas : public QDialog {
  Q_OBJECT
 public:
  explicit TSeleccionTablas(const QStringList &tablas, QWidget *padre = nullptr);
  QStringList Marcadas() const;
  void accept() override;

  QListWidget *Lista;
};
