// Key names are split at their last "/": what comes before is the folder,
// what follows the value's name. Relative folders are placed under the
// group, below a process-wide base path (empty: the configuration's root).
#include "libs/guicontrols/configkey.h"

#include <wx/config.h>

namespace {

const wxString kBasePath;

} // namespace

ConfigKey::ConfigKey(const wxString& keyName, const wxString& group, wxConfigBase* config)
    : m_config(config ? config : wxConfigBase::Get(true))
{
    if (keyName.empty())
        return;
    const int slash = keyName.Find('/', true);
    const wxString folder = slash == wxNOT_FOUND ? wxString() : keyName.Left(static_cast<size_t>(slash));
    m_valueName = folder.empty() ? keyName : keyName.Mid(static_cast<size_t>(slash) + 1);
    if (keyName.StartsWith("/")) {
        m_path = folder;
    } else {
        m_path = kBasePath;
        if (m_path.empty() || !m_path.EndsWith("/"))
            m_path += "/";
        m_path += group + "/" + folder;
    }
    Enter();
}

ConfigKey::~ConfigKey()
{
    if (!m_bLeft && m_config)
        m_config->SetPath(m_previousPath);
}

bool ConfigKey::Enter()
{
    if (!m_config || m_valueName.empty())
        return false;
    if (m_bLeft)
        m_previousPath = m_config->GetPath();
    m_config->SetPath(m_path);
    m_bLeft = false;
    return true;
}
