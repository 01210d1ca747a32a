#include "failing_new.h"
