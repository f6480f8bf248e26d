// Compiled with an objects' library's settings by the layer tests: it must not build, because
// that library links no Qt Widgets and so cannot see their headers.
#include <QWidget>

int SondaWidgets() { return sizeof(QWidget); }
