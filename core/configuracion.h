#pragma once
#include <QString>

// The installation's process-wide values, filled by CargarConfiguracion.
struct TRangoDescuento {
  double Minimo = 0;      // minimum amount
  double Porcentaje = 0;  // percent held as a fraction
};

inline QString RutaDatos;        // "Datos": the tables and "control.ini"
inline QString RutaOriginal;     // "Original": pristine empty copies of the tables
inline QString RutaReportes;     // "Reportes": report and print-format layouts
inline QString RutaExportar;     // "Exportar"
inline QString RutaHistoricos;   // "Historicos": parent of the closed-month folders
inline QString RutaRespaldos;    // "Respaldos"
inline QString ArchivoControl;   // RutaDatos + "/control.ini"
inline float TasaImpuesto = 0.165f;
inline TRangoDescuento RangoDescuento[3];
inline QString CarpetaDatosActual;  // data folder kept aside while a closed month is consulted
inline int MesTrabajoHistoricoMes = 1;
inline int MesTrabajoHistoricoAnio = 1901;

inline bool ModoHistorico() { return !CarpetaDatosActual.isEmpty(); }
