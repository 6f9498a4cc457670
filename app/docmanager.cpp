#include "app/docmanager.h"

#include "app/app.h"
#include "common/docselection.h"
#include "common/filterdoc.h"

namespace {

// Only satisfies the manager's create operation: the document's file name
// is emptied right after.
constexpr const char* kPlaceholderPath = "test";

} // namespace

amDocManager::amDocManager() : wxDocManager(0, false)
{
    SetMaxDocsOpen(kMaxOpenDocuments);
    // The manager owns its templates and deletes them with itself.
    new amDocTemplate(this);
}

amDocManager::~amDocManager() = default;

amDocTemplate::amDocTemplate(wxDocManager* manager)
    : wxDocTemplate(manager, "Image", "*.amb", wxString(), "amb", "Image Doc", "Image View",
                    wxCLASSINFO(ResampleJobMain), nullptr, wxTEMPLATE_VISIBLE)
{
}

FilterDoc* CreateImageDocument(amAppBase& app, amFilterDocSelection* owner)
{
    wxDocument* created = app.GetDocManager()->CreateDocument(kPlaceholderPath, wxDOC_NEW);
    FilterDoc* document = dynamic_cast<FilterDoc*>(created);
    if (!document) {
        delete created;
        return nullptr;
    }
    document->SetFilename(wxString(), false);
    document->SetOwner(owner);
    return document;
}
