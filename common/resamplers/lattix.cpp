#include "common/resamplers/lattix.h"

uint32_t FilterLattix::GetId() const
{
    return MethodId("ltxs");
}

std::unique_ptr<Filter> FilterLattix::CreateNew() const
{
    return std::make_unique<FilterLattix>();
}

wxString FilterLattix::GetName() const
{
    return "Lattix";
}

wxString FilterLattix::GetKey() const
{
    return "lattix";
}

// The interpolation engine is not part of this build yet: a run fails
// cleanly and says so through its result and the job's failure.
float FilterLattix::GetProgress()
{
    return 0.0f;
}

float FilterLattix::GetPreviewProgress()
{
    return 0.0f;
}

bool FilterLattix::Process(ImageAccessor&, const FloatRect&, ImageAccessor&, const IntRect&, ResizeJob& job, bool,
                           uint32_t)
{
    return EngineUnavailable(job);
}
