# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all is the reference): position-independent executables, a
# stack protector, fortified libc calls, format checks, and a relocation table
# made read-only after start (full RELRO, BIND_NOW). Not for the sanitizer and
# fuzz builds, whose instrumentation brings its own checks; fortification only
# where the build optimises, as glibc needs.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
