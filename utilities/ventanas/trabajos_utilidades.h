#pragma once
#include <QString>

// The jobs of the utility library, each with its questions, progress and result boxes, on the
// folders the program handed over (the run's state of the library). Each answers whether it
// did its work; what fails is shown here and answers false.

// Takes the seven paths the program hands over; false when the data folder is not given.
bool AsignarRutasUtilidades(const char *datos, const char *original, const char *reportes,
                            const char *exportar, const char *historicos, const char *respaldos,
                            const char *control);

bool TrabajoCierreMes();
bool TrabajoCrearRespaldo();
bool TrabajoRecuperarRespaldo();
bool TrabajoOrdenarIndices();
bool TrabajoReorganizarDocumentos();
bool TrabajoExportarDatos();
bool TrabajoPropiedadesGenerales();
bool TrabajoAcercaDe();
