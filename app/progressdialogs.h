// The progress dialogs of opening images and scanning folders: the
// toolkit's progress dialog over the main frame, switched on at start-up.
#pragma once

#include <memory>

#include "common/openprogress.h"

class ToolkitProgressDialogs : public ProgressDialogProvider {
public:
    std::unique_ptr<ProgressDialogView> CreateDialog(const wxString& title, const wxString& message, int range,
                                                     int style) override;
};

// Installs the toolkit's dialogs and switches them on.
void InstallProgressDialogs();
