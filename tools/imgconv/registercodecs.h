// The codecs the conversion driver knows, registered in the application's
// order (detection asks them in this order).
#pragma once

void RegisterAllCodecs();
