// The fuzz targets format every trace line (tracing is on) and drop it here.
#include "diag/trace.h"

void WriteTraceLine(std::u16string_view) {}
