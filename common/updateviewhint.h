// The hint that travels with every update of the views of a document: a
// code whose bits say what changed, the object that caused the change (a
// control, a view) and, for a reloaded source, the document concerned.
// Views test for it with wxDynamicCast.
#pragma once

#include <cstdint>

#include <wx/object.h>

class FilterDoc;

enum UpdateViewHintCode : int32_t {
    // The source image or its view changed: the original-size view and the
    // menu state refresh only on hints with this bit.
    kHintImageChanged = 0x2,
    // The output size changed.
    kHintSizeChanged = 0x4,
    // The method or its settings changed.
    kHintMethodChanged = 0x8,
    // The preview no longer matches the document.
    kHintPreviewOutdated = 0x20000,
    // An image command is about to change the document.
    kHintBeforeImageCommand = 0x40000,
    // The source was read again from its file; the hint names the document.
    kHintSourceReloaded = 0x80000,
    // A new current document: everything changed.
    kHintEverything = 0xffff,
};

class amUpdateViewHint : public wxObject {
public:
    explicit amUpdateViewHint(int32_t code = 0, void* context = nullptr) : m_code(code), m_context(context) {}

    int32_t GetCode() const { return m_code; }
    void SetCode(int32_t code) { m_code = code; }
    void AddCode(int32_t bits) { m_code |= bits; }
    bool HasCode(int32_t bits) const { return (m_code & bits) != 0; }
    // Whatever caused the change, or null.
    void* GetContext() const { return m_context; }
    void SetContext(void* context) { m_context = context; }
    FilterDoc* GetDocument() const { return m_document; }
    void SetDocument(FilterDoc* document) { m_document = document; }

private:
    int32_t m_code;
    void* m_context;
    FilterDoc* m_document = nullptr;

    wxDECLARE_DYNAMIC_CLASS(amUpdateViewHint);
};
