/*
 * Holds the designer's Spanish texts in one constant table and answers them by key. On first use
 * the table is decoded into a single shared object that keeps the lines in table order and also
 * indexes them by lower-cased key. Both public functions read that object and nothing changes it
 * afterwards, so a new text needs only a new line in the table. A text is handed out exactly as
 * stored, with any %s still in it, and filling that in is left to the caller.
 */
#include "platform/designer/messages.h"

#include <QHash>

namespace dsg {

namespace {

// Each entry is the key, the first equals sign, then the text. The bytes are decoded as UTF-8, so
// the source has to stay in that encoding or the accented letters break. Spaces count on both
// sides of the sign, because nothing is trimmed: "ImgAlign None" and "None" are two separate keys.
// Changing a key here silently turns its lookups into empty strings, while changing a text affects
// only what is shown.
const char *const kLines[] = {
    "Save report=¿Desea grabar reporte %s?",
    "Report not saved=¿Usted no ha grabado el reporte actual! Continuar ?",
    "Reportfile not found=Archivo de reporte %s no encontrado!",
    "Error in reportfile=Error en archivo de reporte!",
    "Write Error=Error escribiendo %s!",
    "Band=Banda",
    "Childband=Banda hija",
    "Subdetailband=Banda subdetalle",
    "Groupband=Banda de grupo",
    "Label=Etiqueta",
    "Memo=Memo",
    "Image=Imagen",
    "Shape=Figura",
    "Datafield=Campo de datos",
    "Image datafield=Imagen desde un campo de datos",
    "Expression=Expresión",
    "Richtext=Texto enriquecido",
    "Richtext datafield=Campo de datos de texto enriquecido",
    "BandColumnHeader=Encabezado de columna",
    "BandDetail=Detalle",
    "BandGroupfooter=Pie de grupo",
    "BandGroupheader=Encabezado de grupo",
    "BandPageHeader=Encabezado de página",
    "BandPageFooter=Pie de página",
    "BandSummary=Sumatoria",
    "BandTitle=Título",
    "ShapeCircle=Círculo",
    "ShapeHorizontalLine=línea horizontal",
    "ShapeRectangle=Rectángulo",
    "ShapeLeftRightLines=líneas a la derecha y a la izquierda",
    "ShapeTopBottomLines=líneas arriba y abajo",
    "ShapeVerticalLine=línea vertical",
    "SysdataDate=Fecha",
    "SysdataTime=Hora",
    "SysdataDateTime=Fecha/Hora",
    "SysdataDetailcounter=Número total de registros",
    "SysdataDetailnumber=Número de registro actual",
    "SysdataPagenumber=Numero de página",
    "SysdataReportTitle=Titulo del Reporte",
    "SysdataNameRegister=Nombre de la Empresa",
    "SysdataRif=Rif de la Empresa",
    "SysdataNit=Nit de la Empresa",
    "SysdataDireccion=Dirección de la Empresa",
    "SysdataTelefono=Telefono de la Empresa",
    "SysdataFax=Fax de la Empresa",
    "PenStyleSolid=Línea sólida",
    "PenStyleDashed=Línea rayada",
    "PenStyleDot=Línea punteada",
    "PenStyleDashDot=Línea \"punteada y rayada\" ",
    "PenStyleDashDotDot=Línea \"rayada y doblemente punteada\"",
    "PenStyleHiddenMark=Ocultar línea de marca",
    "PenStyleInsideFrame=Interior al marco",
    "Campo calculado necesita base de datos=Un campo calculado necesita una base de datos",
    "GetQueryParamCaption=Parámetro de la consulta",
    "GetQueryParamPrompt=Valor del parámetro %s:",
    "Invalid value=Valor no válido!",
    "Delete band=¿Desea borrar la banda %s?",
    "Delete selected bands=¿Desea borrar las bandas seleccionadas?",
    "Image not found=Imagen %s no encontrada!",
    "Error opening database=Error abriendo la base de datos %s!",
    "Error opening database-query=Error abriendo la consulta %s!",
    "BandSubdetail=Subdetalle",
    "BandOverlay=Superpuesta",
    "CalcSum=Suma",
    "CalcCount=Cuenta",
    "CalcMaximum=Máximo",
    "CalcMinimum=Mínimo",
    "CalcAverage=Promedio",
    "BrushEmpty=Vacío",
    "BrushSolid=Sólido",
    "BrushCross=Cruzado",
    "BrushDiagCross=Cruzado diagonal",
    "BrushDiagLinesBT=Diagonales hacia arriba",
    "BrushDiagLinesTB=Diagonales hacia abajo",
    "BrushHorLines=Líneas horizontales",
    "BrushVertLines=Líneas verticales",
    "PenMode1=Negro",
    "PenMode2=Blanco",
    "PenMode3=Sin cambio",
    "PenMode4=Inverso",
    "PenMode5=Color del lápiz",
    "PenMode6=Inverso del color del lápiz",
    "PenMode7=Combinar lápiz y fondo",
    "PenMode8=Combinar lápiz y fondo inverso",
    "PenMode9=Combinar lápiz inverso y fondo",
    "PenMode10=Común de lápiz y fondo",
    "PenMode11=Común de lápiz y fondo inverso",
    "PenMode12=Común de lápiz inverso y fondo",
    "PenMode13=Unión exclusiva",
    "PenMode14=Inverso de la unión exclusiva",
    "PenMode15=Inverso de combinar",
    "PenMode16=Inverso de común",
    "CalcFieldEditFormCaption=Campo calculado",
    "PropertyNotSet=La propiedad %s no está definida",
    "GraphicFrom=Imagen desde",
    "RulerNone=Sin regla",
    "RulerCmHorizontal=Regla horizontal en centímetros",
    "RulerCmVertical=Regla vertical en centímetros",
    "RulerCMHorVert=Reglas horizontal y vertical en centímetros",
    "RulerInchHorizontal=Regla horizontal en pulgadas",
    "RulerInchVertical=Regla vertical en pulgadas",
    "RulerInchHorVert=Reglas horizontal y vertical en pulgadas",
    "No databases available=No hay bases de datos disponibles",
    "Invalid componentname=Nombre de componente no válido: %s",
    "Database not found=Base de datos %s no encontrada!",
    "DeleteDetailLinkQuestion=¿Desea borrar el enlace maestro/detalle?",
    "Database not set=No se ha definido la base de datos",
    "DeleteGroupQuestion=¿Desea borrar el grupo %s?",
    "DefaultTableName=Tabla",
    "Databasename=Nombre de la base de datos",
    "InputName=Escriba el nombre:",
    "ErrorDeleteMainDatabase=No se puede borrar la base de datos principal del reporte",
    "DeleteDatabaseConfirmation=¿Desea borrar la base de datos %s?",
    "Error activating query=Error activando la consulta %s!",
    "PRIMARY INDEX=ÍNDICE PRIMARIO",
    "None=Ninguno",
    "RenameError=No se puede cambiar el nombre a %s",
    "No SQL parameters=La consulta no tiene parámetros",
    "Invalid value for datatype=Valor no válido para el tipo de dato",
    "Calcfield not found=Campo calculado %s no encontrado!",
    "Error creating calcfield=Error creando el campo calculado %s!",
    "NoAlias=Sin alias",
    "Calculated field=Campo calculado",
    "ImgAlign None=Ninguna",
    "ImgAlign Top=Arriba",
    "ImgAlign Bottom=Abajo",
    "ImgAlign Left=Izquierda",
    "ImgAlign Right=Derecha",
    "Sysdata=Campo del sistema",
    "Chart=Gráfico",
    "PopupMenuProperties=Propiedades...",
    "PopupMenuOptions=Opciones...",
    "PopupMenuBringToFront=Traer al frente",
    "PopupMenuSendToBack=Enviar al fondo",
    "PopupMenuGroup=Agrupar",
    "PopupMenuUngroup=Desagrupar",
    "PopupMenuUngroupAll=Desagrupar todo",
    "Table not allowed=La tabla %s no puede usarse en un reporte",
    "Query not allowed=La consulta del conjunto de datos %s modifica datos y no puede usarse en un reporte",
};

// Two views of the same table, filled together in the constructor: the list keeps order and
// spelling for callers that want whole lines, the hash serves lookups. If two lines had keys
// differing only in case, the list would keep both but the hash only the later one.
struct List {
  QStringList lines;
  QHash<QString, QString> byKey;
  List() {
    for (const char *l : kLines) {
      const QString line = QString::fromUtf8(l);
      lines << line;
      // The first equals sign splits the line, so a text may contain further ones but a key may
      // not. A line without any would give -1, and the whole line would then become both key and
      // text.
      const qsizetype eq = line.indexOf('=');
      // The key is lowered here and again in the lookup, and the two must stay alike or nothing is
      // found. For example "Band=Banda" has its sign at 4, so the key is "band" and the text
      // starts at 5 with "Banda".
      byKey.insert(line.left(eq).toLower(), line.mid(eq + 1));
    }
  }
};

// The list is a local static, built at the first call, so a lookup made while other static objects
// are being initialised still finds it complete. Later calls reuse it, and references to it stay
// good until static objects are destroyed at exit.
const List &TheList() {
  static const List list;
  return list;
}

}  // namespace

// The hash's default value, an empty string, stands for a missing key, so a caller can't tell a
// missing key from an empty text.
QString Message(const QString &key) { return TheList().byKey.value(key.toLower()); }

// Returns a reference into the shared object, without copying; the lines carry their keys as
// spelled in the table, not the lowered ones.
const QStringList &MessageLines() { return TheList().lines; }

}  // namespace dsg
