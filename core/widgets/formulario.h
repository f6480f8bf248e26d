#pragma once

class QWidget;

// Enables a maintenance form's "RegistrarBtn" and "EliminarBtn" by the logged-in user's rights.
void AplicarDerechosBotones(QWidget *form, bool registroExistente);
