/*
 * Checks which documents a BatchDoc deletes and which it leaves to others. CountedDoc raises a
 * counter of the test when it is deleted, so each step can be checked by a number. The current
 * document alone makes up the selection, and the flag of SetCurrentDocument decides whether the
 * one it replaces is deleted. Items added with AddItem are kept apart from the selection and go
 * with the batch.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/batch.h"
#include "common/filterdoc.h"

namespace {

// Counts its deletions.
class CountedDoc : public FilterDoc {
public:
    explicit CountedDoc(int& deleted) : m_deleted(deleted) {}
    ~CountedDoc() override { ++m_deleted; }

private:
    // Refers to a counter of the test, which has to outlive the documents and is therefore
    // declared before them.
    int& m_deleted;
};

TEST(BatchSelection, EmptySelectionHasNoList)
{
    BatchDoc batch;
    EXPECT_EQ(batch.GetSelectionCount(), 0);
    EXPECT_EQ(batch.GetSelection(), nullptr);
    EXPECT_EQ(batch.GetSingleSelected(), nullptr);
}

TEST(BatchSelection, CurrentDocumentIsTheSelectionInOneSharedList)
{
    int deleted = 0;
    BatchDoc batch;
    auto* first = new CountedDoc(deleted);
    batch.SetCurrentDocument(first, true);
    EXPECT_EQ(batch.GetSelectionCount(), 1);
    DynList<FilterDoc>* list = batch.GetSelection();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, batch.GetSelection());
    EXPECT_EQ(list->Count(), 1u);
    EXPECT_EQ(batch.GetSingleSelected(), first);

    // Replacing with the delete flag deletes the first document.
    auto* second = new CountedDoc(deleted);
    batch.SetCurrentDocument(second, true);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(batch.GetSelection()->Count(), 1u);
    EXPECT_EQ(batch.GetSingleSelected(), second);

    // Without it the previous one lives on.
    auto* third = new CountedDoc(deleted);
    batch.SetCurrentDocument(third, false);
    EXPECT_EQ(deleted, 1);
    // The replaced document now belongs to the test, and deleting it brings the count from 1 to 2.
    // Clearing the current document with the flag then deletes the third, which makes 3.
    delete second;
    batch.SetCurrentDocument(nullptr, true);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(batch.GetSelectionCount(), 0);
}

TEST(BatchItems, TheBatchDeletesItsItemsButNotTheCurrentDocument)
{
    int deleted = 0;
    auto current = std::make_unique<CountedDoc>(deleted);
    {
        BatchDoc batch;
        batch.SetCurrentDocument(current.get(), false);
        batch.AddItem(new CountedDoc(deleted));
        batch.AddItem(new CountedDoc(deleted));
        EXPECT_EQ(batch.GetItems().Count(), 2u);
        // The items are not the selection.
        EXPECT_EQ(batch.GetSelectionCount(), 1);
    }
    // Just the two items; a 3 would mean that the batch had deleted the current document as well,
    // which the unique_ptr still owns.
    EXPECT_EQ(deleted, 2);
}

} // namespace

namespace {

class PlainView : public wxView {
public:
    void OnDraw(wxDC*) override {}
};

TEST(BatchSelection, StaysWhenItsLastViewLeaves)
{
    int deleted = 0;
    // By default a wxDocument deletes itself when its last view is removed, so the batch is
    // created with new here.
    auto* batch = new BatchDoc;
    batch->SetCurrentDocument(new CountedDoc(deleted), false);
    {
        PlainView view;
        view.SetDocument(batch);
        EXPECT_EQ(batch->GetViews().GetCount(), 1u);
        batch->RemoveView(&view);
        // Without this the view's destructor would turn to the document once more.
        view.SetDocument(nullptr);
    }
    // Still alive: the application deletes it.
    EXPECT_EQ(batch->GetSelectionCount(), 1);
    batch->SetCurrentDocument(nullptr, true);
    EXPECT_EQ(deleted, 1);
    delete batch;
}

} // namespace
