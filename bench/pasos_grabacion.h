#pragma once
// The time a document's save spends in each of its steps, through the save's own step seam
// (PasoGrabacion): "antes" is what runs before the first step (the checks, the counter's lock,
// the checks under it), each step's time runs until the next one's name, and "confirmar" is the
// commit and what follows it to the end of the save (the locks let go, the user's last document).
// Printed after the benchmark's table as "paso: <name> <ms per save>".
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "documents/documento.h"

class TPasosGrabacion {
 public:
  void Medir(TDocumento &documento) {
    documento.PasoGrabacion = [this](const char *paso) { Marcar(paso); };
  }
  void Empezar() {
    actual_ = "antes";
    reloj_.start();
  }
  void Terminar() {
    Marcar(nullptr);
    ++grabaciones_;
  }
  void Imprimir() const {
    if (grabaciones_ == 0) return;
    for (const std::string &paso : orden_)
      std::printf("paso: %s %.3f\n", paso.c_str(), static_cast<double>(nanos_.at(paso)) / 1e6 / grabaciones_);
  }

 private:
  void Marcar(const char *siguiente) {
    const qint64 n = reloj_.nsecsElapsed();
    if (!nanos_.count(actual_)) orden_.push_back(actual_);
    nanos_[actual_] += n - desde_;
    desde_ = n;
    if (siguiente) actual_ = siguiente;
    else desde_ = 0;
  }
  QElapsedTimer reloj_;
  qint64 desde_ = 0;
  std::string actual_;
  std::map<std::string, qint64> nanos_;
  std::vector<std::string> orden_;
  int grabaciones_ = 0;
};
