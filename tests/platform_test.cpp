#include <gtest/gtest.h>

#include "toolkit/text.h"
