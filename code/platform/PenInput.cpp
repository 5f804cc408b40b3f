// Pen pressure and inclination from the platform's force and altitude readings.
#include "platform/PenInput.h"

#include <algorithm>
#include <cmath>

float stylusPressure(float force, float maximumForce) {
  if (!(maximumForce > 0.0f) || !std::isfinite(force) || !std::isfinite(maximumForce)) return 0.0f;
  return std::clamp(force / (maximumForce * 0.66f), 0.0f, 1.0f);
}

float stylusInclination(float altitudeRadians) {
  if (!std::isfinite(altitudeRadians)) return 0.0f;
  return 1.0f - std::clamp(2.0f * altitudeRadians - 1.6f, 0.0f, 1.0f);
}
