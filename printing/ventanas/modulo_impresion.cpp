/*
 * Plugs the module into the application: it registers the designer and ties the report assistant's
 * menu command to a format chooser followed by the format editor.
 */
#include "printing/ventanas/modulo_impresion.h"

#include "core/base/menu_comandos.h"
#include "core/base/mensajes.h"
#include "core/widgets/cajas.h"
#include "printing/ventanas/disenador.h"
#include "printing/ventanas/diseno_formato.h"
#include "printing/ventanas/editor_formatos.h"

namespace {
// "Asistente de Reportes...": the format chosen in the chooser opens in the format editor.
void AbrirEditorFormatos() {
  QString codigo;
  const int id = TDisenoFormato::SeleccionarFormato(codigo);
  // An id of zero or less means there is no format to edit.
  if (id <= 0) return;
  try {
    TEditorFormatosImpresion::EditarFormato(id);
  } catch (const ETarsel &e) {
    MostrarExcepcion(e);
  }
}
}  // namespace

void RegistrarImpresion() {
  RegistrarDisenador();
  TComandoMenu asistente;
  asistente.abrir = [](QWidget *) { AbrirEditorFormatos(); };
  AsignarComandoMenu(QStringLiteral("mnRepAsistenteReportes"), asistente);
}
