#include "app/previewglue.h"

amImageNavigator::amImageNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                   wxWindow* navigationParent)
    : wxImageNavigator(parent, navigationWidth, navigationHeight, navigationParent, kNavigatorNavigationWindow,
                       wxString())
{
    SetForceSourceRead(false);
}

amImageNavigator::~amImageNavigator()
{
    StopRendering();
}

amImageNavigator* CreateNavigator(wxWindow* parent, int navigationWidth, int navigationHeight,
                                  wxWindow* thumbnailParent)
{
    return new amImageNavigator(parent, navigationWidth, navigationHeight, thumbnailParent);
}
