// ICC profiles made with Little CMS for the tests, as bytes. Each call makes
// a new profile, whose header holds the time it was made: a test compares
// the bytes of one call, not of two.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tests/support/profilebytes.h"

// The profile's bytes; closes the profile.
inline std::string SaveProfile(cmsHPROFILE profile)
{
    const std::vector<uint8_t> bytes = ProfileBytes(profile);
    return std::string(bytes.begin(), bytes.end());
}

inline std::string SrgbProfile()
{
    return SaveProfile(cmsCreate_sRGBProfile());
}

// Gray with a gamma of 2.2.
inline std::string GrayProfile()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return SaveProfile(profile);
}
