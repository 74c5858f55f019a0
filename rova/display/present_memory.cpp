// The memory presenter: no window; the pointer follows a script of samples
// given by a test, one sample a read.
#include "kit_internal.h"

bool memory_read(locator_sample& sample) {
    kit_state& k = kit();
    if (k.script_next >= k.script.size())
        return false;
    sample = k.script[k.script_next++];
    return true;
}
