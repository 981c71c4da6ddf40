// The error box the request path shows when the tablet service is of another version or is
// stopped, in the user's language, from the localisation library beside the application.
#pragma once

#include <windows.h>

// Modal: returns when the user has closed the box. Texts missing from the library stay empty.
void ShowLocalisedMessageBox(UINT titleId, UINT textId);
