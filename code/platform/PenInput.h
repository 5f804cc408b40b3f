// What a platform touch reports besides its place: whether it is a pen, and the pen's force
// and altitude, turned into the core's pressure and inclination (0..1 each).
#pragma once

// Upright: the altitude angle of a pen held straight up from the screen.
constexpr float kPenUprightAltitude = 1.5707963f;

struct PenReading {
  bool stylus = false;
  float force = 0.0f;         // the pen's force, in the unit of maximumForce
  float maximumForce = 1.0f;  // the largest force the device can report
  float altitude = kPenUprightAltitude;  // radians: 0 lying flat, pi/2 upright
};

// clamp(force / (maximumForce x 0.66), 0, 1): pressing with two thirds of the maximum force
// already gives full pressure. A maximum of 0 or less (or a non-finite value) gives 0.
float stylusPressure(float force, float maximumForce);
// 1 - clamp(2 x altitude - 1.6, 0, 1): 1 up to an altitude of 0.8 rad, falling linearly to 0 at
// 1.3 rad and 0 above. A non-finite altitude reads as upright (0).
float stylusInclination(float altitudeRadians);

// Pressure and inclination of one touch: a finger always reports 0 for both.
inline float touchPressure(const PenReading& pen) {
  return pen.stylus ? stylusPressure(pen.force, pen.maximumForce) : 0.0f;
}
inline float touchInclination(const PenReading& pen) {
  return pen.stylus ? stylusInclination(pen.altitude) : 0.0f;
}
