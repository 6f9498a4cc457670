// The maker's web pages for a product, opened in the browser, and the
// "Visit Website" menu item.
#pragma once

#include <wx/menu.h>

void OpenHomePage();
void OpenSupportPage(int id);

// Appends the item (and a separator after it when asked); adds nothing and
// returns null when this copy's distribution code hides the web site.
wxMenuItem* AddVisitWebsiteMenuItem(wxMenu* menu, int commandId, bool separator);
