// Testing hooks of the class library. Not for production code.
#pragma once

#include "api.h"

// Queues an answer for the next CColorDialog::DoModal: confirm (in) with
// colour (in), else cancel. Answers are taken in order.
SORRELIN_MFC_API void SorrelinQueueColorDialogAnswer(BOOL confirm, COLORREF colour);
// The colour dialogs run since the last reset, and the starting colour
// and flags (out, may be null) of the last one.
SORRELIN_MFC_API int SorrelinColorDialogCount(COLORREF* initial, DWORD* flags);
// Forgets the queued answers and the count.
SORRELIN_MFC_API void SorrelinResetColorDialog(void);
