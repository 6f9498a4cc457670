#include "libs/wxkt/src/product/gui/productlinks.h"

#include <wx/app.h>

#include "foundation/translate.h"
#include "libs/wxkt/src/app/appshell.h"
#include "libs/wxkt/src/app/gui/openurl.h"
#include "libs/wxkt/src/product/productregistry.h"

void OpenHomePage()
{
    OpenURL(GetHomePageLink(kRunningProduct));
}

void OpenSupportPage(int id)
{
    OpenURL(GetSupportPageLink(id));
}

wxMenuItem* AddVisitWebsiteMenuItem(wxMenu* menu, int commandId, bool separator)
{
    if (!menu || GetDistributionCode() == kNoWebsiteDistributionCode)
        return nullptr;
    wxString label;
    wxString help;
    if (GetLanguageCode(kCurrentLanguage) == "ja_JP") {
        label = TranslateText("Visit Website");
        help = label;
    } else {
        const wxString vendor = wxTheApp ? wxTheApp->GetVendorName() : wxString();
        label = FormatTranslated(TranslateText("Visit %s website"), vendor);
        help = FormatTranslated(TranslateText("Visits %s website"), vendor);
    }
    wxMenuItem* item = menu->Append(commandId, label, help);
    if (separator)
        menu->AppendSeparator();
    return item;
}
