// The save job of the saving dialog: resizes the document into its output
// file on a worker thread and reports to the dialog.
#pragma once

class SaveDialog;
class SaveJob;

// A threaded job for the dialog; null when no job can be made.
SaveJob* CreateSaveDialogResizer(SaveDialog& dialog);
