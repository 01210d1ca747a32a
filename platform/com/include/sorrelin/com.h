/* The COM interfaces of this machine's layer. */
#ifndef SORRELIN_COM_H
#define SORRELIN_COM_H

#include "com/objidl.h"

#endif
