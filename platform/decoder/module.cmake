# Frame-exact decoding of video files through the FFmpeg libraries.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
bundle_library(platform_decoder decoder DEPS PkgConfig::FFMPEG)
