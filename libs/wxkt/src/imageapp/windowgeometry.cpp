#include "libs/wxkt/src/imageapp/windowgeometry.h"

#include <cmath>

#include <wx/arrstr.h>

const char* const kDefaultWindowGeometry = "0.05;0.05;0.9;0.9;Maximize";

namespace {

// Fractions a window can have on a desktop of a few displays side by side;
// anything beyond is damage, and could not even be turned into pixels.
constexpr float kLowestFraction = -4.0f;
constexpr float kHighestFraction = 4.0f;
constexpr int kDecimals = 4;

bool IsUsableFraction(float value)
{
    return std::isfinite(value) && value >= kLowestFraction && value <= kHighestFraction;
}

bool IsUsable(const WindowFractions& f)
{
    return IsUsableFraction(f.left) && IsUsableFraction(f.top) && IsUsableFraction(f.width) &&
           IsUsableFraction(f.height) && f.width > 0 && f.height > 0;
}

} // namespace

wxString WindowSettingsKey(const wxString& name)
{
    wxString key = "WindowSettings/";
    if (!name.empty())
        key += name + "/";
    return key + "Main";
}

wxString FormatWindowGeometry(const wxRect& frame, bool maximized, const wxRect& clientArea)
{
    const float dw = static_cast<float>(clientArea.width);
    const float dh = static_cast<float>(clientArea.height);
    if (dw <= 0 || dh <= 0)
        return kDefaultWindowGeometry;
    const float left = static_cast<float>(frame.x - clientArea.x) / dw;
    const float top = static_cast<float>(frame.y - clientArea.y) / dh;
    const float width = static_cast<float>(frame.width) / dw;
    const float height = static_cast<float>(frame.height) / dh;
    // Written and read without regard to the locale, so that a change of
    // the interface language cannot make the text unreadable.
    wxString text;
    for (float value : {left, top, width, height}) {
        if (!text.empty())
            text += ";";
        text += wxString::FromCDouble(static_cast<double>(value), kDecimals);
    }
    if (maximized)
        text += ";Maximize";
    return text;
}

WindowFractions ParseWindowGeometry(const wxString& text)
{
    const WindowFractions fallback;
    const wxArrayString fields = wxSplit(text, ';', 0);
    WindowFractions parsed;
    float* numbers[] = {&parsed.left, &parsed.top, &parsed.width, &parsed.height};
    size_t read = 0;
    for (; read < 4 && read < fields.size(); ++read) {
        double value = 0;
        if (!fields[read].ToCDouble(&value))
            break;
        *numbers[read] = static_cast<float>(value);
    }
    if (read < 4)
        return fallback;
    // A fifth field of any text maximizes.
    parsed.maximize = fields.size() > 4 && !fields[4].Strip(wxString::both).empty();
    if (!IsUsable(parsed))
        return fallback;
    return parsed;
}

wxRect FractionsToRect(const WindowFractions& f, const wxRect& area)
{
    const float dw = static_cast<float>(area.width);
    const float dh = static_cast<float>(area.height);
    wxRect rect;
    rect.width = static_cast<int>(dw * f.width);
    rect.height = static_cast<int>(dh * f.height);
    rect.x = static_cast<int>(static_cast<float>(area.x) + dw * f.left);
    rect.y = static_cast<int>(static_cast<float>(area.y) + dh * f.top);
    return rect;
}
