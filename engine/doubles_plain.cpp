// The passes on doubles every processor has: the compiler's loop, one
// double at a time as written.
#define VECTOR_TARGET

#include "engine/double_passes.h"

const DoublePasses PLAIN_DOUBLES =
    doublePassesOf<OneDouble, false, false>("doubles, the compiler's loop");
