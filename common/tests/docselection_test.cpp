/*
 * Checks what a selection of documents reports about its size, its documents and the agreement of
 * their methods. Documents with a registered method are put into a TestSelection, whose Select
 * replaces the list as a whole, and the selection's getters are then compared with the pointers
 * put in. The tests own the documents, so each document is declared before the selection that
 * lists it and outlives it.
 */
#include "common/docselection.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/tests/documenttesting.h"

namespace {

class DocumentSelectionTest : public RegisteredMethods {
protected:
    std::unique_ptr<FilterDoc> WithMethod(const char* key)
    {
        auto document = std::make_unique<FilterDoc>();
        // The object from Create lives only until the end of this statement, so the document must
        // not depend on that pointer afterwards. A null key gives a document without a method.
        if (key)
            document->SetFilter(Create(key).get());
        return document;
    }
};

TEST_F(DocumentSelectionTest, NothingSelectedHasOneMethodAndNoDocument)
{
    TestSelection withoutList;
    TestSelection emptyList;
    emptyList.Select({});
    for (TestSelection* selection : {&withoutList, &emptyList}) {
        EXPECT_EQ(selection->GetSelectionCount(), 0);
        EXPECT_EQ(selection->GetFirstSelected(), nullptr);
        EXPECT_EQ(selection->GetSingleSelected(), nullptr);
        EXPECT_EQ(selection->GetSelected(0), nullptr);
        EXPECT_TRUE(selection->HaveSameMethod());
        EXPECT_TRUE(selection->HaveSameSettings());
    }
    // The getters above answer alike for a missing list and an empty one; GetSelection is where
    // the two differ.
    EXPECT_EQ(withoutList.GetSelection(), nullptr);
    EXPECT_NE(emptyList.GetSelection(), nullptr);
}

TEST_F(DocumentSelectionTest, OneOrTwoDocuments)
{
    auto a = WithMethod("lanczos");
    auto b = WithMethod("lanczos");
    TestSelection selection;
    selection.Select({a.get()});
    EXPECT_EQ(selection.GetSingleSelected(), a.get());
    EXPECT_EQ(selection.GetFirstSelected(), a.get());

    selection.Select({a.get(), b.get()});
    EXPECT_EQ(selection.GetSelectionCount(), 2);
    EXPECT_EQ(selection.GetSingleSelected(), nullptr);
    EXPECT_EQ(selection.GetFirstSelected(), a.get());
    EXPECT_EQ(selection.GetSelected(1), b.get());
    // Outside the list: no document rather than a stray pointer.
    EXPECT_EQ(selection.GetSelected(2), nullptr);
    EXPECT_EQ(selection.GetSelected(-1), nullptr);
}

TEST_F(DocumentSelectionTest, MethodsAndSettingsAreComparedWithTheFirstDocument)
{
    auto first = WithMethod("lanczos");
    auto same = WithMethod("lanczos");
    auto changed = WithMethod("lanczos");
    // Setting 1 is moved away from its value of 1 to 4, so this document shares the method but not
    // the values.
    changed->GetFilter()->SetSettingValue(1, 4.0f);
    auto other = WithMethod("bicubic");
    auto none = WithMethod(nullptr);
    auto alsoNone = WithMethod(nullptr);

    struct Case {
        const char* what;
        std::vector<FilterDoc*> documents;
        bool sameMethod;
        bool sameSettings;
    };
    // Two documents without a method agree in both answers, while one with and one without differ
    // whichever comes first.
    const Case cases[] = {
        {"equal", {first.get(), same.get()}, true, true},
        {"one value differs", {first.get(), same.get(), changed.get()}, true, false},
        {"other method", {first.get(), other.get()}, false, false},
        {"with and without a method", {first.get(), none.get()}, false, false},
        {"without a method, first", {none.get(), first.get()}, false, false},
        {"none has a method", {none.get(), alsoNone.get()}, true, true},
    };
    for (const Case& c : cases) {
        TestSelection selection;
        selection.Select(c.documents);
        EXPECT_EQ(selection.HaveSameMethod(), c.sameMethod) << c.what;
        EXPECT_EQ(selection.HaveSameSettings(), c.sameSettings) << c.what;
    }
}

TEST_F(DocumentSelectionTest, TheSelectionDeletesItsListButNotTheDocuments)
{
    auto document = WithMethod("lanczos");
    {
        TestSelection selection;
        selection.Select({document.get()});
        document->SetOwner(&selection);
        document->Modify(true);
        EXPECT_TRUE(selection.IsModified());
        // The owner is taken away while the selection still exists, so the document doesn't keep
        // the address of a destroyed one.
        document->SetOwner(nullptr);
    }
    // Still whole (the sanitizer tree would see a double delete).
    EXPECT_TRUE(document->GetFilter());
    EXPECT_TRUE(document->IsModified());
}

} // namespace
