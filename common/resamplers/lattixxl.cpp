#include "common/resamplers/lattixxl.h"

uint32_t FilterLattixXl::GetId() const
{
    return MethodId("ltxl");
}

std::unique_ptr<Filter> FilterLattixXl::CreateNew() const
{
    return std::make_unique<FilterLattixXl>();
}

wxString FilterLattixXl::GetName() const
{
    return "Lattix XL";
}

wxString FilterLattixXl::GetKey() const
{
    return "lattixxl";
}

// The core is not part of this build yet: a run fails cleanly and says so
// through its result and the job's failure.
float FilterLattixXl::GetProgress()
{
    return 0.0f;
}

bool FilterLattixXl::Process(ImageAccessor&, const FloatRect&, ImageAccessor&, const IntRect&, ResizeJob& job,
                             bool, uint32_t)
{
    return EngineUnavailable(job);
}
