#pragma once
// The company-data fields of layouts and the system fields' kinds (their property dialog is
// the windows' own).
//
// A system-data element (rpt::SysData) prints its Text followed by its value. Besides the
// engine's own kinds, the program's vocabulary gives it the company's items as variables
// ("qrsNameRegister".."qrsFax", ordinals 7-12 of the print-format definitions), read through
// DatoEmpresa, and prints dates and logical values the program's way. VocabularioTarsel() is
// what every print path gives its report.
#include <functional>
#include <memory>
#include <QStringList>

#include "platform/report/report.h"

// The company-data variables as layouts store them.
inline constexpr char kCampoNombreEmpresa[] = "qrsNameRegister";
inline constexpr char kCampoRifEmpresa[] = "qrsRif";
inline constexpr char kCampoNitEmpresa[] = "qrsNit";
inline constexpr char kCampoDireccionEmpresa[] = "qrsDireccion";
inline constexpr char kCampoTelefonoEmpresa[] = "qrsTelefono";
inline constexpr char kCampoFaxEmpresa[] = "qrsFax";

// The company item a variable prints ("Nombre", "R.I.F.", ...); empty for any other name.
QString ClaveDatoEmpresa(const QString &variable);
// The program's words for the engine: the company variables and its date, time and logical
// formats.
std::shared_ptr<const rpt::Vocabulary> VocabularioTarsel();
// The same with the company's items read through `dato` (given the item's key) instead.
std::shared_ptr<const rpt::Vocabulary> VocabularioTarsel(std::function<QString(const QString &clave)> dato);

// The thirteen kinds by their stored ordinals (0-6 the engine's, 7-12 the company's items).
int OrdinalCampoSistema(const rpt::SysData &elemento);  // -1 for a variable not of the company
void FijarCampoSistema(rpt::SysData &elemento, int ordinal);
// The thirteen kinds in the order of the dialog's list and of the designer's property panel,
// with their texts.
QStringList TextosCampoSistema();
int TipoCampoSistema(int posicion);      // list position -> ordinal
int PosicionCampoSistema(int ordinal);   // ordinal -> list position
