# The database layer: the SQLite C API behind the connection and query classes.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
bundle_library(platform_database database DEPS platform_text Qt6::Core PkgConfig::SQLITE3)
