// Compiled with the base library's settings by the layer test: it must not build, because the
// base links no Qt Widgets and so cannot see their headers.
#include <QWidget>

int SondaBaseWidgets() { return sizeof(QWidget); }
