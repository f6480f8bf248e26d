#pragma once
#include <QString>
#include <functional>

#include "utilities/instantanea.h"

// The month closing: the working month of "control.ini" ("Cierre"/"MT") is kept as a closed
// month under the history folder, in a folder named "YYYY-MMM" that the previous-month chooser
// lists, and the working month moves to the next one.
//
// The closing needs the data folder to itself. Once asked and confirmed it marks itself begun
// ("Cierre"/"N7" = "1", which stops every module) and only the last step, in one write of
// "control.ini", moves "MT" and clears "N7". The month's picture is built in a hidden folder
// beside its final place, checked, and put in place by a rename, so the history folder holds
// the whole month or none of it. A closing cut short at any point leaves "N7" = "1" and the
// working data as they were; the next run closes the same month again from the start.
//
// Steps where TARSEL_CORTE_CIERRE=<name> ends the process at once, as a power cut would (tests):
//   "inicio" after "N7" is set            "verificacion" before the copy is checked
//   "copia" after the database is copied  "reemplazo" before the month folder is put in place
//   "intercambio" between putting an older folder of the same month aside and the rename
//   "mes" before "MT" moves
class TCierreMes {
 public:
  TCierreMes(QString datos, QString historicos);

  // The working month to close, read from "control.ini"; raises ETarsel 1158 when unreadable.
  void LeerMes();
  int Mes() const { return mes_; }
  int Anio() const { return anio_; }
  // "2024-MAR".
  QString NombreCarpeta() const;
  QString CarpetaMes() const;
  // "042024".
  QString MesSiguiente() const;

  // Asked once the folder is held, with the month's readable name ("Marzo de 2024"); false
  // ends the closing with nothing done.
  std::function<bool(const QString &mes)> ConfirmarCierre;
  TAvance Avance;

  // Closes the month. False when it was not confirmed; raises ETarsel otherwise (1158 or 2802
  // before anything began, 2803 with the cause once "N7" was set).
  bool Ejecutar();

 private:
  void Cerrar();
  QString datos_, historicos_;
  int mes_ = 0, anio_ = 0;
};
