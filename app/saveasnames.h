// The name logic of "Save As": whether the proposed name carries the
// "(resized)" suffix, what the user's choice teaches about that, and the
// refusal of formats that cannot hold a very large output.
//
// The counter ("/SaveNameChangedCount", absent = 0, stored 1 to 3) counts
// how often the user recently threw the suggested suffix away; from 3 on
// the plain source name is proposed.
#pragma once

#include <wx/string.h>

constexpr const char* kSaveNameCounterKey = "/SaveNameChangedCount";
constexpr int kSaveNameCounterMax = 3;
// Up to this count the proposal carries the suffix.
constexpr int kSaveNameSuffixLimit = 2;

// The proposal for a source's default output name ("photo.jpg"): with the
// counter at kSaveNameSuffixLimit or less, the translated "%s (resized)"
// around the name, the extension kept so that the dialog replaces only it
// with the format's ("2023.05.01 party (resized).jpg").
wxString ProposeResizedName(const wxString& defaultOutputName, int counter);

// The suffix as it appears in a name: the translated "%s (resized)"
// without "%s", trimmed ("(resized)" in English).
wxString GetResizedSuffix();

// What the counter becomes after the user chose `chosenPath` for a source
// at `sourcePath` with the counter at `counter`: one down when the chosen
// name (without folder and extension) contains the suffix, two up when the
// chosen file is the source itself, otherwise one up.
int LearnSaveNameCounter(int counter, const wxString& chosenPath, const wxString& sourcePath);

enum SaveNameCounterAction {
    kCounterKeep = 0,   // write nothing
    kCounterDelete = 1, // remove the entry
    kCounterWrite = 2,  // write the clamped value
};
// How the learnt value is stored: removed at 0 or less, untouched when it
// did not change, otherwise written clamped to kSaveNameCounterMax.
SaveNameCounterAction GetSaveNameCounterAction(int oldCounter, int newCounter);

// The stored counter (0 when absent) and its update through the settings
// store of the product.
int ReadSaveNameCounter();
void StoreSaveNameCounter(int oldCounter, int newCounter);

// The message that refuses a format without large-image support: the first
// sentence, and the recommendation of PNG or TIFF when the interface is in
// English or the recommendation is translated.
wxString BuildLargeOutputMessage();
