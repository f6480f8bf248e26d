#pragma once
// The load of a quote's or a delivery note's own pending saves: the load dialog with one kind
// ("Presupuesto de Venta Temporales" / "Notas de Entrega Temporales") on the pending rows of the
// document's type.
//
//   ConectarCargaPendientes(presupuesto, ventana);   // then presupuesto.Cargar() on the command
class QWidget;
class TCargarDocumentoForm;
class TVentaAbierta;

void PrepararCargaPendientes(TCargarDocumentoForm &f, TVentaAbierta &documento);
void ConectarCargaPendientes(TVentaAbierta &documento, QWidget *padre);
