#include "platform/qt/core_dumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace guias {

void forbidCoreDumps() {
  // Each holds where the other does not: a core_pattern pipe ignores the size
  // limit, and fs.suid_dumpable=2 dumps a non-dumpable process too.
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_CORE, &none);
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace guias
