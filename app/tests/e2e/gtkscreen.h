// Where GTK put the widgets that the toolkit does not place itself (menu
// bar titles, the items of an open menu), in screen pixels, so that the
// script can point at them as a person does. GUI thread only.
#pragma once

#include <wx/gdicmn.h>

class wxMenu;
class wxMenuItem;

// The widget's rectangle on the screen; empty while it is not mapped.
wxRect GetWidgetScreenRect(void* gtkWidget);
bool IsWidgetMapped(void* gtkWidget);
bool IsWidgetSensitive(void* gtkWidget);

// The menu's title item in the menu bar, its pop-up, and an item's widget.
void* GetMenuTitleWidget(wxMenu* menu);
void* GetMenuPopupWidget(wxMenu* menu);
void* GetMenuItemWidget(wxMenuItem* item);
