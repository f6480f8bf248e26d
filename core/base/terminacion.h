#pragma once

// An orderly end of the run, asked for from deep inside an operation (too many wrong
// passwords, a damaged rights record): the request is remembered, and the application's
// event loop is told to quit at its next turn. Code that runs before the loop starts (the
// login, the main window's creation) checks TerminacionSolicitada() and stops there.
void TerminarAplicacion();
bool TerminacionSolicitada();
// For tests: forget an earlier request.
void OlvidarTerminacion();
