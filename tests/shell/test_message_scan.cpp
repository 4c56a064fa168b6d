#include <gtest/gtest.h>

#include "MessageScan.h"
