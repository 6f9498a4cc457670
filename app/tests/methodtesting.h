// Helpers of the method-section tests in the running application: a
// selection of several documents given to the method view alone, a view
// that records the hints the selection sends, choices made as the toolkit
// reports them, dialogs answered in a fixed order, and the user's presets
// as the configuration holds them.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "app/methodpanel.h"
#include "app/tests/appdriver.h"
#include "common/docselection.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/updateviewhint.h"
#include "foundation/settings.h"

constexpr uint32_t kXl = MethodId("ltxl");
constexpr uint32_t kLattix = MethodId("ltxs");
constexpr uint32_t kLanczos = MethodId("lanc");
constexpr uint32_t kBell = MethodId("bell");

inline int MethodIndexOfKey(const char* key)
{
    for (int i = 0; i < GetFilterCount(); ++i) {
        if (GetFilter(i)->GetKey() == key)
            return i;
    }
    ADD_FAILURE() << "no method " << key;
    return -1;
}

// Documents the test owns, selected together and shown by the method view
// alone while the object lives; the view goes back to its selection then.
class SelectionForView {
public:
    explicit SelectionForView(amMethodView& view) : m_view(view), m_previous(view.GetDocument())
    {
        if (m_previous)
            m_previous->RemoveView(&m_view);
        m_view.SetDocument(&m_selection);
    }
    ~SelectionForView()
    {
        m_selection.RemoveView(&m_view);
        m_view.SetDocument(m_previous);
        m_selection.Set({});
    }
    SelectionForView(const SelectionForView&) = delete;
    SelectionForView& operator=(const SelectionForView&) = delete;

    FilterDoc* Add(const char* key)
    {
        m_documents.push_back(std::make_unique<FilterDoc>());
        FilterDoc* document = m_documents.back().get();
        std::unique_ptr<Filter> method = CreateFilter(MethodIndexOfKey(key));
        document->SetFilter(method.get());
        document->SetOwner(&m_selection);
        m_selected.push_back(document);
        return document;
    }
    void Clear() { m_selected.clear(); }
    // Selects the documents added (and not cleared) and updates the view as
    // a new selection does.
    void Update()
    {
        m_selection.Set(m_selected);
        m_selection.UpdateAllViews(nullptr, nullptr);
    }
    amFilterDocSelection& Get() { return m_selection; }

private:
    class Selection : public amFilterDocSelection {
    public:
        void OnChangedViewList() override {}
        void Set(const std::vector<FilterDoc*>& documents)
        {
            auto list = std::make_unique<DynList<FilterDoc>>();
            for (FilterDoc* d : documents)
                list->Append(d);
            SetSelectionList(std::move(list));
        }
    };

    amMethodView& m_view;
    wxDocument* m_previous;
    Selection m_selection;
    std::vector<std::unique_ptr<FilterDoc>> m_documents;
    std::vector<FilterDoc*> m_selected;
};

// Records the hints a document sends to its views.
class HintSpy : public wxView {
public:
    explicit HintSpy(wxDocument& document) { SetDocument(&document); }
    ~HintSpy() override
    {
        if (wxDocument* document = GetDocument())
            document->RemoveView(this);
        SetDocument(nullptr);
    }
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject* hint) override
    {
        const amUpdateViewHint* code = wxDynamicCast(hint, amUpdateViewHint);
        hints.push_back({code ? code->GetCode() : -1, code ? code->GetContext() : nullptr});
    }
    bool Saw(int32_t bits) const
    {
        for (const auto& h : hints) {
            if (h.first != -1 && (h.first & bits) == bits)
                return true;
        }
        return false;
    }
    bool SawWithContext(int32_t code, const void* context) const
    {
        for (const auto& h : hints) {
            if (h.first == code && h.second == context)
                return true;
        }
        return false;
    }

    std::vector<std::pair<int32_t, void*>> hints;
};

// The choice as the toolkit reports a choice by the user.
inline void Choose(wxChoice* choice, int entry)
{
    choice->SetSelection(entry);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(entry);
    event.SetString(choice->GetString(static_cast<unsigned>(entry)));
    choice->ProcessWindowEvent(event);
}

using DialogStep = std::function<int(wxDialog*)>;

// The text-entry dialog answered with the text and OK.
inline DialogStep EnterText(const wxString& text)
{
    return [text](wxDialog* dialog) {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        EXPECT_NE(entry, nullptr) << "a text question was expected, not " << dialog->GetTitle();
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        entry->SetValue(text);
        return static_cast<int>(wxID_OK);
    };
}

// Any dialog answered with the id; a message box must show the text.
inline DialogStep Answer(int id, const wxString& containing)
{
    return [id, containing](wxDialog* dialog) {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            EXPECT_TRUE(box->GetMessage().Contains(containing)) << box->GetMessage();
        else
            EXPECT_TRUE(containing.empty()) << "a message box was expected: " << containing;
        return id;
    };
}

// Answers the dialogs with the steps in order; a dialog beyond them fails
// the test and is cancelled.
class ScriptedDialogs {
public:
    explicit ScriptedDialogs(std::vector<DialogStep> steps)
        : m_steps(steps.begin(), steps.end()), m_answer([this](wxDialog* dialog) { return Next(dialog); })
    {
    }
    size_t Remaining() const { return m_steps.size(); }

private:
    int Next(wxDialog* dialog)
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "one dialog too many: " << dialog->GetTitle();
            return wxID_CANCEL;
        }
        DialogStep step = m_steps.front();
        m_steps.pop_front();
        return step(dialog);
    }

    std::deque<DialogStep> m_steps;
    DialogAnswer m_answer;
};

// The user's preset groups of the method as stored, letter case counted.
inline std::vector<wxString> StoredCustomPresets(const wxString& methodKey)
{
    std::unique_ptr<wxFileConfig> config(GetAppConfig());
    return config ? ConfigSubgroupNames(*config, "/Custom presets/" + methodKey) : std::vector<wxString>();
}

inline bool StoredCustomPreset(const wxString& methodKey, const wxString& name)
{
    for (const wxString& stored : StoredCustomPresets(methodKey)) {
        if (stored == name)
            return true;
    }
    return false;
}

inline std::vector<wxMenuItem*> ItemsOf(const wxMenu& menu)
{
    std::vector<wxMenuItem*> items;
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i)
        items.push_back(menu.FindItemByPosition(i));
    return items;
}
