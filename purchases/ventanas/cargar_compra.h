#pragma once
// "Cargar · F8" of the purchase documents: the load dialog with the kinds the document may take
// (the invoice: open orders and delivery notes and its own pending invoices; the return:
// registered invoices and open delivery notes; the order and the delivery note: their own
// pending ones), then the chosen document loaded into `compra`. False when nothing was chosen
// or nothing loaded; what the load refuses is raised or told through the document's interface.
class QWidget;
class TCompras;

bool CargarCompra(QWidget *padre, TCompras &compra);
