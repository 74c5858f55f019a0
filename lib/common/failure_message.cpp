// SPDX-License-Identifier: Apache-2.0
#include "failure_message.h"

#include <new>

// Rethrows the stored exception to sort it by type: bad_alloc is caught ahead of its base
// std::exception, and a null pointer falls through to the last return.
std::string failure_message(std::exception_ptr failure)
{
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "an unexpected failure";
}
