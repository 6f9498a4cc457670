#include "common/resizejob.h"

ResizeJob::~ResizeJob() = default;
