// ICC profiles made with Little CMS for the tests, as bytes. Each call makes
// a new profile, whose header holds the time it was made: a test compares
// the bytes of one call, not of two.
#pragma once

#include <lcms2.h>

#include <string>

// The profile's bytes; closes the profile.
inline std::string SaveProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(profile, &bytes[0], &size);
    cmsCloseProfile(profile);
    return bytes;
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
