# System libraries, all from Debian (scripts/setup-deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# The C++ build of Lua 5.1 (same package): its errors unwind as C++ exceptions, so code of ours
# that a Lua error crosses runs its destructors.
pkg_check_modules(LUA51 REQUIRED IMPORTED_TARGET lua5.1-c++)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(RTMIDI REQUIRED IMPORTED_TARGET rtmidi)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# ALSA's and JACK's own message handlers: their messages go to the app's log.
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLESV1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)

add_library(tessaro_deps INTERFACE)
target_link_libraries(tessaro_deps INTERFACE
  PkgConfig::LUA51 PkgConfig::FREETYPE PkgConfig::RTMIDI PkgConfig::SDL2 PkgConfig::ALSA PkgConfig::JACK
  PkgConfig::EGL PkgConfig::GLESV1 PkgConfig::PNG PkgConfig::SNDFILE PkgConfig::SAMPLERATE
  Threads::Threads m)
