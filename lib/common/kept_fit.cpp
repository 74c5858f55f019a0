// SPDX-License-Identifier: Apache-2.0
#include "kept_fit.h"

#include <exception>

#include "failure_message.h"

bool keep_fit(const std::function<void()>& steps, const std::function<void(const std::string& failure)>& failed)
{
    try {
        steps();
        return true;
    } catch (...) {
        failed(failure_message(std::current_exception()));
    }
    return false;
}
