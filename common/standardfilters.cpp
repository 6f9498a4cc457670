/*
 * Creates one object of each filter class and passes it to RegisterFilter with the caller's
 * configuration; the calls run in a fixed order, from FilterLattixXl down to FilterNearest, so
 * that is the order of registration.
 */
#include "common/filterregistry.h"
#include "common/resamplers/bicubic.h"
#include "common/resamplers/lattix.h"
#include "common/resamplers/lattixxl.h"

void RegisterStandardFilters(wxConfigBase* config)
{
    RegisterFilter(new FilterLattixXl, config);
    RegisterFilter(new FilterLattix, config);
    RegisterFilter(new FilterLanczos, config);
    RegisterFilter(new FilterBicubic, config);
    RegisterFilter(new FilterBSpline, config);
    RegisterFilter(new FilterCatmullRom, config);
    RegisterFilter(new FilterMitchell, config);
    RegisterFilter(new FilterBell, config);
    RegisterFilter(new FilterHermite, config);
    RegisterFilter(new FilterBilinear, config);
    RegisterFilter(new FilterNearest, config);
}
