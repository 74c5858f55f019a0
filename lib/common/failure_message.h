// SPDX-License-Identifier: Apache-2.0
// The message for whatever failure reaches a program's main: every program
// of the suite ends with one line on the error stream and status 1, never
// with an uncaught exception (an abort, status 134).
#pragma once

#include <exception>
#include <string>

// "out of memory" for an allocation failure, the exception's own text for
// any other standard exception, "an unexpected failure" for anything else.
std::string failure_message(std::exception_ptr failure);
