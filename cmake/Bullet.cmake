# Bullet from its source tree, compiled here with this project's own options (no contraction, our
# maths: see the top of CMakeLists.txt): the desktop and the browser build the same code the same
# way, so a drive simulates to the same bits in both. scripts/bullet-source fetches the tree
# (Debian's source package of the version Debian ships) and scripts/bootstrap and scripts/web pass
# it. Without it the desktop links the system's shared Bullet, which simulates alike only to the
# last bits.
set(TARPETH_BULLET_SOURCE "" CACHE PATH "Bullet's source tree (holding src/LinearMath); empty: the system's Bullet")
if(TARPETH_BULLET_SOURCE)
  if(NOT EXISTS "${TARPETH_BULLET_SOURCE}/src/btBulletDynamicsCommon.h")
    message(FATAL_ERROR "TARPETH_BULLET_SOURCE=${TARPETH_BULLET_SOURCE} holds no Bullet source tree")
  endif()
  # The three libraries the game uses, whole, as Bullet's own build makes them.
  file(GLOB_RECURSE bullet_srcs CONFIGURE_DEPENDS
    "${TARPETH_BULLET_SOURCE}/src/LinearMath/*.cpp"
    "${TARPETH_BULLET_SOURCE}/src/BulletCollision/*.cpp"
    "${TARPETH_BULLET_SOURCE}/src/BulletDynamics/*.cpp")
  add_library(tp_bullet STATIC ${bullet_srcs})
  target_include_directories(tp_bullet SYSTEM PUBLIC "${TARPETH_BULLET_SOURCE}/src")
  # Not our code: no warnings, and no sanitizers (their findings in Bullet are not ours to fix).
  get_target_property(bullet_options tp_bullet COMPILE_OPTIONS)
  list(FILTER bullet_options EXCLUDE REGEX "sanitize")
  list(APPEND bullet_options -w)
  set_target_properties(tp_bullet PROPERTIES COMPILE_OPTIONS "${bullet_options}" COMPILE_WARNING_AS_ERROR OFF)
  add_library(PkgConfig::BULLET ALIAS tp_bullet)
elseif(EMSCRIPTEN)
  message(FATAL_ERROR "the browser build needs TARPETH_BULLET_SOURCE (scripts/web sets it)")
else()
  pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
endif()
