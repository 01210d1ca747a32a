/* The COM interfaces, HRESULT codes and BSTR calls of this machine's layer. */
#ifndef SORRELIN_COM_H
#define SORRELIN_COM_H

#include "com/objidl.h"
#include "com/hresults.h"
#include "com/bstr.h"
#include "com/connection.h"
#include "com/classfactory.h"

#endif
