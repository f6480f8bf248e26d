#pragma once

// Plugs the master windows into the main window's menu ("Monedas", "Categoría de Clientes",
// "Vendedores", "Categorías de Productos"). Called once by the application before the main
// window is created.
void RegistrarMaestros();
