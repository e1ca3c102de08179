#include "core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace common {

void KeepCoreDumpsOff()
{
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    // A core_pattern that pipes to a collector ignores the size limit; a
    // process that is not dumpable is never handed to it.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace common
