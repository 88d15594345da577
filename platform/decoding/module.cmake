# The one decoding service over the FFmpeg libraries: every picture a film's reader hands out
# (the grid's cells, Stillpump, Lensbake) comes through it. The FFmpeg libraries are found here
# and reach every other user through this library.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
bundle_library(platform_decoding decoding DEPS PkgConfig::FFMPEG Threads::Threads)
