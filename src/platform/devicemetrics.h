#pragma once

#include <QPaintDevice>
#include <QSize>

namespace korvel {

// What a full-colour paint device of the given pixel size and resolution
// answers about itself, at a device pixel ratio of 1. The page recorder and
// the fixed measuring device both answer this way, so a text measured on one
// is laid out alike on the other.
int FixedDeviceMetric(QPaintDevice::PaintDeviceMetric metric, QSize sizeInPixels, int dpi);

} // namespace korvel
