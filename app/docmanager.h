// The toolkit's document manager and its one template: every opened image
// becomes a ResampleJobMain document created through them. The manager
// is made with the first document and goes when the main frame closes; it
// deletes the documents it still lists.
#pragma once

#include <wx/docview.h>

class amFilterDocSelection;
class amAppBase;
class FilterDoc;

constexpr int kMaxOpenDocuments = 1000000;

class amDocManager : public wxDocManager {
public:
    // No flags, without the toolkit's default initialisation (no file
    // history); the template is made with it.
    amDocManager();
    ~amDocManager() override;
};

class amDocTemplate : public wxDocTemplate {
public:
    explicit amDocTemplate(wxDocManager* manager);
};

// A new, unnamed document of the template whose owner is the selection;
// null when the manager cannot make one.
FilterDoc* CreateImageDocument(amAppBase& app, amFilterDocSelection* owner);
