// GUI test targets: the test framework on top of the view layer's set.
#pragma once
#include "widgets.h"

#include <gtest/gtest.h>
