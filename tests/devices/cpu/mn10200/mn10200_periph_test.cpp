#include "mn10200_test_support.h"
