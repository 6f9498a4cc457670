/*
 * Finds where GTK widgets lie on the screen and whether they are mapped or sensitive, and hands
 * out the native widgets behind wx menus and menu items. The GTK functions are looked up by name
 * once, on first use, into one table that the queries share; each query checks that the table is
 * complete before calling through it. A caller takes a widget from a menu accessor and passes it
 * to the queries, which accept null as a widget that is not there.
 */
#include "app/tests/e2e/gtkscreen.h"

#include <dlfcn.h>

#include <wx/menu.h>

// GTK's development headers are not among the build's packages; the few
// calls of the GTK 3 library needed here are looked up in the library that
// the toolkit has already loaded into the process.
namespace {

// GTK writes straight into this, so it must keep GTK's own layout: four ints in this order.
struct GtkRectangle {
    int x;
    int y;
    int width;
    int height;
};

struct GtkCalls {
    int (*getMapped)(GtkWidget*) = nullptr;
    int (*isSensitive)(GtkWidget*) = nullptr;
    GtkWidget* (*getToplevel)(GtkWidget*) = nullptr;
    GdkWindow* (*getWindow)(GtkWidget*) = nullptr;
    int (*translateCoordinates)(GtkWidget*, GtkWidget*, int, int, int*, int*) = nullptr;
    void (*getAllocation)(GtkWidget*, GtkRectangle*) = nullptr;
    int (*getOrigin)(GdkWindow*, int*, int*) = nullptr;

    bool IsOk() const
    {
        return getMapped && isSensitive && getToplevel && getWindow && translateCoordinates && getAllocation &&
               getOrigin;
    }
};

template <class F>
void Find(F& function, const char* name)
{
    // Searches the libraries already loaded; a name that is not found leaves the pointer null,
    // which IsOk() reports.
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const GtkCalls& Gtk()
{
    static const GtkCalls calls = [] {
        GtkCalls found;
        Find(found.getMapped, "gtk_widget_get_mapped");
        Find(found.isSensitive, "gtk_widget_is_sensitive");
        Find(found.getToplevel, "gtk_widget_get_toplevel");
        Find(found.getWindow, "gtk_widget_get_window");
        Find(found.translateCoordinates, "gtk_widget_translate_coordinates");
        Find(found.getAllocation, "gtk_widget_get_allocation");
        Find(found.getOrigin, "gdk_window_get_origin");
        return found;
    }();
    return calls;
}

} // namespace

wxRect GetWidgetScreenRect(void* gtkWidget)
{
    const GtkCalls& gtk = Gtk();
    GtkWidget* widget = static_cast<GtkWidget*>(gtkWidget);
    if (!gtk.IsOk() || !widget || !gtk.getMapped(widget))
        return wxRect();
    GtkWidget* top = gtk.getToplevel(widget);
    GdkWindow* window = top ? gtk.getWindow(top) : nullptr;
    if (!window)
        return wxRect();
    int x = 0;
    int y = 0;
    // Gives the widget's top left corner relative to its top-level widget.
    if (!gtk.translateCoordinates(widget, top, 0, 0, &x, &y))
        return wxRect();
    int originX = 0;
    int originY = 0;
    // The top-level window's own place completes the sum: an origin of (100, 50) and an offset of
    // (8, 30) put the widget at (108, 80).
    gtk.getOrigin(window, &originX, &originY);
    GtkRectangle allocation{};
    gtk.getAllocation(widget, &allocation);
    return wxRect(originX + x, originY + y, allocation.width, allocation.height);
}

bool IsWidgetMapped(void* gtkWidget)
{
    const GtkCalls& gtk = Gtk();
    return gtk.IsOk() && gtkWidget && gtk.getMapped(static_cast<GtkWidget*>(gtkWidget));
}

bool IsWidgetSensitive(void* gtkWidget)
{
    const GtkCalls& gtk = Gtk();
    return gtk.IsOk() && gtkWidget && gtk.isSensitive(static_cast<GtkWidget*>(gtkWidget));
}

void* GetMenuTitleWidget(wxMenu* menu)
{
    return menu ? menu->m_owner : nullptr;
}

void* GetMenuPopupWidget(wxMenu* menu)
{
    return menu ? menu->m_menu : nullptr;
}

void* GetMenuItemWidget(wxMenuItem* item)
{
    return item ? item->GetMenuItem() : nullptr;
}
