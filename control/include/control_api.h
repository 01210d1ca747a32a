// Export macro of libcontrol.so.
#pragma once

#include "sorrelin/mfc.h"

#define CONTROL_API __attribute__((visibility("default")))
