// Test targets: the test framework on top of the Qt set.
#pragma once
#include "qt.h"

#include <gtest/gtest.h>
