// The program's entry: the toolkit's application macro makes an AmApp and
// runs it. Everything else lives in the application library, so that a
// test driver can start the same application.
#include <wx/app.h>

#include "app/app.h"

wxIMPLEMENT_APP(AmApp);
