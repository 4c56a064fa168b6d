#include <gtest/gtest.h>

#include "VersionCheck.h"
