# The picture library writes GIFs itself: giflib for the file, libimagequant for the palettes.
pkg_check_modules(GIFLIB REQUIRED IMPORTED_TARGET GLOBAL libgif)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET GLOBAL imagequant)
bundle_library(platform_picture picture DEPS platform_text Qt6::Gui PkgConfig::GIFLIB PkgConfig::IMAGEQUANT)
