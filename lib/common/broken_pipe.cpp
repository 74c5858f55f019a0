#include "broken_pipe.h"

#include <csignal>

void ignore_broken_pipe() { std::signal(SIGPIPE, SIG_IGN); }
