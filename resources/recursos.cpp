// The string tables and pictures are compiled in as Qt resources; this unit only gives the
// library a body so that the resource objects are linked wherever it is.
namespace tarsel_recursos { int enlazado = 1; }
