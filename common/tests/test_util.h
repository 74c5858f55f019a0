// Helpers of the text layer's tests: those shared by every module.
#pragma once

#include "test_files.h"
