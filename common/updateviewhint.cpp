/*
 * Supplies the wxWidgets run-time class information that wxDynamicCast relies on.
 */
#include "common/updateviewhint.h"

wxIMPLEMENT_DYNAMIC_CLASS(amUpdateViewHint, wxObject);
