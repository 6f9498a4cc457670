// Helpers of the document tests: the methods and codecs registered, a
// temporary folder with source files written by libtiff, the pixels of a
// document's view, a view that records the hints it receives, and a
// document selection over documents the test owns.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>

#include "common/docselection.h"
#include "common/filterdoc.h"
#include "common/tests/registryfixture.h"
#include "common/tests/sourceimagetesting.h"
#include "common/updateviewhint.h"

using PixelGrid = std::vector<std::vector<uint32_t>>;

// A 1-bit gray TIFF of any size: cheap to write, for tests of sizes only.
inline bool WriteBlankTiff(const std::string& path, int width, int height, float dpi = 72)
{
    TiffFixture fixture;
    fixture.width = static_cast<uint32_t>(width);
    fixture.height = static_cast<uint32_t>(height);
    fixture.bitsPerSample = 1;
    fixture.xResolution = dpi;
    fixture.yResolution = dpi;
    fixture.data.assign((static_cast<size_t>(width) + 7) / 8 * static_cast<size_t>(height), '\0');
    return WriteTiffFixture(path, fixture);
}

// The view of the document image as the user sees it, pixel by pixel in
// the source's own format.
inline PixelGrid ViewPixels(DocumentImage& image)
{
    PixelGrid grid;
    if (!image.Load(PixelFormat(), false))
        return grid;
    const CropSize size = image.GetCroppedSize();
    for (int y = 0; y < size.height; ++y) {
        grid.emplace_back();
        for (int x = 0; x < size.width; ++x)
            grid.back().push_back(image.GetPixelValue(x, y, 0));
    }
    return grid;
}

inline PixelGrid MirrorLeftRight(PixelGrid grid)
{
    for (auto& row : grid)
        std::reverse(row.begin(), row.end());
    return grid;
}

inline PixelGrid MirrorTopBottom(PixelGrid grid)
{
    std::reverse(grid.begin(), grid.end());
    return grid;
}

// One clockwise quarter turn.
inline PixelGrid TurnRight(const PixelGrid& grid)
{
    PixelGrid turned;
    if (grid.empty())
        return turned;
    const size_t height = grid.size(), width = grid[0].size();
    turned.assign(width, std::vector<uint32_t>(height));
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x)
            turned[x][height - 1 - y] = grid[y][x];
    return turned;
}

inline PixelGrid SubGrid(const PixelGrid& grid, int x, int y, int width, int height)
{
    PixelGrid part;
    for (int row = y; row < y + height; ++row)
        part.emplace_back(grid[row].begin() + x, grid[row].begin() + x + width);
    return part;
}

// Records every update it receives: the hint's code (-1 without an
// amUpdateViewHint) and the document the hint names.
class RecordingView : public wxView {
public:
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject* hint) override
    {
        const amUpdateViewHint* h = wxDynamicCast(hint, amUpdateViewHint);
        codes.push_back(h ? h->GetCode() : -1);
        documents.push_back(h ? h->GetDocument() : nullptr);
    }

    std::vector<int32_t> codes;
    std::vector<FilterDoc*> documents;
};

// A selection over documents the test owns; it keeps living when its last
// view goes (the toolkit would delete a document then).
class TestSelection : public amFilterDocSelection {
public:
    void OnChangedViewList() override {}
    void Select(const std::vector<FilterDoc*>& documents)
    {
        auto list = std::make_unique<DynList<FilterDoc>>();
        for (FilterDoc* d : documents)
            list->Append(d);
        SetSelectionList(std::move(list));
    }
};

// Attaches views to a document for a test and takes them off again before
// either goes.
class AttachedViews {
public:
    AttachedViews(wxDocument& document, int count) : m_document(document)
    {
        for (int i = 0; i < count; ++i) {
            m_views.push_back(std::make_unique<RecordingView>());
            m_views.back()->SetDocument(&document);
        }
    }
    ~AttachedViews()
    {
        for (auto& view : m_views) {
            if (view->GetDocument())
                m_document.RemoveView(view.get());
            view->SetDocument(nullptr);
        }
    }
    RecordingView& operator[](size_t i) { return *m_views[i]; }
    void Clear()
    {
        for (auto& view : m_views) {
            view->codes.clear();
            view->documents.clear();
        }
    }

private:
    wxDocument& m_document;
    std::vector<std::unique_ptr<RecordingView>> m_views;
};

// Methods and codecs registered, a temporary folder, English texts.
class DocumentTest : public RegisteredMethods {
protected:
    void SetUp() override
    {
        RegisteredMethods::SetUp();
        EnsureTestCodecs();
        ASSERT_TRUE(folder.IsValid());
    }

    std::string Blank(const std::string& name, int width, int height, float dpi = 72)
    {
        const std::string path = folder.File(name);
        EXPECT_TRUE(WriteBlankTiff(path, width, height, dpi));
        return path;
    }
    std::string Rgb(const std::string& name, int width, int height)
    {
        const std::string path = folder.File(name);
        EXPECT_TRUE(WriteRgbTiff(path, width, height));
        return path;
    }

    // A main document opened on the file, with a method.
    std::unique_ptr<ResampleJobMain> Open(const std::string& path, const char* method = "lanczos")
    {
        auto document = std::make_unique<ResampleJobMain>();
        EXPECT_TRUE(document->OpenFile(wxString::FromUTF8(path.c_str())));
        if (method)
            document->SetFilter(Create(method).get());
        return document;
    }

    TempFolder folder;
};
