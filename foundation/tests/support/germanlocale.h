// The German locale (a comma as the decimal separator) for the life of the
// object, through the toolkit so that its number formatting follows too.
// The test set-up script generates de_DE.UTF-8; a test skips when IsOk() is
// false.
#pragma once

#include <wx/intl.h>
#include <wx/log.h>

class GermanLocale {
public:
    GermanLocale()
    {
        wxLogNull quiet;
        m_ok = m_locale.Init(wxLANGUAGE_GERMAN);
    }
    bool IsOk() const { return m_ok; }

private:
    wxLocale m_locale;
    bool m_ok = false;
};
