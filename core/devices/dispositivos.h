#pragma once
#include <QString>

// The cash drawer and the customer display of a point-of-sale workstation, configured in the
// registry subkeys "Gaveta" and "Display". A workstation without them runs the same calls,
// which then do nothing.

// Sends the opening command to the cash drawer. Never raises and never reports: a drawer that
// does not answer simply stays closed.
void AbrirGaveta();

// Opens the customer display when it is configured. A port that does not connect leaves the
// workstation without a display, silently; a configuration value the port cannot take is
// reported once in a message box.
void AbrirDisplay();
// Shows the closing greeting and closes the display.
void CerrarDisplay();
// Two lines of 20 characters, each cut or padded with blanks.
void MostrarTextoDisplay(const QString &linea1, const QString &linea2);
// One line of a sale: its description on top; below, the running total and the line amount.
void MostrarItemDisplay(const QString &descripcion, double total, double monto);
bool DisplayAbierto();

// Start-up: opens the display when configured and greets the customer while no sale is open.
// The shutdown counterpart is CerrarDisplay.
void AbrirDisplayConSaludo();
