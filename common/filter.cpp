/*
 * Copies a method in two steps, first a new object with the method index, then the values, and
 * starts processing with the preview state taken from the job.
 */
#include "common/filter.h"

#include "common/resizejob.h"

Filter::~Filter() = default;

std::unique_ptr<Filter> Filter::CreateConfigured() const
{
    std::unique_ptr<Filter> filter = CreateNew();
    if (filter)
        filter->SetMethodIndex(GetMethodIndex());
    return filter;
}

void Filter::CopySettingsTo(amMethodSettings& other) const
{
    other.CopyValuesFrom(*this);
    other.SetMethodIndex(GetMethodIndex());
}

std::unique_ptr<Filter> Filter::Clone() const
{
    std::unique_ptr<Filter> filter = CreateConfigured();
    // A null from CreateNew passes through as a null clone.
    if (filter)
        CopySettingsTo(*filter);
    return filter;
}

bool Filter::Run(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                 const IntRect& destinationRect, ResizeJob& job)
{
    const bool preview = job.IsPreview();
    // A full run skips the key computation and passes 0.
    const uint32_t key = preview ? job.GetPreviewCacheKey(sourceRect, destinationRect) : 0;
    return Process(source, sourceRect, destination, destinationRect, job, preview, key);
}

wxString Filter::GetCommandLine() const
{
    return wxString::Format("-m %s -s \"%s\"", GetKey(), GetSettingsText(false));
}

void DeleteFilter(Filter*& filter)
{
    // Null is accepted, since deleting it does nothing; the reference clears the caller's own
    // variable.
    delete filter;
    filter = nullptr;
}
