// yuxplasm: precomputes the tables of a plasma effect into YUXSPLASM.DAT.
#include "app/run.h"

// Arguments are ignored: the program has no options.
int main() { return app::run(); }
