/*
 * Gives keyboard letters to a set of labels in two passes. AssignMnemonicLabels first gathers the
 * letters that labels already mark, so that an early label cannot take one that a later label
 * owns. The second pass lets MarkFreeLetter pick a letter for each unmarked label and record it as
 * used. Both passes look only at the text SplitAtTab puts before the tab.
 */
#include "libs/wxkt/src/app/mnemonics.h"

#include <algorithm>

#include <wx/wxcrt.h>

namespace {

constexpr wxChar kMnemonicMark = '&';
constexpr wxChar kAcceleratorSeparator = '\t';

// The label before its first tab, and the tab part with the tab.
void SplitAtTab(const wxString& label, wxString& head, wxString& tail)
{
    const int tab = label.Find(kAcceleratorSeparator);
    if (tab == wxNOT_FOUND) {
        head = label;
        tail.clear();
    } else {
        head = label.Left(static_cast<size_t>(tab));
        tail = label.Mid(static_cast<size_t>(tab));
    }
}

bool IsWordSeparator(wxChar c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::vector<wxString> SplitWords(const wxString& text)
{
    std::vector<wxString> words;
    wxString word;
    for (wxChar c : text) {
        if (IsWordSeparator(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool IsAsciiUpperLetter(wxChar c)
{
    return c >= 'A' && c <= 'Z';
}

// Marks the first free letter of the head; false when it has none.
bool MarkFreeLetter(wxString& head, wxString& used, wxChar& letter)
{
    const std::vector<wxString> words = SplitWords(head);
    size_t longest = 0;
    for (const wxString& word : words)
        longest = std::max(longest, word.length());
    // Position is the outer loop, so initials of all words come first. With S used, "Save As"
    // fails at "S" and takes the "A" of the second word, giving "Save &As".
    for (size_t position = 0; position < longest; ++position) {
        for (const wxString& word : words) {
            if (position >= word.length())
                continue;
            const wxChar upper = static_cast<wxChar>(wxToupper(word[position]));
            // Digits, punctuation and letters outside A to Z are passed over.
            if (!IsAsciiUpperLetter(upper) || used.Find(upper) != wxNOT_FOUND)
                continue;
            wxString marked = word;
            marked.insert(position, 1, kMnemonicMark);
            const size_t at = head.find(word);
            head.replace(at, word.length(), marked);
            used += upper;
            letter = upper;
            return true;
        }
    }
    return false;
}

} // namespace

wxString AssignMnemonicLabels(std::vector<wxString>& labels, const wxString& reserved, bool assign)
{
    if (!assign)
        return reserved;

    wxString used = reserved;
    for (const wxString& label : labels) {
        wxString head;
        wxString tail;
        SplitAtTab(label, head, tail);
        const int mark = head.Find(kMnemonicMark);
        // A mark that ends the head has no letter after it to reserve.
        if (mark != wxNOT_FOUND && static_cast<size_t>(mark) + 1 < head.length())
            used += head[static_cast<size_t>(mark) + 1];
    }
    // Candidates are compared in upper case, so the gathered letters must be too; `reserved`
    // itself is returned as it was given.
    used.MakeUpper();

    wxString assigned;
    for (wxString& label : labels) {
        wxString head;
        wxString tail;
        SplitAtTab(label, head, tail);
        // Any mark, even one at the end, leaves the label as it is.
        if (head.Find(kMnemonicMark) != wxNOT_FOUND)
            continue;
        wxChar letter = 0;
        if (MarkFreeLetter(head, used, letter)) {
            // The tab part is joined on again: "Open\tCtrl+O" becomes "&Open\tCtrl+O" when O is
            // free.
            label = head + tail;
            assigned += letter;
        }
    }
    return reserved + assigned;
}

wxString GetReservedMnemonics()
{
    return wxString();
}
